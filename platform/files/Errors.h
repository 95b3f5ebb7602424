// Windows error codes of the files area that the base list lacks, and the errno translation.
#pragma once

#include <filesystem>

#include "tlmwin/errors.h"

#ifndef ERROR_FILE_TOO_LARGE
#define ERROR_FILE_TOO_LARGE 223L
#endif
#ifndef ERROR_CANT_RESOLVE_FILENAME
#define ERROR_CANT_RESOLVE_FILENAME 1921L
#endif

namespace tlm::platform {

/// ERROR_FILE_NOT_FOUND when the folder of `path` exists, else ERROR_PATH_NOT_FOUND.
DWORD NotFoundError(const std::filesystem::path& path);
/// The Windows error code for a failed POSIX call on `path`.
DWORD ErrorFromErrno(int error, const std::filesystem::path& path);

/// Sets the last error and answers FALSE, for the common early exit of a call.
inline BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace tlm::platform
