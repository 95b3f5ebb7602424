// Condition: the handle with which writers state one side of a MkII constraint: a feature
// compared with a value, a value set or another feature, or several such conditions joined with
// operator| into one that holds only when all of them hold. Each constructor builds the engine's
// condition class that fits its operand and shares it.
#pragma once

#include <cstdint>

#include "ConstraintEngineIds.h"
#include "DataModelIds.h"
#include "SharedPtr.h"

class ComplexConditionOptions;
class ConditionOptions;
class ConstrainableFeature;
class CXString;
class Dimension;
class IConditionMkII;
class RangeOfDimension;
class RangeOfInteger;
class ValSet;
class ValueId;

class Condition {
 public:
  using Comparison = DataModelIds::tagComparisonEnum;

  /// No condition: the neutral start of a join.
  Condition() = default;
  // A single-value condition (class code 10) with the operand as its value.
  Condition(ConstrainableFeature const& feature, Comparison comparison, DataModelIds::tagValueEnum value,
            ConditionOptions const& options);
  Condition(ConstrainableFeature const& feature, Comparison comparison, ValueId const& value,
            ConditionOptions const& options);
  Condition(ConstrainableFeature const& feature, Comparison comparison, int value, ConditionOptions const& options);
  Condition(ConstrainableFeature const& feature, Comparison comparison, RangeOfInteger const& value,
            ConditionOptions const& options);
  Condition(ConstrainableFeature const& feature, Comparison comparison, Dimension const& value,
            ConditionOptions const& options);
  Condition(ConstrainableFeature const& feature, Comparison comparison, RangeOfDimension const& value,
            ConditionOptions const& options);
  Condition(ConstrainableFeature const& feature, Comparison comparison, CXString const& value,
            ConditionOptions const& options);
  Condition(ConstrainableFeature const& feature, Comparison comparison, bool value, ConditionOptions const& options);
  /// A multi-value condition (11) with its own copy of the set.
  Condition(ConstrainableFeature const& feature, Comparison comparison, ValSet const& values,
            ConditionOptions const& options);
  /// A feature-relation condition (12): the first feature compared with the other's value.
  Condition(ConstrainableFeature const& feature, Comparison comparison, ConstrainableFeature const& other,
            ConditionOptions const& options);
  /// The same with the other feature at job level.
  Condition(ConstrainableFeature const& feature, Comparison comparison, DataModelIds::tagFeatureEnum other,
            ConditionOptions const& options);
  /// A complex condition of the two conditions' objects (shared); an empty operand adds no part.
  Condition(Condition const& left, Condition const& right, ComplexConditionOptions const& options);
  /// Holds a clone of the condition.
  explicit Condition(IConditionMkII const& condition);
  /// Holds the condition object itself, shared.
  explicit Condition(SharedPtr<IConditionMkII> const& condition);
  /// Shares the other's condition object.
  Condition(Condition const& other) = default;
  Condition& operator=(Condition const& other) = default;
  virtual ~Condition();
  virtual void Dump(bool, std::uint64_t) const {}

  /// The condition object, empty for no condition.
  SharedPtr<IConditionMkII> const& GetICondition() const { return m_condition; }
  /// The objects' IsEqual; two empty handles are equal, an empty and a full one are not.
  bool operator==(Condition const& other) const;
  /// Both hold: a complex condition whose parts are the operands' (a complex operand's parts one
  /// by one); an empty operand gives the other.
  Condition operator|(Condition const& other) const;

 private:
  SharedPtr<IConditionMkII> m_condition;
};
