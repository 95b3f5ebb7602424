// Printer records in the registry, and the DEVMODEs the spooler keeps for them.
#include "spooler/PrinterRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "registry/RegistryBatch.h"
#include "spooler/RegKey.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {

std::u16string PrinterKeyPath(const std::u16string& name) { return std::u16string(kPrintersKey) + u"\\" + name; }

namespace {

// The printer's key and the name it keeps: none when the name cannot be a printer's, the key is
// missing or it keeps no name.
std::optional<PrinterRecord> OpenRecord(const std::u16string& name, RegKey& key) {
  if (!IsPrinterKeyName(name)) return std::nullopt;
  key = RegKey::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(name));
  if (!key.Valid()) return std::nullopt;
  PrinterRecord r;
  r.name = key.String(u"Name");
  if (r.name.empty()) return std::nullopt;
  return r;
}

}  // namespace

std::optional<PrinterRecord> PrinterRecord::Load(const std::u16string& name) {
  RegKey key;
  std::optional<PrinterRecord> record = OpenRecord(name, key);
  if (!record) return std::nullopt;
  PrinterRecord& r = *record;
  r.share = key.String(u"Share Name");
  r.port = key.String(u"Port");
  r.driver = key.String(u"Printer Driver");
  r.comment = key.String(u"Description");
  r.location = key.String(u"Location");
  r.sepFile = key.String(u"Separator File");
  r.printProcessor = key.String(u"Print Processor");
  r.datatype = key.String(u"Datatype");
  r.parameters = key.String(u"Parameters");
  r.objectGuid = key.String(u"ObjectGUID");
  r.attributes = key.Dword(u"Attributes");
  r.priority = key.Dword(u"Priority", 1);
  r.defaultPriority = key.Dword(u"Default Priority");
  r.startTime = key.Dword(u"StartTime");
  r.untilTime = key.Dword(u"UntilTime");
  r.status = key.Dword(u"Status");
  r.dnsTimeout = key.Dword(u"dnsTimeout", 15000);
  r.txTimeout = key.Dword(u"txTimeout", 45000);
  if (auto devmode = key.Bytes(u"Default DevMode")) r.devmode = *devmode;
  return record;
}

std::optional<PrinterRecord> PrinterRecord::LoadNameAndAttributes(const std::u16string& name) {
  RegKey key;
  std::optional<PrinterRecord> record = OpenRecord(name, key);
  if (record) record->attributes = key.Dword(u"Attributes");
  return record;
}

LSTATUS PrinterRecord::Save() const {
  // The whole record is one registry transaction: a process killed while writing it leaves the
  // record as it was before.
  registry::RegistryBatch batch;
  if (batch.Status() != ERROR_SUCCESS) return batch.Status();
  if (LSTATUS s = SaveValues(); s != ERROR_SUCCESS) return s;
  return batch.Commit();
}

LSTATUS PrinterRecord::SaveValues() const {
  const std::u16string path = PrinterKeyPath(name);
  RegKey key = RegKey::Create(HKEY_LOCAL_MACHINE, path);
  if (!key.Valid()) return key.Status();
  RegKey driverData = RegKey::Create(HKEY_LOCAL_MACHINE, path + u"\\PrinterDriverData");
  RegKey ds = RegKey::Create(HKEY_LOCAL_MACHINE, path + u"\\DsSpooler");
  if (!driverData.Valid()) return driverData.Status();
  if (!ds.Valid()) return ds.Status();
  const std::u16string server = ComputerName();
  if (LSTATUS s = key.SetStrings({{u"Share Name", share},
                                   {u"Port", port},
                                   {u"Printer Driver", driver},
                                   {u"Description", comment},
                                   {u"Location", location},
                                   {u"Separator File", sepFile},
                                   {u"Print Processor", printProcessor},
                                   {u"Datatype", datatype},
                                   {u"Parameters", parameters},
                                   {u"ObjectGUID", objectGuid}});
      s != ERROR_SUCCESS)
    return s;
  if (LSTATUS s = key.SetDwords({{u"Attributes", attributes},
                                 {u"Priority", priority},
                                 {u"Default Priority", defaultPriority},
                                 {u"StartTime", startTime},
                                 {u"UntilTime", untilTime},
                                 {u"Status", status},
                                 {u"dnsTimeout", dnsTimeout},
                                 {u"txTimeout", txTimeout}});
      s != ERROR_SUCCESS)
    return s;
  LSTATUS s = devmode.empty() ? ERROR_SUCCESS
                              : key.SetBytes(u"Default DevMode", REG_BINARY, devmode.data(),
                                             static_cast<DWORD>(devmode.size()));
  if (devmode.empty()) key.Delete(u"Default DevMode");
  if (s != ERROR_SUCCESS) return s;
  // What the directory service would publish of the printer.
  ds.SetString(u"printerName", name);
  ds.SetString(u"driverName", driver);
  ds.SetMultiString(u"portName", SplitPortList(port));
  ds.SetString(u"serverName", server);
  ds.SetString(u"shortServerName", server);
  ds.SetString(u"printShareName", share);
  ds.SetString(u"uNCName", u"\\\\" + server + u"\\" + (share.empty() ? name : share));
  ds.SetString(u"location", location);
  ds.SetString(u"description", comment);
  ds.SetDword(u"versionNumber", 4);
  return key.SetString(u"Name", name);
}

std::vector<std::u16string> PrinterNames() {
  std::vector<std::u16string> names;
  RegKey printers = RegKey::Open(HKEY_LOCAL_MACHINE, kPrintersKey);
  for (const auto& keyName : printers.SubkeyNames()) {
    RegKey key = RegKey::Open(printers.Get(), keyName);
    std::u16string name = key.String(u"Name");
    if (!name.empty()) names.push_back(name);
  }
  SortNoCase(names);
  return names;
}

bool IsPrinterKeyName(const std::u16string& name) {
  return !name.empty() && name.size() <= 220 && name.find_first_of(u"\\,") == std::u16string::npos;
}

bool IsValidPrinterName(const std::u16string& name) {
  return IsPrinterKeyName(name) && IsShownAsWritten(name);
}

std::vector<std::u16string> SplitPortList(const std::u16string& ports) {
  std::vector<std::u16string> list;
  std::size_t start = 0;
  while (start <= ports.size()) {
    std::size_t comma = ports.find(u',', start);
    if (comma == std::u16string::npos) comma = ports.size();
    std::u16string port = ports.substr(start, comma - start);
    while (!port.empty() && port.front() == u' ') port.erase(port.begin());
    while (!port.empty() && port.back() == u' ') port.pop_back();
    if (!port.empty()) list.push_back(port);
    start = comma + 1;
  }
  return list;
}

std::optional<std::vector<BYTE>> CopyDevmode(const void* devmode) {
  if (!devmode) return std::nullopt;
  DEVMODEW head;
  std::memcpy(&head, devmode, offsetof(DEVMODEW, dmFields) + sizeof(DWORD));
  if (head.dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || head.dmSize > sizeof(DEVMODEW))
    return std::nullopt;
  const auto* bytes = static_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + head.dmSize + head.dmDriverExtra);
}

std::vector<BYTE> BaseDevmode(const std::u16string& printerName) {
  DEVMODEW dm{};
  std::size_t n = std::min<std::size_t>(printerName.size(), CCHDEVICENAME - 1);
  std::memcpy(dm.dmDeviceName, printerName.data(), n * 2);
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmDriverVersion = 0x0300;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = 0;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_COLLATE | DM_FORMNAME;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  const bool letter = HostProfile::Get("locale", "paper", "Letter") == "Letter";
  dm.dmPaperSize = letter ? DMPAPER_LETTER : DMPAPER_A4;
  const std::u16string form = letter ? u"Letter" : u"A4";
  std::memcpy(dm.dmFormName, form.data(), form.size() * 2);
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = 7;  // automatic selection
  dm.dmPrintQuality = 600;
  dm.dmYResolution = 600;
  dm.dmColor = DMCOLOR_MONOCHROME;
  dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmCollate = DMCOLLATE_FALSE;
  const auto* bytes = reinterpret_cast<const BYTE*>(&dm);
  return std::vector<BYTE>(bytes, bytes + sizeof dm);
}

std::vector<BYTE> PrinterDevmode(const PrinterRecord& printer) {
  return printer.devmode.empty() ? BaseDevmode(printer.name) : printer.devmode;
}

std::vector<BYTE> UserDevmode(const std::u16string& printerName) {
  RegKey key = RegKey::Open(HKEY_CURRENT_USER, kUserDevModesKey);
  auto bytes = key.Bytes(printerName.c_str());
  return bytes ? *bytes : std::vector<BYTE>();
}

}  // namespace tlm::platform::spooler
