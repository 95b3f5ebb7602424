// TicketProvider: binding the base driver's print-ticket provider to a printer loads the plug-in,
// publishes the helpers and merges the driver's default DEVMODE through it; the provider keeps the
// plug-in loaded until it is released.
#include "TicketProvider.h"

#include <new>
#include <string>
#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"

namespace {

// Implements a reference-counted COM provider and the class factory that makes it. The factory
// hands out an unbound provider; BindPrinter then builds a BaseDriver for the printer, runs its
// default DEVMODE through a merge and keeps the driver until the provider's last reference goes.
constexpr INT kVersion = 1;
// The namespace of the base driver's private keywords in its print tickets.
constexpr char16_t kPrivateNamespace[] = u"http://schemas.tlmhost.local/basedriver/2007/keywords";

// The printer's name, as the DEVMODE's device name carries it; empty when the spooler has none.
std::u16string PrinterName(HANDLE printer) {
  DWORD needed = 0;
  // This call only asks for the size. If it leaves less than one structure's worth, there is no
  // name to read.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  auto const* info = reinterpret_cast<PRINTER_INFO_2W const*>(buffer.data());
  // pPrinterName points into the local buffer, so the text is copied before the buffer goes.
  return info->pPrinterName ? std::u16string(info->pPrinterName) : std::u16string();
}

}  // namespace

HRESULT TicketProvider::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPrintTicketProvider) {
    *ppv = static_cast<IPrintTicketProvider*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG TicketProvider::AddRef() { return ++references_; }

ULONG TicketProvider::Release() {
  // The count is kept in a local because no member may be read after the delete.
  ULONG const left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT TicketProvider::GetSupportedVersions(HANDLE hPrinter, INT** ppVersions, INT* cVersions) {
  if (!hPrinter || !ppVersions || !cVersions) return E_POINTER;
  // The caller owns this array and frees it with CoTaskMemFree.
  auto* versions = static_cast<INT*>(CoTaskMemAlloc(sizeof(INT)));
  if (!versions) return E_OUTOFMEMORY;
  versions[0] = kVersion;
  *ppVersions = versions;
  *cVersions = 1;
  return S_OK;
}

HRESULT TicketProvider::BindPrinter(HANDLE hPrinter, INT version, SHIMOPTS*, DWORD* pDevModeFlags, INT* cNamespaces,
                                    BSTR** ppNamespaces) {
  if (!hPrinter || !pDevModeFlags || !cNamespaces || !ppNamespaces) return E_POINTER;
  *cNamespaces = 0;
  *ppNamespaces = nullptr;
  if (version != kVersion) return E_INVALIDARG;
  if (driver_) return E_FAIL;  // bound once
  try {
    // The driver stays in a local until the merge is done, so an exception leaves the provider
    // unbound and a later call can try again.
    auto driver = std::make_unique<BaseDriver>(kind_, hPrinter, PrinterName(hPrinter));
    std::vector<BYTE> defaults = driver->Default();
    driver->Merge(reinterpret_cast<DEVMODEW const*>(defaults.data()), defaults.size());
    driver_ = std::move(driver);
  } catch (BaseDriverFailure const& failure) {
    // Exceptions must not cross the COM boundary. A Windows error is wrapped instead:
    // ERROR_MOD_NOT_FOUND, 126, becomes 0x8007007E.
    return HRESULT_FROM_WIN32(failure.error);
  } catch (std::bad_alloc const&) {
    return E_OUTOFMEMORY;
  }
  // The caller owns both the array, freed with CoTaskMemFree, and the string in it, freed with
  // SysFreeString.
  auto* names = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR)));
  if (!names) return E_OUTOFMEMORY;
  names[0] = SysAllocString(kPrivateNamespace);
  *ppNamespaces = names;
  *cNamespaces = 1;
  *pDevModeFlags = 0;
  return S_OK;
}

HRESULT TicketProviderFactory::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG TicketProviderFactory::AddRef() { return ++references_; }

ULONG TicketProviderFactory::Release() {
  // As in the provider, the result is saved before the object may delete itself.
  ULONG const left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT TicketProviderFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* provider = new (std::nothrow) TicketProvider(kind_);
  if (!provider) return E_OUTOFMEMORY;
  HRESULT const result = provider->QueryInterface(riid, ppv);
  // The new provider starts with one reference and a successful QueryInterface makes it two, so
  // this leaves the caller's one. If the interface was refused, it drops the count to zero and
  // destroys the provider.
  provider->Release();
  return result;
}
