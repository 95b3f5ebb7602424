// Thread-exit callbacks of libraries (our stand-in for DLL_THREAD_DETACH).
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/ThreadRecord.h"
#include "tlmwin/kernel.h"

namespace tlm::platform {
namespace {

struct Registration {
  void* owner;
  void (*callback)(void*);
  bool withdrawn = false;
  int running = 0;
};

struct Registry {
  std::mutex lock;
  std::condition_variable idle;
  std::vector<std::shared_ptr<Registration>> entries;
};

// Never destroyed: threads may exit, and libraries unregister, after static destruction began.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// The registration whose callback the calling thread is running, so that a callback may
// unregister its own owner without waiting for itself.
thread_local Registration* t_running = nullptr;

}  // namespace

void RegisterThreadDetach(void* owner, void (*callback)(void* owner)) {
  if (!callback) return;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (const auto& entry : r.entries) {
    if (entry->owner == owner) {
      entry->callback = callback;
      return;
    }
  }
  r.entries.push_back(std::make_shared<Registration>(Registration{owner, callback}));
}

void UnregisterThreadDetach(void* owner) {
  Registry& r = TheRegistry();
  std::unique_lock<std::mutex> guard(r.lock);
  auto it = std::find_if(r.entries.begin(), r.entries.end(), [owner](const auto& e) { return e->owner == owner; });
  if (it == r.entries.end()) return;
  std::shared_ptr<Registration> entry = *it;
  r.entries.erase(it);
  entry->withdrawn = true;
  int self = t_running == entry.get() ? 1 : 0;
  r.idle.wait(guard, [&] { return entry->running == self; });
}

void RunThreadDetachCallbacks() {
  Registry& r = TheRegistry();
  std::vector<std::shared_ptr<Registration>> entries;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    entries = r.entries;
  }
  for (const auto& entry : entries) {
    void (*callback)(void*) = nullptr;
    {
      std::lock_guard<std::mutex> guard(r.lock);
      if (entry->withdrawn) continue;
      ++entry->running;
      callback = entry->callback;
    }
    Registration* outer = t_running;
    t_running = entry.get();
    callback(entry->owner);
    t_running = outer;
    std::lock_guard<std::mutex> guard(r.lock);
    if (--entry->running == 0 && entry->withdrawn) r.idle.notify_all();
  }
}

}  // namespace tlm::platform
