// The three indexes of the capability dictionary: by feature and capability type (the primary
// index), by capability name, and by feature.
#pragma once

#include <cstdint>

#include "CapabilityDictionaryEntry.h"
#include "DataModelIds.h"
#include "DictionaryIndexWithDuplicate.h"
#include "DictionaryIndexWithUnique.h"

/// One key per row: the feature enum and the capability type in one number (the look-ups by
/// feature and type run on every capability read, so no text is built for them).
class CapabilityEnumAndTypeIndex
    : public DictionaryIndexWithUnique<std::uint64_t, CapabilityDictionaryEntry> {
 public:
  CapabilityEnumAndTypeIndex() = default;
  ~CapabilityEnumAndTypeIndex() override = default;
  /// The feature's 32 bits above the type's.
  static std::uint64_t MakeKey(DataModelIds::tagFeatureEnum feature, DataModelIds::CapabilityTypeEnum type) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(feature)) << 32) |
           static_cast<std::uint32_t>(type);
  }
  /// The key as text, "%.5d%.5d": feature 43 and CAPTYPE_INT_RANGE give "0004324002".
  CXString MakeKeyValue(DataModelIds::tagFeatureEnum feature, DataModelIds::CapabilityTypeEnum type) const;
  std::uint64_t GetKeyFromEntry(CapabilityDictionaryEntry const& entry, unsigned int keyNumber,
                                bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(std::uint64_t const& key) const override;
  void Dump() const override {}
};

/// One key per row: its unique name.
class CapabilityNameIndex : public DictionaryIndexWithUnique<CXString, CapabilityDictionaryEntry, CXStringHashTraits> {
 public:
  CapabilityNameIndex() = default;
  ~CapabilityNameIndex() override = default;
  CXString GetKeyFromEntry(CapabilityDictionaryEntry const& entry, unsigned int keyNumber,
                           bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(CXString const& key) const override { return key; }
  void Dump() const override {}
};

/// One key per row: its feature enum.
class CapabilityEnumIndex
    : public DictionaryIndexWithDuplicate<DataModelIds::tagFeatureEnum, CapabilityDictionaryEntry> {
 public:
  CapabilityEnumIndex() = default;
  ~CapabilityEnumIndex() override = default;
  DataModelIds::tagFeatureEnum GetKeyFromEntry(CapabilityDictionaryEntry const& entry, unsigned int keyNumber,
                                               bool& moreKeys) const override;
  CXString GetKeyNameForDebugDisplay(DataModelIds::tagFeatureEnum const& key) const override;
  void Dump() const override {}
};
