// Threads: CreateThread over pthreads, ResumeThread, exit codes, ids, priorities, pseudo-handles.
#include "kernel/Thread.h"

#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <setjmp.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "kernel/ThreadRecord.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace tlm::platform {
namespace {

struct StartArgs {
  std::shared_ptr<ThreadObject> thread;
  LPTHREAD_START_ROUTINE routine;
  void* parameter;
};

// Where FreeLibraryAndExitThread leaves a thread of CreateThread: back in RunThread, outside the
// library whose code called it, with the library to free and the exit code.
struct ThreadExit {
  jmp_buf resume;
  HMODULE library = nullptr;
  DWORD code = 0;
};

// The start routine's answer, or the exit code FreeLibraryAndExitThread gave; `exit` is left
// untouched by the jump (it lives in memory the callee writes, not in this frame's registers).
DWORD RunRoutine(StartArgs const* args, ThreadExit* exit) {
  if (setjmp(exit->resume) != 0) return exit->code;
  return args->routine(args->parameter);
}

// The library a thread the layer did not start handed FreeLibraryAndExitThread, freed by the
// thread's exit work, after pthread_exit has left the library's frames.
struct FreeAtThreadExit {
  HMODULE library = nullptr;
  ~FreeAtThreadExit() {
    if (library) FreeLibrary(library);
  }
};

void* RunThread(void* raw) {
  std::unique_ptr<StartArgs> args(static_cast<StartArgs*>(raw));
  std::shared_ptr<ThreadObject> thread = args->thread;
  ThreadRecord* record = ThreadRecord::Current();
  if (record) record->thread = thread;
  {
    std::unique_lock<std::mutex> lock(WaitLock());
    thread->tid = CurrentTid();
    thread->changed.notify_all();
    thread->changed.wait(lock, [&] { return thread->suspendCount == 0; });
  }
  auto exit = std::make_unique<ThreadExit>();
  if (record) record->exitJump = exit.get();
  DWORD code = RunRoutine(args.get(), exit.get());
  if (record) record->exitJump = nullptr;
  // The thread's code has left the library now: FreeLibraryAndExitThread's reference goes.
  if (exit->library) FreeLibrary(exit->library);
  // Windows signals a thread handle after the libraries' thread-detach work, so do that first.
  if (record) record->Finish();
  std::lock_guard<std::mutex> lock(WaitLock());
  thread->MarkExited(code);
  return nullptr;
}

bool ValidPriority(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
      return true;
    default:
      return false;
  }
}

// Where the priority of a thread handle is kept: a thread object, or the record of a thread the
// layer did not start; neither for a bad handle.
struct PrioritySlot {
  std::shared_ptr<ThreadObject> thread;
  int* plain = nullptr;
};

PrioritySlot PriorityOf(HANDLE handle) {
  if (!IsCurrentThreadHandle(handle)) return PrioritySlot{HandleTable::FindAs<ThreadObject>(handle)};
  ThreadRecord* record = ThreadRecord::Current();
  if (!record) return {};
  if (record->thread) return PrioritySlot{record->thread};
  return PrioritySlot{nullptr, &record->priority};
}

}  // namespace
}  // namespace tlm::platform

using namespace tlm::platform;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId) {
  if (!lpStartAddress || (dwCreationFlags & ~(CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  thread->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
  auto args = std::make_unique<StartArgs>(StartArgs{thread, lpStartAddress, lpParameter});

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (dwStackSize > 0) {
    SIZE_T page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
    SIZE_T size = std::max<SIZE_T>(dwStackSize, PTHREAD_STACK_MIN);
    pthread_attr_setstacksize(&attributes, (size + page - 1) / page * page);
  }
  pthread_t id;
  int error = pthread_create(&id, &attributes, RunThread, args.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  args.release();  // the new thread owns them now
  {
    std::unique_lock<std::mutex> lock(WaitLock());
    thread->changed.wait(lock, [&] { return thread->tid != 0; });
  }
  if (lpThreadId) *lpThreadId = thread->tid;
  return HandleTable::Insert(thread);
}

DWORD ResumeThread(HANDLE hThread) {
  auto thread = HandleTable::FindAs<ThreadObject>(hThread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  std::lock_guard<std::mutex> lock(WaitLock());
  DWORD previous = thread->suspendCount;
  if (previous > 0 && --thread->suspendCount == 0) thread->changed.notify_all();
  return previous;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (IsCurrentThreadHandle(hThread)) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto thread = HandleTable::FindAs<ThreadObject>(hThread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(WaitLock());
  *lpExitCode = thread->exited ? thread->exitCode : STILL_ACTIVE;
  return TRUE;
}

void FreeLibraryAndExitThread(HMODULE hLibModule, DWORD dwExitCode) {
  ThreadRecord* record = ThreadRecord::Current();
  if (record && record->exitJump) {
    auto* exit = static_cast<ThreadExit*>(record->exitJump);
    exit->library = hLibModule;
    exit->code = dwExitCode;
    longjmp(exit->resume, 1);
  }
  static thread_local FreeAtThreadExit pending;
  pending.library = hLibModule;
  pthread_exit(nullptr);
}

DWORD GetCurrentThreadId() { return CurrentTid(); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

DWORD GetThreadId(HANDLE Thread) {
  if (IsCurrentThreadHandle(Thread)) return CurrentTid();
  auto thread = HandleTable::FindAs<ThreadObject>(Thread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return thread->tid;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  bool background = nPriority == THREAD_MODE_BACKGROUND_BEGIN || nPriority == THREAD_MODE_BACKGROUND_END;
  if (!background && !ValidPriority(nPriority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PrioritySlot slot = PriorityOf(hThread);
  if (!slot.thread && !slot.plain) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (background) return TRUE;  // background mode changes I/O priority only, which we do not model
  if (slot.thread)
    slot.thread->priority.store(nPriority);
  else
    *slot.plain = nPriority;
  return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
  PrioritySlot slot = PriorityOf(hThread);
  if (slot.thread) return slot.thread->priority.load();
  if (slot.plain) return *slot.plain;
  SetLastError(ERROR_INVALID_HANDLE);
  return THREAD_PRIORITY_ERROR_RETURN;
}

BOOL SwitchToThread() {
  sched_yield();
  return TRUE;
}
