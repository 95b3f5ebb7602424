// The current directory in its Windows form: GetCurrentDirectoryW, SetCurrentDirectoryW.
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  std::error_code ec;
  std::filesystem::path current = std::filesystem::current_path(ec);
  if (ec) {
    SetLastError(ERROR_FILE_NOT_FOUND);  // the folder was removed under us
    return 0;
  }
  std::u16string name = tlm::platform::UnmapPath(current);
  if (!lpBuffer || nBufferLength <= name.size()) return static_cast<DWORD>(name.size() + 1);
  name.copy(lpBuffer, name.size());
  lpBuffer[name.size()] = 0;
  return static_cast<DWORD>(name.size());
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) {
  if (!lpPathName || !*lpPathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::filesystem::path target;
  DWORD error = 0;
  if (!tlm::platform::MapPathChecked(tlm::platform::View16(lpPathName), target, error)) {
    SetLastError(error);
    return FALSE;
  }
  if (chdir(target.c_str()) == 0) return TRUE;
  switch (errno) {
    case ENOENT: {
      std::error_code ec;
      bool parent = std::filesystem::is_directory(target.parent_path(), ec);
      SetLastError(parent ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
      break;
    }
    case ENOTDIR:
      SetLastError(ERROR_DIRECTORY);
      break;
    case EACCES:
    case EPERM:
      SetLastError(ERROR_ACCESS_DENIED);
      break;
    default:
      SetLastError(ERROR_INVALID_NAME);
      break;
  }
  return FALSE;
}
