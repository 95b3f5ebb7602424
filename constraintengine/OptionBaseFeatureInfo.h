// OptionBaseFeatureInfo: the part shared by the records of features whose value is one or more
// options of an enumerated list: the value table (each value with the constraints that disable
// it), the values that preference constraints ask for, choosing a value against a value set, the
// restriction bookkeeping, capability removal and the interpreted states of the values.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "FeatureInfo.h"
#include "ValueId.h"

class OptionBaseFeatureInfo : public FeatureInfo {
 public:
  using ValueTable = std::map<ValueId, ConstraintSet>;

  ~OptionBaseFeatureInfo() override;

  bool IsValueSupported(SharedValue const& value) override;
  void ResetCachedStates() override;
  void UpdateDisableState(DataModelIds::ConditionStateEnum state, ConstraintMkII& constraint, ValSet const& values,
                          DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude) override;
  void RemoveConstraint(ConstraintMkII& constraint, bool evaluateFirst) override;
  bool IsConditionSatisfiable(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override;
  bool AreValuesDisabled(ValSet const& values, DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude) override;

  /// Every value the feature may take with the constraints that disable it; built on first use
  /// from the host's list of values (and "unspecified" unless the feature is required).
  virtual ValueTable& GetValueTable();

  bool IsAnyValueSupported(ValSet const& values);
  bool DoesSetCoverAllValues(ValSet const& values);
  /// The feature's value cannot be chosen otherwise.
  bool IsValueChoiceFixed();
  /// The values that preference constraints ask for.
  ValueTable const& GetPreferredValues() const { return m_preferredValues; }

  /// Chooses and sets a value so that the comparison with the set reaches the state; false with
  /// the blocking priority when no acceptable free value exists and force is clear.
  bool AttemptToSatisfyValueSetCondition(DataModelIds::ConditionStateEnum state,
                                         DataModelIds::tagComparisonEnum comparison, ValSet const& values,
                                         ConditionOptions const& options, ConstraintMkII& constraint, bool skipChoice,
                                         bool force, bool recordChange, FeaturePriority& priority);
  void ApplyCapabilityRemovalForSet(DataModelIds::tagComparisonEnum comparison, ValSet const& values,
                                    ConstraintMkII& constraint);
  /// Appends one state per value, in order; with messages, also the combined texts.
  void GetOptionValueStates(std::vector<ValueId> const& values, std::vector<InterpretedState>& states,
                            bool withMessages, CXString& restriction, CXString& information);

  /// 0 the candidate does not satisfy the condition, 1 acceptable and free, 2 acceptable and disabled.
  LONG TestCandidateValue(ValueId const& value, ValSet const& values, bool mustBeInside, LONG treatment);
  /// The highest of the lowest priorities of the constraints disabling the value.
  FeaturePriority GetValueDisablePriority(ValueId const& value);
  void UpdatePreferredValues(DataModelIds::ConditionStateEnum state, DataModelIds::tagComparisonEnum comparison,
                             ValSet const& values, ConstraintMkII& constraint);
  void UpdateValueRestrictions(DataModelIds::ConditionStateEnum state, DataModelIds::tagComparisonEnum comparison,
                               ValSet const& values, ConstraintMkII& constraint);

  /// The value's id, "unspecified" (5001) for no value or an unspecified one; false when the value
  /// is not an option value naming a value id.
  static bool ValueIdOf(SharedValue const& value, ValueId& id);
  /// A record's current value id, "unspecified" when it holds none.
  static ValueId CurrentValueIdOf(FeatureInfo& record);
  /// The set's values in ascending order.
  static std::vector<ValueId> ValuesOf(ValSet const& values);

 protected:
  OptionBaseFeatureInfo(FeatureInfoKindEnum kind, FeatureIdWithContext const& address, ConstraintEngineMkII* engine);

  /// The id of the current value, "unspecified" when there is none.
  virtual ValueId CurrentValueId();
  /// Replaces the table by one holding only the value (a fixed feature).
  void ReplaceValueTableBy(ValueId const& value);

 private:
  /// Sets the value on behalf of the constraint, under a deferral of notifications.
  void SetChosenValue(AttributeValue const& value, ConstraintMkII& constraint, bool recordChange);
  /// Adds or removes the constraint in the value's set (and the unspecified-disable set for 5001).
  bool UpdateValue(ValueId const& value, ConstraintSet& set, ConstraintMkII& constraint, bool add);
  void PostOptionsStateChanged();

  std::unique_ptr<ValueTable> m_valueTable;
  ValueTable m_preferredValues;
};
