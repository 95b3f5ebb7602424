// BookFile over a POSIX descriptor and over a Win32 file handle. Locks are open-file record locks
// of the whole file, so that the editor and the driver's dialogs in one process or in two exclude
// each other; a lock that another holder keeps is waited for at most kLockWaitMs.
#include "BookFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "tlmwin/errors.h"
#include "tlmwin/files.h"

namespace tlm::phonebook {
namespace {

// How long a call waits for another holder of the book's lock before it gives up.
constexpr int kLockWaitMs = 10000;
constexpr int kLockRetryMs = 2;

// Retries `attempt` until it succeeds or the wait is over.
template <typename Attempt>
bool RetryLock(Attempt attempt) {
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
  for (;;) {
    int result = attempt();
    if (result > 0) return true;
    if (result < 0 || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockRetryMs));
  }
}

class DescriptorFile final : public BookFile {
 public:
  explicit DescriptorFile(int fd) : fd_(fd) {}

  bool Read(std::uint64_t offset, void* data, std::size_t size) override {
    auto* out = static_cast<char*>(data);
    while (size > 0) {
      ssize_t n = ::pread(fd_, out, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      out += n;
      offset += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  std::size_t ReadUpTo(std::uint64_t offset, void* data, std::size_t size) override {
    ssize_t n;
    do {
      n = ::pread(fd_, data, size, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  bool Write(std::uint64_t offset, const void* data, std::size_t size) override {
    auto* in = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t n = ::pwrite(fd_, in, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      in += n;
      offset += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  bool Size(std::uint64_t& size) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
  }
  bool Truncate(std::uint64_t size) override { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }
  bool Sync() override { return ::fdatasync(fd_) == 0; }
  bool Lock(bool exclusive) override {
    return RetryLock([&] {
      struct flock lock {};
      lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
      lock.l_whence = SEEK_SET;
      if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) return 1;
      return errno == EAGAIN || errno == EACCES || errno == EINTR ? 0 : -1;
    });
  }
  void Unlock() override {
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd_, F_OFD_SETLK, &lock);
  }

 private:
  int fd_;
};

class HandleFile final : public BookFile {
 public:
  explicit HandleFile(HANDLE handle) : handle_(handle) {}

  bool Read(std::uint64_t offset, void* data, std::size_t size) override {
    auto* out = static_cast<char*>(data);
    while (size > 0) {
      OVERLAPPED at = At(offset);
      DWORD n = 0;
      DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
      if (!ReadFile(handle_, out, want, &n, &at) || n == 0) return false;
      out += n;
      offset += n;
      size -= n;
    }
    return true;
  }
  std::size_t ReadUpTo(std::uint64_t offset, void* data, std::size_t size) override {
    OVERLAPPED at = At(offset);
    DWORD n = 0;
    DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    return ReadFile(handle_, data, want, &n, &at) ? n : 0;
  }
  bool Write(std::uint64_t offset, const void* data, std::size_t size) override {
    OVERLAPPED at = At(offset);
    DWORD n = 0;
    return size <= 0x40000000u && WriteFile(handle_, data, static_cast<DWORD>(size), &n, &at) && n == size;
  }
  bool Size(std::uint64_t& size) override {
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(handle_, &value) || value.QuadPart < 0) return false;
    size = static_cast<std::uint64_t>(value.QuadPart);
    return true;
  }
  bool Truncate(std::uint64_t size) override {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) && SetEndOfFile(handle_);
  }
  bool Sync() override { return FlushFileBuffers(handle_) != FALSE; }
  bool Lock(bool exclusive) override {
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0u);
    return RetryLock([&] {
      OVERLAPPED at = At(0);
      if (LockFileEx(handle_, flags, 0, 0, 0, &at)) return 1;
      return GetLastError() == ERROR_LOCK_VIOLATION ? 0 : -1;
    });
  }
  void Unlock() override {
    OVERLAPPED at = At(0);
    UnlockFileEx(handle_, 0, 0, 0, &at);
  }

 private:
  static OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
  }
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<BookFile> BookFile::OfDescriptor(int fd) {
  return fd < 0 ? nullptr : std::make_unique<DescriptorFile>(fd);
}

std::unique_ptr<BookFile> BookFile::OfHandle(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE || !handle ? nullptr : std::make_unique<HandleFile>(handle);
}

}  // namespace tlm::phonebook
