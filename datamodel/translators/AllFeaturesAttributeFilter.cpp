// AllFeaturesAttributeFilter: every setting, or with contexts excluded every setting whose leaf
// is not a CPSS context parent; the feature mode plays no part.
#include "AllFeaturesAttributeFilter.h"

#include "FeatureId.h"
#include "SettingIdWithContext.h"

AllFeaturesAttributeFilter::AllFeaturesAttributeFilter(FeaturePolicies const* policies,
                                                       DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                       DataModelIds::IncludeOrExcludeFeaturesEnum features,
                                                       bool passesEverySetting)
    : AttributeFilter(policies, contexts, features, 3, passesEverySetting) {}

std::unique_ptr<AttributeFilter> AllFeaturesAttributeFilter::Clone() const {
  return std::make_unique<AllFeaturesAttributeFilter>(*this);
}

bool AllFeaturesAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  if (GetContextMode() != DataModelIds::IOECONTEXT_EXCLUSIVE) return true;
  SettingId const& leaf = setting.GetSetting();
  if (leaf.GetAttributeIdType() != AttributeId::AIE_FEATUREID) return true;
  return static_cast<FeatureId const&>(leaf).GetParentFeatureTypeEnum() != DataModelIds::PFE_CPSS_CONTEXT_PARENT;
}

bool AllFeaturesAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const {
  return IsParticipatingInExport(setting, isList);
}
