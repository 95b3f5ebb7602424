// Reading the host profile's answers as the system area needs them: texts, numbers and switches.
#pragma once

#include <string>
#include <string_view>

#include "tlmwin/types.h"

namespace tlm::platform {

/// A whole decimal number of the profile, or `fallback` when it is missing or not a number.
DWORD ProfileNumber(std::string_view section, std::string_view key, DWORD fallback);
/// A switch of the profile ("on", "yes", "true", "1" and their opposites, without case), or
/// `fallback` when it is missing or unknown.
bool ProfileSwitch(std::string_view section, std::string_view key, bool fallback);
/// A text of the profile in lower case.
std::string ProfileWord(std::string_view section, std::string_view key, std::string_view fallback);

}  // namespace tlm::platform
