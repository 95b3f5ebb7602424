// Critical sections: re-entrant locks over recursive pthread mutexes.
#include <pthread.h>

#include <new>

#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace {

pthread_mutex_t* LockOf(LPCRITICAL_SECTION section) { return static_cast<pthread_mutex_t*>(section->Lock); }

bool Initialize(LPCRITICAL_SECTION section) {
  if (!section) return false;
  auto* lock = new (std::nothrow) pthread_mutex_t;
  if (!lock) return false;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  int error = pthread_mutex_init(lock, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (error != 0) {
    delete lock;
    return false;
  }
  section->Lock = lock;
  return true;
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (!Initialize(lpCriticalSection)) throw std::bad_alloc();  // Windows raises an exception here too
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
  if (Initialize(lpCriticalSection)) return TRUE;
  SetLastError(lpCriticalSection ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount, DWORD Flags) {
  return InitializeCriticalSectionAndSpinCount(lpCriticalSection, dwSpinCount);
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { pthread_mutex_lock(LockOf(lpCriticalSection)); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  return pthread_mutex_trylock(LockOf(lpCriticalSection)) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  // A recursive mutex refuses (EPERM) an unlock by a thread that does not own it.
  pthread_mutex_unlock(LockOf(lpCriticalSection));
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  if (!lpCriticalSection || !lpCriticalSection->Lock) return;
  pthread_mutex_t* lock = LockOf(lpCriticalSection);
  pthread_mutex_destroy(lock);
  delete lock;
  lpCriticalSection->Lock = nullptr;
}
