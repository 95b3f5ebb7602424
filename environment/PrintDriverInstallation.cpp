// PrintDriver: installing a driver from an INF file through the printer UI library, enumerating
// the local drivers, and the driver-store backup and restore that the system does not provide.
#include "PrintDriver.h"

#include "ExceptionClasses.h"
#include "OperatingSystem.h"
#include "PrintDriverSupport.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/spooler.h"

namespace {

using printdriversupport::ThrowDriverFailure;

// A library loaded for one call, freed on every way out.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(LPCWSTR name) : m_module(LoadLibraryW(name)) {}
  ~LoadedLibrary() {
    if (m_module) FreeLibrary(m_module);
  }
  LoadedLibrary(LoadedLibrary const&) = delete;
  LoadedLibrary& operator=(LoadedLibrary const&) = delete;
  HMODULE Get() const { return m_module; }

 private:
  HMODULE m_module;
};

// The command-line forms by operating system.
enum class CommandForm { None, Windows2000, Windows32Bit, Windows64Bit };

CommandForm FormFor(int os) {
  switch (os) {
    case 3: return CommandForm::Windows2000;                                           // Win2000
    case 4: case 6: case 8: case 10: case 12: return CommandForm::Windows32Bit;        // XP .. 2008, 32-bit
    case 5: case 7: case 9: case 11: case 13: return CommandForm::Windows64Bit;        // XP .. 2008, 64-bit
    default: return CommandForm::None;
  }
}

}  // namespace

bool PrintDriver::AddPrintDriver(CXString const& infFileName, CXString const& modelName, CXString const& folder) {
  LoadedLibrary printUi(u"printui.dll");
  if (!printUi.Get()) return false;
  auto entry = reinterpret_cast<PFN_PrintUIEntryW>(reinterpret_cast<void*>(GetProcAddress(printUi.Get(), "PrintUIEntryW")));
  if (!entry) return false;

  // Every value is enclosed in double quotes on the command line: a value holding one could
  // close its quotes and add options of its own.
  for (CXString const* value : {&infFileName, &modelName, &folder})
    if (value->Find(u'"') >= 0) return false;

  LPCWSTR model = modelName, path = folder, inf = infFileName;
  CXString command;
  switch (FormFor(static_cast<int>(OperatingSystem::GetCurrentOS()))) {
    case CommandForm::Windows2000:
      command = TalmoUtilities::SafeFormatString(u"/ia /m \"%s\" /h \"%s\" /v \"%s\" /f \"%s\\%s\"", model, u"Intel",
                                                 u"Windows 2000", path, inf);
      break;
    case CommandForm::Windows32Bit:
      command = TalmoUtilities::SafeFormatString(u"/ia /K /m \"%s\" /h \"%s\" /v \"%i\" /f \"%s\\%s\"", model,
                                                 u"Windows NT x86", 3, path, inf);
      break;
    case CommandForm::Windows64Bit:
      command = TalmoUtilities::SafeFormatString(u"/ia /m \"%s\" /h \"x64\" /f \"%s\\%s\"", model, path, inf);
      break;
    case CommandForm::None:
      return false;
  }
  if (command.IsEmpty()) return false;
  return entry(nullptr, nullptr, command, SW_SHOW) == 0;
}

bool PrintDriver::EnumeratePrinterDrivers(DWORD level, ByteBuffer& buffer, DWORD* count) {
  if (!count) return false;
  *count = 0;
  buffer.clear();
  DWORD needed = 0, returned = 0;
  if (EnumPrinterDriversW(nullptr, nullptr, level, nullptr, 0, &needed, &returned)) return true;
  if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > 0) {
    buffer.assign(needed, 0);
    if (EnumPrinterDriversW(nullptr, nullptr, level, buffer.data(), needed, &needed, &returned)) {
      *count = returned;
      return true;
    }
  }
  buffer.clear();
  *count = 0;
  return false;
}

bool PrintDriver::BackupDriverStore(CXString const&) { ThrowDriverFailure(u"PrintDriver::BackupDriverStore", __LINE__); }

bool PrintDriver::BackupDriverStore(HANDLE) { ThrowDriverFailure(u"PrintDriver::BackupDriverStore", __LINE__); }

bool PrintDriver::RestoreDriverStore(CXString const&) {
  ThrowDriverFailure(u"PrintDriver::RestoreDriverStore", __LINE__);
}

bool PrintDriver::RestoreDriverStore(HANDLE) { ThrowDriverFailure(u"PrintDriver::RestoreDriverStore", __LINE__); }
