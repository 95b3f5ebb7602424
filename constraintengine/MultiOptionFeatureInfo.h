// MultiOptionFeatureInfo: the record of a feature whose value is a list of options (kind 5). It
// compares the current set of values with a condition's set, chooses a replacement set as a
// whole, and keeps per constraint what restrictions require of the set and what preferences ask.
#pragma once

#include <map>
#include <optional>
#include <utility>

#include "FeatureInfo.h"
#include "ValSet.h"

class MultiOptionFeatureInfo : public FeatureInfo {
 public:
  /// What one constraint requires or asks of the set: a comparison with a value set.
  using ValueSetEntry = std::pair<DataModelIds::tagComparisonEnum, ValSet>;
  using EntryMap = std::map<ConstraintMkII*, ValueSetEntry>;

  MultiOptionFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine);
  ~MultiOptionFeatureInfo() override;

  bool IsValueSupported(SharedValue const& value) override;
  void ResetCachedStates() override;
  LONG EvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override;
  bool AttemptToSatisfyCondition(DataModelIds::ConditionStateEnum state, DataModelIds::tagComparisonEnum comparison,
                                 SharedValue const& value, ConditionOptions const& options, ConstraintMkII& constraint,
                                 bool skipChoice, bool force, bool recordChange, FeaturePriority& blocking) override;
  void RemoveConstraint(ConstraintMkII& constraint, bool evaluateFirst) override;
  void ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum, SharedValue const&, ConditionOptions const&,
                              ConstraintMkII&) override {}
  bool IsConditionSatisfiable(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override;
  bool AreValuesDisabled(ValSet const&, DataModelIds::tagSetIncludeOrExcludeEnum) override { return true; }
  void ResetCurrentValueCache() override;

  /// The current values; {5001} when the feature holds none.
  ValSet const& GetCurrentValueSet();
  /// The values the feature may hold, 5001 among them unless the feature is required.
  ValSet const& GetSupportedValueSet();
  bool AreAllValuesSupported(ValSet const& values);
  LONG EvaluateValueSetComparison(DataModelIds::tagComparisonEnum comparison, ValSet const& values,
                                  ConditionOptions const& options);
  bool AttemptToSatisfyValueSetCondition(DataModelIds::ConditionStateEnum state,
                                         DataModelIds::tagComparisonEnum comparison, ValSet const& values,
                                         ConditionOptions const& options, ConstraintMkII& constraint, bool skipChoice,
                                         bool force, bool recordChange, FeaturePriority& priority);
  /// 0 not acceptable, 1 acceptable and free, 2 acceptable but disabled.
  LONG TestCandidateSet(ValSet const& candidate, ValSet const& values, DataModelIds::tagComparisonEnum comparison,
                        LONG treatment);
  static bool CompareValueSets(ValSet const& a, DataModelIds::tagComparisonEnum comparison, ValSet const& b);
  bool IsSetAllowedByRestrictions(ValSet const& candidate) const;
  FeaturePriority GetValueSetDisablePriority(ValSet const& candidate) const;
  bool IsSetPreferredByOtherConstraint(ConstraintMkII const& constraint, ValSet const& values) const;
  void ApplyCapabilityRemovalForSet(DataModelIds::tagComparisonEnum comparison, ValSet const& values,
                                    ConditionOptions const& options, ConstraintMkII& constraint);
  /// Empty, or exactly {5001}.
  static bool IsUnspecifiedSet(ValSet const& values);

  EntryMap const& GetRestrictions() const { return m_restrictions; }
  EntryMap const& GetPreferences() const { return m_preferences; }

 private:
  /// The set of a value: a list's option values, an option's value; empty otherwise.
  static ValSet SetOf(SharedValue const& value);
  void SetChosenSet(ValSet const& chosen, ConstraintMkII& constraint, bool recordChange);
  void UpdateRestrictions(DataModelIds::ConditionStateEnum state, DataModelIds::tagComparisonEnum comparison,
                          ValSet const& values, LONG treatment, ConstraintMkII& constraint);
  void UpdatePreferences(DataModelIds::ConditionStateEnum state, DataModelIds::tagComparisonEnum comparison,
                         ValSet const& values, LONG treatment, ConstraintMkII& constraint);
  void PostOptionsStateChanged();

  std::optional<ValSet> m_currentValueSet;
  std::optional<ValSet> m_supportedValueSet;
  EntryMap m_restrictions;
  EntryMap m_preferences;
};
