// Files that a tlmhost command reads or writes for its user: paths as given on the command line,
// written whole, and only ever regular files.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::host {

/// A file that cannot be read or written; the text names it and says why.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The path of this machine that a command-line FILE names: a path with a drive letter ("C:\x",
/// "c:/x") is a Windows path of the emulated machine, any other a path of this machine.
std::filesystem::path CommandLinePath(const std::string& text);

/// Where writing `path` lands: the path itself, or the file a symbolic link leads to; `exists`
/// tells whether that file is there. Throws FileError for a device, FIFO, folder or socket, and
/// for a link that leads nowhere.
std::filesystem::path WriteTarget(const std::filesystem::path& path, bool& exists);

/// Replaces the file at WriteTarget(path) with `bytes`, whole or not at all (a temporary file
/// beside it, renamed into place); an existing file keeps its mode and owner, a new one gets the
/// mode the user's umask leaves. Never writes in place: where no temporary can be made beside
/// the file, or a new file cannot keep its owner, it throws FileError and the file stays as it was.
void WriteFileWhole(const std::filesystem::path& path, const std::vector<BYTE>& bytes);

/// How the names of WriteFileWhole's temporaries beside `target` begin (a hidden name after the
/// target's, then a part no one can guess): what a caller that may be killed mid-write removes.
std::string TemporaryPrefix(const std::filesystem::path& target);

/// Hands the bytes of a regular file (through links) to `take` in pieces. Throws FileError.
void ReadRegularFileInPieces(const std::filesystem::path& path, const std::function<void(const BYTE*, std::size_t)>& take);

/// The bytes of a regular file (through links) of at most `limit` bytes. Throws FileError.
std::vector<BYTE> ReadRegularFile(const std::filesystem::path& path, std::size_t limit);

/// The password a command-line FILE holds: its first line, without the line end, read as every
/// input file is (a regular file, bounded). Throws FileError naming the file, never its text.
std::string ReadPasswordFile(const std::string& file);

}  // namespace tlm::host
