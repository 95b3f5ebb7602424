// The class factory: the settings-interface object, the UI plug-in, the print-ticket provider of
// libtlmticketprov (through its exported constructor) and the XPS converter's plug-in.
#include "IOemCF.h"

#include <exception>
#include <new>

#include "DllDelayLoader.h"
#include "PluginServer.h"
#include "TalmoException.h"
#include "TalmoPtProvider.h"
#include "TalmoPrintDriverApiHandler.h"
#include "TalmoUI.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "XpsPdevAdjustmentInterface.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace {

constexpr char kProviderLibrary[] = "tlmticketprov.dll";

// Asks a new object (holding one reference) for `riid`, then gives the creation reference back.
template <class Object>
HRESULT HandOut(Object* object, REFIID riid, void** ppv) {
  // A null object here is the failed nothrow `new` of the caller, so the callers pass its result
  // straight in without a check of their own.
  if (!object) return E_OUTOFMEMORY;
  HRESULT result = object->QueryInterface(riid, ppv);
  // On success QueryInterface has added the caller's reference, so this leaves exactly one. On
  // failure it drops the last one and the object goes away.
  object->Release();
  return result;
}

void ShowException(std::exception const* exception) {
  TalmoException::DisplayExceptionMessage(false, false, exception, CXString(u"" __FILE__), __LINE__,
                                          CXString(u"IOemCF::CreateInstance"),
                                          &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, 0u,
                                          CXString());
}

}  // namespace

HRESULT IOemCF::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG IOemCF::AddRef() { return ++references_; }

ULONG IOemCF::Release() {
  // The new count is kept in a local because the object may be gone by the return, which must not
  // read `references_` again.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// The lock count is one of those CanUnload tests, so a held lock keeps DllCanUnloadNow at S_FALSE
// even when no object lives.
HRESULT IOemCF::LockServer(BOOL fLock) {
  if (fLock)
    ++PluginServer::Get().locks;
  else
    --PluginServer::Get().locks;
  return S_OK;
}

// The provider lives in libtlmticketprov: memory allocated here, constructed there, and freed
// there by its own Release.
HRESULT IOemCF::CreateProvider(REFIID riid, void** ppv) {
  HMODULE library = DllDelayLoader::Load(kProviderLibrary);
  if (!library) return E_FAIL;
  // The library reports the object's size itself, so the block is allocated here without knowing
  // the class's layout. Both exports must be found before anything is allocated.
  auto size = reinterpret_cast<std::size_t (*)()>(
      reinterpret_cast<void*>(GetProcAddress(library, "TalmoPtProviderObjectSize")));
  auto construct = reinterpret_cast<IPrintOemPrintTicketProvider* (*)(void*, TalmoPtProviderServer const*)>(
      reinterpret_cast<void*>(GetProcAddress(library, "TalmoPtProviderConstruct")));
  if (!size || !construct) return E_FAIL;
  void* memory = ::operator new(size(), std::nothrow);
  if (!memory) return E_OUTOFMEMORY;
  // The reports passed in raise and lower `providerObjects`, which keeps the plug-in loaded while
  // a provider lives.
  IPrintOemPrintTicketProvider* provider = construct(memory, PluginServer::ProviderReports());
  // A library that built nothing leaves the block to us.
  if (!provider) {
    ::operator delete(memory);
    return E_FAIL;
  }
  return HandOut(provider, riid, ppv);
}

HRESULT IOemCF::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  try {
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    if (riid == IID_ITalmoDriverSettingsHelper)
      return HandOut(new (std::nothrow) TalmoPrintDriverApiHandler(), riid, ppv);
    // TalmoUI is tried first for every id but the settings helper's. The provider and the XPS
    // object are made only for their own ids and only after TalmoUI has refused; for another id
    // the caller gets TalmoUI's failure code.
    HRESULT result = HandOut(new (std::nothrow) TalmoUI(), riid, ppv);
    if (SUCCEEDED(result)) return result;
    if (riid == IID_IPrintOemPrintTicketProvider) result = CreateProvider(riid, ppv);
    if (FAILED(result) && riid == IID_IPrintOemUIMXDC)
      return HandOut(new (std::nothrow) XpsPdevAdjustmentInterface(), riid, ppv);
    return result;
  } catch (std::bad_alloc const& exception) {
    ShowException(&exception);
  } catch (std::exception const& exception) {
    ShowException(&exception);
  } catch (...) {
    // No exception may cross the COM boundary, so each is shown here and the caller sees E_FAIL.
    ShowException(nullptr);
  }
  return E_FAIL;
}
