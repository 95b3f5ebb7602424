// Matching of names against the patterns of folder searches (* and ?).
#pragma once

#include <string_view>

namespace tlm::platform {

/// True when `name` matches `pattern` as a folder search matches it: "*" any run, "?" one
/// character, "*" and "*.*" every name, a pattern ending in "." only names without a dot, one
/// ending in ".*" also the name without the extension; without case unless `caseSensitive`.
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name, bool caseSensitive = false);

}  // namespace tlm::platform
