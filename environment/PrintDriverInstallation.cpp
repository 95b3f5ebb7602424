// PrintDriver: installing a driver from an INF file through the printer UI library, enumerating
// the local drivers, and the driver-store backup and restore that the system does not provide.
#include "PrintDriver.h"

#include "ExceptionClasses.h"
#include "OperatingSystem.h"
#include "PrintDriverSupport.h"
#include "TalmoThrow.h"
#include "tlmwin/commandline.h"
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

// A text as one argument of the printer UI's command line.
CXString QuotedArgument(CXString const& text) {
  std::u16string_view view(static_cast<LPCWSTR>(text), static_cast<std::size_t>(text.GetLength()));
  return CXString(tlm::platform::QuoteCommandLineArgument(view).c_str());
}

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

  // Every value is one quoted argument whatever it holds, so that none can add options of its own.
  CXString const infPath = folder + u"\\" + infFileName;
  CXString command;
  switch (FormFor(static_cast<int>(OperatingSystem::GetCurrentOS()))) {
    case CommandForm::Windows2000:
      command = u"/ia /m " + QuotedArgument(modelName) + u" /h " + QuotedArgument(u"Intel") + u" /v " +
                QuotedArgument(u"Windows 2000") + u" /f " + QuotedArgument(infPath);
      break;
    case CommandForm::Windows32Bit:
      command = u"/ia /K /m " + QuotedArgument(modelName) + u" /h " + QuotedArgument(u"Windows NT x86") + u" /v " +
                QuotedArgument(u"3") + u" /f " + QuotedArgument(infPath);
      break;
    case CommandForm::Windows64Bit:
      command = u"/ia /m " + QuotedArgument(modelName) + u" /h " + QuotedArgument(u"x64") + u" /f " +
                QuotedArgument(infPath);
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
