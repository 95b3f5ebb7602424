// CapabilitiesManager: what the data model knows about the device and driver capabilities.
// For now only the queries that the capability views and helpers ask, answering that no
// capability is stored; the capability settings, the search and the integration operations
// join it with the data-model manager.
#pragma once

#include <vector>

#include "CXString.h"
#include "DataModelIds.h"
#include "SharedFeatureIdIndexedSets.h"
#include "ValueId.h"

class DataModelFeatureServices;
class Dimension;
class FeatureChangeObserverManager;
class FeatureIdWithContext;
class RangeOfInteger;
class Resolution;
class SettingIdWithContext;

class CapabilitiesManager {
 public:
  CapabilitiesManager(DataModelFeatureServices& services, DataModelIds::DataModelModeEnum mode, bool allReadOnly,
                      FeatureChangeObserverManager* featureChangeObserverManager);
  CapabilitiesManager(CapabilitiesManager const&) = delete;
  CapabilitiesManager& operator=(CapabilitiesManager const&) = delete;
  virtual ~CapabilitiesManager();

  /// The supported-feature sets of a context.
  virtual SharedFeatureIdIndexedSets GetSupportedFeatureSets(SettingIdWithContext const& context) const;
  /// The integer range; true when found (min and max are then written).
  virtual bool GetIntegerRange(FeatureIdWithContext const& feature, int& min, int& max) const;
  virtual bool GetDimensionRange(FeatureIdWithContext const& feature, Dimension& min, Dimension& max) const;
  /// Empties the vector, then fills it with the supported resolutions; true when found.
  virtual bool GetSupportedResolutions(FeatureIdWithContext const& feature, std::vector<Resolution>& resolutions) const;
  /// Empties the vector, then fills it with the allowed integer ranges; true when found.
  virtual bool GetListOfRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger>& ranges) const;
  /// The supported option values in their stored order; true when found.
  virtual bool GetSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) const;
  /// The allowed characters; `found` is written when not null.
  virtual CXString GetSupportedCharacters(FeatureIdWithContext const& feature, bool* found) const;
  /// Whether the feature's setting parent lets the user define values of it.
  virtual bool IsFeatureUserDefinable(FeatureIdWithContext const& feature, bool flag) const;

 private:
  DataModelFeatureServices* m_pServices;
  FeatureChangeObserverManager* m_pFeatureChangeObserverManager;
  bool m_bAllReadOnly;
};
