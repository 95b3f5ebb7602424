// Named mutexes between processes: lock files with open-file-description record locks.
#include "kernel/LockFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "kernel/NamedObjects.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

constexpr off_t kOwnerByte = 0;
constexpr off_t kOpenByte = 1;
constexpr std::size_t kMaxEscaped = 160;

// F_OFD_SETLK/F_OFD_SETLKW/F_OFD_GETLK on one byte; answers 0 or the errno.
int LockByte(int fd, int command, short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  for (;;) {
    if (fcntl(fd, command, &lock) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// True when another open file description holds a lock on `byte` that excludes a write lock.
bool LockedByOthers(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

DWORD ErrorOf(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ELOOP:
      return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    default:
      return ERROR_GEN_FAILURE;
  }
}

std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

void WriteMarker(int fd, char marker) {
  // A lost marker only costs the abandoned report, so a failed write is not an error of the call.
  [[maybe_unused]] ssize_t n = pwrite(fd, &marker, 1, 0);
}

}  // namespace

std::string LockFile::FileName(const std::u16string& key) {
  std::string name = Utf16ToUtf8(NamedObjects::Name(key));
  std::string escaped;
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (plain) {
      escaped += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      escaped += hex;
    }
  }
  if (escaped.size() > kMaxEscaped) {
    char hash[24];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    escaped.resize(kMaxEscaped);
    escaped += hash;
  }
  return (NamedObjects::IsGlobal(key) ? "global-" : "local-") + escaped;
}

std::unique_ptr<LockFile> LockFile::Open(const std::u16string& key, bool create, bool& createdNew, DWORD& error) {
  createdNew = false;
  std::filesystem::path folder = SystemRoot::Path() / "locks";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = ErrorOf(errno);
    return nullptr;
  }
  std::filesystem::path file = folder / FileName(key);
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
  int fd = ::open(file.c_str(), flags, 0600);
  if (fd < 0) {
    error = ErrorOf(errno);
    return nullptr;
  }
  std::unique_ptr<LockFile> lock(new LockFile(fd));
  if (create && LockByte(fd, F_OFD_SETLK, F_WRLCK, kOpenByte) == 0) {
    // No other process has the mutex open: it is a new mutex, whatever an old file says.
    createdNew = true;
    WriteMarker(fd, '0');
  } else if (!create && !LockedByOthers(fd, kOpenByte)) {
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  // Converting the exclusive lock to a shared one is atomic, so no creator slips in between.
  if (int e = LockByte(fd, F_OFD_SETLKW, F_RDLCK, kOpenByte); e != 0) {
    error = ErrorOf(e);
    return nullptr;
  }
  return lock;
}

LockFile::~LockFile() { ::close(fd_); }

bool LockFile::Hold() {
  if (!held_) held_ = LockByte(fd_, F_OFD_SETLK, F_WRLCK, kOwnerByte) == 0;
  return held_;
}

void LockFile::Unhold() {
  if (!held_) return;
  LockByte(fd_, F_OFD_SETLK, F_UNLCK, kOwnerByte);
  held_ = false;
}

bool LockFile::MarkOwned() {
  char marker = '0';
  bool abandoned = pread(fd_, &marker, 1, 0) == 1 && marker == '1';
  WriteMarker(fd_, '1');
  return abandoned;
}

void LockFile::MarkReleased() { WriteMarker(fd_, '0'); }

}  // namespace tlm::platform
