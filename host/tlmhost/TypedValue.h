// Typed registry data given as text on the command line: one reading for every command that
// stores a value, so the same words store the same bytes through reg add and printer data set.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::host {

/// Data that cannot be read as the type asked for; the text says why.
class InvalidValue : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The registry type of a name ("REG_SZ", "reg_dword", ... every registry type, without case),
/// or nothing for a name that is no type.
std::optional<DWORD> RegistryTypeByName(std::string_view name);

/// The name of a registry type ("REG_UNKNOWN" for a number that is none).
std::string RegistryTypeName(DWORD type);

/// The bytes that `text` stands for as `type`: text with its terminator for the string types;
/// a decimal number, or hex after "0x", for the number types (empty is 0); pairs of hex digits for
/// binary and the other types; texts separated by the two characters "\0" for REG_MULTI_SZ (a
/// trailing separator ends the list; an empty item is refused). Throws InvalidValue.
std::vector<BYTE> ParseTypedValue(DWORD type, const std::string& text);

}  // namespace tlm::host
