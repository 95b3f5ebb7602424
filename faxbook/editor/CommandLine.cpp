// CommandLine: reading the switches of the editor program.
#include "CommandLine.h"

#include <map>

#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace {

constexpr char16_t const* kSwitches[] = {u"-f", u"-t", u"-^", u"-n", u"-h"};

CXString Trimmed(CXString text) {
  text.TrimLeft();
  text.TrimRight();
  return text;
}

// Applies the switch values: the others count only with a path.
CommandLine FromValues(std::map<std::u16string, CXString> const& values) {
  auto value = [&](char16_t const* name) {
    auto it = values.find(name);
    return it == values.end() ? CXString() : Trimmed(it->second);
  };
  CommandLine out;
  out.path = value(u"-f");
  if (out.path.IsEmpty()) return out;
  out.fileCommandsLocked = !value(u"-t").IsEmpty();
  out.readOnlyStart = !value(u"-^").IsEmpty();
  out.printerName = value(u"-n");
  out.helpFile = value(u"-h");
  return out;
}

// The values of separate arguments, each switch followed by its value, as given (a repeated
// switch keeps its first value); false with `error` for an unknown argument or a missing value.
bool ReadSwitches(std::vector<std::string> const& arguments, std::map<std::u16string, std::string>& values,
                  std::string& error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::u16string name = tlm::platform::Utf8ToUtf16(arguments[i]);
    bool known = false;
    for (auto const* s : kSwitches) known = known || name == s;
    if (!known) {
      error = "unknown argument: " + arguments[i];
      return false;
    }
    if (i + 1 >= arguments.size()) {
      error = "missing value after " + arguments[i];
      return false;
    }
    values.emplace(name, arguments[++i]);
  }
  return true;
}

}  // namespace

CXString CommandLine::GetCommandLineSwitchValue(CXString const& commandLine, CXString const& switchText) {
  std::u16string_view line(static_cast<LPCWSTR>(commandLine), static_cast<std::size_t>(commandLine.GetLength()));
  std::u16string_view name(static_cast<LPCWSTR>(switchText), static_cast<std::size_t>(switchText.GetLength()));
  if (name.empty()) return CXString();
  std::size_t at = line.find(name);
  if (at == std::u16string_view::npos) return CXString();
  std::size_t open = line.find(u'"', at + name.size());
  if (open == std::u16string_view::npos) return CXString();
  std::size_t close = line.find(u'"', open + 1);
  if (close == std::u16string_view::npos) return CXString();
  std::u16string value(line.substr(open + 1, close - open - 1));
  return Trimmed(CXString(value.c_str()));
}

CommandLine CommandLine::FromJoined(CXString const& commandLine) {
  std::map<std::u16string, CXString> values;
  for (auto const* name : kSwitches) values[name] = GetCommandLineSwitchValue(commandLine, name);
  return FromValues(values);
}

bool CommandLine::CheckArguments(std::vector<std::string> const& arguments, std::string& error) {
  if (arguments.size() == 1) return true;
  std::map<std::u16string, std::string> values;
  return ReadSwitches(arguments, values, error);
}

bool CommandLine::FromArguments(std::vector<std::string> const& arguments, CommandLine& out, std::string& error) {
  if (arguments.size() == 1) {
    out = FromJoined(CXString(tlm::platform::Utf8ToUtf16(arguments[0]).c_str()));
    return true;
  }
  std::map<std::u16string, std::string> given;
  if (!ReadSwitches(arguments, given, error)) return false;
  std::map<std::u16string, CXString> values;
  for (auto const& [name, value] : given) {
    // A Linux path of a book or help page is given to the rest of the program in Windows form.
    bool linuxPath = (name == u"-f" || name == u"-h") && !value.empty() && value[0] == '/';
    std::u16string text = linuxPath ? tlm::platform::UnmapPath(value) : tlm::platform::Utf8ToUtf16(value);
    values.emplace(name, CXString(text.c_str()));
  }
  out = FromValues(values);
  return true;
}
