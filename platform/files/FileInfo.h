// What the file calls report of a file: attributes (mode bits and a user xattr), times and size.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <filesystem>

#include "tlmwin/types.h"

namespace tlm::platform {

/// The Windows view of one file or folder.
struct FileInfo {
  DWORD attributes = 0;
  ULONGLONG size = 0;
  FILETIME creation{};
  FILETIME lastAccess{};
  FILETIME lastWrite{};
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  DWORD reparseTag = 0;  // IO_REPARSE_TAG_SYMLINK for a link read without following it

  bool IsDirectory() const;
  bool IsLink() const;
};

/// Reads a path's information, following links unless `follow` is false; false with errno set
/// when it cannot. A link read without following it answers as Windows answers for a symbolic
/// link: its own times, size 0, FILE_ATTRIBUTE_REPARSE_POINT, and FILE_ATTRIBUTE_DIRECTORY when
/// it leads to a folder.
bool StatPath(const std::filesystem::path& path, FileInfo& info, bool follow = true);
/// Reads an open descriptor's information; false with errno set when it cannot.
bool StatFd(int fd, FileInfo& info);

/// The attributes of a folder or file that are kept in the xattr rather than in the mode bits.
DWORD KeptAttributes(bool directory);
/// Stores the kept attributes of `attributes` for a path; quietly nothing on file systems without
/// user xattrs. False with errno set on other failures.
bool StoreAttributes(const std::filesystem::path& path, bool directory, DWORD attributes);
bool StoreAttributes(int fd, bool directory, DWORD attributes);

/// FILETIME (100 ns units since 1601) of a POSIX time, 0 before 1601.
FILETIME ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds);
/// The POSIX time of a FILETIME.
timespec FromFileTime(const FILETIME& time);
/// A 64-bit number of a FILETIME's two halves.
inline ULONGLONG FileTimeValue(const FILETIME& t) {
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace tlm::platform
