// DebuggerOutput: the tracer test over /proc/self/status, debugger text on stderr, the bell.
#include "DebuggerOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tlmwin/unicode.h"

namespace {

void WriteAll(std::string const& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

bool DebuggerOutput::IsDebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) != 0) continue;
    return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  }
  return false;
}

void DebuggerOutput::Write(WCHAR const* text) {
  if (!text || *text == 0) return;
  try {
    WriteAll(tlm::platform::Utf16ToUtf8(tlm::platform::View16(text)));
  } catch (...) {
    // Debugger text is best effort; a failed conversion loses only this text.
  }
}

void DebuggerOutput::Beep() {
  if (::isatty(STDERR_FILENO)) WriteAll("\a");
}
