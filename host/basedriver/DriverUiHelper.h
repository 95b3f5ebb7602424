// DriverUiHelper: the base driver's IPrintOemDriverUI, which the older plug-in interface asks for
// the settings of the DEVMODE the base driver works on, by feature keyword.
#pragma once

#include <atomic>

#include "BaseDriverKind.h"
#include "tlmwin/printoem.h"

/// The base driver's user-interface object that it hands the plug-in: opaque to the plug-in, it
/// names the DEVMODE the base driver works on.
struct BaseDriverUiObject {
  OEMUIOBJ header{sizeof(OEMUIOBJ), nullptr};
  DEVMODEW* devmode = nullptr;
  DWORD size = 0;
};

class DriverUiHelper final : public IPrintOemDriverUI {
 public:
  /// A new helper with one reference, the caller's; `uiObject` outlives it.
  DriverUiHelper(BaseDriverKind const& kind, BaseDriverUiObject const& uiObject);
  DriverUiHelper(DriverUiHelper const&) = delete;
  DriverUiHelper& operator=(DriverUiHelper const&) = delete;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  /// The selected option of `Feature` as a text ending in two NULs; E_INVALIDARG for another
  /// driver object than this driver's or an unknown feature, E_OUTOFMEMORY with the size needed
  /// when the output is too small.
  STDMETHOD(DrvGetDriverSetting)(PVOID pci, PCSTR Feature, PVOID pOutput, DWORD cbSize, PDWORD pcbNeeded,
                                 PDWORD pdwOptionsReturned) override;
  STDMETHOD(DrvUpgradeRegistrySetting)(HANDLE hPrinter, PCSTR pFeature, PCSTR pOption) override;
  STDMETHOD(DrvUpdateUISetting)(PVOID pci, PVOID pOptItem, DWORD dwPreviousSelection, DWORD dwMode) override;

 private:
  ~DriverUiHelper() = default;

  BaseDriverKind const& kind_;
  BaseDriverUiObject const& uiObject_;
  std::atomic<ULONG> references_{1};
};
