// The share modes of this process's open files: which opens may live side by side.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>

#include "tlmwin/types.h"

namespace tlm::platform {

/// The open files of this process by device and inode, with the access each open was granted
/// and the sharing it allows, checked as Windows checks share modes.
class ShareTable {
 public:
  /// One registered open; leaving the table when destroyed.
  class Lease {
   public:
    Lease(dev_t device, ino_t inode, std::uint64_t id) : device_(device), inode_(inode), id_(id) {}
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

   private:
    dev_t device_;
    ino_t inode_;
    std::uint64_t id_;
  };

  /// Registers an open with `access` (Windows access rights) and `share` (FILE_SHARE_*) in `lease`.
  /// Answers false when it conflicts with an open of this process (ERROR_SHARING_VIOLATION).
  /// Opens without read, write or delete access neither conflict nor count: `lease` stays null.
  static bool Acquire(dev_t device, ino_t inode, DWORD access, DWORD share, std::unique_ptr<Lease>& lease);
  /// True when an open with `access` and `share` would not conflict (for deleting and renaming).
  static bool Allows(dev_t device, ino_t inode, DWORD access, DWORD share);
};

}  // namespace tlm::platform
