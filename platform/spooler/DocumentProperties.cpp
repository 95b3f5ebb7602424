// DocumentPropertiesW, DeviceCapabilitiesW and DocumentEvent: through the user-interface module
// the printer's driver names, as the spooler calls it; without one, the spooler's own DEVMODE of
// the printer, no capabilities and no events.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "spooler/ApiGuard.h"
#include "spooler/DriverUiModule.h"
#include "spooler/PrinterRecord.h"
#include "spooler/SpoolerHandle.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

using namespace tlm::platform::spooler;

namespace {

// A printer handle of the call's own, closed when the call ends.
class OwnPrinterHandle {
 public:
  explicit OwnPrinterHandle(const std::u16string& name) {
    std::u16string copy = name;
    if (!OpenPrinterW(copy.data(), &handle_, nullptr)) handle_ = nullptr;
  }
  ~OwnPrinterHandle() {
    if (handle_) ClosePrinter(handle_);
  }
  OwnPrinterHandle(const OwnPrinterHandle&) = delete;
  OwnPrinterHandle& operator=(const OwnPrinterHandle&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// The DEVMODE a call without input starts from: the calling user's own of the printer (their
// printing preferences), else the printer's stored one; none when neither is kept or sane.
std::optional<std::vector<BYTE>> StartingDevmode(const PrinterRecord& record) {
  std::vector<BYTE> const user = UserDevmode(record.name);
  // The user's value is read from their own registry: it must hold the DEVMODE it claims.
  if (user.size() >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) {
    DEVMODEW head{};
    std::memcpy(&head, user.data(), offsetof(DEVMODEW, dmFields));
    if (std::size_t{head.dmSize} + head.dmDriverExtra <= user.size())
      if (auto copy = CopyDevmode(user.data())) return copy;
  }
  if (!record.devmode.empty()) return CopyDevmode(record.devmode.data());
  return std::nullopt;
}

// DocumentPropertiesW through the driver's module: the size, or the driver's DEVMODE (its default
// merged with the caller's input, else with the user's or the printer's stored DEVMODE).
LONG ThroughDriver(const DriverUiModule& module, HANDLE printer, std::u16string name, const PrinterRecord& record,
                   PDEVMODEW output, PDEVMODEW input, DWORD mode) {
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = name.data();
  LONG size = module.DocumentPropertySheets()(nullptr, reinterpret_cast<LPARAM>(&header));
  if (mode == 0 || size <= 0) return size;
  std::optional<std::vector<BYTE>> in;
  if ((mode & DM_IN_BUFFER) && input) {
    in = CopyDevmode(input);
    if (!in) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
  } else {
    in = StartingDevmode(record);
  }
  if ((mode & DM_OUT_BUFFER) && !output) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::vector<BYTE> out(static_cast<std::size_t>(size));
  header.pdmIn = in ? reinterpret_cast<PDEVMODEW>(in->data()) : nullptr;
  header.pdmOut = reinterpret_cast<PDEVMODEW>(out.data());
  header.cbOut = static_cast<DWORD>(out.size());
  header.fMode = (mode & ~DM_IN_BUFFER) | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0);
  LONG answer = module.DocumentPropertySheets()(nullptr, reinterpret_cast<LPARAM>(&header));
  if (answer < 0) return answer;
  if (mode & DM_OUT_BUFFER) std::memcpy(output, out.data(), out.size());
  return answer;
}

}  // namespace

LONG DocumentPropertiesW(HWND, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput,
                         DWORD fMode) {
  try {
    std::u16string name;
    if (hPrinter) {
      auto handle = FindPrinterHandle(hPrinter);
      if (!handle) return -1;
      name = handle->Name();
    } else {
      name = Text(pDeviceName);
    }
    if (!RequireSpoolerReady()) return -1;
    auto printer = PrinterRecord::Load(name);
    if (!printer) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return -1;
    }
    if (auto module = DriverUiModule::ForPrinter(*printer)) {
      if (hPrinter) return ThroughDriver(*module, hPrinter, name, *printer, pDevModeOutput, pDevModeInput, fMode);
      OwnPrinterHandle own(name);
      if (!own.Get()) return -1;
      return ThroughDriver(*module, own.Get(), name, *printer, pDevModeOutput, pDevModeInput, fMode);
    }
    // Without a driver the printer's own DEVMODE fixes the size callers make their buffers by: a
    // user's DEVMODE of another size (another process may write one between a caller's size
    // query and its fill) is not taken.
    std::vector<BYTE> devmode = PrinterDevmode(*printer);
    if (std::optional<std::vector<BYTE>> starting = StartingDevmode(*printer);
        starting && starting->size() == devmode.size())
      devmode = std::move(*starting);
    if (fMode == 0) return static_cast<LONG>(devmode.size());
    if (fMode & DM_IN_PROMPT) {
      SetLastError(ERROR_NOT_SUPPORTED);  // no driver user interface here
      return -1;
    }
    if ((fMode & DM_IN_BUFFER) && pDevModeInput) {
      auto input = CopyDevmode(pDevModeInput);
      if (!input) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
      }
      // Without the driver the caller's public fields (from dmFields on) replace the stored
      // ones; the stored sizes, device name and private part stay.
      const auto* in = reinterpret_cast<const DEVMODEW*>(input->data());
      const auto* stored = reinterpret_cast<const DEVMODEW*>(devmode.data());
      const std::size_t from = offsetof(DEVMODEW, dmFields);
      const std::size_t upTo = std::min<std::size_t>(in->dmSize, stored->dmSize);
      if (upTo > from) std::memcpy(devmode.data() + from, input->data() + from, upTo - from);
    }
    if (fMode & DM_OUT_BUFFER) {
      if (!pDevModeOutput) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
      }
      std::memcpy(pDevModeOutput, devmode.data(), devmode.size());
    }
    return 1;  // IDOK
  } catch (const SpoolerLockError& error) {
    SetLastError(error.Error());
    return -1;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput, const DEVMODEW* pDevMode) {
  try {
    std::optional<PrinterRecord> printer;
    if (pDevice && RequireSpoolerReady()) printer = PrinterRecord::Load(Text(pDevice));
    std::optional<DriverUiModule> module = printer ? DriverUiModule::ForPrinter(*printer) : std::nullopt;
    if (!module) {
      SetLastError(ERROR_NOT_SUPPORTED);  // no driver behind the printer
      return -1;
    }
    std::optional<std::vector<BYTE>> devmode;
    if (pDevMode) {
      devmode = CopyDevmode(pDevMode);
      if (!devmode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
      }
    }
    OwnPrinterHandle own(printer->name);
    if (!own.Get()) return -1;
    std::u16string name = printer->name;
    DWORD answer = module->DeviceCapabilities()(own.Get(), name.data(), fwCapability, pOutput,
                                                devmode ? reinterpret_cast<PDEVMODEW>(devmode->data()) : nullptr);
    return static_cast<int>(answer);
  } catch (const SpoolerLockError& error) {
    SetLastError(error.Error());
    return -1;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

int DocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
  try {
    auto handle = FindPrinterHandle(hPrinter);
    if (!handle) {
      SetLastError(ERROR_INVALID_HANDLE);
      return DOCUMENTEVENT_FAILURE;
    }
    if (!RequireSpoolerReady()) return DOCUMENTEVENT_FAILURE;
    // A handle may raise events from several threads: its kept module is taken under a lock.
    static std::mutex keptModules;
    std::unique_lock<std::mutex> kept(keptModules);
    std::shared_ptr<DriverUiModule> module = handle->eventModule;
    kept.unlock();
    if (!module) {
      auto printer = PrinterRecord::Load(handle->Name());
      if (!printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return DOCUMENTEVENT_FAILURE;
      }
      std::optional<DriverUiModule> loaded = DriverUiModule::ForPrinter(*printer);
      if (!loaded || !loaded->DocumentEvent()) return DOCUMENTEVENT_UNSUPPORTED;
      module = std::make_shared<DriverUiModule>(std::move(*loaded));
      kept.lock();
      if (!handle->eventModule) handle->eventModule = module;
      kept.unlock();
    }
    // The device context's last event lets the module go (after the call, which it may still be in).
    if (iEsc == DOCUMENTEVENT_DELETEDC) {
      kept.lock();
      handle->eventModule.reset();
      kept.unlock();
    }
    return module->DocumentEvent()(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut);
  } catch (const SpoolerLockError& error) {
    SetLastError(error.Error());
    return DOCUMENTEVENT_FAILURE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return DOCUMENTEVENT_FAILURE;
  }
}
