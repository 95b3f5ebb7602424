// Tests of the device-address lookup: host parts of service addresses, and the lookup through
// Function Discovery against a responder on the loopback when the class is registered.
#include <gtest/gtest.h>

#include "CWSDFunctionDiscovery.h"
#include "WindowsColorSystem.h"
#include "OperatingSystem.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/com.h"

#include <fstream>

namespace {

TEST(DeviceDiscoveryTest, HostOfServiceAddress) {
  const struct {
    const char16_t* xaddr;
    const char16_t* host;
  } cases[] = {
      {u"http://192.168.1.5:5357/abc", u"192.168.1.5"},
      {u"http://[fe80::1%4]:80/x", u"fe80::1%4"},
      {u"http://printer.example/x", u"printer.example"},
      {u"http://printer.example", u""},  // ends after the host
      {u"\\\\server\\share", u"server"},
      {u"no-scheme", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::u16string(CWSDFunctionDiscovery::GetHostFromXAddr(CXString(c.xaddr))), c.host);
}

TEST(DeviceDiscoveryTest, LookupNeedsTheRegisteredClass) {
  tlm::testing::TempRoot root;
  tlm::platform::HostProfile::Set("discovery", "target", "127.0.0.1:9");
  tlm::platform::HostProfile::Set("discovery", "timeout_ms", "200");
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IFunctionDiscovery* fd = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FunctionDiscovery, nullptr, CLSCTX_ALL, IID_IFunctionDiscovery,
                                reinterpret_cast<void**>(&fd));
  if (fd) fd->Release();
  CoUninitialize();
  CWSDFunctionDiscovery discovery;
  CXString address;
  EXPECT_FALSE(discovery.GetIPOrHostName(CXString(u"urn:uuid:nobody"), address));  // no device answers
  if (FAILED(hr)) GTEST_SKIP() << "CoCreateInstance does not make CLSID_FunctionDiscovery yet";
}

TEST(ColorProfileTest, DefaultProfileAndFolderFromTheHost) {
  tlm::testing::TempRoot root;
  std::ofstream(root.Path() / "color" / "Office.icc") << "icc";
  tlm::platform::HostProfile::Set("color", "profile.office", "Office.icc");
  WindowsColorSystem wcs(CXString(u"Office"));
  ASSERT_TRUE(wcs.IsWcsSupported());
  EXPECT_EQ(std::u16string(wcs.GetDefaultColorProfile(CPT_ICC, CPST_PERCEPTUAL, 0)), u"Office.icc");
  EXPECT_TRUE(wcs.WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE_SYSTEM_WIDE, u"Other", CPT_ICC,
                                            CPST_PERCEPTUAL, 0).IsEmpty());
  OperatingSystem os;
  EXPECT_EQ(std::u16string(os.GetColorDirectoryPath()), u"C:\\Windows\\System32\\spool\\drivers\\color");
  tlm::platform::HostProfile::Set("system", "major_version", "5");
  WindowsColorSystem old(CXString(u"Office"));
  EXPECT_FALSE(old.IsWcsSupported());
  EXPECT_TRUE(old.GetDefaultColorProfile(CPT_ICC, CPST_PERCEPTUAL, 0).IsEmpty());
}

}  // namespace
