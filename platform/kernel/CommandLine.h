// Windows command lines: splitting into arguments and joining arguments into one line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlm::platform {

/// The arguments of a command line by CommandLineToArgvW's rules: the program name ends at the
/// next quote when it starts with one, else at white space; later arguments follow the
/// backslash-and-quote rules. A line that starts with white space has an empty program name.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

/// The command line whose split gives back `arguments` (the program name is quoted when it holds
/// white space; it cannot hold quotes).
std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments);

}  // namespace tlm::platform
