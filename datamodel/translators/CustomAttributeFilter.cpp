// CustomAttributeFilter: a setting takes part when its path matches the side's set of ids in
// the side's match mode; mode 3 runs through the standard test, the others decide at once.
#include "CustomAttributeFilter.h"

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "StandardAttributeFilterTest.h"

namespace {

bool IsListItem(AttributeId const& id) { return id.GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID; }

}  // namespace

CustomAttributeFilter::CustomAttributeFilter(FeaturePolicies const* policies,
                                             DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                             DataModelIds::IncludeOrExcludeFeaturesEnum features)
    : AttributeFilter(policies, contexts, features, 1, false) {}

CustomAttributeFilter::CustomAttributeFilter(CustomAttributeFilter const& other) = default;

std::unique_ptr<AttributeFilter> CustomAttributeFilter::Clone() const {
  // The sets hold shared ids that never change, so sharing them keeps the clone independent.
  return std::unique_ptr<AttributeFilter>(new CustomAttributeFilter(*this));
}

void CustomAttributeFilter::SetExportAttributes(std::vector<SharedAttributeId> const& ids, int matchMode, int depth) {
  m_exportAttributes.insert(ids.begin(), ids.end());
  m_iExportMatchMode = matchMode;
  m_iExportDepth = depth;
}

void CustomAttributeFilter::SetImportAttributes(std::vector<SharedAttributeId> const& ids, int matchMode, int depth) {
  m_importAttributes.insert(ids.begin(), ids.end());
  m_iImportMatchMode = matchMode;
  m_iImportDepth = depth;
}

bool CustomAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return Test(setting, m_exportAttributes, m_iExportMatchMode, m_iExportDepth);
}

bool CustomAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting, bool) const {
  return Test(setting, m_importAttributes, m_iImportMatchMode, m_iImportDepth);
}

bool CustomAttributeFilter::Matches(SettingIdWithContext const& setting, AttributeIdSet const& ids, int mode,
                                    int depth) {
  if (mode == MATCH_LEAF) return ids.count(static_cast<AttributeId const&>(setting.GetSetting())) != 0;
  if (mode != MATCH_FIRST && mode != MATCH_ALL && mode != MATCH_DEPTH) return false;
  int seen = 0;
  for (SettingIdWithContextIterator it = setting.GetIterator(); it.MoreAttributeIds();) {
    AttributeId const& element = it.GetNext();
    if (IsListItem(element)) continue;
    if (mode == MATCH_DEPTH && seen >= depth) break;
    ++seen;
    const bool present = ids.count(element) != 0;
    if (mode == MATCH_FIRST) return present;
    if (!present) return false;
  }
  if (mode == MATCH_FIRST) {
    // A path of list items only stands for the job itself.
    return ids.count(static_cast<AttributeId const&>(FeatureId::GetConstantFeatureId(DataModelIds::FE_TLMD_JOB))) != 0;
  }
  return true;
}

bool CustomAttributeFilter::Test(SettingIdWithContext const& setting, AttributeIdSet const& ids, int mode,
                                 int depth) const {
  if (mode == MATCH_ALL) {
    return RunStandardAttributeFilterTest(
        *this, setting, NonFeatureSettingRule::kCapabilitiesTested,
        [&ids, depth](SettingIdWithContext const& path) { return Matches(path, ids, MATCH_ALL, depth); });
  }
  const bool wanted = GetFeatureMode() == DataModelIds::IOEFE_INCLUSIVE;
  const bool match = Matches(setting, ids, mode, depth);
  if (match != wanted) return false;
  return !IsFeatureSetting(setting) || IsAllowedInContextMode(AsFeaturePath(setting));
}
