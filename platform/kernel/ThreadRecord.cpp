// The per-thread record and its clean-up when a thread of any origin exits.
#include "kernel/ThreadRecord.h"

#include <unistd.h>

#include "kernel/Mutex.h"
#include "kernel/UnloadGate.h"

namespace tlm::platform {
namespace {

thread_local ThreadRecord* t_record = nullptr;
thread_local bool t_gone = false;
thread_local DWORD t_tid = 0;

// Its destructor is this thread's exit hook; it is armed the first time the thread asks for its
// record, so threads of std::thread or plain pthreads get the same clean-up as ours.
struct RecordOwner {
  ThreadRecord* record = nullptr;
  ~RecordOwner() {
    if (gettid() == getpid()) BeginProcessExit();  // the main thread: the process is ending
    if (record) {
      record->Finish();
      delete record;
    }
    t_record = nullptr;
    t_gone = true;
  }
};
thread_local RecordOwner t_owner;

}  // namespace

ThreadRecord* ThreadRecord::Current() {
  if (t_record) return t_record;
  if (t_gone) return nullptr;
  t_record = new ThreadRecord;
  t_owner.record = t_record;
  return t_record;
}

void ThreadRecord::Finish() {
  if (finished_) return;
  finished_ = true;
  RunThreadDetachCallbacks();
  AbandonOwnedMutexes(*this);
}

DWORD CurrentTid() {
  if (!t_tid) t_tid = static_cast<DWORD>(gettid());
  return t_tid;
}

}  // namespace tlm::platform
