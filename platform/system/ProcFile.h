// Reading the small text files of /proc.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tlm::platform {

/// The text of a file of /proc, empty when it cannot be opened. Read with plain system calls: a
/// process that ends while its files are read makes the read fail (ESRCH), which a file stream
/// reports by throwing; here the answer is what was read before.
inline std::string ReadProcFile(const std::string& path) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace tlm::platform
