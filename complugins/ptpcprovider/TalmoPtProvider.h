// TalmoPtProvider: the print-ticket provider object of libtlmticketprov, made by the plug-in's class
// factory. Its identity and lifetime are served; every provider operation answers E_NOTIMPL.
#pragma once

#include <atomic>
#include <cstddef>

#include "tlmwin/printoem.h"

/// Where a provider object reports its birth and death, so that the server that made it does not
/// unload while it lives.
struct TalmoPtProviderServer {
  void (*objectCreated)();
  void (*objectDestroyed)();
};

class TalmoPtProvider final : public IPrintOemPrintTicketProvider {
 public:
  /// One reference, held by the caller; reports to `server` (may be null).
  explicit TalmoPtProvider(TalmoPtProviderServer const* server);
  TalmoPtProvider(TalmoPtProvider const&) = delete;
  TalmoPtProvider& operator=(TalmoPtProvider const&) = delete;

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  /// At 0 the object is destroyed and its memory freed here, inside this library.
  STDMETHOD_(ULONG, Release)() override;

  STDMETHOD(GetSupportedVersions)(HANDLE, INT**, INT*) override { return E_NOTIMPL; }
  STDMETHOD(BindPrinter)(HANDLE, INT, PVOID, INT*, INT*, BSTR**) override { return E_NOTIMPL; }
  STDMETHOD(PublishPrintCapabilities)(IXMLDOMDocument2*) override { return E_NOTIMPL; }
  STDMETHOD(ConvertPrintTicketToDevMode)(IXMLDOMDocument2*, ULONG, PDEVMODEW, ULONG, PVOID) override {
    return E_NOTIMPL;
  }
  STDMETHOD(ConvertDevModeToPrintTicket)(ULONG, PDEVMODEW, ULONG, PVOID, IXMLDOMDocument2*) override {
    return E_NOTIMPL;
  }
  STDMETHOD(CompletePrintCapabilities)(IXMLDOMDocument2*, IXMLDOMDocument2*) override { return E_NOTIMPL; }
  STDMETHOD(ExpertConvertPrintTicketToDevMode)(IXMLDOMDocument2*, ULONG, PDEVMODEW, ULONG, PVOID) override {
    return E_NOTIMPL;
  }

 private:
  ~TalmoPtProvider();

  std::atomic<ULONG> references_{1};
  TalmoPtProviderServer const* server_;
};

/// The exported constructor, looked up by the class factory: the size to allocate, and the
/// construction of a provider in memory the caller allocated with ::operator new.
extern "C" __attribute__((visibility("default"))) std::size_t TalmoPtProviderObjectSize();
extern "C" __attribute__((visibility("default"))) IPrintOemPrintTicketProvider* TalmoPtProviderConstruct(
    void* memory, TalmoPtProviderServer const* server);
