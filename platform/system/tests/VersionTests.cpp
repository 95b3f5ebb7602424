// Version answers and version conditions against host profiles of several Windows releases.
#include <gtest/gtest.h>

#include <string>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/system.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::HostProfile;

struct Release {
  const char* name;
  DWORD major, minor, build;
  const char* product;
  const char* servicePack;
  BYTE productType;
  WORD servicePackMajor;
};

const Release kReleases[] = {
    {"Windows 7 SP1", 6, 1, 7601, "workstation", "Service Pack 1", VER_NT_WORKSTATION, 1},
    {"Windows 8.1", 6, 3, 9600, "workstation", "", VER_NT_WORKSTATION, 0},
    {"Windows 10", 10, 0, 19045, "workstation", "", VER_NT_WORKSTATION, 0},
    {"Windows 11", 10, 0, 22631, "workstation", "", VER_NT_WORKSTATION, 0},
    {"Server 2022", 10, 0, 20348, "server", "", VER_NT_SERVER, 0},
    {"Domain controller", 6, 1, 7601, "domain_controller", "Service Pack 1", VER_NT_DOMAIN_CONTROLLER, 1},
};

void Use(const Release& r) {
  HostProfile::Set("system", "major_version", std::to_string(r.major));
  HostProfile::Set("system", "minor_version", std::to_string(r.minor));
  HostProfile::Set("system", "build_number", std::to_string(r.build));
  HostProfile::Set("system", "product_type", r.product);
  HostProfile::Set("system", "service_pack", r.servicePack);
}

TEST(Version, AnswersFollowTheProfile) {
  tlm::testing::TempRoot root;
  for (const auto& r : kReleases) {
    Use(r);
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex))) << r.name;
    EXPECT_EQ(ex.dwMajorVersion, r.major) << r.name;
    EXPECT_EQ(ex.dwMinorVersion, r.minor) << r.name;
    EXPECT_EQ(ex.dwBuildNumber, r.build) << r.name;
    EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(tlm::platform::Utf16ToUtf8(ex.szCSDVersion), r.servicePack) << r.name;
    EXPECT_EQ(ex.wProductType, r.productType) << r.name;
    EXPECT_EQ(ex.wServicePackMajor, r.servicePackMajor) << r.name;

    OSVERSIONINFOW plain{};
    plain.dwOSVersionInfoSize = sizeof plain;
    ASSERT_EQ(RtlGetVersion(&plain), STATUS_SUCCESS);
    EXPECT_EQ(plain.dwBuildNumber, r.build);
  }
  OSVERSIONINFOW wrong{};
  wrong.dwOSVersionInfoSize = sizeof wrong - 4;
  EXPECT_FALSE(GetVersionExW(&wrong));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// Whether the running version is at least major.minor with a service pack, as the version
// helpers of Windows ask it.
bool AtLeast(DWORD major, DWORD minor, WORD servicePack) {
  OSVERSIONINFOEXW want{};
  want.dwOSVersionInfoSize = sizeof want;
  want.dwMajorVersion = major;
  want.dwMinorVersion = minor;
  want.wServicePackMajor = servicePack;
  ULONGLONG mask = VerSetConditionMask(
      VerSetConditionMask(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), VER_MINORVERSION,
                          VER_GREATER_EQUAL),
      VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  BOOL holds = VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask);
  if (!holds) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));
  }
  return holds;
}

bool Build(DWORD build, BYTE condition) {
  OSVERSIONINFOEXW want{};
  want.dwOSVersionInfoSize = sizeof want;
  want.dwBuildNumber = build;
  return VerifyVersionInfoW(&want, VER_BUILDNUMBER, VerSetConditionMask(0, VER_BUILDNUMBER, condition));
}

bool Product(BYTE type) {
  OSVERSIONINFOEXW want{};
  want.dwOSVersionInfoSize = sizeof want;
  want.wProductType = type;
  return VerifyVersionInfoW(&want, VER_PRODUCT_TYPE, VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL));
}

TEST(Version, ConditionsHoldAsOnEachRelease) {
  tlm::testing::TempRoot root;
  EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), 0x18u);
  EXPECT_EQ(VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL), 1ull << 21);
  struct Case {
    int release;
    bool vista, win7, win7sp1, win8, win81, win10, win11, server;
  } cases[] = {
      {0, true, true, true, false, false, false, false, false},
      {1, true, true, true, true, true, false, false, false},
      {2, true, true, true, true, true, true, false, false},
      {3, true, true, true, true, true, true, true, false},
      {4, true, true, true, true, true, true, false, true},
      {5, true, true, true, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    const Release& r = kReleases[c.release];
    Use(r);
    EXPECT_EQ(AtLeast(6, 0, 0), c.vista) << r.name;
    EXPECT_EQ(AtLeast(6, 1, 0), c.win7) << r.name;
    EXPECT_EQ(AtLeast(6, 1, 1), c.win7sp1) << r.name;
    EXPECT_EQ(AtLeast(6, 2, 0), c.win8) << r.name;
    EXPECT_EQ(AtLeast(6, 3, 0), c.win81) << r.name;
    EXPECT_EQ(AtLeast(10, 0, 0), c.win10) << r.name;
    EXPECT_EQ(AtLeast(10, 0, 0) && Build(22000, VER_GREATER_EQUAL), c.win11) << r.name;
    EXPECT_EQ(!Product(VER_NT_WORKSTATION), c.server || c.release == 5) << r.name;
    EXPECT_EQ(Product(VER_NT_SERVER), c.server) << r.name;
    EXPECT_TRUE(Build(r.build, VER_EQUAL));
    EXPECT_FALSE(Build(r.build, VER_LESS));
  }
  OSVERSIONINFOEXW want{};
  want.dwOSVersionInfoSize = sizeof want;
  EXPECT_FALSE(VerifyVersionInfoW(&want, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
  EXPECT_FALSE(VerifyVersionInfoW(&want, VER_MAJORVERSION, 0));  // a field without a condition
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
}

}  // namespace
