// IPrintCoreHelperManager: finds the base driver's core helper for a printer. The helpers are kept
// in the process's registry, keyed by printer and device context; binding the base driver's
// print-ticket provider to the printer is what makes its plug-in publish one. Nothing read from
// per-job data ever becomes a helper.
#pragma once

#include "tlmwin/printoem.h"

class IPrintCoreHelperManager {
 public:
  IPrintCoreHelperManager() = default;
  /// Releases the helper, then the provider, then frees the base driver's library.
  ~IPrintCoreHelperManager();
  IPrintCoreHelperManager(IPrintCoreHelperManager const&) = delete;
  IPrintCoreHelperManager& operator=(IPrintCoreHelperManager const&) = delete;

  /// The helper of the printer (and device context, null for the printer's own), or null: sought
  /// only in an application or the 32-bit print host. Without one kept yet, the base driver's
  /// print-ticket provider is bound to the printer first. The manager holds a reference while it lives.
  IPrintCoreHelper* GetIPrintCoreHelper(HANDLE printer, HDC dc = nullptr);

  /// Keeps the helper the base driver published for the printer (a reference of its own).
  static void RegisterIPrintCoreHelper(HANDLE printer, HDC dc, IPrintCoreHelper* helper);
  /// Lets go of it, when the printer handle or device context closes.
  static void UnregisterIPrintCoreHelper(HANDLE printer, HDC dc);
  /// Lets go of every entry of `helper`, when the plug-in object that was given it goes.
  static void UnregisterIPrintCoreHelper(IPrintCoreHelper const* helper);

  /// Whether the base driver's provider was loaded and bound.
  bool HasPrintTicketProvider() const { return m_pProvider != nullptr; }

 private:
  /// Loads the printer's base-driver user-interface module and binds its print-ticket provider
  /// to the printer; any failure leaves the provider absent.
  void BindBaseDriverProvider(HANDLE printer);

  IPrintCoreHelper* m_pHelper = nullptr;
  IPrintTicketProvider* m_pProvider = nullptr;
  HMODULE m_hLibrary = nullptr;
};
