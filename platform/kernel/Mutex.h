// Mutex objects: process-local, or named and shared between processes through a lock file.
#pragma once

#include <memory>

#include "kernel/LockFile.h"
#include "kernel/Waitable.h"

namespace tlm::platform {

class ThreadRecord;

/// A re-entrant mutex with an owning thread. Members are called with WaitLock held.
class MutexObject : public Waitable, public std::enable_shared_from_this<MutexObject> {
 public:
  explicit MutexObject(std::unique_ptr<LockFile> file) : file_(std::move(file)) {}
  bool IsReady(DWORD tid) override;
  bool Acquire(DWORD tid) override;
  void Settle() override;
  bool NeedsPolling() const override { return file_ && count_ == 0; }
  /// Gives up one level of ownership; false when thread `tid` does not own the mutex.
  bool Release(DWORD tid);
  /// The owner exits without releasing: the next taker is told WAIT_ABANDONED.
  void Abandon();

 private:
  std::unique_ptr<LockFile> file_;
  DWORD owner_ = 0;
  unsigned count_ = 0;
  bool abandoned_ = false;
};

/// Abandons every mutex the thread of `record` still owns (its exit work). Takes WaitLock.
void AbandonOwnedMutexes(ThreadRecord& record);

}  // namespace tlm::platform
