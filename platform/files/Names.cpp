// Argument handling shared by the file calls.
#include "files/Names.h"

#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {

bool MapArgument(LPCWSTR windowsPath, std::filesystem::path& out) {
  DWORD error = 0;
  if (MapPathChecked(View16(windowsPath), out, error)) return true;
  SetLastError(error);
  return false;
}

bool IsDriveRoot(const std::filesystem::path& path) {
  std::u16string windows = UnmapPath(path);
  if (windows.size() == 3 && windows[1] == u':') return true;
  if (windows.size() < 2 || windows[0] != u'\\' || windows[1] != u'\\') return false;
  std::size_t server = windows.find(u'\\', 2);
  return server != std::u16string::npos && windows.find(u'\\', server + 1) == std::u16string::npos;
}

DWORD CopyAnswer(std::u16string_view text, LPWSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = u'\0';
  return static_cast<DWORD>(text.size());
}

std::string LastName(std::u16string_view windowsPath) {
  while (!windowsPath.empty() && (windowsPath.back() == u'\\' || windowsPath.back() == u'/')) windowsPath.remove_suffix(1);
  std::size_t slash = windowsPath.find_last_of(u"\\/");
  std::u16string_view name = slash == std::u16string_view::npos ? windowsPath : windowsPath.substr(slash + 1);
  if (name.size() >= 2 && name[1] == u':') name.remove_prefix(2);
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.remove_suffix(1);
  return Utf16ToUtf8(name);
}

}  // namespace tlm::platform
