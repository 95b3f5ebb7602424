// Parsing of the printer UI's command line.
#include "printui/PrintUiCommandLine.h"

#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::printui {
namespace {

const std::set<std::u16string> kFlags = {u"/if", u"/ia", u"/dl", u"/dd", u"/k", u"/q",
                                         u"/y",  u"/Y",  u"/K",  u"/u",  u"/z", u"/Z"};
const std::set<std::u16string> kValueOptions = {u"/b", u"/r", u"/m", u"/f", u"/n", u"/h", u"/v", u"/c"};

// The tokens of a command line, split as CommandLineToArgvW splits the arguments of a program.
std::vector<std::u16string> Tokens(LPCWSTR commandLine) {
  // A leading program name makes the first real token follow the argument rules too.
  std::u16string line = u"printui " + std::u16string(View16(commandLine));
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::u16string> tokens;
  if (!argv) return tokens;
  for (int i = 1; i < count; ++i) tokens.emplace_back(View16(argv[i]));
  LocalFree(argv);
  return tokens;
}

}  // namespace

std::u16string PrintUiCommand::Value(const char16_t* option) const {
  auto it = values.find(option);
  return it == values.end() ? std::u16string() : it->second;
}

std::optional<PrintUiCommand> ParsePrintUiCommandLine(LPCWSTR commandLine, DWORD& error) {
  error = ERROR_INVALID_PARAMETER;
  if (!commandLine) return std::nullopt;
  std::vector<std::u16string> tokens = Tokens(commandLine);
  PrintUiCommand command;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string& token = tokens[i];
    if (kFlags.count(token)) {
      command.flags.insert(token);
    } else if (kValueOptions.count(token)) {
      if (i + 1 >= tokens.size() || command.values.count(token)) return std::nullopt;
      command.values[token] = tokens[++i];
    } else {
      return std::nullopt;
    }
  }
  error = ERROR_SUCCESS;
  return command;
}

}  // namespace tlm::platform::printui
