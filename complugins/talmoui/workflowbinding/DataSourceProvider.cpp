// DataSourceProvider: the cached information blob and state of a printer's data model, and the
// installable-options stamp (the CRC of the device's auto-configuration data seeded with the
// device settings' checksum) that decides whether they are still to be trusted.
#include "DataSourceProvider.h"

#include "Crc32.h"
#include "DataCache.h"
#include "DeviceSettingsManager.h"
#include "Printer.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "tlmwin/registry.h"

namespace {

constexpr WCHAR kInfoNuggets[] = u"XDataModelInfoNuggets";
constexpr WCHAR kModelState[] = u"XDataModelState";
constexpr WCHAR kAutoConfig[] = u"XAutoConfig";
constexpr WCHAR kOptionsStamp[] = u"XInstallableOptionsState";
/// The cache's entries never age out.
constexpr std::uint32_t kMaximumAge = 0xFFFFFFFFu;
/// What the stamp reads as when it was never written.
constexpr long kNoStamp = -1;

// The device settings' checksum; false when none are stored or they cannot be read.
bool DeviceSettingsChecksum(HANDLE printer, unsigned long& checksum) {
  try {
    Printer reader(printer);
    DeviceSettingsManager settings(reader);
    ByteBuffer bytes;
    return settings.GetDeviceSettingsDataFromStorage(bytes, checksum) && !bytes.empty();
  } catch (TalmoException const&) {
    return false;
  }
}

// The stamp of the current auto-configuration bytes under the checksum.
std::uint32_t Stamp(DataCache& cache, unsigned long checksum) {
  ByteBuffer autoConfig;
  cache.GetCachedBytesValue(kAutoConfig, autoConfig);
  return Crc32::GetCrc(autoConfig.data(), static_cast<std::uint32_t>(autoConfig.size()),
                       static_cast<std::uint32_t>(checksum));
}

}  // namespace

DataSourceProvider::DataSourceProvider() = default;
DataSourceProvider::~DataSourceProvider() = default;

// The cache keyed by the printer's port; made on first use.
DataCache* DataSourceProvider::PortCache(HANDLE printer) {
  if (!m_pDataCache) {
    CXString port;
    Printer reader(printer);
    if (!reader.GetPrinterPort(printer, port)) port = CXString();
    m_pDataCache = std::make_unique<DataCache>(printer, TalmoUtilities::ConvertPortNameToRegistryKey(port),
                                               kMaximumAge, true);
  }
  return m_pDataCache.get();
}

// The cache as the deletions make it when none exists: from the printer handle alone.
DataCache& DataSourceProvider::PrinterCache(HANDLE printer) {
  if (!m_pDataCache) m_pDataCache = std::make_unique<DataCache>(printer, kMaximumAge, true);
  return *m_pDataCache;
}

void DataSourceProvider::Save(HANDLE printer, WCHAR const* value, ByteBuffer const& bytes) {
  PortCache(printer)->SetCachedValue(value, bytes, false);
  RefreshInstallableOptionsStamp(printer);
}

void DataSourceProvider::RefreshInstallableOptionsStamp(HANDLE printer) {
  unsigned long checksum = 0;
  if (!DeviceSettingsChecksum(printer, checksum)) return;  // the stamp stays as it was
  DataCache& cache = *PortCache(printer);
  cache.SetCachedValue(kOptionsStamp, static_cast<long>(Stamp(cache, checksum)), false);
}

std::uint8_t DataSourceProvider::Check(HANDLE printer, WCHAR const* value) {
  DataCache& cache = *PortCache(printer);
  ByteBuffer blob;
  cache.GetCachedBytesValue(value, blob);
  if (blob.empty()) return kUndecided;
  long const stored = cache.GetCachedLongValue(kOptionsStamp, kNoStamp);
  if (stored == kNoStamp) return kUndecided;
  unsigned long checksum = 0;
  if (!DeviceSettingsChecksum(printer, checksum)) return kUndecided;
  return static_cast<std::uint32_t>(stored) == Stamp(cache, checksum) ? kValid : kStale;
}

void DataSourceProvider::Delete(HANDLE printer, WCHAR const* value) {
  DataCache& cache = PrinterCache(printer);
  cache.DeleteCache(value, false);
  cache.DeleteCache(kOptionsStamp, false);
}

void DataSourceProvider::Get(HANDLE printer, WCHAR const* value, ByteBuffer& bytes) {
  if (DataCache* cache = PortCache(printer)) cache->GetCachedBytesValue(value, bytes);
}

void DataSourceProvider::SaveDataModelInfoNuggets(HANDLE printer, ByteBuffer const& bytes) {
  Save(printer, kInfoNuggets, bytes);
}
std::uint8_t DataSourceProvider::CheckDataModelInfoNuggets(HANDLE printer) { return Check(printer, kInfoNuggets); }
void DataSourceProvider::DeleteDataModelInfoNuggets(HANDLE printer) { Delete(printer, kInfoNuggets); }
void DataSourceProvider::GetDataModelInfoNuggets(HANDLE printer, ByteBuffer& bytes) { Get(printer, kInfoNuggets, bytes); }
void DataSourceProvider::SaveDataModelState(HANDLE printer, ByteBuffer const& bytes) { Save(printer, kModelState, bytes); }
std::uint8_t DataSourceProvider::CheckDataModelState(HANDLE printer) { return Check(printer, kModelState); }
void DataSourceProvider::DeleteDataModelState(HANDLE printer) { Delete(printer, kModelState); }
void DataSourceProvider::GetDataModelState(HANDLE printer, ByteBuffer& bytes) { Get(printer, kModelState, bytes); }

void DataSourceProvider::CopyDataModelInfoNuggetsToUser(HANDLE printer) {
  CXString port;
  Printer reader(printer);
  if (!reader.GetPrinterPort(printer, port)) port = CXString();
  DataCache machine(printer, HKEY_LOCAL_MACHINE, TalmoUtilities::ConvertPortNameToRegistryKey(port), kMaximumAge, true);
  ByteBuffer nuggets, stamp;
  machine.GetCachedBytesValue(kInfoNuggets, nuggets);
  machine.GetCachedBytesValue(kOptionsStamp, stamp);
  machine.SetHKEY(HKEY_CURRENT_USER);
  machine.SetCachedValue(kInfoNuggets, nuggets, false);
  machine.SetCachedValue(kOptionsStamp, stamp, false);
}
