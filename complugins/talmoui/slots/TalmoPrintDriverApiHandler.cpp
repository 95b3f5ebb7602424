// The settings-interface object: identity and references, counted for the server's unloading.
#include "TalmoPrintDriverApiHandler.h"

#include "PluginServer.h"

TalmoPrintDriverApiHandler::TalmoPrintDriverApiHandler() { ++PluginServer::Get().settingsReferences; }

HRESULT TalmoPrintDriverApiHandler::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_ITalmoDriverSettingsHelper) {
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG TalmoPrintDriverApiHandler::AddRef() {
  ++PluginServer::Get().settingsReferences;
  return ++references_;
}

ULONG TalmoPrintDriverApiHandler::Release() {
  --PluginServer::Get().settingsReferences;
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}
