// FeatureRelationCondition: one feature (the left) compared with another feature's value: equal,
// not equal, smaller, greater, or equal or not equal to its negation. Rectification changes the
// side the options and the current change single out.
#pragma once

#include "SimpleCondition.h"

class FeatureRelationCondition : public SimpleCondition {
 public:
  /// Copies both features and clones the options; class code 12.
  FeatureRelationCondition(ConstrainableFeature const& first, DataModelIds::tagComparisonEnum comparison,
                           ConstrainableFeature const& second, ConditionOptions const& options);
  /// Shares both features, both records and the options; forced result 40.
  FeatureRelationCondition(FeatureRelationCondition const& other);
  ~FeatureRelationCondition() override;

  bool DoesFeatureParticipate(FeatureIdWithContext const& feature) const override;
  bool DoesContextParticipate(FeatureIdWithContext const& context) const override;
  bool IsConditionInvalidDueToUnsupportedFeatures() override;
  ConditionExecutableStateEnum GetConditionExecutableState() override;
  bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
  bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const override;
  bool AreFeaturesApplicable() const override;
  /// 52 both values changed, 51 one of them, 50 neither.
  ValueChangeEnum IsValueChanged() const override;
  void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const override;
  void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority) override;
  DataModelIds::ConditionStateEnum EvaluateCondition() const override;
  RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                       ConstraintMkII& constraint, bool skipChoice,
                                                       RectifyConditionEnum how, FeaturePriority& blocking,
                                                       SharedPtr<IConditionMkII>& other) override;
  FeaturePriority GetLowestNaturalPriority() const override;
  FeaturePriority GetLowestPriority() const override;
  void GetRepresentedFeatures(RepresentedFeatureGroups& groups) const override;
  /// The first record, then the second, from consecutive indices.
  void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records, unsigned int& index,
                  bool flag) override;
  /// One relation per pair of contexts (one with every other, or position by position); none for
  /// containment, excluded contexts or unequal context counts of more than one.
  void GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>& results) const override;
  SharedPtr<IConditionMkII> Clone() const override;
  SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
  bool IsEqual(IConditionMkII const& other) const override;
  void ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) override;
  void Dump(bool, std::uint64_t) const override {}

  ConstrainableFeature const& GetSecondConstrainableFeature() const { return *m_second.Get(); }
  SharedPtr<FeatureInfo> GetSecondFeatureInfo() const { return m_secondRecord; }

 private:
  FeatureRelationCondition& operator=(FeatureRelationCondition const&) = delete;

  bool HasAllRecords() const override { return HasRecord() && m_secondRecord.Get(); }
  /// The relation choice of the options.
  ConditionOptions::FeatureRelationBehaviorEnum Choice() const;
  /// Whether rectification adjusts the second feature rather than the first.
  bool AdjustsSecond() const;

  SharedPtr<ConstrainableFeature> m_second;
  SharedPtr<FeatureInfo> m_secondRecord;
};
