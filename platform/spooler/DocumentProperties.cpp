// DocumentPropertiesW and DeviceCapabilitiesW without a driver behind them: the spooler's own
// DEVMODE of the printer, and no capabilities.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "spooler/ApiGuard.h"
#include "spooler/PrinterRecord.h"
#include "spooler/SpoolerHandle.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

using namespace tlm::platform::spooler;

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
    std::vector<BYTE> devmode = PrinterDevmode(*printer);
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

int DeviceCapabilitiesW(LPCWSTR, LPCWSTR, WORD, LPWSTR, const DEVMODEW*) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}
