// Building command lines that CommandLineToArgvW splits back into the very arguments they were
// made of: the one quoting rule for every command line the driver and the layer build.
#pragma once

#include <string>
#include <string_view>

namespace tlm::platform {

/// `argument` enclosed in double quotes with CommandLineToArgvW's escapes: each quote is preceded
/// by a backslash, and every run of backslashes that precedes a quote (the closing one too) is
/// doubled. Whatever the argument holds (quotes, backslashes, blanks, nothing), it comes back
/// whole as one argument. Not for a program name, whose quotes know no escapes.
std::u16string QuoteCommandLineArgument(std::u16string_view argument);

}  // namespace tlm::platform
