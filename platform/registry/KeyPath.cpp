// Key paths and value names given by callers, and names handed back to them.
#include "registry/KeyPath.h"

#include <cstring>

#include "registry/RegistryError.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::registry {

std::vector<std::u16string_view> SplitKeyPath(LPCWSTR path) {
  std::vector<std::u16string_view> names;
  std::u16string_view rest = View16(path);
  Require(rest.empty() || rest.front() != u'\\', ERROR_BAD_PATHNAME);
  while (!rest.empty()) {
    auto slash = rest.find(u'\\');
    std::u16string_view name = rest.substr(0, slash);
    Require(!name.empty(), ERROR_BAD_PATHNAME);
    Require(name.size() <= kMaxKeyName, ERROR_INVALID_PARAMETER);
    names.push_back(name);
    if (slash == std::u16string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return names;
}

std::u16string_view CheckedValueName(LPCWSTR name) {
  std::u16string_view view = View16(name);
  Require(view.size() <= kMaxValueName, ERROR_INVALID_PARAMETER);
  return view;
}

LSTATUS CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD capacity) {
  if (name.size() + 1 > *capacity) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *capacity = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

}  // namespace tlm::platform::registry
