// The three indexes of the value dictionary: by value enum (the primary index), by feature and
// keyword, and by owning feature.
#pragma once

#include "DataModelIds.h"
#include "DictionaryIndexWithDuplicate.h"
#include "DictionaryIndexWithUnique.h"
#include "ValueDictionaryEntry.h"

/// One key per entry: its value enum.
class ValueEnumIndex : public DictionaryIndexWithUnique<DataModelIds::tagValueEnum, ValueDictionaryEntry> {
 public:
  ValueEnumIndex() = default;
  ~ValueEnumIndex() override = default;
  DataModelIds::tagValueEnum GetKeyFromEntry(ValueDictionaryEntry const& entry, unsigned int keyNumber,
                                             bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(DataModelIds::tagValueEnum const& key) const override;
  void Dump() const override {}
};

/// One key per owning feature: the feature enum as at least five digits, then the keyword.
class ValueNameIndex : public DictionaryIndexWithUnique<CXString, ValueDictionaryEntry, CXStringHashTraits> {
 public:
  ValueNameIndex() = default;
  ~ValueNameIndex() override = default;
  /// "%.5d%s": feature 45 and "collated" give "00045collated".
  CXString MakeKeyValue(DataModelIds::tagFeatureEnum feature, CXString const& name) const;
  CXString GetKeyFromEntry(ValueDictionaryEntry const& entry, unsigned int keyNumber, bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(CXString const& key) const override { return key; }
  void Dump() const override {}
};

/// One key per owning feature: its feature enum.
class ValueFeatureEnumIndex
    : public DictionaryIndexWithDuplicate<DataModelIds::tagFeatureEnum, ValueDictionaryEntry> {
 public:
  ValueFeatureEnumIndex() = default;
  ~ValueFeatureEnumIndex() override = default;
  /// The key under which `entry` is held for `feature`: the feature's enum.
  DataModelIds::tagFeatureEnum GetKeyFromEntryForFeature(ValueDictionaryEntry const& entry,
                                                         FeatureId const& feature) const;
  DataModelIds::tagFeatureEnum GetKeyFromEntry(ValueDictionaryEntry const& entry, unsigned int keyNumber,
                                               bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(DataModelIds::tagFeatureEnum const& key) const override;
  void Dump() const override {}
};
