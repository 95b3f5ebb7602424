// The generated tables of the feature dictionary as the build makes them from their TSV files:
// one plain row per feature, grouped as the dictionary adds them.
#pragma once

#include <cstddef>

#include "AttributeValue.h"
#include "CpssSyntax.h"
#include "DataModelIds.h"
#include "tlmwin/types.h"

/// One feature row. A row with a list name describes the item of the list feature `feature`
/// named `listName`; `name` is then the item's name. A row with `memberOf` set is a member of that
/// collection feature (the feature or, for a list row, its list).
struct FeatureTableRow {
  LONG feature;
  WCHAR const* name;
  WCHAR const* listName;  // null for a plain feature
  AttributeValue::AttributeValueEnum syntax;
  DataModelIds::DataModelModeEnum mode;
  DataModelIds::CapabilitySourceEnum capabilitySource;
  DataModelIds::RequiredEnum required;
  DataModelIds::MutabilityEnum mutability;
  DataModelIds::StatusEnum status;
  DataModelIds::JotfCapableEnum jotfCapable;
  DataModelIds::CodeDrivenEnum codeDriven;
  DataModelIds::SaveInDevModeEnum saveInDevMode;
  DataModelIds::LoadDevModeEnum loadFromDevMode;
  DataModelIds::SavedSettingsSupportEnum savedSettings;
  DataModelIds::LoadSettingsSupportEnum loadSettings;
  DataModelIds::SaveDefaultsSupportEnum saveDefaults;
  DataModelIds::LoadDefaultsSupportEnum loadDefaults;
  DataModelIds::DriverDefaultsSupportEnum driverDefaults;
  DataModelIds::StockListParticipateEnum stockList;
  DataModelIds::ValidateCapabilitiesEnum validateCapabilities;
  DataModelIds::KindOfFeatureEnum kind;
  DataModelIds::ParentFeatureEnum parentType;
  DataModelIds::ManagedParentEnum managedParentType;
  DataModelIds::DefaultNameEnum defaultName;
  CpssSyntax::CpssSyntaxEnum cpssSyntax;
  LONG const* sameValues;  // the features that share this one's values, in order
  std::size_t sameValueCount;
  LONG memberOf;                 // 0 unless the feature is a member of a collection
  WCHAR const* memberOfName;     // the collection's unique name; null with memberOf 0
};

/// The rows of one table, in the order they are added.
struct FeatureTable {
  FeatureTableRow const* rows;
  std::size_t count;
};

/// Every table of the feature dictionary, and the deprecated feature enums.
struct FeatureDictionaryTables {
  FeatureTable core;
  FeatureTable lanFax;
  FeatureTable media;
  FeatureTable finishing;
  FeatureTable cbrAndQnmf;
  FeatureTable misc;
  FeatureTable context;
  LONG const* deprecated;
  std::size_t deprecatedCount;

  /// The tables the build generated for the driver.
  static FeatureDictionaryTables const& Generated();
};
