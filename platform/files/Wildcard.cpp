// Name patterns of folder searches.
#include "files/Wildcard.h"

#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

bool SameChar(char16_t a, char16_t b, bool caseSensitive) {
  return caseSensitive ? a == b : UpcaseChar(a) == UpcaseChar(b);
}

// Plain wildcard matching: '*' any run (backtracking to the last star), '?' exactly one unit.
bool Glob(std::u16string_view pattern, std::u16string_view name, bool caseSensitive) {
  std::size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || SameChar(pattern[p], name[n], caseSensitive))) {
      ++p;
      ++n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesPattern(std::u16string_view pattern, std::u16string_view name, bool caseSensitive) {
  if (pattern == u"*" || pattern == u"*.*") return true;
  if (pattern.size() > 1 && pattern.back() == u'.' && pattern[pattern.size() - 2] != u'.') {
    if (name.find(u'.') != std::u16string_view::npos) return false;
    return Glob(pattern.substr(0, pattern.size() - 1), name, caseSensitive);
  }
  if (Glob(pattern, name, caseSensitive)) return true;
  bool anyExtension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*";
  return anyExtension && name.find(u'.') == std::u16string_view::npos &&
         Glob(pattern.substr(0, pattern.size() - 2), name, caseSensitive);
}

}  // namespace tlm::platform
