// Standard output written at once, for output that must not wait for the command's end: a
// download's body as it arrives, the lines of a walk that may yet fail.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace tlm::host {

/// Writes all of `bytes` to standard output; false (errno set) when it cannot.
inline bool WriteDirect(void const* bytes, std::size_t count) {
  auto const* at = static_cast<unsigned char const*>(bytes);
  while (count > 0) {
    ssize_t n = ::write(STDOUT_FILENO, at, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace tlm::host
