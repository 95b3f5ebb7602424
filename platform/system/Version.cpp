// The version of the emulated Windows from the host profile: GetVersionExW, RtlGetVersion,
// VerSetConditionMask and VerifyVersionInfoW.
#include <cstring>
#include <string>

#include "system/Profile.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/system.h"
#include "tlmwin/unicode.h"

using namespace tlm::platform;

namespace {

BYTE ProductType() {
  std::string type = ProfileWord("system", "product_type", "workstation");
  if (type == "server" || type == "3") return VER_NT_SERVER;
  if (type == "domain_controller" || type == "domaincontroller" || type == "2") return VER_NT_DOMAIN_CONTROLLER;
  return VER_NT_WORKSTATION;
}

// The first number of the service-pack text ("Service Pack 1" is 1), 0 without one.
WORD ServicePackMajor(const std::string& text) {
  std::size_t digit = text.find_first_of("0123456789");
  if (digit == std::string::npos) return 0;
  unsigned long value = std::strtoul(text.c_str() + digit, nullptr, 10);
  return value > 0xFFFF ? 0 : static_cast<WORD>(value);
}

OSVERSIONINFOEXW Current() {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  info.dwMajorVersion = ProfileNumber("system", "major_version", 10);
  info.dwMinorVersion = ProfileNumber("system", "minor_version", 0);
  info.dwBuildNumber = ProfileNumber("system", "build_number", 19045);
  info.dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::string servicePack = HostProfile::Get("system", "service_pack");
  std::u16string text = Utf8ToUtf16(servicePack).substr(0, 127);
  text.copy(info.szCSDVersion, text.size());
  info.wServicePackMajor = ServicePackMajor(servicePack);
  info.wSuiteMask = VER_SUITE_SINGLEUSERTS;
  info.wProductType = ProductType();
  return info;
}

BYTE ConditionOf(ULONGLONG mask, DWORD type) {
  for (int bit = 0; bit < 8; ++bit)
    if (type == (1u << bit)) return static_cast<BYTE>((mask >> (3 * bit)) & 7);
  return 0;
}

bool Holds(ULONGLONG have, ULONGLONG want, BYTE condition) {
  switch (condition) {
    case VER_EQUAL:
      return have == want;
    case VER_GREATER:
      return have > want;
    case VER_GREATER_EQUAL:
      return have >= want;
    case VER_LESS:
      return have < want;
    case VER_LESS_EQUAL:
      return have <= want;
    default:
      return false;
  }
}

// Major, minor and the service pack numbers are one version: the first of the asked fields that
// differs decides with its own condition; when all are equal the last asked field's does.
bool VersionHolds(const OSVERSIONINFOEXW& have, const OSVERSIONINFOEXW& want, DWORD types, ULONGLONG mask) {
  struct Level {
    DWORD type;
    ULONGLONG have, want;
  };
  const Level levels[] = {{VER_MAJORVERSION, have.dwMajorVersion, want.dwMajorVersion},
                          {VER_MINORVERSION, have.dwMinorVersion, want.dwMinorVersion},
                          {VER_SERVICEPACKMAJOR, have.wServicePackMajor, want.wServicePackMajor},
                          {VER_SERVICEPACKMINOR, have.wServicePackMinor, want.wServicePackMinor}};
  const Level* last = nullptr;
  for (const auto& level : levels) {
    if (!(types & level.type)) continue;
    last = &level;
    if (level.have != level.want) return Holds(level.have, level.want, ConditionOf(mask, level.type));
  }
  return !last || Holds(last->have, last->want, ConditionOf(mask, last->type));
}

}  // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  if (!lpVersionInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  OSVERSIONINFOEXW info = Current();
  info.dwOSVersionInfoSize = size;
  std::memcpy(lpVersionInformation, &info, size);
  return TRUE;
}

NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW lpVersionInformation) {
  constexpr NTSTATUS kInvalidParameter = static_cast<NTSTATUS>(0xC000000Du);
  return GetVersionExW(lpVersionInformation) ? STATUS_SUCCESS : kInvalidParameter;
}

ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition) {
  if (!TypeMask) return ConditionMask;
  Condition &= 7;
  for (int bit = 0; bit < 8; ++bit) {
    if (!(TypeMask & (1u << bit))) continue;
    ConditionMask &= ~(7ull << (3 * bit));
    ConditionMask |= static_cast<ULONGLONG>(Condition) << (3 * bit);
  }
  return ConditionMask;
}

BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask, DWORDLONG dwlConditionMask) {
  constexpr DWORD kKnown = VER_MINORVERSION | VER_MAJORVERSION | VER_BUILDNUMBER | VER_PLATFORMID |
                           VER_SERVICEPACKMINOR | VER_SERVICEPACKMAJOR | VER_SUITENAME | VER_PRODUCT_TYPE;
  if (!lpVersionInformation || !dwTypeMask || (dwTypeMask & ~kKnown)) {
    SetLastError(ERROR_BAD_ARGUMENTS);
    return FALSE;
  }
  for (int bit = 0; bit < 8; ++bit) {
    if ((dwTypeMask & (1u << bit)) && !ConditionOf(dwlConditionMask, 1u << bit)) {
      SetLastError(ERROR_BAD_ARGUMENTS);
      return FALSE;
    }
  }
  const OSVERSIONINFOEXW have = Current(), &want = *lpVersionInformation;
  bool holds = VersionHolds(have, want, dwTypeMask, dwlConditionMask);
  if (dwTypeMask & VER_BUILDNUMBER)
    holds = holds && Holds(have.dwBuildNumber, want.dwBuildNumber, ConditionOf(dwlConditionMask, VER_BUILDNUMBER));
  if (dwTypeMask & VER_PLATFORMID)
    holds = holds && Holds(have.dwPlatformId, want.dwPlatformId, ConditionOf(dwlConditionMask, VER_PLATFORMID));
  if (dwTypeMask & VER_PRODUCT_TYPE)
    holds = holds && Holds(have.wProductType, want.wProductType, ConditionOf(dwlConditionMask, VER_PRODUCT_TYPE));
  if (dwTypeMask & VER_SUITENAME) {
    BYTE condition = ConditionOf(dwlConditionMask, VER_SUITENAME);
    WORD common = have.wSuiteMask & want.wSuiteMask;
    holds = holds && (condition == VER_OR ? common != 0 : condition == VER_AND && common == want.wSuiteMask);
  }
  if (!holds) {
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}
