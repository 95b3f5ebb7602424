// Key rules of the value dictionary's indexes.
#include "ValueDictionaryIndexes.h"

#include <iterator>
#include <string>

#include "DictionaryNumberKey.h"
#include "TalmoUtilities.h"

namespace {

// The owning feature a key number names. No entry is built without an owner; one that is gets
// the wildcard feature's keys, so that it can never be indexed out of range.
DataModelIds::tagFeatureEnum OwnerOf(ValueDictionaryEntry const& entry, unsigned int keyNumber, bool& moreKeys) {
  FeatureIdList const& features = entry.GetAssociatedFeatures();
  moreKeys = keyNumber + 1 < features.GetNumberOfFeatures();
  if (keyNumber >= features.GetNumberOfFeatures()) return static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kWildcardFeature);
  return features.GetFeature(keyNumber).GetFeatureEnum();
}

}  // namespace

DataModelIds::tagValueEnum ValueEnumIndex::GetKeyFromEntry(ValueDictionaryEntry const& entry, unsigned int,
                                                           bool& moreKeys) const {
  moreKeys = false;
  return entry.GetValueEnum();
}

CXString ValueEnumIndex::GetKeyNameForDebugDisplay(DataModelIds::tagValueEnum const& key) const {
  return TalmoUtilities::formatString(u"%ld", static_cast<LONG>(key));
}

CXString ValueNameIndex::MakeKeyValue(DataModelIds::tagFeatureEnum feature, CXString const& name) const {
  // The keyword as text: up to its first NUL, as the formatter's "%s" took it.
  LPCWSTR const keyword = static_cast<LPCWSTR>(name);
  std::size_t const keywordLength = std::char_traits<WCHAR>::length(keyword);
  // Short keys, nearly all, are composed on the stack.
  WCHAR small[64];
  std::u16string large;
  WCHAR* key = small;
  if (12 + keywordLength > std::size(small)) {
    large.resize(12 + keywordLength);
    key = large.data();
  }
  std::size_t const length = WriteDictionaryNumberKey(key, static_cast<int>(feature));
  std::char_traits<WCHAR>::copy(key + length, keyword, keywordLength);
  return CXString(key, static_cast<int>(length + keywordLength));
}

CXString ValueNameIndex::GetKeyFromEntry(ValueDictionaryEntry const& entry, unsigned int keyNumber,
                                         bool& moreKeys) const {
  return MakeKeyValue(OwnerOf(entry, keyNumber, moreKeys), entry.GetValueName());
}

DataModelIds::tagFeatureEnum ValueFeatureEnumIndex::GetKeyFromEntryForFeature(ValueDictionaryEntry const&,
                                                                               FeatureId const& feature) const {
  return feature.GetFeatureEnum();
}

DataModelIds::tagFeatureEnum ValueFeatureEnumIndex::GetKeyFromEntry(ValueDictionaryEntry const& entry,
                                                                    unsigned int keyNumber, bool& moreKeys) const {
  return OwnerOf(entry, keyNumber, moreKeys);
}

CXString ValueFeatureEnumIndex::GetKeyNameForDebugDisplay(DataModelIds::tagFeatureEnum const& key) const {
  return TalmoUtilities::formatString(u"%ld", static_cast<LONG>(key));
}
