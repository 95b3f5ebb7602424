// AttributeFilter: the operations every filter kind shares unless it overrides them.
#include "AttributeFilter.h"

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "SettingIdWithContext.h"

// Supplies the answers a filter kind gives unless it overrides them: no unspecified value is
// written and no feature-list item is restricted. Two further predicates pick out managed parents,
// building on IsFeatureSetting and on IsAllowedInContextMode, which reads the context mode stored
// here at construction. The policies pointer is kept without a copy or ownership, so its object
// has to outlive the filter's use of it.
AttributeFilter::AttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                 DataModelIds::IncludeOrExcludeFeaturesEnum features, int kindOfData,
                                 bool passesEverySetting)
    : m_pPolicies(policies),
      m_eContextMode(contexts),
      m_eFeatureMode(features),
      m_iKindOfData(kindOfData),
      m_bPassesEverySetting(passesEverySetting) {}

AttributeFilter::~AttributeFilter() = default;

bool AttributeFilter::IsWrittenWhenUnspecified(Settings const&, Attribute const&) const { return false; }

bool AttributeFilter::RestrictsFeatureListItems() const { return false; }

bool AttributeFilter::IsFeatureListItemParticipatingInExport(SettingIdWithContext const&, SettingIdWithContext const&,
                                                             FeatureId const&) const {
  return true;
}

bool AttributeFilter::IsFeatureListItemParticipatingInImport(SettingIdWithContext const&, SettingIdWithContext const&,
                                                             FeatureId const&) const {
  return true;
}

bool AttributeFilter::IsParentToUnspecifyIfNotFound(FeatureIdWithContext const& setting) const {
  // A path whose leaf is not a feature is turned away before its managed-parent type is read.
  if (!IsFeatureSetting(setting)) return false;
  return setting.GetFeatureId().GetManagedParentTypeEnum() == DataModelIds::MPE_MANAGED_PARENT &&
         IsAllowedInContextMode(setting);
}

bool AttributeFilter::IsListReplacedWholesaleOnImport(FeatureIdWithContext const& setting) const {
  // The qualified call bypasses virtual dispatch, so a derived kind that overrides the unspecify
  // test does not thereby change which lists are emptied. A PFE_CPSS_CONTEXT_PARENT feature gives
  // false here in either context mode.
  return AttributeFilter::IsParentToUnspecifyIfNotFound(setting) &&
         setting.GetFeatureId().GetParentFeatureTypeEnum() == DataModelIds::PFE_CONTEXT_PARENT;
}

bool AttributeFilter::IsInFilterFeatureList(SettingIdWithContext const&) const { return false; }

bool AttributeFilter::IsAllowedInContextMode(FeatureIdWithContext const& setting) const {
  // Both halves must hold to refuse: in exclusive mode a PFE_CONTEXT_PARENT feature still passes.
  return !(m_eContextMode == DataModelIds::IOECONTEXT_EXCLUSIVE &&
           setting.GetFeatureId().GetParentFeatureTypeEnum() == DataModelIds::PFE_CPSS_CONTEXT_PARENT);
}

bool AttributeFilter::IsFeatureSetting(SettingIdWithContext const& setting) {
  return setting.GetPathKind() == AttributeId::AIE_FEATUREID;
}

FeatureIdWithContext const& AttributeFilter::AsFeaturePath(SettingIdWithContext const& setting) {
  // Paths of kind 1 are always feature paths: the kind is fixed by the class.
  return static_cast<FeatureIdWithContext const&>(setting);
}
