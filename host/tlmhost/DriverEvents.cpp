// DriverEvents: a printer's driver reached as the spooler reaches it for printer events and driver
// upgrades: its user-interface module loaded from the driver folder and its entry called.
#include "DriverEvents.h"

#include <memory>
#include <vector>

#include "SpoolerClient.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/printoem.h"
#include "tlmwin/spooler.h"

namespace tlm::host {
namespace {

// The driver's user-interface module, loaded for one call.
class DriverModule {
 public:
  // Goes from the printer's name to its level 2 driver record and loads the module named in
  // pConfigFile. Each failure throws; the destructor then does not run, and nothing is left to
  // free because loading is the last step.
  explicit DriverModule(const std::u16string& printer) {
    PrinterHandle handle(printer, 0);
    DWORD needed = 0;
    // Asked without a buffer only to learn the size; it is expected to fail, so its result is not
    // looked at.
    GetPrinterDriverW(handle.Get(), nullptr, 2, nullptr, 0, &needed);
    // With no size reported there is still room for one record, so the second call runs and its
    // error is the one shown.
    std::vector<BYTE> buffer(needed ? needed : sizeof(DRIVER_INFO_2W));
    if (!GetPrinterDriverW(handle.Get(), nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
      FailWithLastError("cannot read the driver of printer '" + U8(printer.c_str()) + "'");
    // The record's strings lie in `buffer`, which must live until the module is loaded.
    auto const* info = reinterpret_cast<DRIVER_INFO_2W const*>(buffer.data());
    if (!info->pConfigFile || !*info->pConfigFile)
      throw SpoolerFailure{"the driver of printer '" + U8(printer.c_str()) + "' has no user-interface module", 0};
    module_ = LoadLibraryExW(info->pConfigFile, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module_) FailWithLastError("cannot load the user-interface module of printer '" + U8(printer.c_str()) + "'");
  }
  ~DriverModule() { FreeLibrary(module_); }
  // A copy would free the same module twice.
  DriverModule(const DriverModule&) = delete;
  DriverModule& operator=(const DriverModule&) = delete;

  // The entry `name`; SpoolerFailure when the module has none.
  template <class Function>
  Function Entry(const char* name) const {
    // Nothing checks `Function` against the real entry, so the caller must name the right type.
    // The pointer is good only while this DriverModule lives.
    auto entry = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    if (!entry) throw SpoolerFailure{std::string("the driver's user-interface module has no ") + name, ERROR_PROC_NOT_FOUND};
    return entry;
  }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace

void SendPrinterEvent(const std::u16string& printer, int event, DWORD flags) {
  DriverModule module(printer);
  auto send = module.Entry<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  std::u16string name = printer;
  // Clears any older error, so that an entry that fails without setting one is not reported with a
  // leftover code.
  SetLastError(ERROR_SUCCESS);
  if (!send(name.data(), event, flags, 0)) FailWithLastError("the driver of printer '" + U8(printer.c_str()) + "' failed the event");
}

void SendUpgradePrinter(const std::u16string& printer) {
  DriverModule module(printer);
  auto upgrade = module.Entry<PFN_DrvUpgradePrinter>("DrvUpgradePrinter");
  std::u16string name = printer;
  // Points into `name`, which must outlive the call; the structure has to match the level 1 passed
  // below.
  DRIVER_UPGRADE_INFO_1 info{name.data(), nullptr};
  SetLastError(ERROR_SUCCESS);
  if (!upgrade(1, reinterpret_cast<LPBYTE>(&info)))
    FailWithLastError("the driver of printer '" + U8(printer.c_str()) + "' failed the upgrade");
}

}  // namespace tlm::host
