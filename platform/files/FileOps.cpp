// Calls on files and folders by name: attributes, delete, move, copy, folders and existence.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/Errors.h"
#include "files/FileCopy.h"
#include "files/FileInfo.h"
#include "files/Names.h"
#include "files/ShareTable.h"
#include "tlmwin/files.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;
using tlm::platform::ErrorFromErrno;
using tlm::platform::Fail;
using tlm::platform::FileInfo;
using tlm::platform::MapArgument;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The entry itself (a link is not followed), or false with the last error set.
bool StatEntry(const fs::path& path, struct stat& st) {
  if (::lstat(path.c_str(), &st) == 0) return true;
  SetLastError(ErrorFromErrno(errno, path));
  return false;
}

// True when no open of this process keeps others from deleting or renaming the entry.
bool MayRemove(const struct stat& st) {
  return tlm::platform::ShareTable::Allows(st.st_dev, st.st_ino, DELETE, kShareAll);
}

bool IsReadOnlyFile(const struct stat& st) { return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR); }

// Why an existing target may not be replaced by a move, or 0 when it may.
DWORD ReplaceRefusal(const struct stat& source, const struct stat& target, DWORD flags) {
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) return ERROR_ALREADY_EXISTS;
  if (S_ISDIR(source.st_mode) || S_ISDIR(target.st_mode) || IsReadOnlyFile(target)) return ERROR_ACCESS_DENIED;
  if (!MayRemove(target)) return ERROR_SHARING_VIOLATION;
  return 0;
}

// A move across file systems: copy, then remove the source.
BOOL MoveByCopy(const fs::path& from, const fs::path& to, DWORD flags) {
  DWORD error = 0;
  bool replace = flags & MOVEFILE_REPLACE_EXISTING;
  if (!tlm::platform::CopyWhole(from, to, !replace, flags & MOVEFILE_WRITE_THROUGH, error))
    return Fail(error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error);
  if (::unlink(from.c_str()) != 0) {
    DWORD unlinkError = ErrorFromErrno(errno, from);
    ::unlink(to.c_str());  // the move did not happen: do not leave a second copy
    return Fail(unlinkError);
  }
  return TRUE;
}

}  // namespace

// A link answers for itself, as on Windows: a guard that looks for FILE_ATTRIBUTE_REPARSE_POINT
// must see it.
DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  fs::path path;
  if (!MapArgument(lpFileName, path)) return INVALID_FILE_ATTRIBUTES;
  FileInfo info;
  if (!tlm::platform::StatPath(path, info, false)) {
    SetLastError(ErrorFromErrno(errno, path));
    return INVALID_FILE_ATTRIBUTES;
  }
  return info.attributes;
}

BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
  if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) return Fail(ERROR_INVALID_PARAMETER);
  fs::path path;
  if (!MapArgument(lpFileName, path)) return FALSE;
  FileInfo info;
  if (!tlm::platform::StatPath(path, info, false)) return Fail(ErrorFromErrno(errno, path));
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
  data->dwFileAttributes = info.attributes;
  data->ftCreationTime = info.creation;
  data->ftLastAccessTime = info.lastAccess;
  data->ftLastWriteTime = info.lastWrite;
  data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(info.size & 0xFFFFFFFFu);
  return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  fs::path path;
  if (!MapArgument(lpFileName, path)) return FALSE;
  FileInfo info;
  if (!tlm::platform::StatPath(path, info)) return Fail(ErrorFromErrno(errno, path));
  if (info.IsDirectory()) {
    if (!tlm::platform::StoreAttributes(path, true, dwFileAttributes)) return Fail(ErrorFromErrno(errno, path));
    return TRUE;
  }
  // A file's xattr can only be written while the file is writable: lift READONLY for the write.
  mode_t mode = info.mode & 07777;
  bool readOnly = dwFileAttributes & FILE_ATTRIBUTE_READONLY;
  mode_t wanted = readOnly ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
  if (!(mode & S_IWUSR) && ::chmod(path.c_str(), mode | S_IWUSR) != 0) return Fail(ErrorFromErrno(errno, path));
  if (!tlm::platform::StoreAttributes(path, false, dwFileAttributes)) {
    DWORD error = ErrorFromErrno(errno, path);
    ::chmod(path.c_str(), mode);  // back as it was
    return Fail(error);
  }
  if (::chmod(path.c_str(), wanted) != 0) return Fail(ErrorFromErrno(errno, path));
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
  fs::path path;
  struct stat st {};
  if (!MapArgument(lpFileName, path) || !StatEntry(path, st)) return FALSE;
  if (S_ISDIR(st.st_mode) || IsReadOnlyFile(st)) return Fail(ERROR_ACCESS_DENIED);
  if (!MayRemove(st)) return Fail(ERROR_SHARING_VIOLATION);
  if (::unlink(path.c_str()) != 0) return Fail(ErrorFromErrno(errno, path));
  return TRUE;
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  if (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) return Fail(ERROR_NOT_SUPPORTED);
  if (!lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  fs::path from, to;
  struct stat source {};
  if (!MapArgument(lpExistingFileName, from) || !MapArgument(lpNewFileName, to) || !StatEntry(from, source))
    return FALSE;
  if (tlm::platform::IsDriveRoot(from)) return Fail(ERROR_ACCESS_DENIED);
  if (!MayRemove(source)) return Fail(ERROR_SHARING_VIOLATION);
  // The target's name is found without case, so a change of case only names the source again.
  if (to == from) {
    to = from.parent_path() / tlm::platform::LastName(tlm::platform::View16(lpNewFileName));
    if (to == from) return TRUE;
  }
  struct stat target {};
  bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
  if (::lstat(to.c_str(), &target) == 0) {
    if (target.st_dev == source.st_dev && target.st_ino == source.st_ino)
      replace = true;  // the source under another name
    else if (DWORD refusal = ReplaceRefusal(source, target, dwFlags))
      return Fail(refusal);
  }
  if (!tlm::platform::RenamePath(from, to, replace)) {
    if (errno == EXDEV && !S_ISDIR(source.st_mode) && (dwFlags & MOVEFILE_COPY_ALLOWED))
      return MoveByCopy(from, to, dwFlags);
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);  // the source was there: the target's folder is not
    return Fail(ErrorFromErrno(errno, to));
  }
  if (dwFlags & MOVEFILE_WRITE_THROUGH) tlm::platform::SyncFolder(to.parent_path());
  return TRUE;
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  fs::path from, to;
  if (!MapArgument(lpExistingFileName, from) || !MapArgument(lpNewFileName, to)) return FALSE;
  DWORD error = 0;
  if (!tlm::platform::CopyWhole(from, to, bFailIfExists, false, error)) return Fail(error);
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  fs::path path;
  if (!MapArgument(lpPathName, path)) return FALSE;
  if (::mkdir(path.c_str(), 0777) == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
  return Fail(ErrorFromErrno(errno, path));
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
  fs::path path;
  struct stat st {};
  if (!MapArgument(lpPathName, path) || !StatEntry(path, st)) return FALSE;
  if (S_ISLNK(st.st_mode)) {
    // A link to a folder is removed as Windows removes a folder link: the link goes, its target stays.
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return Fail(ERROR_DIRECTORY);
    if (!MayRemove(st)) return Fail(ERROR_SHARING_VIOLATION);
    if (::unlink(path.c_str()) == 0) return TRUE;
    return Fail(ErrorFromErrno(errno, path));
  }
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (tlm::platform::IsDriveRoot(path)) return Fail(ERROR_ACCESS_DENIED);
  if (!MayRemove(st)) return Fail(ERROR_SHARING_VIOLATION);
  if (::rmdir(path.c_str()) == 0) return TRUE;
  if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
  return Fail(ErrorFromErrno(errno, path));
}

BOOL PathFileExistsW(LPCWSTR pszPath) {
  fs::path path;
  struct stat st {};
  return MapArgument(pszPath, path) && StatEntry(path, st) ? TRUE : FALSE;
}
