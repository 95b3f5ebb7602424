// SafeFile: reading a file the user chose, and replacing one whole, for CSV import and export:
// only regular files (a FIFO, device or folder is refused), writes through a temporary file
// renamed into place, through a symbolic link to its target, keeping an existing file's mode.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace faxbook {

/// Where a write of `path` lands. Answers false (errno set) for a FIFO, device, folder or socket
/// and for a link that leads nowhere; `exists` says whether a regular file is there.
bool WriteTarget(std::filesystem::path const& path, std::filesystem::path& target, bool& exists);

/// Whether the process may not write the existing file.
bool IsReadOnlyFile(std::filesystem::path const& target);

/// Replaces WriteTarget(path) with `bytes`, whole or not at all. False (errno set) on failure;
/// nothing of the new text is then left behind.
bool WriteFileWhole(std::filesystem::path const& path, std::string const& bytes);

/// The bytes of a regular file of at most `limit` bytes, without waiting on a FIFO or device;
/// false (errno set) otherwise.
bool ReadRegularFile(std::filesystem::path const& path, std::size_t limit, std::string& bytes);

}  // namespace faxbook
