// IDriverStateResult: a statement about the driver state (the current values of the data model's
// features) that a first-generation constraint wants to be true or false, and the factories that
// build one in a call.
#pragma once

#include <memory>

#include "CXString.h"
#include "DataModelIds.h"

class Dimension;
class FeatureId;
class FeatureIdWithContext;
class ValueId;

class IDriverStateResult {
 public:
  enum OperatorComparisonEnum : LONG {
    OPERATOR_EQUAL = 1,
    OPERATOR_NOT_EQUAL = 2,
    OPERATOR_LESS_OR_EQUAL = 3,
    OPERATOR_LESS = 4,
    OPERATOR_GREATER_OR_EQUAL = 5,
    OPERATOR_GREATER = 6,
  };
  enum OperatorLogicalEnum : LONG { LOGICAL_AND = 1, LOGICAL_OR = 2 };

  virtual ~IDriverStateResult() = default;
  /// A copy of the same class; the caller owns it.
  virtual std::unique_ptr<IDriverStateResult> Clone() const = 0;
  /// A combination takes the result out of the pointer and appends it; the others leave it.
  virtual void AddDriverStateResult(std::unique_ptr<IDriverStateResult>& result) = 0;

  // The factories: every result is new and the caller's. A `FeatureId` stands for the feature at
  // the root; a `FeatureIdWithContext` is used unchanged.
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelection(FeatureId const& feature, ValueId const& value,
                                                                    OperatorComparisonEnum comparison,
                                                                    ValueId const* preferredAlternate = nullptr,
                                                                    ValueId const* except = nullptr);
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelection(FeatureIdWithContext const& feature,
                                                                    ValueId const& value,
                                                                    OperatorComparisonEnum comparison,
                                                                    ValueId const* preferredAlternate = nullptr,
                                                                    ValueId const* except = nullptr);
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelection(FeatureId const& feature, int value,
                                                                    OperatorComparisonEnum comparison);
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelection(FeatureIdWithContext const& feature, int value,
                                                                    OperatorComparisonEnum comparison);
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelection(FeatureId const& feature, Dimension const& value,
                                                                    OperatorComparisonEnum comparison);
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelection(FeatureIdWithContext const& feature,
                                                                    Dimension const& value,
                                                                    OperatorComparisonEnum comparison);
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelection(FeatureId const& feature, bool value,
                                                                    OperatorComparisonEnum comparison);
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelection(FeatureIdWithContext const& feature, bool value,
                                                                    OperatorComparisonEnum comparison);
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelection(FeatureId const& feature, CXString const& value,
                                                                    OperatorComparisonEnum comparison);
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelection(FeatureIdWithContext const& feature,
                                                                    CXString const& value,
                                                                    OperatorComparisonEnum comparison);
  static std::unique_ptr<IDriverStateResult> CreateFeatureUnspecifiedSelection(FeatureId const& feature,
                                                                               OperatorComparisonEnum comparison);
  static std::unique_ptr<IDriverStateResult> CreateFeatureUnspecifiedSelection(FeatureIdWithContext const& feature,
                                                                               OperatorComparisonEnum comparison);
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelectionRelation(FeatureId const& setting,
                                                                            FeatureId const& otherSetting,
                                                                            OperatorComparisonEnum comparison);
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelectionRelation(FeatureIdWithContext const& setting,
                                                                            FeatureIdWithContext const& otherSetting,
                                                                            OperatorComparisonEnum comparison);
  /// Both results combined; an empty result when either is empty (the other is destroyed).
  static std::unique_ptr<IDriverStateResult> CreateFeatureSelectionCombination(
      std::unique_ptr<IDriverStateResult> first, std::unique_ptr<IDriverStateResult> second,
      OperatorLogicalEnum logicalOperator);
  /// Every address is valid.
  static bool Validate(FeatureIdWithContext const&) { return true; }

 protected:
  IDriverStateResult() = default;
  IDriverStateResult(IDriverStateResult const&) = default;
  IDriverStateResult& operator=(IDriverStateResult const&) = default;
};
