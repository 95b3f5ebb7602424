// The command line of PrintUIEntryW, parsed into its operation and its options.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "tlmwin/types.h"

namespace tlm::platform::printui {

/// What a command line asks for. Options are case-sensitive, as the printer UI reads them.
struct PrintUiCommand {
  std::set<std::u16string> flags;              // "/if", "/k", "/q" ...
  std::map<std::u16string, std::u16string> values;  // "/n" -> printer name ...

  bool Has(const char16_t* flag) const { return flags.count(flag) > 0; }
  std::u16string Value(const char16_t* option) const;
};

/// Parses a command line into tokens as CommandLineToArgvW splits it; a value is one token and is
/// never split again, so a quote inside it cannot add options. ERROR_INVALID_PARAMETER for an
/// unknown option, a missing value or a token that is not an option.
std::optional<PrintUiCommand> ParsePrintUiCommandLine(LPCWSTR commandLine, DWORD& error);

}  // namespace tlm::platform::printui
