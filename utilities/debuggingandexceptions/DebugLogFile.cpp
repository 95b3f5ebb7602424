// DebugLogFile: opening the log with O_APPEND | O_NOFOLLOW, the regular-file check, one write a line.
#include "DebugLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tlmwin/errors.h"
#include "tlmwin/paths.h"

namespace {

constexpr mode_t kLogFileMode = 0640;

DWORD WindowsErrorOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EIO: return ERROR_WRITE_FAULT;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:  // the name is a symbolic link
    case EISDIR:
    case ENXIO:  // a pipe without reader or a device
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    default: return ERROR_GEN_FAILURE;
  }
}

// O_NONBLOCK keeps the open of a pipe or device from waiting; it is cleared once the file is
// known to be a regular one.
constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int OpenOrCreate(std::filesystem::path const& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, kLogFileMode);
    if (fd >= 0) {
      ::fchmod(fd, kLogFileMode);  // the process's umask must not widen or narrow a new log
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = ::open(path.c_str(), kOpenFlags);
    if (fd >= 0 || errno != ENOENT) return fd;
    // Removed between the two opens: try to create it again.
  }
  errno = ENOENT;
  return -1;
}

}  // namespace

DebugLogFile::~DebugLogFile() { CloseLocked(); }

bool DebugLogFile::IsOpen() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_descriptor >= 0;
}

DWORD DebugLogFile::EnsureOpen(CXString const& name) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_descriptor >= 0) return ERROR_SUCCESS;
  std::filesystem::path path;
  DWORD error = ERROR_SUCCESS;
  if (!tlm::platform::MapPathChecked(std::u16string_view(name, static_cast<std::size_t>(name.GetLength())), path, error))
    return error;
  int fd = OpenOrCreate(path);
  if (fd < 0) return WindowsErrorOf(errno);
  struct stat info {};
  // Only a regular file with one name may receive the log: a hard link would let the log
  // overwrite the file it names elsewhere.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
    ::close(fd);
    return ERROR_ACCESS_DENIED;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  m_descriptor = fd;
  return ERROR_SUCCESS;
}

DWORD DebugLogFile::Append(char const* bytes, std::size_t count, std::size_t& written) {
  written = 0;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_descriptor < 0) return ERROR_INVALID_HANDLE;
  if (count == 0) return ERROR_SUCCESS;
  ssize_t n;
  do {
    n = ::write(m_descriptor, bytes, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return WindowsErrorOf(errno);
  written = static_cast<std::size_t>(n);
  return written == count ? ERROR_SUCCESS : ERROR_DISK_FULL;
}

void DebugLogFile::Close() {
  std::lock_guard<std::mutex> hold(m_lock);
  CloseLocked();
}

void DebugLogFile::CloseLocked() {
  if (m_descriptor < 0) return;
  ::close(m_descriptor);
  m_descriptor = -1;
}
