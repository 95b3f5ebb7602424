// Loading the user-interface module a printer's driver names, from the driver folder.
#include "spooler/DriverUiModule.h"

#include <filesystem>
#include <fstream>

#include "spooler/DriverStore.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {
namespace {

namespace fs = std::filesystem;

// An entry of the module as the function it is.
template <class Function>
Function Entry(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Whether the file holds program code at all: a driver may name a data file as its
// configuration file, and then it has no user-interface module.
bool IsLibrary(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  char magic[4] = {};
  std::ifstream in(file, std::ios::binary);
  return in.read(magic, 4) && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

}  // namespace

std::optional<DriverUiModule> DriverUiModule::ForPrinter(const PrinterRecord& printer) {
  auto driver = DriverRecord::Load(printer.driver);
  if (!driver || driver->configFile.empty()) return std::nullopt;
  if (!IsLibrary(DriverFilesFolder() / Utf16ToUtf8(driver->configFile))) return std::nullopt;
  std::u16string path = std::u16string(kDriverDirectory) + u"\\3\\" + driver->configFile;
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) throw SpoolerLockError("cannot load the driver's user-interface module", GetLastError());
  DriverUiModule loaded(module);
  loaded.documentPropertySheets_ = Entry<PFN_DrvDocumentPropertySheets>(module, "DrvDocumentPropertySheets");
  loaded.deviceCapabilities_ = Entry<PFN_DrvDeviceCapabilities>(module, "DrvDeviceCapabilities");
  loaded.documentEvent_ = Entry<PFN_DrvDocumentEvent>(module, "DrvDocumentEvent");
  if (!loaded.documentPropertySheets_ || !loaded.deviceCapabilities_)
    throw SpoolerLockError("the driver's user-interface module lacks its entries", ERROR_PROC_NOT_FOUND);
  return loaded;
}

DriverUiModule::DriverUiModule(DriverUiModule&& other) noexcept
    : module_(other.module_),
      documentPropertySheets_(other.documentPropertySheets_),
      deviceCapabilities_(other.deviceCapabilities_),
      documentEvent_(other.documentEvent_) {
  other.module_ = nullptr;
}

DriverUiModule::~DriverUiModule() {
  if (module_) FreeLibrary(module_);
}

}  // namespace tlm::platform::spooler
