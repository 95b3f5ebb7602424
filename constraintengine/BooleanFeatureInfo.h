// BooleanFeatureInfo: the record of a flag feature (kind 0). It chooses true or false through the
// scalar procedure and keeps the capability side itself: a capability constraint that removes a
// value joins that value's removed-value set.
#pragma once

#include <optional>
#include <set>

#include "ScalarFeatureInfo.h"

class BooleanFeatureInfo : public ScalarFeatureInfo {
 public:
  using RemovedSet = std::set<ConstraintMkII const*>;

  BooleanFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine);
  ~BooleanFeatureInfo() override;

  bool IsValueSupported(SharedValue const& value) override;
  void ResetCachedStates() override;
  LONG EvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override;
  void ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options, ConstraintMkII& constraint) override;
  bool IsConditionSatisfiable(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                              ConditionOptions const& options) override;
  void ResetCurrentValueCache() override;

  bool GetCurrentBooleanValue();
  bool IsValueUnrestricted(bool flag) const;
  RemovedSet const& GetRemovedSet(bool flag) const { return flag ? m_trueRemoved : m_falseRemoved; }

 protected:
  AttributeValue::AttributeValueEnum OwnValueKind() const override { return AttributeValue::AVTE_BOOLEAN; }
  bool IsCurrentPreferredByOtherConstraint(ConstraintMkII const& constraint) override;
  LONG TestCandidateValue(SharedValue const& candidate, SharedValue const& operand,
                          DataModelIds::tagComparisonEnum comparison, LONG treatment) override;
  FeaturePriority GetCandidatePriority(SharedValue const& candidate) override;
  std::vector<Candidate> GetLastResortCandidates(SharedValue const& operand,
                                                 DataModelIds::tagComparisonEnum comparison) override;
  SharedValue GetUnspecifiedPlaceholder() const override;

 private:
  RemovedSet m_trueRemoved;
  RemovedSet m_falseRemoved;
  std::optional<bool> m_currentFlag;
};
