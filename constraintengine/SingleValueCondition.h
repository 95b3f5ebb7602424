// SingleValueCondition: one constrainable feature compared with one value: an option, an
// integer, a length, a range, a text or a flag. The feature's record decides what the comparison
// means for its syntax.
#pragma once

#include "SimpleCondition.h"

class AttributeValue;
class RangeOfDimension;
class ValueId;

class SingleValueCondition : public SimpleCondition {
 public:
  /// Copies the feature, clones the value and the options; class code 10.
  SingleValueCondition(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                       AttributeValue const& value, ConditionOptions const& options);
  /// The value is the option value of the id.
  SingleValueCondition(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                       ValueId const& value, ConditionOptions const& options);
  /// The value is the range of lengths from the range's lower to its upper bound.
  SingleValueCondition(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                       RangeOfDimension const& value, ConditionOptions const& options);
  /// Shares feature, record, options and value; forced result 40.
  SingleValueCondition(SingleValueCondition const& other);
  ~SingleValueCondition() override;

  AttributeValue const& GetValue() const { return *m_value.Get(); }

  bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override;
  DataModelIds::ConditionStateEnum EvaluateCondition() const override;
  RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                       ConstraintMkII& constraint, bool flag, RectifyConditionEnum how,
                                                       FeaturePriority& blocking,
                                                       SharedPtr<IConditionMkII>& other) override;
  /// The common steps, then the treatment of unspecified when the options leave it unset.
  void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records, unsigned int& index,
                  bool flag) override;
  /// One selection of the value per context; none for containment or excluded contexts.
  void GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>& results) const override;
  SharedPtr<IConditionMkII> Clone() const override;
  /// A new condition from the feature, comparison, a clone of the value and the options.
  SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
  bool IsEqual(IConditionMkII const& other) const override;
  void Dump(bool, std::uint64_t) const override {}

  /// The value's display text.
  CXString GetValueToCompareDumpDisplayString(bool verbose) const;

 private:
  /// The state before specialisation; see SimpleCondition's.
  SingleValueCondition(SingleValueCondition const& other, PreSpecialize);

  SingleValueCondition& operator=(SingleValueCondition const&) = delete;

  SharedPtr<AttributeValue> m_value;
};
