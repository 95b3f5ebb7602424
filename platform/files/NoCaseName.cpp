// Finding a folder entry spelled like a name without case.
#include "files/NoCaseName.h"

#include "tlmwin/unicode.h"

namespace tlm::platform {

std::optional<std::string> MatchNameNoCase(DIR* dir, const std::string& name) {
  std::u16string wanted = Utf8ToUtf16(name);
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (!EqualsNoCase(Utf8ToUtf16(candidate), wanted)) continue;
    if (!found || candidate < *found) found = std::move(candidate);
  }
  return found;
}

}  // namespace tlm::platform
