// Driver records in the registry.
#include "spooler/DriverStore.h"

#include <algorithm>

#include "registry/RegistryBatch.h"
#include "spooler/RegKey.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {
namespace {

std::u16string DriverKeyPath(const std::u16string& name) { return std::u16string(kDriversKey) + u"\\" + name; }

bool IsValidDriverName(const std::u16string& name) {
  return !name.empty() && name.size() <= 260 && name.find_first_of(u"\\/,") == std::u16string::npos;
}

}  // namespace

std::optional<DriverRecord> DriverRecord::Load(const std::u16string& name) {
  if (!IsValidDriverName(name)) return std::nullopt;
  RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, DriverKeyPath(name));
  if (!key.Valid() || key.Dword(u"Version", 0) != 3) return std::nullopt;
  DriverRecord r;
  r.name = key.String(u"Name", name);
  r.driverPath = key.String(u"Driver");
  r.dataFile = key.String(u"Data File");
  r.configFile = key.String(u"Configuration File");
  r.helpFile = key.String(u"Help File");
  r.dependentFiles = key.MultiString(u"Dependent Files");
  r.monitor = key.String(u"Monitor");
  r.defaultDatatype = key.String(u"Datatype");
  r.previousNames = key.MultiString(u"Previous Names");
  r.driverDate = key.Qword(u"DriverDate");
  r.driverVersion = key.Qword(u"DriverVersion");
  r.manufacturer = key.String(u"Manufacturer");
  r.oemUrl = key.String(u"OEM URL");
  r.hardwareId = key.String(u"HardwareID");
  r.provider = key.String(u"Provider");
  r.printProcessor = key.String(u"Print Processor");
  r.vendorSetup = key.String(u"VendorSetup");
  r.colorProfiles = key.MultiString(u"Color Profiles");
  r.infPath = key.String(u"InfPath");
  r.printerDriverAttributes = key.Dword(u"PrinterDriverAttributes");
  r.coreDependencies = key.MultiString(u"CoreDependencies");
  r.minInboxDate = key.Qword(u"MinInboxDriverVerDate");
  r.minInboxVersion = key.Qword(u"MinInboxDriverVerVersion");
  return r;
}

LSTATUS DriverRecord::Save() const {
  if (!IsValidDriverName(name)) return ERROR_INVALID_PARAMETER;
  // The whole record is one registry transaction: a process killed while replacing it leaves
  // the driver as it was before, never without its marker value.
  registry::RegistryBatch batch;
  if (batch.Status() != ERROR_SUCCESS) return batch.Status();
  if (LSTATUS s = SaveValues(); s != ERROR_SUCCESS) return s;
  return batch.Commit();
}

LSTATUS DriverRecord::SaveValues() const {
  RegKey key = RegKey::Create(HKEY_LOCAL_MACHINE, DriverKeyPath(name));
  if (!key.Valid()) return key.Status();
  key.Delete(u"Version");
  if (LSTATUS s = key.SetStrings({{u"Name", name},
                                   {u"Driver", driverPath},
                                   {u"Data File", dataFile},
                                   {u"Configuration File", configFile},
                                   {u"Help File", helpFile},
                                   {u"Monitor", monitor},
                                   {u"Datatype", defaultDatatype},
                                   {u"Manufacturer", manufacturer},
                                   {u"OEM URL", oemUrl},
                                   {u"HardwareID", hardwareId},
                                   {u"Provider", provider},
                                   {u"Print Processor", printProcessor},
                                   {u"VendorSetup", vendorSetup},
                                   {u"InfPath", infPath}});
      s != ERROR_SUCCESS)
    return s;
  if (LSTATUS s = key.SetMultiStrings({{u"Dependent Files", dependentFiles},
                                        {u"Previous Names", previousNames},
                                        {u"Color Profiles", colorProfiles},
                                        {u"CoreDependencies", coreDependencies}});
      s != ERROR_SUCCESS)
    return s;
  if (LSTATUS s = key.SetQwords({{u"DriverDate", driverDate},
                                 {u"DriverVersion", driverVersion},
                                 {u"MinInboxDriverVerDate", minInboxDate},
                                 {u"MinInboxDriverVerVersion", minInboxVersion}});
      s != ERROR_SUCCESS)
    return s;
  if (LSTATUS s = key.SetDword(u"PrinterDriverAttributes", printerDriverAttributes); s != ERROR_SUCCESS) return s;
  return key.SetDword(u"Version", 3);
}

std::vector<std::u16string> DriverRecord::Files() const {
  std::vector<std::u16string> files = {driverPath, dataFile, configFile, helpFile};
  files.insert(files.end(), dependentFiles.begin(), dependentFiles.end());
  files.erase(std::remove(files.begin(), files.end(), std::u16string()), files.end());
  return files;
}

bool DriverExists(const std::u16string& name) { return DriverRecord::Load(name).has_value(); }

std::vector<std::u16string> DriverNames() {
  std::vector<std::u16string> names;
  for (const auto& keyName : RegKey::Open(HKEY_LOCAL_MACHINE, kDriversKey).SubkeyNames())
    if (auto record = DriverRecord::Load(keyName)) names.push_back(record->name);
  SortNoCase(names);
  return names;
}

}  // namespace tlm::platform::spooler
