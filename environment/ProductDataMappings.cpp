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

// A search of a folder, closed when it goes out of scope.
class FolderSearch {
 public:
  FolderSearch(CXString const& pattern, WIN32_FIND_DATAW& found) : m_handle(::FindFirstFileW(pattern, &found)) {}
  ~FolderSearch() {
    if (m_handle != INVALID_HANDLE_VALUE) ::FindClose(m_handle);
  }
  FolderSearch(FolderSearch const&) = delete;
  FolderSearch& operator=(FolderSearch const&) = delete;
  bool Found() const { return m_handle != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAW& found) const { return ::FindNextFileW(m_handle, &found) != FALSE; }

 private:
  HANDLE m_handle;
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
  std::vector<std::pair<CXString, bool>> entries;
  {
    FolderSearch search(pattern, found);
    if (!search.Found()) return;
    do {
      CXString name(found.cFileName);
      if (name.Compare(u".") == 0 || name.Compare(u"..") == 0) continue;
      entries.emplace_back(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (search.Next(found));
  }

  for (auto const& [name, isFolder] : entries) {
    CXString path = TalmoUtilities::SafeFormatString(u"%s\\%s", static_cast<LPCWSTR>(folder), static_cast<LPCWSTR>(name));
    if (isFolder)
      UpdateRegistryMappings(path);
    else if (name.Find(u".map") >= 0)
      ParseMapFile(path);
  }
}

std::vector<MappingData>& ProductData::UpdateCachedMapData() {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  // The list is looked up once: its key is the printer's name, which the spooler is asked for.
  std::vector<MappingData>& records = GetPrinterMappings();
  if (!records.empty()) return records;

  auto readCached = [&](ByteBuffer& bytes) {
    BYTE* data = m_printer.GetPrinterDataExW(u"PrinterDriverData", u"XProductData");
    if (!data || m_printer.GetPrinterDataSize() == 0) return false;
    bytes.setWithLpbyte(data, m_printer.GetPrinterDataSize());
    return true;
  };
  ByteBuffer compressed;
  if (!readCached(compressed)) {
    UnpackProductCabFile(0);
    if (!readCached(compressed)) return records;
  }

  ByteBuffer record;
  try {
    CabCompressedBuffer::UncompressBuffer(compressed, record);
  } catch (std::exception const&) {
    return records;  // a damaged value contributes nothing
  }
  // Of a damaged record, the entries read completely before the damage are kept.
  std::vector<std::pair<CXString, CXString>> entries;
  MappingData::ReadCachedMappings(record, entries);
  for (auto const& [key, text] : entries) records.emplace_back(key, text);
  return records;
}

void ProductData::EnumerateInstalledDriverModels(std::set<CXString>& models) {
  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  for (MappingData const& record : UpdateCachedMapData()) models.insert(record.GetModel());
  models.insert(CXString(u"Talmo Pantrel Print Driver"));
  models.insert(CXString(u"tlmd-walkup"));
  models.insert(CXString(u"Talmo Sendara Driver"));
}
