// The gate between FreeLibrary on any thread and the main thread's exit. Windows ends every other
// thread before the libraries see their process detach; here they run on while exit() calls the
// libraries' static destructors, so a library whose last reference another thread gave back then
// would be unmapped under the destructor running on the exiting thread.
#include "kernel/UnloadGate.h"

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <new>

namespace tlm::platform {
namespace {

struct Gate {
  std::mutex lock;
  std::condition_variable idle;
  bool exiting = false;
  int unloading = 0;
};

// Never destroyed: threads may free libraries after static destruction began.
Gate& TheGate() {
  static Gate* gate = new Gate;
  return *gate;
}

// A child of fork has only the thread that forked: no unload is under way there, whatever the
// parent's other threads were doing, and the lock may have been taken by one of them.
void ResetInChild() {
  Gate& gate = TheGate();
  new (&gate.lock) std::mutex;
  new (&gate.idle) std::condition_variable;
  gate.unloading = 0;
}

// exit() runs the exiting thread's thread_local destructors before any static destructor, so the
// gate closes before the first library destructor runs.
struct MainThreadExit {
  ~MainThreadExit() { BeginProcessExit(); }
};

// The layer loads with the program, on its main thread; the hook goes on that thread only.
__attribute__((constructor)) void ArmMainThreadExit() {
  pthread_atfork(nullptr, nullptr, &ResetInChild);
  if (gettid() != getpid()) return;
  static thread_local MainThreadExit hook;
  (void)hook;
}

}  // namespace

void BeginProcessExit() {
  Gate& gate = TheGate();
  std::unique_lock<std::mutex> guard(gate.lock);
  gate.exiting = true;
  gate.idle.wait(guard, [&] { return gate.unloading == 0; });
}

bool BeginUnload() {
  Gate& gate = TheGate();
  std::lock_guard<std::mutex> guard(gate.lock);
  if (gate.exiting) return false;
  ++gate.unloading;
  return true;
}

void EndUnload() {
  Gate& gate = TheGate();
  std::lock_guard<std::mutex> guard(gate.lock);
  if (--gate.unloading == 0) gate.idle.notify_all();
}

}  // namespace tlm::platform
