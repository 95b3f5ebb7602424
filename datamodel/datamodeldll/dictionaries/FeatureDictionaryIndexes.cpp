// Key rules of the feature dictionary's indexes.
#include "FeatureDictionaryIndexes.h"

#include "TalmoUtilities.h"

// Derives the keys under which entries are filed: one enum key, or up to two name keys selected by
// number, with moreKeys telling the caller whether another follows.
DataModelIds::tagFeatureEnum FeatureEnumIndex::GetKeyFromEntry(FeatureDictionaryEntry const& entry, unsigned int,
                                                               bool& moreKeys) const {
  moreKeys = false;
  return entry.GetFeatureEnum();
}

CXString FeatureEnumIndex::GetKeyNameForDebugDisplay(DataModelIds::tagFeatureEnum const& key) const {
  return TalmoUtilities::formatString(u"%ld", static_cast<LONG>(key));
}

CXString FeatureNameIndex::GetKeyFromEntry(FeatureDictionaryEntry const& entry, unsigned int keyNumber,
                                           bool& moreKeys) const {
  bool hasDefaultName = entry.GetDefaultNameEnum() != DataModelIds::DNE_NO_DEFAULT_NAME;
  // With a default name, key 0 announces key 1, which ends the sequence; without one, key 0 is the
  // only key.
  moreKeys = keyNumber == 0 && hasDefaultName;
  return keyNumber == 0 ? entry.GetUniqueName() : entry.GetUniqueNameForDefaults();
}
