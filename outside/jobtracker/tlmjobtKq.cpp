// tlmjobtKq: the stand-in of the maker's job-tracker program. It records the argument vector it
// was started with into "tlmjobtKq.args" of the folder it runs in (a record a start: the number
// of arguments, then a line an argument, backslashes, line ends and other control characters
// escaped) and ends; it shows nothing and reaches no device.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

/// One argument as one line: nothing in it can end the line or forge another record.
std::string Escaped(char const* argument) {
  std::string line;
  for (char const* c = argument; *c; ++c) {
    unsigned char const byte = static_cast<unsigned char>(*c);
    if (byte == '\\') {
      line += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      line += hex;
    } else {
      line += *c;
    }
  }
  return line + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string record = std::to_string(argc > 0 ? argc - 1 : 0) + "\n";
  for (int i = 1; i < argc; ++i) record += Escaped(argv[i]);
  // One write of the whole record, appended: two trackers at once never mix their lines.
  int const file = open("tlmjobtKq.args", O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return 1;
  bool const written = write(file, record.data(), record.size()) == static_cast<ssize_t>(record.size());
  return close(file) == 0 && written ? 0 : 1;
}
