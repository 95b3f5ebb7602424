// JotfAttributeFilter: the export and import tests of the filter of the job-ticket file and the printed job ticket.
#include "JotfAttributeFilter.h"

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "StandardAttributeFilterTest.h"

JotfAttributeFilter::JotfAttributeFilter(FeaturePolicies const* policies,
                                         DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                         DataModelIds::IncludeOrExcludeFeaturesEnum features,
                                         DataModelIds::FeaturesParticipatingInFormatEnum kind)
    : AttributeFilter(policies, contexts, features, 1, false), m_eKind(kind) {}

std::unique_ptr<AttributeFilter> JotfAttributeFilter::Clone() const {
  return std::make_unique<JotfAttributeFilter>(*this);
}

bool JotfAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardAttributeFilterTest(*this, setting, NonFeatureSettingRule::kByFeatureMode,
                                        [this](SettingIdWithContext const& path) {
                                          FeatureIdWithContext const& feature = AsFeaturePath(path);
                                          if (m_eKind == DataModelIds::FPE_JOTF_FILE_FEATURES) {
                                            return GetFeaturePolicies()->IsExportableToJotf(feature);
                                          }
                                          return GetFeaturePolicies()->IsPrintedToJotf(feature);
                                        });
}

bool JotfAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return RunStandardAttributeFilterTest(*this, setting, NonFeatureSettingRule::kByFeatureMode,
                                        [this](SettingIdWithContext const& path) {
                                          FeatureIdWithContext const& feature = AsFeaturePath(path);
                                          if (m_eKind == DataModelIds::FPE_JOTF_FILE_FEATURES) {
                                            return GetFeaturePolicies()->IsImportableFromJotf(feature);
                                          }
                                          return GetFeaturePolicies()->IsPrintedToJotf(feature);
                                        });
}
