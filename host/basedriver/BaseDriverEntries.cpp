// The entries the spooler calls in a driver's user-interface module: DrvDocumentPropertySheets
// (the DEVMODE of DocumentPropertiesW), DrvDeviceCapabilities, DrvDocumentEvent, DrvPrinterEvent
// and DrvUpgradePrinter. The module is
// installed under the base drivers' names; the name it was loaded by says which base driver it plays.
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "BaseDriver.h"
#include "DocumentLanguages.h"
#include "PageStream.h"
#include "TicketProvider.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

constexpr LONG kFailed = -1;
constexpr DWORD kCapabilityFailed = 0xFFFFFFFF;

// The kind of the module this code was loaded as.
BaseDriverKind const& OwnKind() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&OwnKind), &self))
    throw BaseDriverFailure{ERROR_MOD_NOT_FOUND};
  char16_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  std::u16string name(path, length);
  std::size_t slash = name.find_last_of(u"\\/");
  BaseDriverKind const* kind = BaseDriverKind::ForModule(slash == std::u16string::npos ? name : name.substr(slash + 1));
  if (!kind) throw BaseDriverFailure{ERROR_INVALID_FUNCTION};
  return *kind;
}

template <class Body, class Answer>
Answer Guarded(Answer failed, Body body) {
  try {
    return body();
  } catch (BaseDriverFailure const& failure) {
    SetLastError(failure.error);
  } catch (std::bad_alloc const&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_INVALID_DATA);
  }
  return failed;
}

}  // namespace

#define TLM_DRIVER_EXPORT extern "C" __attribute__((visibility("default")))

/// With a null info (no dialog): fMode 0 or no output answers the DEVMODE's size; otherwise
/// the output gets the default, or the input merged in (DM_IN_BUFFER), and the call answers IDOK.
/// DM_IN_PROMPT also makes the property-sheet call; no window is shown, so it answers -1 with
/// ERROR_NOT_SUPPORTED when the plug-in adds no pages. A call with an info is refused: the
/// spooler here opens no property sheets.
TLM_DRIVER_EXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  return Guarded(kFailed, [&]() -> LONG {
    auto const* header = reinterpret_cast<DOCUMENTPROPERTYHEADER const*>(lParam);
    if (info) throw BaseDriverFailure{ERROR_NOT_SUPPORTED};
    if (!header || header->cbSize < sizeof(DOCUMENTPROPERTYHEADER) || !header->hPrinter)
      throw BaseDriverFailure{ERROR_INVALID_PARAMETER};
    std::u16string name = header->pszPrinterName ? std::u16string(header->pszPrinterName) : std::u16string();
    BaseDriver driver(OwnKind(), header->hPrinter, name);
    if (header->fMode == 0 || !header->pdmOut) return static_cast<LONG>(driver.DevmodeSize());
    std::vector<BYTE> devmode;
    if ((header->fMode & DM_IN_BUFFER) && header->pdmIn)
      devmode = driver.Merge(header->pdmIn, static_cast<std::size_t>(header->pdmIn->dmSize) + header->pdmIn->dmDriverExtra);
    else
      devmode = driver.Default();
    if (header->fMode & DM_IN_PROMPT) {
      PropertySheetRecord record = driver.DocumentPropertySheets(devmode);
      if (FAILED(record.initResult) || record.pages.empty()) throw BaseDriverFailure{ERROR_NOT_SUPPORTED};
    }
    if (header->cbOut < devmode.size()) throw BaseDriverFailure{ERROR_INSUFFICIENT_BUFFER};
    std::memcpy(header->pdmOut, devmode.data(), devmode.size());
    return IDOK;
  });
}

/// The capability for the printer and DEVMODE (the default when none is given, else that one
/// merged into the default), as the base driver and then the plug-in answer it.
TLM_DRIVER_EXPORT DWORD DrvDeviceCapabilities(HANDLE printer, PWSTR deviceName, WORD capability, PVOID output,
                                              PDEVMODEW devmode) {
  return Guarded(kCapabilityFailed, [&]() -> DWORD {
    if (!printer) throw BaseDriverFailure{ERROR_INVALID_HANDLE};
    BaseDriver driver(OwnKind(), printer, deviceName ? std::u16string(deviceName) : std::u16string());
    std::vector<BYTE> dm = devmode ? driver.Merge(devmode, static_cast<std::size_t>(devmode->dmSize) + devmode->dmDriverExtra)
                                   : driver.Default();
    DWORD answer = driver.DeviceCapabilities(capability, output, dm);
    if (answer == kCapabilityFailed) SetLastError(ERROR_NOT_SUPPORTED);
    return answer;
  });
}

/// A document event of a printer device context: the plug-in answers it, as the base driver hands
/// its events on, and then the document's page stream, in the language the printer named as the
/// document started, gets its part of the event; a driver that cannot be made answers
/// DOCUMENTEVENT_UNSUPPORTED, a stream the spool file refuses DOCUMENTEVENT_FAILURE.
TLM_DRIVER_EXPORT INT DrvDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize,
                                       PVOID out) {
  return Guarded(INT{DOCUMENTEVENT_UNSUPPORTED}, [&]() -> INT {
    if (!printer) throw BaseDriverFailure{ERROR_INVALID_HANDLE};
    BaseDriver driver(OwnKind(), printer, std::u16string());
    std::optional<PageStream> stream;
    if (PageStream::Writes(event)) {
      stream.emplace(printer, dc, DocumentLanguages::OfModule().Of(printer, dc, OwnKind()), OwnKind());
      stream->BeforeEvent(event);
    }
    INT const result = driver.DocumentEvent(dc, event, inSize, in, outSize, out);
    if (event == DOCUMENTEVENT_DELETEDC) DocumentLanguages::OfModule().Forget(dc);
    if (!stream) return result;
    bool const written = stream->AfterEvent(event);
    if (event == DOCUMENTEVENT_ENDDOC) DocumentLanguages::OfModule().Forget(dc);
    return written ? result : INT{DOCUMENTEVENT_FAILURE};
  });
}

/// A printer event (initialise, delete, cache refresh, connections, attributes changed) handed to
/// the plug-in; TRUE when it handled the event, FALSE with the last error set.
TLM_DRIVER_EXPORT BOOL DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam) {
  return Guarded(BOOL{FALSE}, [&]() -> BOOL {
    if (!printerName) throw BaseDriverFailure{ERROR_INVALID_PARAMETER};
    BaseDriverUiObject uiObject;
    PluginHost plugin(OwnKind(), uiObject);
    if (FAILED(plugin.Ui().PrinterEvent(printerName, event, flags, lParam))) throw BaseDriverFailure{ERROR_GEN_FAILURE};
    return TRUE;
  });
}

/// The driver of the printer `info` names was upgraded: the plug-in is told, as the base driver
/// tells it; TRUE when it handled the upgrade, FALSE with the last error set.
TLM_DRIVER_EXPORT BOOL DrvUpgradePrinter(DWORD level, LPBYTE info) {
  return Guarded(BOOL{FALSE}, [&]() -> BOOL {
    if (!info || level < 1 || level > 2) throw BaseDriverFailure{ERROR_INVALID_PARAMETER};
    BaseDriverUiObject uiObject;
    PluginHost plugin(OwnKind(), uiObject);
    if (FAILED(plugin.Ui().UpgradePrinter(level, info))) throw BaseDriverFailure{ERROR_GEN_FAILURE};
    return TRUE;
  });
}

/// The class factory of the base driver's print-ticket provider; no other class is served.
TLM_DRIVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsid != CLSID_BaseDriverPrintTicketProvider) return CLASS_E_CLASSNOTAVAILABLE;
  BaseDriverKind const* kind = nullptr;
  try {
    kind = &OwnKind();
  } catch (BaseDriverFailure const&) {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  auto* factory = new (std::nothrow) TicketProviderFactory(*kind);
  if (!factory) return E_OUTOFMEMORY;
  HRESULT const result = factory->QueryInterface(riid, ppv);
  factory->Release();
  return result;
}
