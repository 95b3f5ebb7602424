// IPrintCoreHelperManager: the process's map of published core helpers. The per-job data items
// that once carried a helper's address (40 and 41) are neither written nor read: an address from
// a channel other code can write would become a call through whatever it points at.
#include "IPrintCoreHelperManager.h"

#include <map>
#include <mutex>
#include <utility>

#include "DriverLoadedContext.h"

namespace {

using Key = std::pair<HANDLE, HDC>;

struct HelperMap {
  std::mutex lock;
  std::map<Key, IPrintCoreHelper*> helpers;
};

// The plug-in unloads when its last user lets go: the map goes with it rather than being left
// behind, unreachable, on the heap of the process that loaded it.
HelperMap& Helpers() {
  static HelperMap map;
  return map;
}

}  // namespace

IPrintCoreHelperManager::~IPrintCoreHelperManager() {
  if (m_pHelper) m_pHelper->Release();
}

IPrintCoreHelper* IPrintCoreHelperManager::GetIPrintCoreHelper(HANDLE printer, HDC dc) {
  if (m_pHelper) return m_pHelper;
  if (!printer || !DriverLoadedContext().IsApplicationOrSplWow64Context()) return nullptr;
  HelperMap& map = Helpers();
  std::lock_guard<std::mutex> guard(map.lock);
  auto it = map.helpers.find({printer, dc});
  if (it == map.helpers.end() && dc) it = map.helpers.find({printer, nullptr});
  if (it == map.helpers.end()) return nullptr;
  m_pHelper = it->second;
  m_pHelper->AddRef();
  return m_pHelper;
}

void IPrintCoreHelperManager::RegisterIPrintCoreHelper(HANDLE printer, HDC dc, IPrintCoreHelper* helper) {
  if (!printer || !helper) return;
  helper->AddRef();
  HelperMap& map = Helpers();
  IPrintCoreHelper* previous = nullptr;
  {
    std::lock_guard<std::mutex> guard(map.lock);
    IPrintCoreHelper*& slot = map.helpers[{printer, dc}];
    previous = slot;
    slot = helper;
  }
  if (previous) previous->Release();
}

void IPrintCoreHelperManager::UnregisterIPrintCoreHelper(HANDLE printer, HDC dc) {
  HelperMap& map = Helpers();
  IPrintCoreHelper* previous = nullptr;
  {
    std::lock_guard<std::mutex> guard(map.lock);
    auto it = map.helpers.find({printer, dc});
    if (it == map.helpers.end()) return;
    previous = it->second;
    map.helpers.erase(it);
  }
  previous->Release();
}
