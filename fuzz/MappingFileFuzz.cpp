// Fuzz target of the mapping-file reader: any bytes, read as a mapping file's ANSI text, give
// records whose lookups and matches stay inside their texts.
#include <cstddef>
#include <cstdint>
#include <map>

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
    record.MatchesModel(record.GetModel());
    record.MatchesModel(u"Talmo Model 31");
    record.MatchesSysObjectId(u"1.3.6.1.4.1.51234.1.2.31");
  }
  return 0;
}
