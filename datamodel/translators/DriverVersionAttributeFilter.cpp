// DriverVersionAttributeFilter: the export and import tests of the filter of the driver-version attributes.
#include "DriverVersionAttributeFilter.h"

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "StandardAttributeFilterTest.h"

DriverVersionAttributeFilter::DriverVersionAttributeFilter(
    FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
    DataModelIds::IncludeOrExcludeFeaturesEnum features, DriverVersionAttributes::KindOfDriverDataEnum kindOfDriverData)
    : AttributeFilter(policies, contexts, features, 2, false), m_eKindOfDriverData(kindOfDriverData) {}

std::unique_ptr<AttributeFilter> DriverVersionAttributeFilter::Clone() const {
  return std::make_unique<DriverVersionAttributeFilter>(*this);
}

bool DriverVersionAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardAttributeFilterTest(
      *this, setting, NonFeatureSettingRule::kCapabilitiesTested, [this](SettingIdWithContext const& path) {
        return DriverVersionAttributes::IsDriverVersionAttributeFeatureOrChildOfOne(path, m_eKindOfDriverData);
      });
}

bool DriverVersionAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const {
  return IsParticipatingInExport(setting, isList);
}
