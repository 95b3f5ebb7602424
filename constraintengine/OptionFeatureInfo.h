// OptionFeatureInfo: the record of a feature whose value is one option (kind 4): it compares the
// current value with a condition's value or value set, chooses replacements and removes values
// from the capabilities.
#pragma once

#include <optional>

#include "OptionBaseFeatureInfo.h"

class OptionFeatureInfo : public OptionBaseFeatureInfo {
 public:
  OptionFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine);
  ~OptionFeatureInfo() override;

  /// The id of the current value, "unspecified" (5001) when there is none; cached until the
  /// value changes.
  ValueId const& GetCurrentValueId();

  LONG EvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override;
  /// The same answer for the option value `id`, without a value to hold it.
  LONG EvaluateValueIdCondition(DataModelIds::tagComparisonEnum comparison, ValueId const& id,
                                ConditionOptions const& options) {
    return EvaluateIdCondition(comparison, true, id, options);
  }
  bool AttemptToSatisfyCondition(DataModelIds::ConditionStateEnum state, DataModelIds::tagComparisonEnum comparison,
                                 SharedValue const& value, ConditionOptions const& options, ConstraintMkII& constraint,
                                 bool skipChoice, bool force, bool recordChange, FeaturePriority& blocking) override;
  void ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options, ConstraintMkII& constraint) override;
  void ResetCurrentValueCache() override;
  /// Whether some value of the feature can make the comparison with the set true.
  virtual bool IsSetConditionSatisfiable(DataModelIds::tagComparisonEnum comparison, ValSet const& values);

 protected:
  ValueId CurrentValueId() override { return GetCurrentValueId(); }

 private:
  LONG EvaluateIdCondition(DataModelIds::tagComparisonEnum comparison, bool isId, ValueId const& id,
                           ConditionOptions const& options);

  std::optional<ValueId> m_currentValueId;
};
