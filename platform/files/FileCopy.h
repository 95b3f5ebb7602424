// Copying a file so that the target appears whole or not at all.
#pragma once

#include <filesystem>

#include "tlmwin/types.h"

namespace tlm::platform {

/// Copies data, permissions, kept attributes and last write time of `source` to `target` through
/// a temporary file in the target's folder that is renamed at the end. With `failIfExists` an
/// existing target stays and the answer is ERROR_FILE_EXISTS. False with `error` set on failure.
bool CopyWhole(const std::filesystem::path& source, const std::filesystem::path& target, bool failIfExists,
               bool writeThrough, DWORD& error);

/// Renames `from` to `to`, replacing an existing `to` only when `replace`; errno set on failure.
bool RenamePath(const std::filesystem::path& from, const std::filesystem::path& to, bool replace);

/// Flushes a folder's entries to the disk (after a rename that must survive a crash).
void SyncFolder(const std::filesystem::path& folder);

}  // namespace tlm::platform
