// Environment variables: GetEnvironmentVariableW, SetEnvironmentVariableW, ExpandEnvironmentStringsW,
// and the Windows variables that Linux lacks.
#include "kernel/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "tlmwin/identity.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/unicode.h"

extern char** environ;

namespace tlm::platform {
namespace {

// SetEnvironmentVariableW's changes, by upper-cased name: the name as written and the value, or
// no value for a deleted variable. Kept apart from environ, which is not safe to change while
// other threads read it.
struct Changes {
  std::mutex lock;
  std::map<std::u16string, std::pair<std::u16string, std::optional<std::u16string>>> byName;
};

Changes& TheChanges() {
  static Changes* changes = new Changes;
  return *changes;
}

std::optional<std::u16string> RealValue(std::u16string_view name) {
  std::string narrow = Utf16ToUtf8(name);
  if (const char* value = std::getenv(narrow.c_str())) return Utf8ToUtf16(value);
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    std::size_t eq = text.find('=', 1);
    if (eq != std::string_view::npos && EqualsNoCase(Utf8ToUtf16(text.substr(0, eq)), name))
      return Utf8ToUtf16(text.substr(eq + 1));
  }
  return std::nullopt;
}


std::u16string ComputerName() {
  return Utf8ToUtf16(HostProfile::Get("system", "computer_name", "TLMHOST"));
}

// The layer's answers for Windows variables, by upper-cased name.
std::optional<std::u16string> LayerValue(const std::u16string& upper) {
  const std::u16string profile = u"C:\\Users\\" + CurrentUserName();
  if (upper == u"SYSTEMROOT" || upper == u"WINDIR") return u"C:\\Windows";
  if (upper == u"SYSTEMDRIVE") return u"C:";
  if (upper == u"PROGRAMDATA") return u"C:\\ProgramData";
  if (upper == u"PROGRAMFILES") return u"C:\\Program Files";
  if (upper == u"TEMP" || upper == u"TMP") return profile + u"\\AppData\\Local\\Temp";
  if (upper == u"USERPROFILE") return profile;
  if (upper == u"APPDATA") return profile + u"\\AppData\\Roaming";
  if (upper == u"LOCALAPPDATA") return profile + u"\\AppData\\Local";
  if (upper == u"COMPUTERNAME") return ComputerName();
  if (upper == u"USERNAME") return CurrentUserName();
  return std::nullopt;
}

// The text of `source` with every %NAME% of a known variable replaced; other percent signs stay.
std::u16string Expand(std::u16string_view source) {
  std::u16string out;
  std::size_t i = 0;
  while (i < source.size()) {
    std::size_t open = source.find(u'%', i);
    if (open == std::u16string_view::npos) {
      out += source.substr(i);
      break;
    }
    out += source.substr(i, open - i);
    std::size_t close = source.find(u'%', open + 1);
    if (close == std::u16string_view::npos) {
      out += source.substr(open);
      break;
    }
    std::u16string_view name = source.substr(open + 1, close - open - 1);
    std::optional<std::u16string> value = name.empty() ? std::nullopt : EnvironmentValue(name);
    if (value) {
      out += *value;
      i = close + 1;
    } else {
      // An unknown name is kept as written; its closing percent may open the next name.
      out += source.substr(open, close - open);
      i = close;
    }
  }
  return out;
}

// Copies `value` with the size protocol of GetEnvironmentVariableW: the length written, or the
// size needed (terminator included) when the buffer is too small.
DWORD CopyOut(const std::u16string& value, LPWSTR buffer, DWORD size) {
  if (!buffer || size <= value.size()) return static_cast<DWORD>(value.size() + 1);
  value.copy(buffer, value.size());
  buffer[value.size()] = 0;
  return static_cast<DWORD>(value.size());
}

}  // namespace

std::optional<std::u16string> EnvironmentValue(std::u16string_view name) {
  std::u16string upper = Upcase(name);
  {
    Changes& c = TheChanges();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.byName.find(upper);
    if (it != c.byName.end()) return it->second.second;
  }
  if (auto value = RealValue(name)) return value;
  return LayerValue(upper);
}

std::vector<std::string> EnvironmentForChild() {
  Changes& c = TheChanges();
  std::lock_guard<std::mutex> guard(c.lock);
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    std::size_t eq = text.find('=', 1);
    if (eq == std::string_view::npos) continue;
    if (c.byName.count(Upcase(Utf8ToUtf16(text.substr(0, eq))))) continue;
    out.emplace_back(text);
  }
  for (const auto& [upper, change] : c.byName) {
    if (change.second) out.push_back(Utf16ToUtf8(change.first) + "=" + Utf16ToUtf8(*change.second));
  }
  return out;
}

}  // namespace tlm::platform

using namespace tlm::platform;

DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  if (!lpName || !*lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<std::u16string> value = EnvironmentValue(View16(lpName));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);  // callers tell an empty value from a missing one by this
  return CopyOut(*value, lpBuffer, nSize);
}

BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
  std::u16string_view name = View16(lpName);
  if (name.empty() || name.find(u'=', 1) != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Changes& c = TheChanges();
  std::lock_guard<std::mutex> guard(c.lock);
  std::optional<std::u16string> value;
  if (lpValue) value = std::u16string(View16(lpValue));
  c.byName[Upcase(name)] = {std::u16string(name), std::move(value)};
  return TRUE;
}

DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
  if (!lpSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string expanded = Expand(View16(lpSrc));
  // Both answers count the terminator: the size written, or the size needed.
  if (lpDst && nSize > expanded.size()) {
    expanded.copy(lpDst, expanded.size());
    lpDst[expanded.size()] = 0;
  }
  return static_cast<DWORD>(expanded.size() + 1);
}

BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  if (!nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = ComputerName();
  if (!lpBuffer || *nSize <= name.size()) {
    *nSize = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  name.copy(lpBuffer, name.size());
  lpBuffer[name.size()] = 0;
  *nSize = static_cast<DWORD>(name.size());
  return TRUE;
}
