// CoreHelperRegistry: the process's one table of the base driver's core helpers, keyed by printer
// and device context, so that every module of the process that maps a DEVMODE finds the same ones.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "tlmwin/handles.h"
#include "tlmwin/printoem.h"

/// Holds a reference on every helper it keeps. A helper is kept only in memory of this process:
/// nothing another process or a per-job data item can write ever becomes one. An entry belongs to
/// the printer handle it was kept for: once that handle is closed the entry is dropped, so a
/// later handle with the same value never finds the helper of the printer that went before.
class CoreHelperRegistry {
 public:
  /// The process's registry.
  static CoreHelperRegistry& Instance();

  /// Keeps `helper` for (printer, dc), replacing (and releasing) the one kept before.
  void Register(HANDLE printer, HDC dc, IPrintCoreHelper* helper);
  /// Releases the helper of (printer, dc), when one is kept.
  void Unregister(HANDLE printer, HDC dc);
  /// Releases every entry that keeps `helper`: its owner lets go of it.
  void UnregisterAll(IPrintCoreHelper const* helper);
  /// The helper of (printer, dc), else of the printer's own entry (dc null), with a reference
  /// taken for the caller; null when none is kept.
  IPrintCoreHelper* Find(HANDLE printer, HDC dc);

  /// Marks the printer's base driver as being bound; false when it already is (a binding that
  /// loads the plug-in, whose mapping would bind again).
  bool BeginBinding(HANDLE printer);
  void EndBinding(HANDLE printer);

 private:
  CoreHelperRegistry() = default;

  struct Entry {
    IPrintCoreHelper* helper;
    // What the handle stood for when the helper was kept; none for a value the handle table
    // does not know, which is then matched by value alone.
    std::weak_ptr<tlm::platform::KernelObject> handle;
    bool tracked;
  };

  static bool IsStale(HANDLE printer, Entry const& entry);
  /// Removes the entries whose handle was closed (or now stands for another object) and retires
  /// their helpers; answers nothing to release.
  std::vector<IPrintCoreHelper*> TakeStale();

  std::mutex m_lock;
  std::map<std::pair<HANDLE, HDC>, Entry> m_helpers;
  std::set<HANDLE> m_binding;
  // Helpers of closed handles: held, never released or found (their code may be unloaded).
  std::vector<IPrintCoreHelper*> m_retired;
};
