// Fuzz target: the auto-configuration mapping file read into entries, every entry matched against
// the input and its results written as a cache record, and cache records read back (the input
// itself as a record, and the record just written, which must read back whole).
#include <cstddef>
#include <cstdint>

#include "AutoConfigInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  ByteBuffer input(data, static_cast<DWORD>(size));
  std::vector<AutoConfigInfo> entries = AutoConfigMappings::Parse(input, CXString(u"Talmo Model 22"), size % 2 == 0);
  CXString text(reinterpret_cast<char const*>(data), static_cast<int>(size < 64 ? size : 64));
  std::size_t features = 0;
  for (AutoConfigInfo& entry : entries) {
    if (entry.m_MappingMode < ACF_VALUE_EQUALS_MAP || entry.m_MappingMode > ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH)
      __builtin_trap();  // a block of an unknown keyword is never kept
    CXString mapped = entry.GetMappedValue(text);
    if (!mapped.IsEmpty()) entry.m_Value = mapped;
    if (!entry.m_IsVariable) ++features;
  }
  ByteBuffer record;
  AutoConfigMappings::WriteCacheBytes(entries, record);
  std::vector<AutoConfigInfo> back;
  AutoConfigMappings::ReadCacheBytes(record, back);
  if (back.size() != features) __builtin_trap();
  std::vector<AutoConfigInfo> fromInput;
  AutoConfigMappings::ReadCacheBytes(input, fromInput);
  // The count, then at least two length fields an entry: never more entries than bytes allow.
  if (!fromInput.empty() && fromInput.size() * 4 + 4 > size) __builtin_trap();
  return 0;
}
