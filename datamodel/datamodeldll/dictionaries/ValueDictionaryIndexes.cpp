// Key rules of the value dictionary's indexes.
#include "ValueDictionaryIndexes.h"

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
  return TalmoUtilities::formatString(u"%.5d%s", static_cast<int>(feature), static_cast<LPCWSTR>(name));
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
