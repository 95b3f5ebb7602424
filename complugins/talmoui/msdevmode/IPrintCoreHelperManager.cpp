// IPrintCoreHelperManager: the helper of a printer from the process's registry, after binding the
// base driver's print-ticket provider to the printer when none is kept. The per-job data items
// that once carried a helper's address (40 and 41) are neither written nor read: an address from
// a channel other code can write would become a call through whatever it points at.
#include "IPrintCoreHelperManager.h"

#include "CoreHelperRegistry.h"
#include "DriverLoadedContext.h"
#include "PrintDriver.h"
#include "TalmoException.h"
#include "tlmwin/kernel.h"

namespace {

// The driver file that is the base driver's user-interface module.
constexpr PrintDriver::FileType kBaseDriverUiFile = 32;
constexpr INT kProviderVersion = 1;
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, LPVOID*);

}  // namespace

IPrintCoreHelperManager::~IPrintCoreHelperManager() {
  if (m_pHelper) m_pHelper->Release();
  // The provider lets go of the plug-in it loaded, which lets go of the helpers it was given,
  // before the code behind them is unloaded.
  if (m_pProvider) m_pProvider->Release();
  if (m_hLibrary) FreeLibrary(m_hLibrary);
}

IPrintCoreHelper* IPrintCoreHelperManager::GetIPrintCoreHelper(HANDLE printer, HDC dc) {
  if (m_pHelper) return m_pHelper;
  if (!printer || !DriverLoadedContext().IsApplicationOrSplWow64Context()) return nullptr;
  CoreHelperRegistry& registry = CoreHelperRegistry::Instance();
  m_pHelper = registry.Find(printer, dc);
  if (m_pHelper || m_pProvider) return m_pHelper;
  BindBaseDriverProvider(printer);
  if (m_pProvider) m_pHelper = registry.Find(printer, dc);
  return m_pHelper;
}

void IPrintCoreHelperManager::BindBaseDriverProvider(HANDLE printer) {
  CoreHelperRegistry& registry = CoreHelperRegistry::Instance();
  if (!registry.BeginBinding(printer)) return;
  struct Binding {
    CoreHelperRegistry& registry;
    HANDLE printer;
    ~Binding() { registry.EndBinding(printer); }
  } const binding{registry, printer};
  CXString path;
  try {
    path = PrintDriver().GetDriverFiles(printer, kBaseDriverUiFile, CXString());
  } catch (TalmoException const&) {
    return;
  }
  if (path.IsEmpty()) return;
  HMODULE library = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return;
  auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
  IClassFactory* factory = nullptr;
  IPrintTicketProvider* provider = nullptr;
  if (getClassObject &&
      SUCCEEDED(getClassObject(CLSID_BaseDriverPrintTicketProvider, IID_IClassFactory, reinterpret_cast<void**>(&factory))) &&
      factory) {
    if (FAILED(factory->CreateInstance(nullptr, IID_IPrintTicketProvider, reinterpret_cast<void**>(&provider))))
      provider = nullptr;
    factory->Release();
  }
  if (provider) {
    SHIMOPTS options = PTSHIM_DEFAULT;
    DWORD devmodeFlags = 0;
    INT count = 0;
    BSTR* namespaces = nullptr;
    HRESULT const bound = provider->BindPrinter(printer, kProviderVersion, &options, &devmodeFlags, &count, &namespaces);
    if (namespaces) {
      for (INT i = 0; i < count; ++i) SysFreeString(namespaces[i]);
      CoTaskMemFree(namespaces);
    }
    if (SUCCEEDED(bound)) {
      m_pProvider = provider;
      m_hLibrary = library;
      return;
    }
    provider->Release();
  }
  FreeLibrary(library);
}

void IPrintCoreHelperManager::RegisterIPrintCoreHelper(HANDLE printer, HDC dc, IPrintCoreHelper* helper) {
  CoreHelperRegistry::Instance().Register(printer, dc, helper);
}

void IPrintCoreHelperManager::UnregisterIPrintCoreHelper(HANDLE printer, HDC dc) {
  CoreHelperRegistry::Instance().Unregister(printer, dc);
}

void IPrintCoreHelperManager::UnregisterIPrintCoreHelper(IPrintCoreHelper const* helper) {
  CoreHelperRegistry::Instance().UnregisterAll(helper);
}
