// Condition: the constructors that pick the condition class by operand, and joining conditions.
#include "Condition.h"

#include "BooleanValue.h"
#include "CXString.h"
#include "ComplexCondition.h"
#include "ComplexConditionOptions.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "Dimension.h"
#include "DimensionValue.h"
#include "FeatureRelationCondition.h"
#include "IntegerValue.h"
#include "MultiValueCondition.h"
#include "RangeOfDimension.h"
#include "RangeOfInteger.h"
#include "RangeOfIntegerValue.h"
#include "SingleValueCondition.h"
#include "StringValue.h"
#include "ValSet.h"
#include "ValueId.h"

namespace {

template <class Made, class... Args>
SharedPtr<IConditionMkII> Make(Args const&... args) {
  return SharedPtr<IConditionMkII>(new Made(args...));
}

}  // namespace

Condition::Condition(ConstrainableFeature const& feature, Comparison comparison, DataModelIds::tagValueEnum value,
                     ConditionOptions const& options)
    : m_condition(Make<SingleValueCondition>(feature, comparison, ValueId(value), options)) {}

Condition::Condition(ConstrainableFeature const& feature, Comparison comparison, ValueId const& value,
                     ConditionOptions const& options)
    : m_condition(Make<SingleValueCondition>(feature, comparison, value, options)) {}

Condition::Condition(ConstrainableFeature const& feature, Comparison comparison, int value,
                     ConditionOptions const& options)
    : m_condition(Make<SingleValueCondition>(feature, comparison, IntegerValue(value), options)) {}

Condition::Condition(ConstrainableFeature const& feature, Comparison comparison, RangeOfInteger const& value,
                     ConditionOptions const& options)
    : m_condition(Make<SingleValueCondition>(
          feature, comparison, RangeOfIntegerValue(value.GetLowerBound(), value.GetUpperBound()), options)) {}

Condition::Condition(ConstrainableFeature const& feature, Comparison comparison, Dimension const& value,
                     ConditionOptions const& options)
    : m_condition(Make<SingleValueCondition>(feature, comparison, DimensionValue(value), options)) {}

Condition::Condition(ConstrainableFeature const& feature, Comparison comparison, RangeOfDimension const& value,
                     ConditionOptions const& options)
    : m_condition(Make<SingleValueCondition>(feature, comparison, value, options)) {}

Condition::Condition(ConstrainableFeature const& feature, Comparison comparison, CXString const& value,
                     ConditionOptions const& options)
    : m_condition(Make<SingleValueCondition>(feature, comparison, StringValue(value), options)) {}

Condition::Condition(ConstrainableFeature const& feature, Comparison comparison, bool value,
                     ConditionOptions const& options)
    : m_condition(Make<SingleValueCondition>(feature, comparison, BooleanValue(value), options)) {}

Condition::Condition(ConstrainableFeature const& feature, Comparison comparison, ValSet const& values,
                     ConditionOptions const& options)
    : m_condition(Make<MultiValueCondition>(feature, comparison, values, options)) {}

Condition::Condition(ConstrainableFeature const& feature, Comparison comparison, ConstrainableFeature const& other,
                     ConditionOptions const& options)
    : m_condition(Make<FeatureRelationCondition>(feature, comparison, other, options)) {}

Condition::Condition(ConstrainableFeature const& feature, Comparison comparison, DataModelIds::tagFeatureEnum other,
                     ConditionOptions const& options)
    : m_condition(Make<FeatureRelationCondition>(feature, comparison, ConstrainableFeature(other), options)) {}

Condition::Condition(Condition const& left, Condition const& right, ComplexConditionOptions const& options)
    : m_condition(Make<ComplexCondition>(left.m_condition, right.m_condition, options)) {}

Condition::Condition(IConditionMkII const& condition) : m_condition(condition.Clone()) {}

Condition::Condition(SharedPtr<IConditionMkII> const& condition) : m_condition(condition) {}

Condition::~Condition() = default;

bool Condition::operator==(Condition const& other) const {
  if (!m_condition.Get() || !other.m_condition.Get()) return m_condition.Get() == other.m_condition.Get();
  return m_condition->IsEqual(*other.m_condition.Get());
}

Condition Condition::operator|(Condition const& other) const {
  if (!m_condition.Get()) return other;
  if (!other.m_condition.Get()) return *this;
  return Condition(*this, other, ComplexConditionOptions());
}
