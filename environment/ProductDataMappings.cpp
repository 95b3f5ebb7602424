// ProductData: the model mapping files of an unpacked product, the printer's mapping records,
// the cached copy of all mappings in the printer data, and the models the driver serves.
#include <cstdint>
#include <exception>
#include <vector>

#include "CabCompressedBuffer.h"
#include "ProductData.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"

namespace {

// An open file, closed when it goes out of scope.
class OpenFile {
 public:
  explicit OpenFile(CXString const& path)
      : m_handle(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OpenFile() {
    if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
  }
  OpenFile(OpenFile const&) = delete;
  OpenFile& operator=(OpenFile const&) = delete;

  /// The whole file; false when it cannot be read.
  bool ReadAll(std::vector<char>& bytes) const {
    if (m_handle == INVALID_HANDLE_VALUE) return false;
    char chunk[4096];
    for (;;) {
      DWORD read = 0;
      if (!::ReadFile(m_handle, chunk, sizeof chunk, &read, nullptr)) return false;
      if (read == 0) return true;
      bytes.insert(bytes.end(), chunk, chunk + read);
    }
  }

 private:
  HANDLE m_handle;
};

// Reads the counted fields of the cached mappings, never past the end of the bytes.
class CachedMappingsReader {
 public:
  explicit CachedMappingsReader(ByteBuffer const& bytes) : m_bytes(bytes) {}

  bool ReadNumber(int width, std::uint32_t& number) {
    if (m_bytes.size() - m_at < static_cast<std::size_t>(width)) return false;
    number = 0;
    for (int i = 0; i < width; ++i) number |= static_cast<std::uint32_t>(m_bytes[m_at + i]) << (8 * i);
    m_at += width;
    return true;
  }

  bool ReadText(CXString& text) {
    std::uint32_t length = 0;
    if (!ReadNumber(2, length) || m_bytes.size() - m_at < length) return false;
    std::u16string units(length / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<char16_t>(m_bytes[m_at + 2 * i] | (m_bytes[m_at + 2 * i + 1] << 8));
    m_at += length;
    text = CXString(units.c_str(), static_cast<int>(units.size()));
    return true;
  }

 private:
  ByteBuffer const& m_bytes;
  std::size_t m_at = 0;
};

}  // namespace

void ProductData::ParseMapFile(CXString const& path) {
  std::vector<char> bytes;
  {
    OpenFile file(path);
    if (!file.ReadAll(bytes) || bytes.empty()) return;
  }
  std::map<CXString, CXString> local;
  MappingData::ParseMappingText(CXString(bytes.data(), static_cast<int>(bytes.size())), local);

  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  for (auto const& [key, text] : local) m_productMappings.emplace(key, text);
  std::vector<MappingData>& records = GetPrinterMappings();
  for (auto const& [key, text] : local) records.emplace_back(key, text);
}

void ProductData::UpdateRegistryMappings(CXString const& folder) {
  CXString pattern = TalmoUtilities::SafeFormatString(u"%s\\*.*", static_cast<LPCWSTR>(folder));
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::pair<CXString, bool>> entries;
  do {
    CXString name(found.cFileName);
    if (name.Compare(u".") == 0 || name.Compare(u"..") == 0) continue;
    entries.emplace_back(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);

  for (auto const& [name, isFolder] : entries) {
    CXString path = TalmoUtilities::SafeFormatString(u"%s\\%s", static_cast<LPCWSTR>(folder), static_cast<LPCWSTR>(name));
    if (isFolder)
      UpdateRegistryMappings(path);
    else if (name.Find(u".map") >= 0)
      ParseMapFile(path);
  }
}

void ProductData::UpdateCachedMapData() {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  if (!GetPrinterMappings().empty()) return;

  auto readCached = [&](ByteBuffer& bytes) {
    BYTE* data = m_printer.GetPrinterDataExW(u"PrinterDriverData", u"XProductData");
    if (!data || m_printer.GetPrinterDataSize() == 0) return false;
    bytes.setWithLpbyte(data, m_printer.GetPrinterDataSize());
    return true;
  };
  ByteBuffer compressed;
  if (!readCached(compressed)) {
    UnpackProductCabFile(0);
    if (!readCached(compressed)) return;
  }

  ByteBuffer record;
  try {
    CabCompressedBuffer::UncompressBuffer(compressed, record);
  } catch (std::exception const&) {
    return;  // a damaged value contributes nothing
  }
  // Of a damaged record, the entries read completely before the damage are kept.
  CachedMappingsReader reader(record);
  std::uint32_t count = 0;
  if (!reader.ReadNumber(4, count)) return;
  std::vector<MappingData>& records = GetPrinterMappings();
  for (std::uint32_t i = 0; i < count; ++i) {
    CXString key, text;
    if (!reader.ReadText(key) || !reader.ReadText(text)) break;
    records.emplace_back(key, text);
  }
}

void ProductData::EnumerateInstalledDriverModels(std::set<CXString>& models) {
  UpdateCachedMapData();
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  for (MappingData const& record : GetPrinterMappings()) models.insert(record.GetModel());
  models.insert(CXString(u"Talmo Pantrel Print Driver"));
  models.insert(CXString(u"tlmd-walkup"));
  models.insert(CXString(u"Talmo Sendara Driver"));
}
