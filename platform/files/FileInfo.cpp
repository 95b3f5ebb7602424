// File information in Windows terms: attributes from mode bits and the "user.tlm.attributes" xattr,
// FILETIMEs from statx (creation time from btime where the file system keeps it).
#include "files/FileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "tlmwin/files.h"

namespace tlm::platform {
namespace {

constexpr const char* kAttributeName = "user.tlm.attributes";
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600LL;

bool NoXattrSupport(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

DWORD ParseAttributes(const char* text, ssize_t length) {
  if (length <= 0) return 0;
  std::string value(text, static_cast<std::size_t>(length));
  return static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
}

// Completes `info` from a statx answer and the kept attributes.
void Fill(const struct statx& sx, DWORD kept, FileInfo& info) {
  info.mode = sx.stx_mode;
  info.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  info.inode = sx.stx_ino;
  bool directory = S_ISDIR(sx.stx_mode);
  info.size = directory ? 0 : sx.stx_size;
  info.lastAccess = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  info.lastWrite = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  info.creation = (sx.stx_mask & STATX_BTIME) ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                             : info.lastWrite;
  DWORD attributes = kept & KeptAttributes(directory);
  if (directory) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(sx.stx_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  info.attributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  info.reparseTag = 0;
}

// Completes `info` for a symbolic link itself. Links keep no attributes of their own here, so
// only what Windows reports of every link is there; whether it is a folder link comes from its
// target, as Linux links have no kind of their own.
void FillLink(const struct statx& sx, const std::filesystem::path& path, FileInfo& info) {
  info.mode = sx.stx_mode;
  info.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  info.inode = sx.stx_ino;
  info.size = 0;
  info.lastAccess = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  info.lastWrite = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  info.creation = (sx.stx_mask & STATX_BTIME) ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                             : info.lastWrite;
  struct stat target {};
  bool folder = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  info.attributes = FILE_ATTRIBUTE_REPARSE_POINT | (folder ? FILE_ATTRIBUTE_DIRECTORY : 0);
  info.reparseTag = IO_REPARSE_TAG_SYMLINK;
}

bool Store(int result, int error) {
  if (result == 0 || NoXattrSupport(error) || error == ENODATA) return true;
  errno = error;
  return false;
}

}  // namespace

bool FileInfo::IsDirectory() const { return S_ISDIR(mode); }

bool FileInfo::IsLink() const { return S_ISLNK(mode); }

bool StatPath(const std::filesystem::path& path, FileInfo& info, bool follow) {
  struct statx sx {};
  int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  if (S_ISLNK(sx.stx_mode)) {
    FillLink(sx, path, info);
    return true;
  }
  char value[32];
  ssize_t n = ::getxattr(path.c_str(), kAttributeName, value, sizeof value);
  Fill(sx, ParseAttributes(value, n), info);
  return true;
}

bool StatFd(int fd, FileInfo& info) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  char value[32];
  ssize_t n = ::fgetxattr(fd, kAttributeName, value, sizeof value);
  Fill(sx, ParseAttributes(value, n), info);
  return true;
}

DWORD KeptAttributes(bool directory) {
  DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  // A folder's READONLY is only a mark on Windows; removing its write permission would stop
  // files being made inside it, so it is kept beside the others.
  return directory ? kept | FILE_ATTRIBUTE_READONLY : kept;
}

bool StoreAttributes(const std::filesystem::path& path, bool directory, DWORD attributes) {
  DWORD kept = attributes & KeptAttributes(directory);
  if (kept == 0) {
    int result = ::removexattr(path.c_str(), kAttributeName);
    return Store(result, result == 0 ? 0 : errno);
  }
  std::string value = std::to_string(kept);
  int result = ::setxattr(path.c_str(), kAttributeName, value.data(), value.size(), 0);
  return Store(result, result == 0 ? 0 : errno);
}

bool StoreAttributes(int fd, bool directory, DWORD attributes) {
  DWORD kept = attributes & KeptAttributes(directory);
  if (kept == 0) {
    int result = ::fremovexattr(fd, kAttributeName);
    return Store(result, result == 0 ? 0 : errno);
  }
  std::string value = std::to_string(kept);
  int result = ::fsetxattr(fd, kAttributeName, value.data(), value.size(), 0);
  return Store(result, result == 0 ? 0 : errno);
}

FILETIME ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds) {
  if (seconds < -kSecondsFrom1601To1970) return {0, 0};
  ULONGLONG ticks = static_cast<ULONGLONG>(seconds + kSecondsFrom1601To1970) * 10000000ULL + nanoseconds / 100;
  return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

timespec FromFileTime(const FILETIME& time) {
  ULONGLONG ticks = FileTimeValue(time);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ticks / 10000000ULL) - kSecondsFrom1601To1970;
  ts.tv_nsec = static_cast<long>(ticks % 10000000ULL) * 100;
  return ts;
}

}  // namespace tlm::platform
