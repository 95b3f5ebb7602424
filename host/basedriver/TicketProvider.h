// TicketProvider: the base driver's own print-ticket provider, as far as binding it to a printer:
// binding loads the plug-in for the printer, publishes the driver's helpers to it and lets it
// merge the driver's default DEVMODE, as the driver's user-interface module does for a printer.
#pragma once

#include <atomic>
#include <memory>

#include "BaseDriver.h"
#include "tlmwin/printoem.h"

class TicketProvider final : public IPrintTicketProvider {
 public:
  explicit TicketProvider(BaseDriverKind const& kind) : kind_(kind) {}

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  /// Answers version 1 only.
  STDMETHOD(GetSupportedVersions)(HANDLE hPrinter, INT** ppVersions, INT* cVersions) override;
  /// Version 1 only; binds once. The one namespace answered is the driver's private keywords'.
  STDMETHOD(BindPrinter)(HANDLE hPrinter, INT version, SHIMOPTS* pOptions, DWORD* pDevModeFlags, INT* cNamespaces,
                         BSTR** ppNamespaces) override;

 private:
  ~TicketProvider() = default;

  BaseDriverKind const& kind_;
  std::atomic<ULONG> references_{1};
  std::unique_ptr<BaseDriver> driver_;
};

/// The class factory of the provider's class.
class TicketProviderFactory final : public IClassFactory {
 public:
  explicit TicketProviderFactory(BaseDriverKind const& kind) : kind_(kind) {}

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override;
  STDMETHOD(LockServer)(BOOL) override { return S_OK; }

 private:
  ~TicketProviderFactory() = default;

  BaseDriverKind const& kind_;
  std::atomic<ULONG> references_{1};
};
