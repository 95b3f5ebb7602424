// DeviceSettingsManager: reading, decoding and saving the printer's "TlmDeviceSettings" value.
#include "DeviceSettingsManager.h"

#include "AttributeBytesNameSpaces.h"
#include "Crc32.h"
#include "PersistentAttributes.h"

namespace {

constexpr WCHAR kPrinterDriverDataKey[] = u"PrinterDriverData";
constexpr WCHAR kDeviceSettingsValue[] = u"TlmDeviceSettings";
constexpr WCHAR kDeviceSettingsCrcValue[] = u"TlmDeviceSettingsCrc";
constexpr DWORD kRegBinary = 3;

}  // namespace

DeviceSettingsManager::DeviceSettingsManager(Printer& printer) : m_printer(printer) {}

DeviceSettingsManager::DeviceSettingsManager(DeviceSettingsManager const& other)
    : AttributeBytesReader(other),
      m_printer(other.m_printer),
      m_decoded(other.m_decoded ? std::make_unique<AttributeBytesIndexedList>(*other.m_decoded) : nullptr),
      m_storedDataFound(other.m_storedDataFound),
      m_crc(other.m_crc) {}

DeviceSettingsManager::~DeviceSettingsManager() = default;

AttributeBytesIndexedList const& DeviceSettingsManager::GetAttributeBytesIndexedListRef() const {
  return const_cast<DeviceSettingsManager*>(this)->GetAttributeBytesIndexedListRef();
}

AttributeBytesIndexedList& DeviceSettingsManager::GetAttributeBytesIndexedListRef() {
  if (!m_decoded) {
    auto decoded = std::make_unique<AttributeBytesIndexedList>();
    AttributeBytesRawList raw;
    if (GetDeviceSettingsRawListForDataModel(raw)) decoded->ImportFromRawList(raw);
    m_decoded = std::move(decoded);
  }
  return *m_decoded;
}

bool DeviceSettingsManager::GetDeviceSettingsDataFromStorage(ByteBuffer& bytes, unsigned long& crc) const {
  ByteBuffer read;
  if (!m_printer.GetPrinterDataW(m_printer.GetPrinterHandle(), kDeviceSettingsValue, read)) {
    bytes.clear();
    m_crc = 0;
    m_storedDataFound = false;
    return false;
  }
  m_crc = Crc32::GetCrc(read.data(), static_cast<std::uint32_t>(read.size()), 0xFFFFFFFFu);
  m_storedDataFound = true;
  crc = m_crc;
  bytes = std::move(read);
  return true;
}

bool DeviceSettingsManager::GetDeviceSettingsRawListForDataModel(AttributeBytesRawList& list) const {
  ByteBuffer stored;
  unsigned long crc = 0;
  if (!GetDeviceSettingsDataFromStorage(stored, crc)) return false;
  PersistentAttributes state(stored, false, nullptr);
  state.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), list);
  return true;
}

bool DeviceSettingsManager::SaveUpdatedDeviceSettingsFromDataModel(AttributeBytesRawList const& list) {
  if (!SaveDeviceSettingsRawList(list)) return false;
  m_decoded.reset();
  return true;
}

bool DeviceSettingsManager::SaveUpdatedAttributeBytesIndexedList() {
  if (!m_decoded) return true;
  AttributeBytesRawList raw;
  raw.ImportFromIndexedList(*m_decoded);
  return SaveDeviceSettingsRawList(raw);
}

bool DeviceSettingsManager::SaveDeviceSettingsRawList(AttributeBytesRawList const& list) {
  AttributeBytesNameSpaces nameSpaces;
  nameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), list);
  PersistentAttributes state(nameSpaces);
  return WriteDeviceSettingsDataToStorage(state.GetPersistentAttributesState());
}

bool DeviceSettingsManager::WriteDeviceSettingsDataToStorage(ByteBuffer const& bytes) const {
  return m_printer.SetPrinterDataExW(m_printer.GetPrinterHandle(), kPrinterDriverDataKey, kDeviceSettingsValue,
                                     kRegBinary, bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool DeviceSettingsManager::GetDeviceSettingsCrcOnly(unsigned long& crc) const {
  ByteBuffer read;
  if (!m_printer.GetPrinterDataW(m_printer.GetPrinterHandle(), kDeviceSettingsCrcValue, read) || read.size() < 4)
    return false;
  crc = static_cast<unsigned long>(read[0]) | static_cast<unsigned long>(read[1]) << 8 |
        static_cast<unsigned long>(read[2]) << 16 | static_cast<unsigned long>(read[3]) << 24;
  return true;
}
