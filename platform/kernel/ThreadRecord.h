// The layer's record of one thread: its id, TLS values, owned mutexes and its exit work.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform {

class MutexObject;
class ThreadObject;

/// One TLS slot's value in one thread, valid while the slot keeps the generation it was set in.
struct TlsCell {
  std::uint32_t generation = 0;
  void* value = nullptr;
};

class ThreadRecord {
 public:
  /// The calling thread's record, made on first use; null once the thread is past its exit work.
  static ThreadRecord* Current();

  /// Runs the thread-detach callbacks and abandons the mutexes still owned, once per thread.
  void Finish();

  std::vector<TlsCell> tls;
  /// Mutexes this thread owns; changed only with the wait lock held.
  std::vector<std::shared_ptr<MutexObject>> owned;
  /// The thread's object when CreateThread started it.
  std::shared_ptr<ThreadObject> thread;
  int priority = 0;
  /// Where FreeLibraryAndExitThread leaves a thread of CreateThread for (Thread.cpp); null on
  /// other threads.
  void* exitJump = nullptr;

 private:
  bool finished_ = false;
};

/// The Linux thread id of the calling thread (GetCurrentThreadId).
DWORD CurrentTid();

/// Runs every registered thread-detach callback for the calling thread (ThreadDetach.cpp).
void RunThreadDetachCallbacks();

}  // namespace tlm::platform
