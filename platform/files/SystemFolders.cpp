// The system's folders and path names: temporary folder and names, Windows folders, full, long
// and short names, free space and drive types.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "files/Errors.h"
#include "files/Names.h"
#include "files/UniqueFd.h"
#include "tlmwin/identity.h"
#include "tlmwin/files.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;
using tlm::platform::CopyAnswer;
using tlm::platform::Fail;

constexpr char16_t kWindows[] = u"C:\\Windows";
constexpr char16_t kSystem[] = u"C:\\Windows\\System32";


bool EndsWithSeparator(std::u16string_view p) { return !p.empty() && (p.back() == u'\\' || p.back() == u'/'); }

// A starting number for temporary names that differs between processes and calls.
UINT FirstUnique() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  UINT value = static_cast<UINT>(now.tv_nsec / 1000) ^ (static_cast<UINT>(::getpid()) << 4);
  return (value & 0xFFFF) ? value & 0xFFFF : 1;
}

std::u16string TempFileName(std::u16string_view folder, std::u16string_view prefix, UINT unique) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", unique);
  std::u16string name(folder);
  if (!EndsWithSeparator(name)) name += u'\\';
  name += prefix.substr(0, 3);
  name += tlm::platform::Utf8ToUtf16(hex);
  name += u".tmp";
  return name;
}

// The drive letter of a root path ("C:", "C:\", "c:/"), or 0.
char16_t RootLetter(std::u16string_view root) {
  if (root.size() < 2 || root.size() > 3 || root[1] != u':') return 0;
  if (root.size() == 3 && root[2] != u'\\' && root[2] != u'/') return 0;
  char16_t letter = tlm::platform::UpcaseChar(root[0]);
  return letter >= u'A' && letter <= u'Z' ? letter : 0;
}

DWORD SameNameIfExists(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  fs::path path;
  if (!tlm::platform::MapArgument(name, path)) return 0;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    SetLastError(tlm::platform::ErrorFromErrno(errno, path));
    return 0;
  }
  std::u16string copy(tlm::platform::View16(name));  // the buffers may be the same
  return CopyAnswer(copy, buffer, size);
}

}  // namespace

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  std::u16string folder = u"C:\\Users\\" + tlm::platform::CurrentUserName() + u"\\AppData\\Local\\Temp\\";
  std::error_code ec;
  fs::create_directories(tlm::platform::MapPath(folder), ec);
  return CopyAnswer(folder, lpBuffer, nBufferLength);
}

UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view folder = tlm::platform::View16(lpPathName);
  std::u16string_view prefix = tlm::platform::View16(lpPrefixString);
  if (folder.size() > MAX_PATH - 14) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  uUnique &= 0xFFFF;
  if (uUnique != 0) {
    CopyAnswer(TempFileName(folder, prefix, uUnique), lpTempFileName, MAX_PATH);
    return uUnique;
  }
  fs::path mapped;
  struct stat st {};
  if (!tlm::platform::MapArgument(lpPathName, mapped)) return 0;
  if (::stat(mapped.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  UINT start = FirstUnique();
  for (UINT unique = start;;) {
    std::u16string name = TempFileName(folder, prefix, unique);
    fs::path path;
    if (!tlm::platform::MapArgument(name.c_str(), path)) return 0;
    tlm::platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) {
      CopyAnswer(name, lpTempFileName, MAX_PATH);
      return unique;
    }
    if (errno != EEXIST) {
      SetLastError(tlm::platform::ErrorFromErrno(errno, path));
      return 0;
    }
    unique = unique == 0xFFFF ? 1 : unique + 1;
    if (unique == start) {
      SetLastError(ERROR_FILE_EXISTS);
      return 0;
    }
  }
}

UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyAnswer(kWindows, lpBuffer, uSize); }

UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyAnswer(kSystem, lpBuffer, uSize); }

UINT GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyAnswer(kWindows, lpBuffer, uSize); }

DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
  fs::path path;
  if (!tlm::platform::MapArgument(lpFileName, path)) return 0;
  std::u16string full = tlm::platform::UnmapPath(path);
  if (EndsWithSeparator(tlm::platform::View16(lpFileName)) && full.back() != u'\\') full += u'\\';
  DWORD answer = CopyAnswer(full, lpBuffer, nBufferLength);
  if (lpFilePart && answer == full.size()) {
    std::size_t slash = full.find_last_of(u'\\');
    *lpFilePart = full.back() == u'\\' || slash == std::u16string::npos ? nullptr : lpBuffer + slash + 1;
  }
  return answer;
}

DWORD GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer) {
  return SameNameIfExists(lpszShortPath, lpszLongPath, cchBuffer);
}

DWORD GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer) {
  return SameNameIfExists(lpszLongPath, lpszShortPath, cchBuffer);
}

BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
  fs::path path;
  if (!tlm::platform::MapArgument(lpDirectoryName ? lpDirectoryName : u".", path)) return FALSE;
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0)
    return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : tlm::platform::ErrorFromErrno(errno, path));
  ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = vfs.f_bavail * unit;
  if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = vfs.f_blocks * unit;
  if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = vfs.f_bfree * unit;
  return TRUE;
}

UINT GetDriveTypeW(LPCWSTR lpRootPathName) {
  std::u16string root;
  if (lpRootPathName) {
    root = tlm::platform::View16(lpRootPathName);
  } else {
    root = tlm::platform::UnmapPath(fs::path("."));
    root.resize(std::min<std::size_t>(root.size(), 3));
  }
  char16_t letter = RootLetter(root);
  return letter == u'C' || letter == u'Z' ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}
