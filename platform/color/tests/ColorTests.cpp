// Tests of the colour system: the folder and its Windows name, and default profiles by device.
#include <gtest/gtest.h>

#include <fstream>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/icm.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"

using tlm::platform::HostProfile;

namespace {

TEST(ColorTest, DirectoryIsTheRootsColorFolder) {
  tlm::testing::TempRoot root;
  DWORD size = 0;
  EXPECT_FALSE(GetColorDirectoryW(nullptr, nullptr, &size));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  std::u16string expected = u"C:\\Windows\\System32\\spool\\drivers\\color";
  EXPECT_EQ(size, (expected.size() + 1) * 2);
  WCHAR buffer[MAX_PATH];
  size = sizeof buffer;
  ASSERT_TRUE(GetColorDirectoryW(nullptr, buffer, &size));
  EXPECT_EQ(std::u16string(buffer), expected);
  // A file put under the Windows name lands in the root's colour folder.
  std::ofstream(tlm::platform::MapPath(expected + u"\\x.icm")) << "icc";
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "color" / "x.icm"));
  size = sizeof buffer;
  EXPECT_FALSE(GetColorDirectoryW(u"\\\\elsewhere", buffer, &size));
}

TEST(ColorTest, DefaultProfileByDeviceFromTheProfile) {
  tlm::testing::TempRoot root;
  std::ofstream(root.Path() / "color" / "sRGB Color Space Profile.icm") << "icc";
  std::ofstream(root.Path() / "color" / "Office.icc") << "icc";
  HostProfile::Set("color", "default_profile", "sRGB Color Space Profile.icm");
  HostProfile::Set("color", "profile.office printer", "Office.icc");
  HostProfile::Set("color", "profile.broken", "..\\..\\secret.icc");
  HostProfile::Set("color", "profile.gone", "Missing.icc");
  const struct {
    const char16_t* device;
    const char16_t* expected;  // null: no profile
  } cases[] = {
      {u"Office Printer", u"Office.icc"},
      {u"Other", u"sRGB Color Space Profile.icm"},
      {u"broken", nullptr},
      {u"gone", nullptr},
  };
  for (const auto& c : cases) {
    DWORD size = 0;
    BOOL ok = WcsGetDefaultColorProfileSize(WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER, c.device, CPT_ICC,
                                            CPST_PERCEPTUAL, 0, &size);
    WCHAR name[MAX_PATH] = {};
    BOOL got = WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER, c.device, CPT_ICC,
                                         CPST_PERCEPTUAL, 0, sizeof name, name);
    if (!c.expected) {
      EXPECT_FALSE(ok);
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(size, (std::u16string(c.expected).size() + 1) * 2);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::u16string(name), c.expected);
  }
  WCHAR small[4];
  EXPECT_FALSE(WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE_SYSTEM_WIDE, u"Other", CPT_ICC, CPST_NONE, 0,
                                         sizeof small, small));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  DWORD size = 0;
  EXPECT_FALSE(WcsGetDefaultColorProfileSize(WCS_PROFILE_MANAGEMENT_SCOPE_SYSTEM_WIDE, u"Other", CPT_DMP, CPST_NONE,
                                             0, &size));
}

}  // namespace
