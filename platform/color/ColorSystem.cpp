// The colour system: the colour-profile folder (the system root's colour folder, reached also
// under its Windows name) and default profiles of devices from the host profile.
#include <filesystem>
#include <optional>
#include <string>

#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/icm.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

using namespace tlm::platform;
namespace fs = std::filesystem;

namespace {

constexpr std::u16string_view kColorDirectory = u"C:\\Windows\\System32\\spool\\drivers\\color";

// Makes the Windows name of the colour folder lead to the root's colour folder.
void LinkColorFolder() {
  fs::path color = SystemRoot::Path() / "color";
  fs::path windows = MapPath(kColorDirectory);
  std::error_code ec;
  fs::create_directories(color, ec);
  if (windows.empty() || fs::exists(fs::symlink_status(windows, ec))) return;
  fs::create_directories(windows.parent_path(), ec);
  fs::create_directory_symlink(color, windows, ec);
}

bool IsLocalMachine(PCWSTR name) {
  if (!name || !*name) return true;
  std::u16string_view n = View16(name);
  while (!n.empty() && n.front() == u'\\') n.remove_prefix(1);
  return EqualsNoCase(n, Utf8ToUtf16(HostProfile::Get("system", "computer_name")));
}

// Copies a text with the byte-size protocol.
BOOL Answer(std::u16string_view text, PWSTR buffer, DWORD room, PDWORD needed) {
  DWORD size = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  if (needed) *needed = size;
  if (!buffer || room < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// The default profile of a device: the profile's [color] "profile.<device>", else "default_profile";
// only a plain file name of a profile present in the colour folder.
std::optional<std::u16string> DefaultProfile(PCWSTR device, COLORPROFILETYPE type, DWORD& error) {
  error = ERROR_FILE_NOT_FOUND;
  if (type != CPT_ICC) {
    error = ERROR_NOT_SUPPORTED;
    return std::nullopt;
  }
  std::string name;
  if (device && *device) name = HostProfile::Get("color", "profile." + Utf16ToUtf8(Downcase(View16(device))));
  if (name.empty()) name = HostProfile::Get("color", "default_profile");
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(SystemRoot::Path() / "color" / name, ec)) return std::nullopt;
  error = ERROR_SUCCESS;
  return Utf8ToUtf16(name);
}

bool ValidRequest(WCS_PROFILE_MANAGEMENT_SCOPE scope, COLORPROFILESUBTYPE subtype) {
  return (scope == WCS_PROFILE_MANAGEMENT_SCOPE_SYSTEM_WIDE || scope == WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER) &&
         subtype <= CPST_EXTENDED_DISPLAY_COLOR_MODE;
}

}  // namespace

BOOL GetColorDirectoryW(PCWSTR pMachineName, PWSTR pBuffer, PDWORD pdwSize) {
  if (!pdwSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsLocalMachine(pMachineName)) {
    SetLastError(ERROR_NOT_SUPPORTED);  // no other machine is reachable
    return FALSE;
  }
  LinkColorFolder();
  return Answer(kColorDirectory, pBuffer, *pdwSize, pdwSize);
}

BOOL WcsGetDefaultColorProfileSize(WCS_PROFILE_MANAGEMENT_SCOPE scope, PCWSTR pDeviceName,
                                   COLORPROFILETYPE cptColorProfileType, COLORPROFILESUBTYPE cpstColorProfileSubType,
                                   DWORD, PDWORD pcbProfileName) {
  if (!pcbProfileName || !ValidRequest(scope, cpstColorProfileSubType)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD error = ERROR_SUCCESS;
  auto name = DefaultProfile(pDeviceName, cptColorProfileType, error);
  if (!name) {
    *pcbProfileName = 0;
    SetLastError(error);
    return FALSE;
  }
  *pcbProfileName = static_cast<DWORD>((name->size() + 1) * sizeof(WCHAR));
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE scope, PCWSTR pDeviceName,
                               COLORPROFILETYPE cptColorProfileType, COLORPROFILESUBTYPE cpstColorProfileSubType,
                               DWORD, DWORD cbProfileName, LPWSTR pProfileName) {
  if (!pProfileName || !ValidRequest(scope, cpstColorProfileSubType)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD error = ERROR_SUCCESS;
  auto name = DefaultProfile(pDeviceName, cptColorProfileType, error);
  if (!name) {
    SetLastError(error);
    return FALSE;
  }
  return Answer(*name, pProfileName, cbProfileName, nullptr);
}
