// CoreHelperRegistry: the helpers kept by printer and device context under one lock, each tied to
// the handle it was kept for; references are released outside the lock, since a release may run
// the helper's own clean-up.
#include "CoreHelperRegistry.h"

namespace {

void ReleaseAll(std::vector<IPrintCoreHelper*> const& helpers) {
  for (IPrintCoreHelper* each : helpers) each->Release();
}

}  // namespace

CoreHelperRegistry& CoreHelperRegistry::Instance() {
  static CoreHelperRegistry* registry = new CoreHelperRegistry;  // lives as long as the process
  return *registry;
}

bool CoreHelperRegistry::IsStale(HANDLE printer, Entry const& entry) {
  if (!entry.tracked) return false;
  std::shared_ptr<tlm::platform::KernelObject> const now = tlm::platform::HandleTable::Find(printer);
  return !now || now != entry.handle.lock();
}

std::vector<IPrintCoreHelper*> CoreHelperRegistry::TakeStale() {
  std::vector<IPrintCoreHelper*> stale;
  for (auto it = m_helpers.begin(); it != m_helpers.end();) {
    if (IsStale(it->first.first, it->second)) {
      // The helper's module may have been unloaded with the printer's last handle: calling its
      // release could run code that is gone. It is retired instead, kept but never found again.
      m_retired.push_back(it->second.helper);
      it = m_helpers.erase(it);
    } else {
      ++it;
    }
  }
  return stale;
}

void CoreHelperRegistry::Register(HANDLE printer, HDC dc, IPrintCoreHelper* helper) {
  if (!printer || !helper) return;
  helper->AddRef();
  std::shared_ptr<tlm::platform::KernelObject> const handle = tlm::platform::HandleTable::Find(printer);
  std::vector<IPrintCoreHelper*> released;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    released = TakeStale();
    auto const [it, added] = m_helpers.insert({{printer, dc}, Entry{helper, handle, handle != nullptr}});
    if (!added) {
      released.push_back(it->second.helper);
      it->second = Entry{helper, handle, handle != nullptr};
    }
  }
  ReleaseAll(released);
}

void CoreHelperRegistry::Unregister(HANDLE printer, HDC dc) {
  IPrintCoreHelper* previous = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_helpers.find({printer, dc});
    if (it == m_helpers.end()) return;
    previous = it->second.helper;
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
      if (it->second.helper == helper) {
        released.push_back(it->second.helper);
        it = m_helpers.erase(it);
      } else {
        ++it;
      }
    }
  }
  ReleaseAll(released);
}

IPrintCoreHelper* CoreHelperRegistry::Find(HANDLE printer, HDC dc) {
  std::vector<IPrintCoreHelper*> released;
  IPrintCoreHelper* found = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    released = TakeStale();
    auto it = m_helpers.find({printer, dc});
    if (it == m_helpers.end() && dc) it = m_helpers.find({printer, nullptr});
    if (it != m_helpers.end()) {
      found = it->second.helper;
      found->AddRef();
    }
  }
  ReleaseAll(released);
  return found;
}

bool CoreHelperRegistry::BeginBinding(HANDLE printer) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_binding.insert(printer).second;
}

void CoreHelperRegistry::EndBinding(HANDLE printer) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_binding.erase(printer);
}
