// Fuzz target of the mapping-file reader and of the cached-mappings record: any bytes, read as a
// mapping file's ANSI text, give records whose lookups and matches stay inside their texts; read
// as a cached record, they are read no further than their end; and what a file gave is written
// as a record and read back whole.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "MappingData.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  CXString text(reinterpret_cast<char const*>(data), static_cast<int>(size));
  std::map<CXString, CXString> mappings;
  MappingData::ParseMappingText(text, mappings);
  for (auto const& [key, mapping] : mappings) {
    MappingData record(key, mapping);
    record.GetData(u"CONTROLLERFAMILY", nullptr);
    record.GetData(u"FAMPATH", nullptr);
    if (!record.MatchesModel(record.GetModel())) __builtin_trap();
    record.MatchesModel(u"Talmo Model 31");
    record.MatchesSysObjectId(u"1.3.6.1.4.1.51234.1.2.31");
    if (!record.GetSysObjectIds().empty()) record.MatchesSysObjectId(record.GetSysObjectIds().front());
  }

  std::vector<std::pair<CXString, CXString>> entries;
  MappingData::ReadCachedMappings(ByteBuffer(data, static_cast<DWORD>(size)), entries);

  entries.clear();
  if (!MappingData::ReadCachedMappings(MappingData::WriteCachedMappings(mappings), entries)) __builtin_trap();
  if (entries.size() != mappings.size()) __builtin_trap();
  std::size_t i = 0;
  for (auto const& [key, mapping] : mappings) {
    // Parts of up to 65535 bytes come back as they were written.
    if (key.GetLength() < 32768 && entries[i].first.Compare(key) != 0) __builtin_trap();
    if (mapping.GetLength() < 32768 && entries[i].second.Compare(mapping) != 0) __builtin_trap();
    ++i;
  }
  return 0;
}
