// ProductData: reading a mapping file of an unpacked product, the printer's mapping records,
// the cached copy of all mappings in the printer data, and the models the driver serves.
#include <exception>
#include <vector>

#include "CabCompressedBuffer.h"
#include "ProductData.h"
#include "SimpleFile.h"
#include "TalmoException.h"

void ProductData::ParseMapFile(CXString const& path) {
  ByteBuffer bytes;
  try {
    SimpleFile(path, SimpleFile::ENCODING_AS_STORED).ReadTheFile(bytes);
  } catch (TalmoException const&) {
    return;  // a mapping file that cannot be read contributes nothing
  }
  if (bytes.empty()) return;
  std::map<CXString, CXString> local;
  MappingData::ParseMappingText(CXString(reinterpret_cast<char const*>(bytes.data()), static_cast<int>(bytes.size())),
                                local);

  OwnedCriticalResource lock(m_CriticalStaticResource, __FILE__, __LINE__);
  for (auto const& [key, text] : local) m_productMappings.emplace(key, text);
  std::vector<MappingData>& records = GetPrinterMappings();
  for (auto const& [key, text] : local) records.emplace_back(key, text);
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
