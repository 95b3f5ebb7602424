// Printers of the spooler: OpenPrinterW, ClosePrinter, GetPrinterW, SetPrinterW, AddPrinterW,
// DeletePrinter, EnumPrintersW and the user's default printer.
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "registry/RegistryBatch.h"
#include "spooler/ApiGuard.h"
#include "spooler/DriverStore.h"
#include "spooler/InfoPacker.h"
#include "spooler/JobStore.h"
#include "spooler/PortStore.h"
#include "spooler/PrintProcessorList.h"
#include "spooler/PrinterRecord.h"
#include "spooler/RegKey.h"
#include "spooler/SpoolerHandle.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

#ifndef ERROR_INVALID_SHARENAME
#define ERROR_INVALID_SHARENAME 1215L
#endif

namespace tlm::platform::spooler {
namespace {

// Copies the caller's DEVMODE into `out`; false with ERROR_INVALID_PARAMETER when its sizes are not sane.
bool TakeDevmode(const void* devmode, std::vector<BYTE>& out) {
  auto copy = CopyDevmode(devmode);
  if (!copy) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  out = std::move(*copy);
  return true;
}

// The printer name of "\\THISMACHINE\name" or of a plain name; nothing for another machine.
std::optional<std::u16string> LocalName(std::u16string name) {
  if (name.rfind(u"\\\\", 0) != 0) return name;
  std::size_t slash = name.find(u'\\', 2);
  std::u16string server = name.substr(2, slash == std::u16string::npos ? std::u16string::npos : slash - 2);
  if (!SameName(server, ComputerName()) && !SameName(server, u"localhost")) return std::nullopt;
  return slash == std::u16string::npos ? std::u16string() : name.substr(slash + 1);
}

bool IsLocalServerName(LPCWSTR name) {
  if (!name || !*name) return true;
  auto local = LocalName(Text(name));
  return local && local->empty();
}

// Rights a handle of `kind` is granted for `desired`; false (and ERROR_ACCESS_DENIED) when the
// caller may not have them.
bool GrantAccess(HandleKind kind, ACCESS_MASK desired, bool hadDefaults, ACCESS_MASK& granted) {
  const bool server = kind != HandleKind::Printer;
  const ACCESS_MASK all = server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
  if (!hadDefaults || desired == 0) desired = server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
  const bool admin = IsAdministrator();
  if (desired & MAXIMUM_ALLOWED) desired = admin ? all : (server ? SERVER_READ : PRINTER_READ);
  if (desired & GENERIC_READ) desired |= server ? SERVER_READ : PRINTER_READ;
  if (desired & GENERIC_WRITE) desired |= server ? SERVER_WRITE : PRINTER_WRITE;
  if (desired & GENERIC_EXECUTE) desired |= server ? SERVER_EXECUTE : PRINTER_EXECUTE;
  if (desired & GENERIC_ALL) desired |= all;
  desired &= all | ACCESS_SYSTEM_SECURITY;
  const ACCESS_MASK adminRights = SERVER_ACCESS_ADMINISTER | PRINTER_ACCESS_ADMINISTER | DELETE | WRITE_DAC |
                                  WRITE_OWNER | ACCESS_SYSTEM_SECURITY;
  if ((desired & adminRights) && !admin) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  granted = desired;
  return true;
}

std::u16string Trimmed(std::u16string text) {
  while (!text.empty() && text.front() == u' ') text.erase(text.begin());
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

// Parses the name of OpenPrinterW into a handle kind and the object's name.
bool ParseOpenName(LPCWSTR pPrinterName, HandleKind& kind, std::u16string& object) {
  if (!pPrinterName || !*pPrinterName) {
    kind = HandleKind::Server;
    return true;
  }
  std::u16string name = Text(pPrinterName);
  std::size_t comma = name.find(u',');
  if (comma != std::u16string::npos) {
    std::u16string head = name.substr(0, comma), tail = Trimmed(name.substr(comma + 1));
    auto local = LocalName(head);
    if (!local || !local->empty()) return false;  // only the server's transceive names
    const std::u16string port = u"XcvPort ", monitor = u"XcvMonitor ";
    if (tail.rfind(port, 0) == 0) {
      kind = HandleKind::XcvPort;
      object = tail.substr(port.size());
      return PortExists(object);
    }
    if (tail.rfind(monitor, 0) == 0) {
      kind = HandleKind::XcvMonitor;
      object = tail.substr(monitor.size());
      return MonitorExists(object);
    }
    return false;
  }
  auto local = LocalName(name);
  if (!local) return false;
  if (local->empty()) {
    kind = HandleKind::Server;
    return true;
  }
  auto printer = PrinterRecord::Load(*local);
  if (!printer) return false;
  kind = HandleKind::Printer;
  object = printer->name;
  return true;
}

HANDLE Open(LPCWSTR pPrinterName, PPRINTER_DEFAULTSW pDefault) {
  HandleKind kind = HandleKind::Server;
  std::u16string object;
  if (!ParseOpenName(pPrinterName, kind, object)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  ACCESS_MASK granted = 0;
  if (!GrantAccess(kind, pDefault ? pDefault->DesiredAccess : 0, pDefault != nullptr, granted)) return nullptr;
  auto handle = std::make_shared<SpoolerHandle>(kind, object, granted);
  if (pDefault && pDefault->pDatatype) {
    handle->datatype = Text(pDefault->pDatatype);
    if (!IsKnownDatatype(handle->datatype)) {
      SetLastError(ERROR_INVALID_DATATYPE);
      return nullptr;
    }
  }
  if (pDefault && pDefault->pDevMode) {
    if (!TakeDevmode(pDefault->pDevMode, handle->devmode)) return nullptr;
  }
  return HandleTable::Insert(handle);
}

// The printer record behind a printer handle; ERROR_PRINTER_DELETED when it is gone.
std::optional<PrinterRecord> RecordOf(const SpoolerHandle& handle) {
  auto record = PrinterRecord::Load(handle.Name());
  if (!record) SetLastError(ERROR_PRINTER_DELETED);
  return record;
}

void PackDevmode(InfoPacker& p, const std::vector<BYTE>& devmode, LPDEVMODEW& out) {
  out = reinterpret_cast<LPDEVMODEW>(p.Bytes(devmode.data(), devmode.size()));
}

// The level-2 DEVMODE: the user's own when there is one, else the printer's.
std::vector<BYTE> Level2Devmode(const PrinterRecord& r) {
  std::vector<BYTE> user = UserDevmode(r.name);
  return user.empty() ? PrinterDevmode(r) : user;
}

void PackPrinter(InfoPacker& p, const PrinterRecord& r, DWORD level, const std::vector<BYTE>& devmode) {
  switch (level) {
    case 1: {
      auto* info = p.Fixed<PRINTER_INFO_1W>();
      LPWSTR description = p.String(r.name + u"," + r.driver + u"," + r.location);
      LPWSTR name = p.String(r.name);
      LPWSTR comment = p.String(r.comment);
      if (!info) return;
      *info = {PRINTER_ENUM_ICON8, description, name, comment};
      return;
    }
    case 2: {
      auto* info = p.Fixed<PRINTER_INFO_2W>();
      PRINTER_INFO_2W v{};
      v.pPrinterName = p.String(r.name);
      v.pShareName = p.String(r.share);
      v.pPortName = p.String(r.port);
      v.pDriverName = p.String(r.driver);
      v.pComment = p.String(r.comment);
      v.pLocation = p.String(r.location);
      PackDevmode(p, devmode, v.pDevMode);
      v.pSepFile = p.String(r.sepFile);
      v.pPrintProcessor = p.String(r.printProcessor);
      v.pDatatype = p.String(r.datatype);
      v.pParameters = p.String(r.parameters);
      v.Attributes = r.attributes;
      v.Priority = r.priority;
      v.DefaultPriority = r.defaultPriority;
      v.StartTime = r.startTime;
      v.UntilTime = r.untilTime;
      v.Status = r.status;
      v.cJobs = info ? CountJobs(r.name) : 0;
      if (info) *info = v;
      return;
    }
    case 4: {
      auto* info = p.Fixed<PRINTER_INFO_4W>();
      LPWSTR name = p.String(r.name);
      if (info) *info = {name, nullptr, r.attributes};
      return;
    }
    case 5: {
      auto* info = p.Fixed<PRINTER_INFO_5W>();
      LPWSTR name = p.String(r.name);
      LPWSTR port = p.String(r.port);
      if (info) *info = {name, port, r.attributes, r.dnsTimeout, r.txTimeout};
      return;
    }
    case 7: {
      auto* info = p.Fixed<PRINTER_INFO_7W>();
      const bool published = (r.attributes & PRINTER_ATTRIBUTE_PUBLISHED) != 0;
      LPWSTR guid = published ? p.String(r.objectGuid) : nullptr;
      if (info) *info = {guid, published ? DSPRINT_PUBLISH : DSPRINT_UNPUBLISH};
      return;
    }
    case 8:
    case 9: {
      auto* info = p.Fixed<PRINTER_INFO_8W>();
      LPDEVMODEW dm = nullptr;
      PackDevmode(p, devmode, dm);
      if (info) info->pDevMode = dm;
      return;
    }
    default:
      return;
  }
}

bool ServedGetLevel(DWORD level) {
  return level == 1 || level == 2 || level == 4 || level == 5 || level == 7 || level == 8 || level == 9;
}

std::vector<BYTE> DevmodeForLevel(const PrinterRecord& r, DWORD level) {
  if (level == 2) return Level2Devmode(r);
  if (level == 8) return PrinterDevmode(r);
  if (level == 9) return UserDevmode(r.name);
  return {};
}

// Whether every port of a port list is known.
bool PortsExist(const std::u16string& ports) {
  auto list = SplitPortList(ports);
  if (list.empty()) return false;
  for (const auto& port : list)
    if (!PortExists(port)) return false;
  return true;
}

// The share name is free when no other shared printer uses it.
bool ShareNameFree(const std::u16string& share, const std::u16string& printer) {
  for (const auto& name : PrinterNames()) {
    if (SameName(name, printer)) continue;
    auto other = PrinterRecord::Load(name);
    if (other && (other->attributes & PRINTER_ATTRIBUTE_SHARED) && SameName(other->share, share)) return false;
  }
  return true;
}

// Checks the settings of a printer before they are stored; sets the error when one is wrong.
bool CheckPrinter(const PrinterRecord& r) {
  DWORD error = ERROR_SUCCESS;
  if (!IsPrinterKeyName(r.name))
    error = ERROR_INVALID_PRINTER_NAME;
  else if (!DriverExists(r.driver))
    error = ERROR_UNKNOWN_PRINTER_DRIVER;
  else if (!PortsExist(r.port))
    error = ERROR_UNKNOWN_PORT;
  else if (!IsInstalledPrintProcessor(r.printProcessor))
    error = ERROR_UNKNOWN_PRINTPROCESSOR;
  else if (!IsKnownDatatype(r.datatype))
    error = ERROR_INVALID_DATATYPE;
  else if (r.priority < MIN_PRIORITY || r.priority > MAX_PRIORITY)
    error = ERROR_INVALID_PRIORITY;
  else if ((r.attributes & PRINTER_ATTRIBUTE_SHARED) &&
           (r.share.empty() || r.share.find_first_of(u"\\,/") != std::u16string::npos ||
            !ShareNameFree(r.share, r.name)))
    error = ERROR_INVALID_SHARENAME;
  if (error != ERROR_SUCCESS) SetLastError(error);
  return error == ERROR_SUCCESS;
}

std::u16string NewGuid() {
  static const char16_t kHex[] = u"0123456789abcdef";
  BYTE bytes[16];
  FILE* random = std::fopen("/dev/urandom", "rb");
  std::size_t got = random ? std::fread(bytes, 1, sizeof bytes, random) : 0;
  if (random) std::fclose(random);
  if (got != sizeof bytes)
    for (auto& b : bytes) b = static_cast<BYTE>(std::rand());
  std::u16string guid = u"{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) guid += u'-';
    guid += kHex[bytes[i] >> 4];
    guid += kHex[bytes[i] & 15];
  }
  return guid + u"}";
}

bool StoreUserDevmode(const std::u16string& printer, const void* devmode) {
  RegKey key = RegKey::Create(HKEY_CURRENT_USER, kUserDevModesKey);
  if (!key.Valid()) {
    SetLastError(key.Status());
    return false;
  }
  LSTATUS status;
  if (!devmode) {
    status = key.Delete(printer.c_str());
    if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
  } else {
    std::vector<BYTE> copy;
    if (!TakeDevmode(devmode, copy)) return false;
    status = key.SetBytes(printer.c_str(), REG_BINARY, copy.data(), static_cast<DWORD>(copy.size()));
  }
  return Succeeded(status);
}

// Applies a SetPrinterW structure to a record; false with the error set when it is refused.
bool ApplyLevel(PrinterRecord& r, DWORD level, LPBYTE data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  switch (level) {
    case 2: {
      const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(data);
      if (info->pPrinterName && !SameName(Text(info->pPrinterName), r.name)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);  // renaming is not served
        return false;
      }
      if (info->pPortName) r.port = Text(info->pPortName);
      if (info->pDriverName) r.driver = Text(info->pDriverName);
      if (info->pPrintProcessor) r.printProcessor = Text(info->pPrintProcessor);
      r.share = Text(info->pShareName);
      r.comment = Text(info->pComment);
      r.location = Text(info->pLocation);
      r.sepFile = Text(info->pSepFile);
      r.datatype = info->pDatatype && *info->pDatatype ? Text(info->pDatatype) : u"RAW";
      r.parameters = Text(info->pParameters);
      r.attributes = info->Attributes | PRINTER_ATTRIBUTE_LOCAL;
      r.priority = info->Priority;
      r.defaultPriority = info->DefaultPriority;
      r.startTime = info->StartTime;
      r.untilTime = info->UntilTime;
      return !info->pDevMode || TakeDevmode(info->pDevMode, r.devmode);
    }
    case 4: {
      const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(data);
      r.attributes = info->Attributes | PRINTER_ATTRIBUTE_LOCAL;
      return true;
    }
    case 5: {
      const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(data);
      if (info->pPortName) r.port = Text(info->pPortName);
      r.attributes = info->Attributes | PRINTER_ATTRIBUTE_LOCAL;
      r.dnsTimeout = info->DeviceNotSelectedTimeout;
      r.txTimeout = info->TransmissionRetryTimeout;
      return true;
    }
    case 7: {
      const auto* info = reinterpret_cast<const PRINTER_INFO_7W*>(data);
      if (info->dwAction & (DSPRINT_PUBLISH | DSPRINT_REPUBLISH)) {
        r.attributes |= PRINTER_ATTRIBUTE_PUBLISHED;
        if (r.objectGuid.empty() || (info->dwAction & DSPRINT_REPUBLISH)) r.objectGuid = NewGuid();
      } else if (info->dwAction & DSPRINT_UNPUBLISH) {
        r.attributes &= ~PRINTER_ATTRIBUTE_PUBLISHED;
        r.objectGuid.clear();
      } else if (!(info->dwAction & DSPRINT_UPDATE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      return true;
    }
    case 8: {
      const auto* info = reinterpret_cast<const PRINTER_INFO_8W*>(data);
      if (!info->pDevMode) {
        r.devmode.clear();
        return true;
      }
      return TakeDevmode(info->pDevMode, r.devmode);
    }
    default:
      SetLastError(ERROR_INVALID_LEVEL);
      return false;
  }
}

bool ApplyCommand(PrinterRecord& r, DWORD command, LPBYTE data) {
  switch (command) {
    case 0: return true;
    case PRINTER_CONTROL_PAUSE: r.status |= PRINTER_STATUS_PAUSED; return true;
    case PRINTER_CONTROL_RESUME: r.status &= ~PRINTER_STATUS_PAUSED; return true;
    case PRINTER_CONTROL_PURGE: DeleteJobsOf(r.name); return true;
    case PRINTER_CONTROL_SET_STATUS:
      if (!data) break;
      std::memcpy(&r.status, data, sizeof(DWORD));
      return true;
    default: break;
  }
  SetLastError(command > PRINTER_CONTROL_SET_STATUS ? ERROR_INVALID_PRINTER_COMMAND : ERROR_INVALID_PARAMETER);
  return false;
}

std::u16string DefaultPrinterName() {
  RegKey key = RegKey::Open(HKEY_CURRENT_USER, kUserWindowsKey);
  std::u16string device = key.String(u"Device");
  return device.substr(0, device.find(u','));
}

bool WriteDefaultPrinter(const std::u16string& name) {
  RegKey key = RegKey::Create(HKEY_CURRENT_USER, kUserWindowsKey);
  LSTATUS status = key.Valid() ? (name.empty() ? key.Delete(u"Device") : key.SetString(u"Device", name + u",winspool,Ne00:"))
                               : key.Status();
  if (status == ERROR_FILE_NOT_FOUND && name.empty()) status = ERROR_SUCCESS;
  return Succeeded(status);
}

std::optional<std::u16string> CurrentDefaultPrinter() {
  std::u16string name = DefaultPrinterName();
  if (name.empty()) return std::nullopt;
  auto record = PrinterRecord::Load(name);
  if (!record) return std::nullopt;
  return record->name;
}

}  // namespace
}  // namespace tlm::platform::spooler

using namespace tlm::platform::spooler;
using tlm::platform::HandleTable;

BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  if (!phPrinter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phPrinter = nullptr;
  return Guarded([&]() -> BOOL {
    if (!RequireSpoolerReady()) return FALSE;
    HANDLE handle = Open(pPrinterName, pDefault);
    if (!handle) return FALSE;
    *phPrinter = handle;
    return TRUE;
  });
}

BOOL OpenPrinter2W(LPCWSTR pPrinterName, LPHANDLE phPrinter, PPRINTER_DEFAULTSW pDefault, PPRINTER_OPTIONSW) {
  return OpenPrinterW(const_cast<LPWSTR>(pPrinterName), phPrinter, pDefault);
}

BOOL ClosePrinter(HANDLE hPrinter) {
  auto handle = FindHandle(hPrinter);
  if (!handle) return FALSE;
  if (handle->document) EndDocPrinter(hPrinter);
  if (handle->addedJob) ScheduleJob(hPrinter, handle->addedJob);
  HandleTable::Remove(hPrinter);
  return TRUE;
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  return Guarded([&]() -> BOOL {
    auto handle = FindPrinterHandle(hPrinter);
    if (!handle) return FALSE;
    if (!ServedGetLevel(Level)) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    // Level 4 answers the name and attributes only: the rest of the record is not read.
    auto record =
        Level == 4 ? PrinterRecord::LoadNameAndAttributes(handle->Name()) : PrinterRecord::Load(handle->Name());
    if (!record) {
      SetLastError(ERROR_PRINTER_DELETED);
      return FALSE;
    }
    std::vector<BYTE> devmode = DevmodeForLevel(*record, Level);
    return PackAnswer(pPrinter, cbBuf, pcbNeeded,
                      [&](InfoPacker& p) { PackPrinter(p, *record, Level, devmode); });
  });
}

BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  return Guarded([&]() -> BOOL {
    auto handle = FindPrinterHandle(hPrinter);
    if (!handle) return FALSE;
    if (Level == 9) {
      if (!handle->Has(PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      if (!pPrinter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      if (!RecordOf(*handle)) return FALSE;
      return StoreUserDevmode(handle->Name(), reinterpret_cast<PRINTER_INFO_9W*>(pPrinter)->pDevMode) ? TRUE : FALSE;
    }
    if (!handle->Has(PRINTER_ACCESS_ADMINISTER)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    SpoolerLock lock;
    auto record = RecordOf(*handle);
    if (!record) return FALSE;
    if (Level != 0 && !ApplyLevel(*record, Level, pPrinter)) return FALSE;
    if (!ApplyCommand(*record, Command, Level == 0 ? pPrinter : nullptr)) return FALSE;
    if (!CheckPrinter(*record)) return FALSE;
    return Succeeded(record->Save());
  });
}

HANDLE AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  return Guarded([&]() -> HANDLE {
    if (!RequireSpoolerReady()) return nullptr;
    if (!IsLocalServerName(pName)) {
      SetLastError(ERROR_INVALID_NAME);
      return nullptr;
    }
    if (Level != 2) {
      SetLastError(ERROR_INVALID_LEVEL);
      return nullptr;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    if (!info || !info->pPrinterName || !info->pPortName || !info->pDriverName) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (!IsAdministrator()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    PrinterRecord r;
    r.name = Text(info->pPrinterName);
    r.printProcessor = u"winprint";
    if (!ApplyLevel(r, 2, pPrinter)) return nullptr;
    if (r.printProcessor.empty()) r.printProcessor = u"winprint";
    if (r.priority == 0) r.priority = DEF_PRIORITY;
    SpoolerLock lock;
    if (!IsValidPrinterName(r.name)) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return nullptr;
    }
    if (PrinterRecord::Load(r.name)) {
      SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
      return nullptr;
    }
    if (!CheckPrinter(r)) return nullptr;
    // One transaction: a key left by an earlier add that did not complete is replaced, and the
    // new record appears whole or not at all.
    tlm::platform::registry::RegistryBatch batch;
    LSTATUS status = batch.Status();
    if (status == ERROR_SUCCESS) {
      SHDeleteKeyW(HKEY_LOCAL_MACHINE, PrinterKeyPath(r.name).c_str());
      status = r.Save();
    }
    if (status == ERROR_SUCCESS) status = batch.Commit();
    if (status != ERROR_SUCCESS) {
      SetLastError(status);
      return nullptr;
    }
    return HandleTable::Insert(std::make_shared<SpoolerHandle>(HandleKind::Printer, r.name, PRINTER_ALL_ACCESS));
  });
}

BOOL DeletePrinter(HANDLE hPrinter) {
  return Guarded([&]() -> BOOL {
    auto handle = FindPrinterHandle(hPrinter);
    if (!handle) return FALSE;
    if (!handle->Has(DELETE)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    SpoolerLock lock;
    auto record = RecordOf(*handle);
    if (!record) return FALSE;
    DeleteJobsOf(record->name);
    if (auto user = RegKey::Open(HKEY_CURRENT_USER, kUserDevModesKey); user.Valid()) user.Delete(record->name.c_str());
    if (SameName(DefaultPrinterName(), record->name)) WriteDefaultPrinter(u"");
    return Succeeded(SHDeleteKeyW(HKEY_LOCAL_MACHINE, PrinterKeyPath(record->name).c_str()));
  });
}

BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned) {
  return Guarded([&]() -> BOOL {
    if (!StartCount(pcReturned)) return FALSE;
    if (Level != 1 && Level != 2 && Level != 4 && Level != 5) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    if (!IsLocalServerName(Name)) {
      SetLastError(ERROR_INVALID_NAME);
      return FALSE;
    }
    if (!RequireSpoolerReady()) return FALSE;
    struct Listing {
      std::vector<PrinterRecord> printers;
      std::vector<std::vector<BYTE>> devmodes;
    };
    auto listing = std::make_shared<Listing>();
    auto& printers = listing->printers;
    SpoolerLock lock;  // one state: no printer is added or deleted while it is read
    if (Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME | PRINTER_ENUM_DEFAULT)) {
      std::vector<std::u16string> names;
      if ((Flags & PRINTER_ENUM_DEFAULT) && !(Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME))) {
        if (auto name = CurrentDefaultPrinter()) names.push_back(*name);
      } else {
        names = PrinterNames();
      }
      for (const auto& name : names) {
        auto record = PrinterRecord::Load(name);
        if (!record) continue;
        if ((Flags & PRINTER_ENUM_SHARED) && !(record->attributes & PRINTER_ATTRIBUTE_SHARED)) continue;
        printers.push_back(*record);
      }
    }
    for (const auto& r : printers) listing->devmodes.push_back(DevmodeForLevel(r, Level));
    const std::u16string id = ListingId(u"printers", Text(Name), {Flags, Level});
    // Fixed structures are laid out in call order, so the printers' structures form one array.
    return PackListing(id, pPrinterEnum, cbBuf, pcbNeeded, pcReturned, printers.size(), [=](InfoPacker& p) {
      for (std::size_t i = 0; i < listing->printers.size(); ++i)
        PackPrinter(p, listing->printers[i], Level, listing->devmodes[i]);
    });
  });
}

BOOL GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer) {
  return Guarded([&]() -> BOOL {
    if (!pcchBuffer) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!RequireSpoolerReady()) return FALSE;
    auto name = CurrentDefaultPrinter();
    if (!name) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    const DWORD needed = static_cast<DWORD>(name->size() + 1);
    if (!pszBuffer || *pcchBuffer < needed) {
      *pcchBuffer = needed;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(pszBuffer, name->c_str(), needed * 2);
    *pcchBuffer = needed;
    return TRUE;
  });
}

BOOL SetDefaultPrinterW(LPCWSTR pszPrinter) {
  return Guarded([&]() -> BOOL {
    if (!RequireSpoolerReady()) return FALSE;
    if (!pszPrinter || !*pszPrinter) {
      // Without a name a default that exists stays; else the first printer becomes the default.
      if (CurrentDefaultPrinter()) return TRUE;
      auto names = PrinterNames();
      return WriteDefaultPrinter(names.empty() ? std::u16string() : names.front()) ? TRUE : FALSE;
    }
    auto local = LocalName(Text(pszPrinter));
    auto record = local ? PrinterRecord::Load(*local) : std::nullopt;
    if (!record) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    return WriteDefaultPrinter(record->name) ? TRUE : FALSE;
  });
}
