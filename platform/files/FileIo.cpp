// CreateFileW and the calls on an open file: reading, writing, the file pointer, size and times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "files/Errors.h"
#include "files/FileInfo.h"
#include "files/FileObject.h"
#include "setupapi/DeviceTable.h"
#include "tlmwin/files.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;
using tlm::platform::Fail;
using tlm::platform::FileObject;

// The open file of a handle; null with ERROR_INVALID_HANDLE for anything else.
std::shared_ptr<FileObject> FileOf(HANDLE handle) {
  auto file = tlm::platform::HandleTable::FindAs<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// The open file of a ReadFile or WriteFile after the checks both make; null with the last error set.
std::shared_ptr<FileObject> TransferFileOf(HANDLE handle, bool writing, const void* buffer, DWORD count) {
  auto file = FileOf(handle);
  if (!file) return nullptr;
  DWORD error = ERROR_SUCCESS;
  if (file->IsDirectory())
    error = ERROR_INVALID_FUNCTION;
  else if (!(writing ? file->CanWrite() : file->CanRead()))
    error = ERROR_ACCESS_DENIED;
  else if (!buffer && count)
    error = ERROR_NOACCESS;
  if (error == ERROR_SUCCESS) return file;
  SetLastError(error);
  return nullptr;
}

// A transfer at a given offset leaves the file pointer after it, as on a synchronous Windows handle.
void CompleteAt(const FileObject& file, OVERLAPPED& ov, LONGLONG offset, std::size_t done) {
  ov.Internal = 0;
  ov.InternalHigh = static_cast<ULONG_PTR>(done);
  if (file.IsRegular()) ::lseek(file.Fd(), offset + static_cast<LONGLONG>(done), SEEK_SET);
}

LONGLONG OffsetOf(const OVERLAPPED& ov) {
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(ov.OffsetHigh) << 32) | ov.Offset);
}

// Reads until `count` bytes or the end for regular files; one read for pipes and devices.
ssize_t ReadSome(const FileObject& file, char* buffer, std::size_t count, LONGLONG offset) {
  std::size_t total = 0;
  while (total < count) {
    ssize_t n = offset >= 0 ? ::pread(file.Fd(), buffer + total, count - total, offset + static_cast<LONGLONG>(total))
                            : ::read(file.Fd(), buffer + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return total > 0 ? static_cast<ssize_t>(total) : -1;
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
    if (!file.IsRegular()) break;
  }
  return static_cast<ssize_t>(total);
}

// Writes all `count` bytes; `written` counts them even when an error stops it.
bool WriteAll(const FileObject& file, const char* buffer, std::size_t count, LONGLONG offset, std::size_t& written) {
  written = 0;
  while (written < count) {
    ssize_t n = offset >= 0
                    ? ::pwrite(file.Fd(), buffer + written, count - written, offset + static_cast<LONGLONG>(written))
                    : ::write(file.Fd(), buffer + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// The new position of a move, or false with the last error set; nothing is moved.
bool TargetOf(const FileObject& file, LONGLONG distance, DWORD method, LONGLONG& target) {
  LONGLONG base = 0;
  if (method == FILE_CURRENT) {
    base = ::lseek(file.Fd(), 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat st {};
    base = ::fstat(file.Fd(), &st) == 0 ? st.st_size : -1;
  } else if (method != FILE_BEGIN) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (base < 0) return Fail(tlm::platform::ErrorFromErrno(errno, {}));
  if (__builtin_add_overflow(base, distance, &target)) return Fail(ERROR_INVALID_PARAMETER);
  if (target < 0) return Fail(ERROR_NEGATIVE_SEEK);
  return true;
}

bool MoveTo(const FileObject& file, LONGLONG target) {
  if (::lseek(file.Fd(), target, SEEK_SET) < 0) return Fail(tlm::platform::ErrorFromErrno(errno, {}));
  return true;
}

// A time to set, or UTIME_OMIT for the values that mean "leave it".
timespec TimeToSet(const FILETIME* time) {
  timespec ts{};
  ts.tv_nsec = UTIME_OMIT;
  if (!time) return ts;
  ULONGLONG value = tlm::platform::FileTimeValue(*time);
  if (value == 0 || value == ~0ULL) return ts;
  return tlm::platform::FromFileTime(*time);
}

}  // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
  fs::path path;
  DWORD error = 0;
  // A device path of the device table opens the file that stands for the device.
  if (!tlm::platform::setupapi::MapDevicePath(tlm::platform::View16(lpFileName), path) &&
      !tlm::platform::MapPathChecked(tlm::platform::View16(lpFileName), path, error)) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  tlm::platform::OpenRequest request{dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes};
  bool existed = false;
  auto file = tlm::platform::OpenFile(path, request, error, existed);
  if (!file) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = tlm::platform::HandleTable::Insert(std::move(file));
  bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto file = TransferFileOf(hFile, false, lpBuffer, nNumberOfBytesToRead);
  if (!file) return FALSE;
  LONGLONG offset = lpOverlapped ? OffsetOf(*lpOverlapped) : -1;
  ssize_t n = ReadSome(*file, static_cast<char*>(lpBuffer), nNumberOfBytesToRead, offset);
  if (n < 0) return Fail(tlm::platform::ErrorFromErrno(errno, {}));
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(n);
  if (!lpOverlapped) return TRUE;
  CompleteAt(*file, *lpOverlapped, offset, static_cast<std::size_t>(n));
  if (n == 0 && nNumberOfBytesToRead > 0) return Fail(ERROR_HANDLE_EOF);
  return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  auto file = TransferFileOf(hFile, true, lpBuffer, nNumberOfBytesToWrite);
  if (!file) return FALSE;
  LONGLONG offset = -1;
  if (lpOverlapped) {
    offset = OffsetOf(*lpOverlapped);
    if (lpOverlapped->Offset == 0xFFFFFFFFu && lpOverlapped->OffsetHigh == 0xFFFFFFFFu) {  // at the end
      struct stat st {};
      offset = ::fstat(file->Fd(), &st) == 0 ? st.st_size : 0;
    }
  }
  std::size_t written = 0;
  bool ok = WriteAll(*file, static_cast<const char*>(lpBuffer), nNumberOfBytesToWrite, offset, written);
  int error = errno;
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = static_cast<DWORD>(written);
  if (lpOverlapped) CompleteAt(*file, *lpOverlapped, offset, written);
  if (!ok) return Fail(tlm::platform::ErrorFromErrno(error, {}));
  return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto file = FileOf(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  LONGLONG distance = lpDistanceToMoveHigh ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                                                   static_cast<DWORD>(lDistanceToMove))
                                           : static_cast<LONGLONG>(lDistanceToMove);
  LONGLONG target = 0;
  if (!TargetOf(*file, distance, dwMoveMethod, target)) return INVALID_SET_FILE_POINTER;
  if (!lpDistanceToMoveHigh && target > static_cast<LONGLONG>(0xFFFFFFFEu)) {  // must fit the low part
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (!MoveTo(*file, target)) return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<ULONGLONG>(target) >> 32);
  SetLastError(ERROR_SUCCESS);  // INVALID_SET_FILE_POINTER may also be a valid low part
  return static_cast<DWORD>(static_cast<ULONGLONG>(target) & 0xFFFFFFFFu);
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  LONGLONG target = 0;
  if (!TargetOf(*file, liDistanceToMove.QuadPart, dwMoveMethod, target) || !MoveTo(*file, target)) return FALSE;
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = target;
  return TRUE;
}

BOOL SetEndOfFile(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!file->CanWrite() || file->IsDirectory()) return Fail(ERROR_ACCESS_DENIED);
  off_t position = ::lseek(file->Fd(), 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(file->Fd(), position) != 0) return Fail(tlm::platform::ErrorFromErrno(errno, {}));
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
  if (::fsync(file->Fd()) != 0 && errno != EINVAL && errno != EROFS)
    return Fail(tlm::platform::ErrorFromErrno(errno, {}));
  return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(size.QuadPart) >> 32);
  SetLastError(ERROR_SUCCESS);  // INVALID_FILE_SIZE may also be a valid low part
  return static_cast<DWORD>(static_cast<ULONGLONG>(size.QuadPart) & 0xFFFFFFFFu);
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!lpFileSize) return Fail(ERROR_INVALID_PARAMETER);
  tlm::platform::FileInfo info;
  if (!tlm::platform::StatFd(file->Fd(), info)) return Fail(tlm::platform::ErrorFromErrno(errno, {}));
  lpFileSize->QuadPart = static_cast<LONGLONG>(info.size);
  return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  tlm::platform::FileInfo info;
  if (!tlm::platform::StatFd(file->Fd(), info)) return Fail(tlm::platform::ErrorFromErrno(errno, {}));
  if (lpCreationTime) *lpCreationTime = info.creation;
  if (lpLastAccessTime) *lpLastAccessTime = info.lastAccess;
  if (lpLastWriteTime) *lpLastWriteTime = info.lastWrite;
  return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpLastAccessTime, const FILETIME* lpLastWriteTime) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!file->CanWriteAttributes()) return Fail(ERROR_ACCESS_DENIED);
  const timespec times[2] = {TimeToSet(lpLastAccessTime), TimeToSet(lpLastWriteTime)};
  if (times[0].tv_nsec == UTIME_OMIT && times[1].tv_nsec == UTIME_OMIT) return TRUE;
  int result = ::futimens(file->Fd(), times);
  if (result != 0 && errno == EBADF) {  // a descriptor opened without data access
    std::string self = "/proc/self/fd/" + std::to_string(file->Fd());
    result = ::utimensat(AT_FDCWD, self.c_str(), times, 0);
  }
  if (result != 0) return Fail(tlm::platform::ErrorFromErrno(errno, {}));
  return TRUE;
}

DWORD GetFileType(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return FILE_TYPE_UNKNOWN;
  struct stat st {};
  if (::fstat(file->Fd(), &st) != 0) {
    SetLastError(tlm::platform::ErrorFromErrno(errno, {}));
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_DISK;
}

namespace {

// An open-file-description record lock over the range of an OVERLAPPED offset; 0 for the whole
// rest of the file, as fcntl counts a length of 0.
BOOL RangeLock(HANDLE hFile, short type, bool wait, DWORD low, DWORD high, LPOVERLAPPED overlapped) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!overlapped) return Fail(ERROR_INVALID_PARAMETER);
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(OffsetOf(*overlapped));
  lock.l_len = static_cast<off_t>((static_cast<ULONGLONG>(high) << 32) | low);
  if (lock.l_len < 0) return Fail(ERROR_INVALID_PARAMETER);
  int rc;
  do {
    rc = ::fcntl(file->Fd(), wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return TRUE;
  if (errno == EAGAIN || errno == EACCES) return Fail(ERROR_LOCK_VIOLATION);
  return Fail(tlm::platform::ErrorFromErrno(errno, {}));
}

}  // namespace

BOOL LockFileEx(HANDLE hFile, DWORD dwFlags, DWORD dwReserved, DWORD nNumberOfBytesToLockLow,
                DWORD nNumberOfBytesToLockHigh, LPOVERLAPPED lpOverlapped) {
  if (dwReserved != 0 || (dwFlags & ~(LOCKFILE_FAIL_IMMEDIATELY | LOCKFILE_EXCLUSIVE_LOCK)))
    return Fail(ERROR_INVALID_PARAMETER);
  short type = (dwFlags & LOCKFILE_EXCLUSIVE_LOCK) ? F_WRLCK : F_RDLCK;
  return RangeLock(hFile, type, !(dwFlags & LOCKFILE_FAIL_IMMEDIATELY), nNumberOfBytesToLockLow,
                   nNumberOfBytesToLockHigh, lpOverlapped);
}

BOOL UnlockFileEx(HANDLE hFile, DWORD dwReserved, DWORD nNumberOfBytesToUnlockLow, DWORD nNumberOfBytesToUnlockHigh,
                  LPOVERLAPPED lpOverlapped) {
  if (dwReserved != 0) return Fail(ERROR_INVALID_PARAMETER);
  return RangeLock(hFile, F_UNLCK, false, nNumberOfBytesToUnlockLow, nNumberOfBytesToUnlockHigh, lpOverlapped);
}
