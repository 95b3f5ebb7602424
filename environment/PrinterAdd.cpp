// Printer: enumerating, adding and sharing printers, the system's test page, the separator-page
// query and the printer's paper trays.
#include <memory>
#include <vector>

#include "ExceptionClasses.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "tlmwin/commandline.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/spooler.h"

namespace {

// A text as one argument of the printer UI's command line.
CXString QuotedArgument(CXString const& text) {
  std::u16string_view view(static_cast<LPCWSTR>(text), static_cast<std::size_t>(text.GetLength()));
  return CXString(tlm::platform::QuoteCommandLineArgument(view).c_str());
}

constexpr DWORD kLocalAttributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST;

using PrintUiEntryFunction = DWORD (*)(HWND, HINSTANCE, LPCWSTR, int);
using UpdateDriverFunction = BOOL (*)(HWND, LPCWSTR, LPCWSTR, DWORD, PBOOL);
using ConnectMachineFunction = DWORD (*)(LPCWSTR, void**);
using LocateDevNodeFunction = DWORD (*)(DWORD*, LPWSTR, ULONG, void*);
using ReenumerateFunction = DWORD (*)(DWORD, ULONG, void*);
using DisconnectMachineFunction = DWORD (*)(void*);

constexpr DWORD kErrorNoSuchDevinst = 0xE000020Bu;

// Printer and share names are one name space without case for the spooler, so a name that
// differs only in case is taken as well.
bool SameName(LPCWSTR text, CXString const& other) { return text && other.CompareNoCase(text) == 0; }

PRINTER_INFO_2W const* PrintersOf(ByteBuffer const& buffer) {
  return reinterpret_cast<PRINTER_INFO_2W const*>(buffer.getLpbyte());
}

// A library loaded by name for one task.
class NamedLibrary {
 public:
  explicit NamedLibrary(LPCWSTR name) : m_module(::LoadLibraryW(name)) {}
  ~NamedLibrary() {
    if (m_module) ::FreeLibrary(m_module);
  }
  NamedLibrary(NamedLibrary const&) = delete;
  NamedLibrary& operator=(NamedLibrary const&) = delete;
  template <class Function>
  Function Find(char const* name) const {
    return m_module ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(m_module, name))) : nullptr;
  }

 private:
  HMODULE m_module;
};

// Installs the device through plug and play, re-enumerating the device tree once when the
// system does not know the device yet.
bool InstallPlugAndPlayDevice(CXString const& hardwareId, CXString const& infPath) {
  NamedLibrary newdev(u"newdev.dll");
  auto update = newdev.Find<UpdateDriverFunction>("UpdateDriverForPlugAndPlayDevicesW");
  if (!update) return false;
  BOOL reboot = FALSE;
  if (update(nullptr, hardwareId, infPath, 0, &reboot)) return true;
  if (static_cast<DWORD>(::GetLastError()) != kErrorNoSuchDevinst) return false;
  NamedLibrary cfgmgr(u"cfgmgr32.dll");
  auto connect = cfgmgr.Find<ConnectMachineFunction>("CM_Connect_MachineW");
  auto locate = cfgmgr.Find<LocateDevNodeFunction>("CM_Locate_DevNode_ExW");
  auto reenumerate = cfgmgr.Find<ReenumerateFunction>("CM_Reenumerate_DevNode_Ex");
  auto disconnect = cfgmgr.Find<DisconnectMachineFunction>("CM_Disconnect_Machine");
  if (!connect || !locate || !reenumerate || !disconnect) return false;
  void* machine = nullptr;
  if (connect(nullptr, &machine) != 0) return false;
  DWORD root = 0;
  bool ok = locate(&root, nullptr, 0, machine) == 0 && reenumerate(root, 0, machine) == 0;
  ok = disconnect(machine) == 0 && ok;
  return ok && update(nullptr, hardwareId, infPath, 0, &reboot);
}

}  // namespace

// ---- Enumeration ----------------------------------------------------------------------------

bool Printer::EnumeratePrinters(DWORD flags, DWORD level, ByteBuffer& buffer, DWORD* count) {
  if (!count) return false;
  *count = 0;
  buffer.clear();
  DWORD needed = 0;
  if (::EnumPrintersW(flags, nullptr, level, nullptr, 0, &needed, count)) return true;
  if (::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    buffer.assign(needed, 0);
    if (::EnumPrintersW(flags, nullptr, level, buffer.getLpbyte(), needed, &needed, count)) return true;
  }
  buffer.clear();
  *count = 0;
  return false;
}

LONG Printer::EnumLocalPrinters(ByteBuffer& buffer) {
  DWORD count = 0;
  EnumeratePrinters(PRINTER_ENUM_LOCAL, 2, buffer, &count);
  return static_cast<LONG>(count);
}

CXString Printer::FindUniquePrinterName(CXString const& requested, ByteBuffer const& printers, DWORD count) {
  PRINTER_INFO_2W const* list = PrintersOf(printers);
  CXString candidate = requested;
  for (int counter = 2;; ++counter) {
    bool taken = false;
    for (DWORD i = 0; i < count && !taken; ++i)
      taken = SameName(list[i].pShareName, candidate) || SameName(list[i].pPrinterName, candidate);
    if (!taken) return candidate;
    candidate = TalmoUtilities::SafeFormatString(u"%s-%d", static_cast<LPCWSTR>(requested), counter);
  }
}

// ---- Adding ---------------------------------------------------------------------------------

bool Printer::AddLocalPrinter(CXString name, CXString driver, CXString port, bool makeDefault, bool share) {
  try {
    ByteBuffer printers;
    DWORD count = static_cast<DWORD>(EnumLocalPrinters(printers));
    CXString unique = FindUniquePrinterName(name, printers, count);
    CXString processor(u"WinPrint"), datatype(u"RAW");
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(static_cast<LPCWSTR>(unique));
    info.pShareName = info.pPrinterName;
    info.pPortName = const_cast<LPWSTR>(static_cast<LPCWSTR>(port));
    info.pDriverName = const_cast<LPWSTR>(static_cast<LPCWSTR>(driver));
    info.pPrintProcessor = const_cast<LPWSTR>(static_cast<LPCWSTR>(processor));
    info.pDatatype = const_cast<LPWSTR>(static_cast<LPCWSTR>(datatype));
    info.Attributes = kLocalAttributes | (share ? PRINTER_ATTRIBUTE_SHARED : 0);
    ClosePrinterHandleIfOwned();
    HANDLE added = ::AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!IsValidHandle(added)) {
      m_hPrinter = INVALID_HANDLE_VALUE;
      m_ownsHandle = false;
      return false;
    }
    m_hPrinter = added;
    m_ownsHandle = true;
    if (makeDefault) ::SetDefaultPrinterW(unique);
    return true;
  } catch (...) {
    return false;
  }
}

bool Printer::AddUSBPrinter(CXString name, CXString driverNamePart, CXString infPath, CXString driver,
                            CXString hardwareIdSuffix, bool makeDefault, bool share) {
  try {
    ByteBuffer before;
    DWORD const countBefore = static_cast<DWORD>(EnumLocalPrinters(before));
    CXString const unique = FindUniquePrinterName(name, before, countBefore);

    PRINTER_INFO_2W const* list = PrintersOf(before);
    CXString usbPort;
    bool driverPresent = false;
    for (DWORD i = 0; i < countBefore; ++i) {
      CXString driverName = CXString(list[i].pDriverName), portName = CXString(list[i].pPortName);
      if (driverName.Find(driverNamePart, 0) < 0 || portName.Find(u"USB", 0) < 0) continue;
      usbPort = portName;
      if (driverName.Compare(driver) == 0) {
        driverPresent = true;
        break;
      }
    }
    if (!usbPort.IsEmpty()) {
      if (!driverPresent) {
        CXString infFile = TalmoUtilities::getFileNameFromFullPath(infPath);
        CXString infFolder = TalmoUtilities::getPathFromFileName(infPath);
        infFolder.TrimRight(u"\\");
        if (!PrintDriver::AddPrintDriver(infFile, driver, infFolder)) return false;
      }
      return AddLocalPrinter(unique, driver, usbPort, makeDefault, share);
    }

    if (!InstallPlugAndPlayDevice(CXString(u"USBPRINT\\") + hardwareIdSuffix, infPath)) return false;
    ByteBuffer after;
    DWORD const countAfter = static_cast<DWORD>(EnumLocalPrinters(after));
    if (countAfter <= countBefore) return false;
    PRINTER_INFO_2W const* newList = PrintersOf(after);
    PRINTER_INFO_2W const* added = nullptr;
    for (DWORD i = 0; i < countAfter && !added; ++i) {
      bool known = false;
      for (DWORD k = 0; k < countBefore && !known; ++k) known = SameName(newList[i].pPrinterName, CXString(list[k].pPrinterName));
      if (!known) added = &newList[i];
    }
    if (!added) return false;
    ClosePrinterHandleIfOwned();
    CreateGreatestAccessHandleAllowed(CXString(added->pPrinterName));
    if (!IsValidHandle()) return false;
    if (share) {
      PRINTER_INFO_2W shared = *added;
      shared.pSecurityDescriptor = nullptr;
      shared.Attributes |= PRINTER_ATTRIBUTE_SHARED;
      shared.pShareName = shared.pPrinterName;
      SetPrinterInfo(m_hPrinter, 2, reinterpret_cast<BYTE*>(&shared), 0);
    }
    if (makeDefault) ::SetDefaultPrinterW(unique);
    return IsValidHandle();
  } catch (...) {
    return false;
  }
}

// ---- Sharing --------------------------------------------------------------------------------

bool Printer::SharePrinter(CXString& sharedName) { return SharePrinter(m_hPrinter, sharedName); }

bool Printer::SharePrinter(CXString const& printerName, CXString& sharedName) {
  if (printerName.IsBlank()) return false;
  try {
    CreateGreatestAccessHandleAllowed(printerName);
  } catch (...) {
    return false;
  }
  return IsValidHandle() && SharePrinter(m_hPrinter, sharedName);
}

bool Printer::SharePrinter(HANDLE handle, CXString& sharedName) {
  try {
    CXString printerName;
    if (!GetPrinterName(handle, printerName)) return false;

    ByteBuffer printers;
    DWORD count = static_cast<DWORD>(EnumLocalPrinters(printers));
    PRINTER_INFO_2W const* list = PrintersOf(printers);
    CXString candidate = printerName;
    for (int counter = 2;; ++counter) {
      bool taken = false;
      for (DWORD i = 0; i < count && !taken; ++i) {
        // The printer's own share is no other share: sharing it again keeps its name.
        if (!(list[i].Attributes & PRINTER_ATTRIBUTE_SHARED) || SameName(list[i].pPrinterName, printerName)) continue;
        // The printer's own name counts only against other shares at first.
        taken = SameName(list[i].pShareName, candidate) || (counter > 2 && SameName(list[i].pPrinterName, candidate));
      }
      if (!taken) break;
      candidate = TalmoUtilities::SafeFormatString(u"%s-%d", static_cast<LPCWSTR>(printerName), counter);
    }

    ClosePrinterHandleIfOwned();
    CreateGreatestAccessHandleAllowed(printerName);
    if (!IsValidHandle()) return false;
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterInfo(m_hPrinter, 2));
    if (!info) return false;
    info->pSecurityDescriptor = nullptr;
    info->Attributes |= PRINTER_ATTRIBUTE_SHARED;
    info->pShareName = const_cast<LPWSTR>(static_cast<LPCWSTR>(candidate));
    if (!SetPrinterInfo(m_hPrinter, 2, reinterpret_cast<BYTE*>(info), 0)) return false;
    sharedName = printerName;
    return true;
  } catch (...) {
    return false;
  }
}

// ---- Test page, separator page, trays -------------------------------------------------------

bool Printer::PrintTestPage() {
  try {
    NamedLibrary printui(u"printui.dll");
    auto entry = printui.Find<PrintUiEntryFunction>("PrintUIEntryW");
    if (!entry) return false;
    CXString name;
    if (!GetPrinterName(m_hPrinter, name)) return false;
    // The name is one quoted argument whatever it holds, so that it cannot add options of its own.
    CXString command = CXString(u"/n ") + QuotedArgument(name) + u" /k /q";
    return entry(nullptr, nullptr, command, 5) == 0;
  } catch (...) {
    return false;
  }
}

bool Printer::IsMSSeparatorPageSelected() {
  try {
    auto const* info = reinterpret_cast<PRINTER_INFO_2W const*>(GetPrinterInfo(m_hPrinter, 2));
    return info && info->pSepFile && *info->pSepFile;
  } catch (...) {
    return false;
  }
}

int Printer::GetSupportedTrays(CXString const& printerName, ByteBuffer& binNumbers, ByteBuffer& binNames) {
  Printer printer(printerName, false);
  CXString port;
  if (!printer.GetPrinterPort(port)) return 0;
  int const reported = ::DeviceCapabilitiesW(printerName, port, DC_BINS, nullptr, nullptr);
  if (reported <= 0) return 0;
  binNumbers.assign(static_cast<std::size_t>(reported) * 2, 0);
  int const count =
      ::DeviceCapabilitiesW(printerName, port, DC_BINS, reinterpret_cast<LPWSTR>(binNumbers.getLpbyte()), nullptr);
  // A driver that now reports more bins than it had room for gives no trustworthy list.
  if (count <= 0 || count > reported) return 0;
  binNumbers.resize(static_cast<std::size_t>(count) * 2);
  binNames.assign(static_cast<std::size_t>(reported) * 48, 0);
  int const names =
      ::DeviceCapabilitiesW(printerName, port, DC_BINNAMES, reinterpret_cast<LPWSTR>(binNames.getLpbyte()), nullptr);
  if (names != count) return 0;
  binNames.resize(static_cast<std::size_t>(count) * 48);
  return count;
}
