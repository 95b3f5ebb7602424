// CoreHelperRegistry: the helpers kept by printer and device context under one lock; references
// are released outside it, since a release may run the helper's own clean-up.
#include "CoreHelperRegistry.h"

#include <vector>

CoreHelperRegistry& CoreHelperRegistry::Instance() {
  static CoreHelperRegistry* registry = new CoreHelperRegistry;  // lives as long as the process
  return *registry;
}

void CoreHelperRegistry::Register(HANDLE printer, HDC dc, IPrintCoreHelper* helper) {
  if (!printer || !helper) return;
  helper->AddRef();
  IPrintCoreHelper* previous = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    IPrintCoreHelper*& slot = m_helpers[{printer, dc}];
    previous = slot;
    slot = helper;
  }
  if (previous) previous->Release();
}

void CoreHelperRegistry::Unregister(HANDLE printer, HDC dc) {
  IPrintCoreHelper* previous = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_helpers.find({printer, dc});
    if (it == m_helpers.end()) return;
    previous = it->second;
    m_helpers.erase(it);
  }
  previous->Release();
}

void CoreHelperRegistry::UnregisterAll(IPrintCoreHelper const* helper) {
  if (!helper) return;
  std::vector<IPrintCoreHelper*> released;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_helpers.begin(); it != m_helpers.end();) {
      if (it->second == helper) {
        released.push_back(it->second);
        it = m_helpers.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (IPrintCoreHelper* each : released) each->Release();
}

IPrintCoreHelper* CoreHelperRegistry::Find(HANDLE printer, HDC dc) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_helpers.find({printer, dc});
  if (it == m_helpers.end() && dc) it = m_helpers.find({printer, nullptr});
  if (it == m_helpers.end()) return nullptr;
  it->second->AddRef();
  return it->second;
}

bool CoreHelperRegistry::BeginBinding(HANDLE printer) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_binding.insert(printer).second;
}

void CoreHelperRegistry::EndBinding(HANDLE printer) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_binding.erase(printer);
}
