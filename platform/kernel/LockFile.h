// The lock file that carries a named mutex between the processes of one system root.
#pragma once

#include <memory>
#include <string>

#include "tlmwin/types.h"

namespace tlm::platform {

/// <root>/locks/<escaped name>. Byte 0 is locked (an open-file-description lock) by the process
/// whose thread owns the mutex; byte 1 is locked shared by every process that has the mutex open,
/// so a process can tell whether the mutex exists. The first byte of the content is '1' while an
/// owner holds the mutex: a process that gets the lock while the marker says '1' knows that the
/// owner died without releasing it.
class LockFile {
 public:
  /// Opens the file of a named-object key. With `create` the file is made when missing and
  /// `createdNew` says whether no other process had the mutex open; without it a mutex no process
  /// has open answers ERROR_FILE_NOT_FOUND. Null with the Windows error on failure.
  static std::unique_ptr<LockFile> Open(const std::u16string& key, bool create, bool& createdNew, DWORD& error);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  /// Takes the owner lock without waiting; true when this process holds it (now or already).
  bool Hold();
  /// Lets the owner lock go if this process holds it.
  void Unhold();
  /// Marks the mutex owned; answers true when the marker said a previous owner never released it.
  bool MarkOwned();
  /// Marks the mutex released.
  void MarkReleased();

  /// The file name of a key: the namespace and the name with every byte outside [A-Za-z0-9_-]
  /// escaped, so that no name can leave the locks folder; long names end in a hash.
  static std::string FileName(const std::u16string& key);

 private:
  explicit LockFile(int fd) : fd_(fd) {}
  int fd_;
  bool held_ = false;
};

}  // namespace tlm::platform
