// UsedBackgroundFormAttributeFilter: the settings that name the background form of a job: three
// top-level settings, the first "forms-col" item and four settings inside that item.
#include "UsedBackgroundFormAttributeFilter.h"

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ListOfValuesItemId.h"
#include "StandardAttributeFilterTest.h"

namespace {

constexpr LONG kApplyFormPages = 62;
constexpr LONG kFormsCol = 206;
constexpr LONG kFormImageShiftUnits = 77;
// These count only inside the first forms-col item; the constructor puts that item in front of
// each of them.
constexpr LONG kFirstItemFeatures[] = {71 /* form-name */, 74 /* form-cycle-start */, 75 /* forms-x-image-shift */,
                                       76 /* forms-y-image-shift */};

// The cast does not check that the enumeration has such a number.
FeatureId Feature(LONG feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }

}  // namespace

UsedBackgroundFormAttributeFilter::UsedBackgroundFormAttributeFilter(
    FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
    DataModelIds::IncludeOrExcludeFeaturesEnum features)
    : AttributeFilter(policies, contexts, features, 1, false) {
  m_settings.emplace_back(Feature(kApplyFormPages));
  m_settings.emplace_back(Feature(kFormsCol));
  m_settings.emplace_back(Feature(kFormImageShiftUnits));
  // Item index 0 stands for the first entry of the list, so the same settings in a second item are
  // not covered.
  FeatureIdWithContext firstItem(Feature(kFormsCol), ListOfValuesItemId(0));
  m_settings.push_back(firstItem);
  // Builds paths such as 206, item 0, 71. With the three top-level settings and the item itself
  // this makes eight entries.
  for (LONG feature : kFirstItemFeatures) m_settings.emplace_back(firstItem, Feature(feature));
}

// The copy carries its own m_settings, so the clone does not depend on this filter.
std::unique_ptr<AttributeFilter> UsedBackgroundFormAttributeFilter::Clone() const {
  return std::make_unique<UsedBackgroundFormAttributeFilter>(*this);
}

// The shared test receives IsFormSetting as a callback. The callback holds this, so it may only be
// used while the filter exists.
bool UsedBackgroundFormAttributeFilter::IsParticipatingInExport(SettingIdWithContext const& setting, bool) const {
  return RunStandardAttributeFilterTest(*this, setting, NonFeatureSettingRule::kByFeatureMode,
                                        [this](SettingIdWithContext const& path) { return IsFormSetting(path); });
}

bool UsedBackgroundFormAttributeFilter::IsFormSetting(SettingIdWithContext const& path) const {
  for (FeatureIdWithContext const& setting : m_settings) {
    // Two paths are equal when neither sorts before the other; only the order is needed, no
    // equality operator. A parent or child of a listed path does not match unless it is listed
    // itself.
    if (!setting.LessThan(path) && !path.LessThan(setting)) return true;
  }
  return false;
}

// Forwards to the export test, so both directions accept the same settings.
bool UsedBackgroundFormAttributeFilter::IsParticipatingInImport(SettingIdWithContext const& setting,
                                                                bool isList) const {
  return IsParticipatingInExport(setting, isList);
}
