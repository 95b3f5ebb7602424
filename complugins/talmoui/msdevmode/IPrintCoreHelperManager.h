// IPrintCoreHelperManager: finds the base driver's core helper for a printer. The helpers the base
// driver published are kept in a map of this process, keyed by printer and device context; nothing
// read from per-job data ever becomes a helper.
#pragma once

#include "tlmwin/printoem.h"

class IPrintCoreHelperManager {
 public:
  IPrintCoreHelperManager() = default;
  ~IPrintCoreHelperManager();
  IPrintCoreHelperManager(IPrintCoreHelperManager const&) = delete;
  IPrintCoreHelperManager& operator=(IPrintCoreHelperManager const&) = delete;

  /// The helper of the printer (and device context, null for the printer's own), or null: sought
  /// only in an application or the 32-bit print host. The manager holds a reference while it lives.
  IPrintCoreHelper* GetIPrintCoreHelper(HANDLE printer, HDC dc = nullptr);

  /// Keeps the helper the base driver published for the printer (a reference of its own).
  static void RegisterIPrintCoreHelper(HANDLE printer, HDC dc, IPrintCoreHelper* helper);
  /// Lets go of it, when the printer handle or device context closes.
  static void UnregisterIPrintCoreHelper(HANDLE printer, HDC dc);

 private:
  IPrintCoreHelper* m_pHelper = nullptr;
};
