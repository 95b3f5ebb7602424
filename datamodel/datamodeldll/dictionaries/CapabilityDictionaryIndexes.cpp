// Key rules of the capability dictionary's indexes.
#include "CapabilityDictionaryIndexes.h"

#include <cstddef>

#include "DictionaryNumberKey.h"
#include "TalmoUtilities.h"

CXString CapabilityEnumAndTypeIndex::MakeKeyValue(DataModelIds::tagFeatureEnum feature,
                                                  DataModelIds::CapabilityTypeEnum type) const {
  WCHAR key[24];
  std::size_t length = WriteDictionaryNumberKey(key, static_cast<int>(feature));
  length += WriteDictionaryNumberKey(key + length, static_cast<int>(type));
  return CXString(key, static_cast<int>(length));
}

std::uint64_t CapabilityEnumAndTypeIndex::GetKeyFromEntry(CapabilityDictionaryEntry const& entry, unsigned int,
                                                          bool& moreKeys) const {
  moreKeys = false;
  return MakeKey(entry.GetFeatureEnum(), entry.GetCapabilityTypeEnum());
}

CXString CapabilityEnumAndTypeIndex::GetKeyNameForDebugDisplay(std::uint64_t const& key) const {
  return MakeKeyValue(static_cast<DataModelIds::tagFeatureEnum>(static_cast<std::int32_t>(key >> 32)),
                      static_cast<DataModelIds::CapabilityTypeEnum>(static_cast<std::int32_t>(key & 0xffffffffu)));
}

CXString CapabilityNameIndex::GetKeyFromEntry(CapabilityDictionaryEntry const& entry, unsigned int,
                                              bool& moreKeys) const {
  moreKeys = false;
  return entry.GetUniqueName();
}

DataModelIds::tagFeatureEnum CapabilityEnumIndex::GetKeyFromEntry(CapabilityDictionaryEntry const& entry, unsigned int,
                                                                  bool& moreKeys) const {
  moreKeys = false;
  return entry.GetFeatureEnum();
}

CXString CapabilityEnumIndex::GetKeyNameForDebugDisplay(DataModelIds::tagFeatureEnum const& key) const {
  return TalmoUtilities::formatString(u"%ld", static_cast<LONG>(key));
}
