// ReadableMemory: probes of the process's own memory through process_vm_readv (or a pipe).
#include "ReadableMemory.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kPage = 4096;

// The fallback where process_vm_readv is not allowed: write(2) into a pipe copies from our
// memory in the kernel and answers EFAULT for a bad address.
bool CopyThroughPipe(void* target, const void* address, std::size_t size) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  bool ok = ::write(fds[1], address, size) == static_cast<ssize_t>(size) &&
            ::read(fds[0], target, size) == static_cast<ssize_t>(size);
  ::close(fds[0]);
  ::close(fds[1]);
  return ok;
}

// Copies at most one page (`size` never crosses a page boundary here) into `target`.
bool CopyIn(void* target, const void* address, std::size_t size) {
  if (size == 0) return true;
  iovec local{target, size};
  iovec remote{const_cast<void*>(address), size};
  for (;;) {
    ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    if (n == static_cast<ssize_t>(size)) return true;
    if (n >= 0) return false;
    if (errno == EINTR) continue;
    if (errno == EPERM || errno == ENOSYS) return CopyThroughPipe(target, address, size);
    return false;
  }
}

std::size_t ToPageEnd(std::uintptr_t at) { return kPage - (at % kPage); }

// Scans a terminated text of `unit`-byte characters page by page.
bool TextReadable(const void* text, std::size_t unit) {
  if (!text) return false;
  auto at = reinterpret_cast<std::uintptr_t>(text);
  if (at % unit != 0) return false;
  unsigned char chunk[kPage];
  for (;;) {
    std::size_t n = ToPageEnd(at);
    if (!CopyIn(chunk, reinterpret_cast<const void*>(at), n)) return false;
    for (std::size_t i = 0; i + unit <= n; i += unit) {
      bool zero = unit == 1 ? chunk[i] == 0 : (chunk[i] == 0 && chunk[i + 1] == 0);
      if (zero) return true;
    }
    at += n;
  }
}

}  // namespace

bool ReadableMemory::IsReadable(const void* address, std::size_t size) {
  if (size == 0) return true;
  if (!address) return false;
  auto at = reinterpret_cast<std::uintptr_t>(address);
  if (at + size < at) return false;
  unsigned char chunk[kPage];
  while (size > 0) {
    std::size_t n = ToPageEnd(at);
    if (n > size) n = size;
    if (!CopyIn(chunk, reinterpret_cast<const void*>(at), n)) return false;
    at += n;
    size -= n;
  }
  return true;
}

bool ReadableMemory::IsWideTextReadable(const char16_t* text) { return TextReadable(text, sizeof(char16_t)); }

bool ReadableMemory::IsNarrowTextReadable(const char* text) { return TextReadable(text, 1); }
