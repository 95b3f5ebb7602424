// Checking and splitting the key paths and value names that callers pass, and handing names back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform::registry {

/// The longest key name and value name the registry keeps, in characters.
inline constexpr std::size_t kMaxKeyName = 255;
inline constexpr std::size_t kMaxValueName = 16383;
/// The deepest a key lies below its hive's root (HKEY_LOCAL_MACHINE\A is 1), as Windows bounds it.
inline constexpr std::size_t kMaxKeyDepth = 512;

/// The names of a subkey path ("A\\B\\C"); a null or empty path has none, a trailing backslash
/// is allowed. Throws ERROR_BAD_PATHNAME for a leading backslash or an empty name inside the
/// path, ERROR_INVALID_PARAMETER for a name longer than kMaxKeyName.
std::vector<std::u16string_view> SplitKeyPath(LPCWSTR path);

/// A value name (null is the default value); throws ERROR_INVALID_PARAMETER when too long.
std::u16string_view CheckedValueName(LPCWSTR name);

/// Copies `name` with its terminator into a buffer of `*capacity` characters; ERROR_MORE_DATA
/// (buffer untouched) when it does not fit, else *capacity becomes the length without terminator.
LSTATUS CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD capacity);

}  // namespace tlm::platform::registry
