// CalculatedCondition: one feature X compared with a computed value A op B (an Expression).
// Rectification changes X or an operand of the expression, whichever the change marks and the
// priorities single out, and then brings the other side in line.
#pragma once

#include "Expression.h"
#include "SimpleCondition.h"

class CalculatedCondition : public SimpleCondition {
 public:
  /// Copies X, clones the options; the expression shares the given one's operands and records.
  CalculatedCondition(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                      Expression const& expression, ConditionOptions const& options,
                      DerivedClassEnum kind = DCE_CALCULATED_CONDITION);
  /// Shares X, its record, the options and the expression's operands; forced result 40.
  CalculatedCondition(CalculatedCondition const& other);
  ~CalculatedCondition() override;

  bool DoesFeatureParticipate(FeatureIdWithContext const& feature) const override;
  bool DoesContextParticipate(FeatureIdWithContext const& context) const override;
  bool IsConditionInvalidDueToUnsupportedFeatures() override;
  ConditionExecutableStateEnum GetConditionExecutableState() override;
  bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
  bool AreFeaturesApplicable() const override;
  ValueChangeEnum IsValueChanged() const override;
  void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const override;
  void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority) override;
  DataModelIds::ConditionStateEnum EvaluateCondition() const override;
  RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                       ConstraintMkII& constraint, bool flag, RectifyConditionEnum how,
                                                       FeaturePriority& blocking,
                                                       SharedPtr<IConditionMkII>& other) override;
  FeaturePriority GetLowestNaturalPriority() const override;
  FeaturePriority GetLowestPriority() const override;
  void GetRepresentedFeatures(RepresentedFeatureGroups& groups) const override;
  /// X takes the record at `index`, A and B the next two.
  void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records, unsigned int& index,
                  bool flag) override;
  /// A calculated condition reports none: the vector is emptied.
  void GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>& results) const override;
  SharedPtr<IConditionMkII> Clone() const override;
  /// A new condition of class code 17 with a fresh expression.
  SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
  bool IsEqual(IConditionMkII const& other) const override;
  void ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) override;
  void Dump(bool, std::uint64_t) const override {}

  Expression const& GetExpression() const { return m_expression; }

 private:
  CalculatedCondition& operator=(CalculatedCondition const&) = delete;

  bool HasAllRecords() const override { return HasRecord() && m_expression.HasRecords(); }
  /// Whether rectification changes the expression first (else X first).
  bool ChangesExpressionFirst() const;

  Expression m_expression;
};
