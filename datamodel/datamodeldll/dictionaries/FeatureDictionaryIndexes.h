// The two indexes of the feature dictionary: by feature enum (the primary index) and by name.
#pragma once

#include "DataModelIds.h"
#include "DictionaryIndexWithUnique.h"
#include "FeatureDictionaryEntry.h"

/// One key per entry: the feature enum of its nested id.
class FeatureEnumIndex : public DictionaryIndexWithUnique<DataModelIds::tagFeatureEnum, FeatureDictionaryEntry> {
 public:
  FeatureEnumIndex() = default;
  ~FeatureEnumIndex() override = default;
  DataModelIds::tagFeatureEnum GetKeyFromEntry(FeatureDictionaryEntry const& entry, unsigned int keyNumber,
                                               bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(DataModelIds::tagFeatureEnum const& key) const override;
  void Dump() const override {}
};

/// Key 0 the unique name; key 1, unless the feature has no default name, the name followed by
/// "-default".
class FeatureNameIndex : public DictionaryIndexWithUnique<CXString, FeatureDictionaryEntry, CXStringHashTraits> {
 public:
  FeatureNameIndex() = default;
  ~FeatureNameIndex() override = default;
  CXString GetKeyFromEntry(FeatureDictionaryEntry const& entry, unsigned int keyNumber, bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(CXString const& key) const override { return key; }
  void Dump() const override {}
};
