// The base of every object a wait function can wait on, and the wait itself.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "tlmwin/handles.h"
#include "tlmwin/types.h"

namespace tlm::platform {

/// The lock that guards the state of every waitable object of the process. One lock keeps
/// wait-all atomic: a thread takes all of its objects or none.
std::mutex& WaitLock();

struct WaitBlock;

/// An object with a signalled state. Every member is called with WaitLock held.
class Waitable : public KernelObject {
 public:
  /// Whether thread `tid` could take the object now.
  virtual bool IsReady(DWORD tid) = 0;
  /// Takes the object after IsReady said yes (an auto-reset event resets, a mutex gets its owner);
  /// answers true when the object was a mutex abandoned by its previous owner.
  virtual bool Acquire(DWORD tid) { return false; }
  /// Gives back what IsReady may have taken on trial (a cross-process lock) if it was not acquired.
  virtual void Settle() {}
  /// True while the state can change without a wake-up from this process, so waits poll it.
  virtual bool NeedsPolling() const { return false; }

 protected:
  /// Wakes the threads that wait on this object, so they look again.
  void WakeWaiters();

 private:
  friend DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD milliseconds);
  std::vector<WaitBlock*> waiters_;
};

/// Waits until one object (the first ready one in order) or all objects can be taken, and takes
/// them: WAIT_OBJECT_0 + index, WAIT_ABANDONED_0 + index, or WAIT_TIMEOUT. Takes WaitLock itself.
DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD milliseconds);

/// The object behind the pseudo-handles of the current thread and process: never signalled.
std::shared_ptr<Waitable> NeverSignalled();

/// True for the pseudo-handles of GetCurrentProcess and GetCurrentThread.
bool IsCurrentProcessHandle(HANDLE handle);
bool IsCurrentThreadHandle(HANDLE handle);

}  // namespace tlm::platform
