// Command-line splitting and joining with Windows' rules, and CommandLineToArgvW.
#include "kernel/CommandLine.h"

#include <cstring>
#include <fstream>

#include "tlmwin/commandline.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// One argument after the program name, from `i` on; leaves `i` after it.
std::u16string NextArgument(std::u16string_view line, std::size_t& i) {
  std::u16string argument;
  bool quoted = false;
  while (i < line.size()) {
    char16_t c = line[i];
    if (!quoted && IsBlank(c)) break;
    if (c == u'\\') {
      std::size_t run = 0;
      while (i + run < line.size() && line[i + run] == u'\\') ++run;
      i += run;
      if (i < line.size() && line[i] == u'"') {
        argument.append(run / 2, u'\\');
        if (run % 2) {  // an odd run escapes the quote
          argument += u'"';
          ++i;
        }
      } else {
        argument.append(run, u'\\');
      }
      continue;
    }
    if (c == u'"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
        // A doubled quote inside quotes is a literal quote and ends the quoted part.
        argument += u'"';
        i += 2;
        quoted = false;
      } else {
        quoted = !quoted;
        ++i;
      }
      continue;
    }
    argument += c;
    ++i;
  }
  return argument;
}

void AppendArgument(std::u16string& line, const std::u16string& argument) {
  bool plain = !argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos;
  line += plain ? argument : QuoteCommandLineArgument(argument);
}

}  // namespace

std::u16string QuoteCommandLineArgument(std::u16string_view argument) {
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; others stay as they are.
    quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, u'\\');  // they precede the closing quote
  quoted += u'"';
  return quoted;
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  std::size_t i = 0;
  std::u16string program;
  if (!line.empty() && line[0] == u'"') {
    std::size_t end = line.find(u'"', 1);
    program = line.substr(1, end == std::u16string_view::npos ? std::u16string_view::npos : end - 1);
    i = end == std::u16string_view::npos ? line.size() : end + 1;
  } else {
    while (i < line.size() && !IsBlank(line[i])) program += line[i++];
  }
  arguments.push_back(std::move(program));
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    arguments.push_back(NextArgument(line, i));
  }
  return arguments;
}

std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i == 0) {
      bool blank = arguments[0].find_first_of(u" \t") != std::u16string::npos;
      line += blank ? u"\"" + arguments[0] + u"\"" : arguments[0];
      continue;
    }
    line += u' ';
    AppendArgument(line, arguments[i]);
  }
  return line;
}

}  // namespace tlm::platform

LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
  using namespace tlm::platform;
  if (!lpCmdLine || !pNumArgs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::u16string> arguments;
  if (*lpCmdLine == 0) {
    // An empty line stands for the running program.
    WCHAR path[4096];
    DWORD n = GetModuleFileNameW(nullptr, path, 4096);
    arguments.emplace_back(path, n);
  } else {
    arguments = SplitCommandLine(View16(lpCmdLine));
  }
  // One LocalAlloc block: the pointer array (null-terminated) and then the texts.
  std::size_t pointers = (arguments.size() + 1) * sizeof(LPWSTR);
  std::size_t chars = 0;
  for (const auto& a : arguments) chars += a.size() + 1;
  auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, pointers + chars * sizeof(WCHAR)));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto** argv = reinterpret_cast<LPWSTR*>(block);
  auto* text = reinterpret_cast<WCHAR*>(block + pointers);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    argv[i] = text;
    std::memcpy(text, arguments[i].data(), arguments[i].size() * sizeof(WCHAR));
    text += arguments[i].size();
    *text++ = 0;
  }
  argv[arguments.size()] = nullptr;
  *pNumArgs = static_cast<int>(arguments.size());
  return argv;
}

LPWSTR GetCommandLineW() {
  // Built once from the real arguments and kept for the life of the process, as Windows keeps it.
  static std::u16string* line = [] {
    std::vector<std::u16string> arguments;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    while (std::getline(in, argument, '\0')) arguments.push_back(tlm::platform::Utf8ToUtf16(argument));
    return new std::u16string(tlm::platform::JoinCommandLine(arguments));
  }();
  return line->data();
}
