// The plug-in's COM exports (DllGetClassObject, DllCanUnloadNow), its process attach, and the
// counts that keep it loaded while anything it handed out lives.
#include "PluginServer.h"

#include <new>

#include "DllDelayLoader.h"
#include "IOemCF.h"
#include "tlmwin/errors.h"

namespace {

// The class ids the server makes objects for; the interface asked of the factory decides which.
constexpr CLSID kClsidOemUi = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
constexpr CLSID kClsidOemPtProvider = {0x91723892, 0x45D2, 0x48E2, {0x9E, 0xC9, 0x56, 0x23, 0x79, 0xDA, 0xF9, 0x92}};
constexpr CLSID kClsidOemUiMxdc = {0x4E144300, 0x5B43, 0x4288, {0x93, 0x2A, 0x5E, 0x4D, 0xD6, 0xD8, 0x2B, 0xED}};

void ProviderCreated() { ++PluginServer::Get().providerObjects; }
void ProviderDestroyed() { --PluginServer::Get().providerObjects; }

constinit TalmoPtProviderServer const g_providerReports{&ProviderCreated, &ProviderDestroyed};

// The process attach of the plug-in: from now on its delay loader looks for libraries. The base
// library, linked here rather than delay-loaded, goes through the loader once as its first use
// would: it is recorded when the loader finds it (beside the plug-in or in the driver folder), and
// only from then on does a library found nowhere raise.
struct ProcessAttach {
  ProcessAttach() {
    DllDelayLoader& loader = DllDelayLoader::GetModuleInstance();
    loader.SetRaiseOnlyOnceBaseLoaded();
    loader.SetLoaded();
    DllDelayLoader::Load("tlmbase.dll");
  }
} g_attach;

}  // namespace

PluginServer& PluginServer::Get() {
  static PluginServer server;
  return server;
}

bool PluginServer::CanUnload() const {
  return uiReferences.load() == 0 && settingsReferences.load() == 0 && xpsObjects.load() == 0 &&
         providerObjects.load() == 0 && locks.load() == 0;
}

TalmoPtProviderServer const* PluginServer::ProviderReports() { return &g_providerReports; }

#define TLM_PLUG_EXPORT extern "C" __attribute__((visibility("default")))

/// The one class factory for the three class ids; CLASS_E_CLASSNOTAVAILABLE for any other.
TLM_PLUG_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!(rclsid == kClsidOemUi || rclsid == kClsidOemPtProvider || rclsid == kClsidOemUiMxdc))
    return CLASS_E_CLASSNOTAVAILABLE;
  IOemCF* factory = new (std::nothrow) IOemCF();
  if (!factory) return E_OUTOFMEMORY;
  HRESULT result = factory->QueryInterface(riid, ppv);
  factory->Release();
  return result;
}

/// S_FALSE while an object of the server lives or a lock is held, else S_OK.
TLM_PLUG_EXPORT HRESULT DllCanUnloadNow() { return PluginServer::Get().CanUnload() ? S_OK : S_FALSE; }
