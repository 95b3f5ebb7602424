// The print-ticket provider object: identity, references, and its exported constructor.
#include "TalmoPtProvider.h"

#include <new>

TalmoPtProvider::TalmoPtProvider(TalmoPtProviderServer const* server) : server_(server) {
  if (server_ && server_->objectCreated) server_->objectCreated();
}

TalmoPtProvider::~TalmoPtProvider() = default;

HRESULT TalmoPtProvider::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPrintOemPrintTicketProvider) {
    *ppv = static_cast<IPrintOemPrintTicketProvider*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG TalmoPtProvider::AddRef() { return ++references_; }

ULONG TalmoPtProvider::Release() {
  ULONG left = --references_;
  if (left == 0) {
    // The death is reported once the object is gone: the server may unload from then on.
    TalmoPtProviderServer const* server = server_;
    this->~TalmoPtProvider();
    ::operator delete(static_cast<void*>(this));
    if (server && server->objectDestroyed) server->objectDestroyed();
  }
  return left;
}

std::size_t TalmoPtProviderObjectSize() { return sizeof(TalmoPtProvider); }

IPrintOemPrintTicketProvider* TalmoPtProviderConstruct(void* memory, TalmoPtProviderServer const* server) {
  if (!memory) return nullptr;
  return new (memory) TalmoPtProvider(server);
}
