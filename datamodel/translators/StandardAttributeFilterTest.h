// StandardAttributeFilterTest: the one shape in which most filter kinds decide their export and
// import tests from a predicate over a setting, including the inverted (exclusive) rule that
// climbs the setting's parents. Only the filter kinds include it.
#pragma once

#include <memory>
#include <type_traits>

#include "AttributeFilter.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "SettingIdWithContext.h"

/// How the standard test treats a setting that is not a feature setting.
enum class NonFeatureSettingRule {
  kByFeatureMode,       // takes part exactly when the selection is used directly
  kCapabilitiesTested,  // the predicate decides, without the context step
  kRefused,             // never takes part
};

/// Under the inclusive rule the result is the predicate (with the context step for features).
/// Under the exclusive rule a selected setting takes part only when one of its ancestors, or
/// the root taken as the job feature, is not selected.
template <class Predicate>
bool RunStandardAttributeFilterTest(AttributeFilter const& filter, SettingIdWithContext const& setting,
                                    NonFeatureSettingRule rule, Predicate const& predicate) {
  const bool inclusive = filter.GetFeatureMode() == DataModelIds::IOEFE_INCLUSIVE;
  SettingIdWithContext const* current = &setting;
  std::unique_ptr<SettingIdWithContext> parent;
  while (true) {
    bool selected;
    if (AttributeFilter::IsFeatureSetting(*current)) {
      selected = predicate(*current) && filter.IsAllowedInContextMode(AttributeFilter::AsFeaturePath(*current));
    } else if (rule == NonFeatureSettingRule::kCapabilitiesTested) {
      selected = predicate(*current);
    } else if (rule == NonFeatureSettingRule::kRefused) {
      return false;
    } else {
      return inclusive;
    }
    if (inclusive) return selected;
    if (!selected) return true;
    parent = current->GetSettingParent();
    if (!parent) return false;  // the root itself is selected
    current = parent.get();
  }
}

/// The standard test whose predicate is one question of the filter's feature policies about the
/// feature path, with the further arguments the question takes (a mode, a stock list); a setting
/// that is not a feature setting is judged by the feature mode.
template <class... Args>
bool RunStandardPolicyTest(AttributeFilter const& filter, SettingIdWithContext const& setting,
                           bool (FeaturePolicies::*question)(FeatureIdWithContext const&, Args...) const,
                           std::type_identity_t<Args>... args) {
  return RunStandardAttributeFilterTest(
      filter, setting, NonFeatureSettingRule::kByFeatureMode, [&](SettingIdWithContext const& path) {
        return (filter.GetFeaturePolicies()->*question)(AttributeFilter::AsFeaturePath(path), args...);
      });
}

/// The same for the kinds whose capabilities are tested: the question is about any setting path
/// and is asked about settings that are not feature settings too.
inline bool RunCapabilitiesTestedPolicyTest(AttributeFilter const& filter, SettingIdWithContext const& setting,
                                            bool (FeaturePolicies::*question)(SettingIdWithContext const&) const) {
  return RunStandardAttributeFilterTest(
      filter, setting, NonFeatureSettingRule::kCapabilitiesTested,
      [&](SettingIdWithContext const& path) { return (filter.GetFeaturePolicies()->*question)(path); });
}
