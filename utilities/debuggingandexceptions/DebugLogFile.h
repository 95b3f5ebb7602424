// DebugLogFile: the debug log file, opened for appending so that every line is one atomic
// append, whichever process writes it.
#pragma once

#include <cstddef>
#include <mutex>

#include "CXString.h"
#include "tlmwin/types.h"

/// Owns the descriptor of one log file. A link, a folder, a device or a pipe is refused; a new
/// file is made with mode 0640. Threads may share the object. Not copyable.
class DebugLogFile {
 public:
  DebugLogFile() = default;
  ~DebugLogFile();
  DebugLogFile(DebugLogFile const&) = delete;
  DebugLogFile& operator=(DebugLogFile const&) = delete;

  /// Opens (creating when missing) the file of the Windows path `name` unless a file is open
  /// already; answers ERROR_SUCCESS or the Windows error.
  DWORD EnsureOpen(CXString const& name);
  /// True while a file is open.
  bool IsOpen() const;
  /// Appends `count` bytes with a single write at the file's end; answers ERROR_SUCCESS or the
  /// Windows error, and the bytes written in `written`.
  DWORD Append(char const* bytes, std::size_t count, std::size_t& written);
  /// Closes the file when open.
  void Close();

 private:
  void CloseLocked();

  mutable std::mutex m_lock;
  int m_descriptor = -1;
};
