// CapabilitiesManager: the queries answer as for a model without any stored capability.
#include "CapabilitiesManager.h"

#include "FeatureIdWithContext.h"
#include "RangeOfInteger.h"
#include "Resolution.h"

CapabilitiesManager::CapabilitiesManager(DataModelFeatureServices& services, DataModelIds::DataModelModeEnum mode,
                                         bool allReadOnly, FeatureChangeObserverManager* featureChangeObserverManager)
    : m_pServices(&services), m_pFeatureChangeObserverManager(featureChangeObserverManager), m_bAllReadOnly(allReadOnly) {}

CapabilitiesManager::~CapabilitiesManager() = default;

SharedFeatureIdIndexedSets CapabilitiesManager::GetSupportedFeatureSets(SettingIdWithContext const&) const {
  return SharedFeatureIdIndexedSets();
}

bool CapabilitiesManager::GetIntegerRange(FeatureIdWithContext const&, int&, int&) const { return false; }

bool CapabilitiesManager::GetDimensionRange(FeatureIdWithContext const&, Dimension&, Dimension&) const { return false; }

bool CapabilitiesManager::GetSupportedResolutions(FeatureIdWithContext const&, std::vector<Resolution>& resolutions) const {
  resolutions.clear();
  return false;
}

bool CapabilitiesManager::GetListOfRanges(FeatureIdWithContext const&, std::vector<RangeOfInteger>& ranges) const {
  ranges.clear();
  return false;
}

bool CapabilitiesManager::GetSupportedValues(FeatureIdWithContext const&, std::vector<ValueId>& values) const {
  values.clear();
  return false;
}

CXString CapabilitiesManager::GetSupportedCharacters(FeatureIdWithContext const&, bool*) const { return CXString(); }

bool CapabilitiesManager::IsFeatureUserDefinable(FeatureIdWithContext const&, bool) const { return false; }
