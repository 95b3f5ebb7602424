// Expression: the computed side of a calculated condition, A op B over two features' integer
// values (add, subtract, multiply, divide, percent), and how to make it take a value by changing
// the operand of lower priority.
#pragma once

#include <cstdint>
#include <vector>

#include "CXString.h"
#include "ConstrainableFeature.h"
#include "ConstraintEngineIds.h"
#include "FeaturePriority.h"
#include "IConditionMkII.h"
#include "SharedPtr.h"

class AttributeValue;
class ConditionOptions;
class ConstraintEngineMkII;
class ConstraintMkII;
class FeatureInfo;

class Expression {
 public:
  enum OperatorEnum : LONG {
    OPERATOR_ADD = 100,
    OPERATOR_SUBTRACT = 101,
    OPERATOR_MULTIPLY = 102,
    OPERATOR_DIVIDE = 103,
    OPERATOR_PERCENT = 104,
  };
  /// How many operand records carry their change mark.
  enum ValueChangeEnum : LONG { EVCE_NONE_CHANGED = 200, EVCE_ONE_CHANGED = 201, EVCE_BOTH_CHANGED = 202 };

  using SharedValue = SharedPtr<AttributeValue>;

  /// Two job features, no records, OPERATOR_ADD.
  Expression();
  /// Copies both operands; no records.
  Expression(ConstrainableFeature const& left, OperatorEnum op, ConstrainableFeature const& right);
  /// Shares the operands and the records.
  Expression(Expression const& other) = default;
  Expression& operator=(Expression const& other) = default;
  virtual ~Expression();

  virtual bool DoesFeatureParticipate(FeatureIdWithContext const& feature) const;
  virtual bool DoesContextParticipate(FeatureIdWithContext const& context) const;
  virtual bool AreFeaturesSupported() const;
  virtual bool AreFeaturesApplicable() const;
  /// Either operand record carries its change mark.
  virtual bool IsValueChanged() const;
  virtual void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const;
  /// The left record's priority when lower than the right's, else the right's.
  virtual FeaturePriority GetLowestNaturalPriority() const;
  virtual FeaturePriority GetLowestPriority() const;
  virtual void GetRepresentedFeatures(IConditionMkII::RepresentedFeatureGroups& groups) const;
  /// The left record at `index`, the right at the next; `index` advances by two.
  virtual void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records, unsigned int& index,
                          bool flag);
  virtual Expression Clone() const { return *this; }
  /// New copies of the operands, no records.
  virtual Expression CloneToPreSpecializeState() const;
  virtual bool IsEqual(Expression const& other) const;
  /// Lets the engine's host intern both operands.
  virtual void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority);
  virtual void ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag);
  /// Makes the expression take `target` by changing one operand (the one of lower priority) and
  /// keeping the other; false when an operand is unsupported, the new operand value has no value
  /// (a zero divisor, outside the int range) or the changed record refuses.
  virtual bool AttemptToSatisfyExpression(ConstraintEngineMkII* engine, DataModelIds::ConditionStateEnum state,
                                          DataModelIds::tagComparisonEnum comparison, SharedValue const& target,
                                          ConditionOptions const& options, ConstraintMkII& constraint, bool flag,
                                          bool forced, FeaturePriority& blocking);
  virtual void Dump(bool, std::uint64_t) const {}

  /// The value of A op B, empty when an operand is unsupported, unspecified or not an integer, a
  /// divisor is 0, or the result lies outside the int range.
  SharedValue EvaluateExpression() const;
  ValueChangeEnum HasValueChanged() const;
  /// "OPERATOR_ADD" and so on; "[not cached]!" for any other value.
  static CXString GetDebugDisplayStringForOperatorEnum(OperatorEnum op);

  OperatorEnum GetOperator() const { return m_eOperator; }
  /// Both operands have their records (a feature without a record class leaves one empty).
  bool HasRecords() const { return m_leftRecord.Get() && m_rightRecord.Get(); }
  SharedPtr<FeatureInfo> GetLeftFeatureInfo() const { return m_leftRecord; }
  SharedPtr<FeatureInfo> GetRightFeatureInfo() const { return m_rightRecord; }

 private:
  SharedPtr<ConstrainableFeature> m_left;
  SharedPtr<ConstrainableFeature> m_right;
  SharedPtr<FeatureInfo> m_leftRecord;
  SharedPtr<FeatureInfo> m_rightRecord;
  OperatorEnum m_eOperator = OPERATOR_ADD;
};
