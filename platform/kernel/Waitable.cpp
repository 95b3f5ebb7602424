// The wait engine: WaitForSingleObject and WaitForMultipleObjects over the waitable objects.
#include "kernel/Waitable.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "kernel/ThreadRecord.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace tlm::platform {

struct WaitBlock {
  std::condition_variable wake;
};

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks again at objects that another process can change.
constexpr auto kPollSlice = std::chrono::milliseconds(4);

class NeverObject : public Waitable {
 public:
  bool IsReady(DWORD) override { return false; }
};

// One look at the objects: takes them when the wait is satisfied and answers its result.
bool TryTake(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD tid, DWORD& result) {
  bool taken = false;
  if (all) {
    bool ready = std::all_of(objects.begin(), objects.end(), [tid](const auto& o) { return o->IsReady(tid); });
    if (ready) {
      DWORD abandoned = MAXIMUM_WAIT_OBJECTS;
      for (DWORD i = 0; i < objects.size(); ++i)
        if (objects[i]->Acquire(tid) && abandoned == MAXIMUM_WAIT_OBJECTS) abandoned = i;
      result = abandoned == MAXIMUM_WAIT_OBJECTS ? WAIT_OBJECT_0 : WAIT_ABANDONED_0 + abandoned;
      taken = true;
    }
  } else {
    for (DWORD i = 0; i < objects.size() && !taken; ++i) {
      if (!objects[i]->IsReady(tid)) continue;
      result = (objects[i]->Acquire(tid) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
      taken = true;
    }
  }
  for (const auto& o : objects) o->Settle();
  return taken;
}

bool AnyNeedsPolling(const std::vector<std::shared_ptr<Waitable>>& objects) {
  return std::any_of(objects.begin(), objects.end(), [](const auto& o) { return o->NeedsPolling(); });
}

}  // namespace

std::mutex& WaitLock() {
  static std::mutex* lock = new std::mutex;  // never destroyed: threads may still wait at exit
  return *lock;
}

void Waitable::WakeWaiters() {
  for (WaitBlock* block : waiters_) block->wake.notify_all();
}

DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD milliseconds) {
  const DWORD tid = CurrentTid();
  const bool timed = milliseconds != INFINITE;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timed ? milliseconds : 0);
  WaitBlock block;
  std::unique_lock<std::mutex> lock(WaitLock());
  for (const auto& o : objects) o->waiters_.push_back(&block);
  DWORD result = WAIT_TIMEOUT;
  while (!TryTake(objects, all, tid, result)) {
    Clock::time_point now = Clock::now();
    if (timed && now >= deadline) {
      result = WAIT_TIMEOUT;
      break;
    }
    bool poll = AnyNeedsPolling(objects);
    if (!timed && !poll) {
      block.wake.wait(lock);
      continue;
    }
    Clock::time_point until = timed ? deadline : now + kPollSlice;
    if (poll) until = std::min(until, now + kPollSlice);
    block.wake.wait_until(lock, until);
  }
  for (const auto& o : objects) {
    auto& list = o->waiters_;
    list.erase(std::remove(list.begin(), list.end(), &block), list.end());
  }
  return result;
}

std::shared_ptr<Waitable> NeverSignalled() {
  static auto* never = new std::shared_ptr<Waitable>(std::make_shared<NeverObject>());
  return *never;
}

bool IsCurrentProcessHandle(HANDLE handle) { return handle == GetCurrentProcess(); }
bool IsCurrentThreadHandle(HANDLE handle) { return handle == GetCurrentThread(); }

}  // namespace tlm::platform

namespace {

// The objects behind the handles of a wait, or false with the error already set.
bool ResolveHandles(DWORD count, const HANDLE* handles, bool all,
                    std::vector<std::shared_ptr<tlm::platform::Waitable>>& objects) {
  using namespace tlm::platform;
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    std::shared_ptr<Waitable> object;
    if (IsCurrentProcessHandle(handles[i]) || IsCurrentThreadHandle(handles[i]))
      object = NeverSignalled();
    else
      object = HandleTable::FindAs<Waitable>(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    objects.push_back(std::move(object));
  }
  if (all) {
    // Windows refuses to wait for all of a list that names one object twice.
    std::vector<Waitable*> seen;
    for (const auto& o : objects) seen.push_back(o.get());
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
  }
  return true;
}

}  // namespace

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  std::vector<std::shared_ptr<tlm::platform::Waitable>> objects;
  if (!ResolveHandles(nCount, lpHandles, bWaitAll != FALSE, objects)) return WAIT_FAILED;
  return tlm::platform::WaitForObjects(objects, bWaitAll != FALSE, dwMilliseconds);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable) {
  // The layer queues no APCs, so an alertable wait is an ordinary one.
  return WaitForSingleObject(hHandle, dwMilliseconds);
}
