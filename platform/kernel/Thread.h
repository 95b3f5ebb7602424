// Thread objects: what a thread handle stands for.
#pragma once

#include <atomic>
#include <condition_variable>

#include "kernel/Waitable.h"

namespace tlm::platform {

/// A thread of CreateThread, or the main thread of a child process; signalled when it ends.
/// Fields are guarded by WaitLock, except `priority`.
class ThreadObject : public Waitable {
 public:
  bool IsReady(DWORD) override { return exited; }
  /// Records the end of the thread and wakes its waiters. With WaitLock held.
  void MarkExited(DWORD code) {
    exitCode = code;
    exited = true;
    WakeWaiters();
  }

  DWORD tid = 0;
  bool exited = false;
  DWORD exitCode = 0;
  DWORD suspendCount = 0;
  /// Wakes the starting thread (tid known) and the suspended one (resumed).
  std::condition_variable changed;
  std::atomic<int> priority{0};
};

}  // namespace tlm::platform
