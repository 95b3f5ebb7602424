// ContainedFile: a file written below a folder so that nothing lands outside it: every folder on
// the way is opened without following links, the data goes to a temporary file made afresh
// (never through an existing name) and is renamed into place.
#pragma once

#include <time.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/UniqueFd.h"
#include "tlmwin/errors.h"
#include "tlmwin/types.h"

namespace tlm::platform::cabinet {

/// One file being written below `folder`; the file appears whole at Commit or not at all.
class ContainedFile {
 public:
  /// Opens the folders of `relative` (Windows names, found without case) below `folder`, which
  /// is taken as it is, and makes the temporary file. Error() tells whether that worked.
  ContainedFile(const std::filesystem::path& folder, std::u16string_view relative);
  ~ContainedFile();
  ContainedFile(const ContainedFile&) = delete;
  ContainedFile& operator=(const ContainedFile&) = delete;

  /// ERROR_SUCCESS while the file can be written, else the Windows error that stopped it.
  DWORD Error() const { return error_; }
  /// Appends bytes; false (and Error() set) when they cannot be written.
  bool Write(const unsigned char* data, std::size_t count);
  /// Gives the file its last-write time and renames it over the target's name; the error code.
  DWORD Commit(const timespec& lastWrite);

 private:
  bool OpenFolders(const std::filesystem::path& folder, std::u16string_view relative);
  bool MakeTemporary();
  bool Fail(DWORD error);  // keeps the first error; answers false

  UniqueFd folder_;
  UniqueFd file_;
  std::string name_;       // the target's name in its folder
  std::string temporary_;  // the temporary file's name there, empty once renamed or removed
  DWORD error_ = ERROR_SUCCESS;
};

}  // namespace tlm::platform::cabinet
