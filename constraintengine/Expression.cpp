// Expression: integer arithmetic over two operand records, computed exactly in 64 bits (a quotient
// rounded once, halves away from zero) and refused when it leaves the int range or divides by zero.
#include "Expression.h"

#include <limits>
#include <optional>

#include "AttributeValue.h"
#include "ConditionOptions.h"
#include "ConstraintEngineMkII.h"
#include "FeatureInfo.h"
#include "IConstraintEngineMkIIHost.h"
#include "IntegerValue.h"
#include "SimpleCondition.h"

using namespace DataModelIds;

namespace {

using Result = std::optional<int>;

/// The value when it fits an int.
Result InRange(std::int64_t value) {
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

/// numerator ÷ denominator, divided once and rounded to the nearest integer with halves away from
/// zero; no value for a zero divisor or a result outside the int range. Taken from the exact
/// remainder: a quotient through double precision can land just below an exact half.
Result Quotient(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return std::nullopt;
  std::int64_t quotient = numerator / denominator;
  std::int64_t const remainder = numerator % denominator;
  // |remainder| < |denominator| <= 2^31, so twice it cannot overflow.
  std::int64_t const twice = 2 * (remainder < 0 ? -remainder : remainder);
  if (twice >= (denominator < 0 ? -denominator : denominator)) quotient += (numerator < 0) != (denominator < 0) ? -1 : 1;
  return InRange(quotient);
}

/// The integer of a present, specified integer value.
std::optional<std::int64_t> IntegerOf(Expression::SharedValue const& value) {
  if (!value.Get() || !value->IsSpecified() || value->GetAttributeValueType() != AttributeValue::AVTE_INTEGER) {
    return std::nullopt;
  }
  return static_cast<IntegerValue const*>(value.Get())->GetInteger();
}

FeaturePriority const& Lower(FeaturePriority const& left, FeaturePriority const& right) {
  return left < right ? left : right;
}

}  // namespace

Expression::Expression() : m_left(new ConstrainableFeature), m_right(new ConstrainableFeature) {}

Expression::Expression(ConstrainableFeature const& left, OperatorEnum op, ConstrainableFeature const& right)
    : m_left(new ConstrainableFeature(left)), m_right(new ConstrainableFeature(right)), m_eOperator(op) {}

Expression::~Expression() = default;

// ---- Participation and bookkeeping ----

bool Expression::DoesFeatureParticipate(FeatureIdWithContext const& feature) const {
  if (m_leftRecord.Get() && m_rightRecord.Get()) {
    return m_rightRecord->GetFeatureIdWithContext().IsEqual(feature) ||
           m_leftRecord->GetFeatureIdWithContext().IsEqual(feature);
  }
  return m_left->IsRepresented(feature) || m_right->IsRepresented(feature);
}

bool Expression::DoesContextParticipate(FeatureIdWithContext const& context) const {
  return m_left->IsContextInvolved(context) || m_right->IsContextInvolved(context);
}

bool Expression::AreFeaturesSupported() const {
  return HasRecords() && m_leftRecord->IsSupported() && m_rightRecord->IsSupported();
}

bool Expression::AreFeaturesApplicable() const {
  return HasRecords() && m_leftRecord->IsApplicableInMode() && m_rightRecord->IsApplicableInMode() &&
         m_leftRecord->IsManagedParentSpecified() && m_rightRecord->IsManagedParentSpecified();
}

bool Expression::IsValueChanged() const { return HasValueChanged() != EVCE_NONE_CHANGED; }

Expression::ValueChangeEnum Expression::HasValueChanged() const {
  if (!HasRecords()) return EVCE_NONE_CHANGED;
  int const changed = (m_leftRecord->IsUserChanged() ? 1 : 0) + (m_rightRecord->IsUserChanged() ? 1 : 0);
  return changed == 2 ? EVCE_BOTH_CHANGED : changed == 1 ? EVCE_ONE_CHANGED : EVCE_NONE_CHANGED;
}

void Expression::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const {
  features.push_back(m_left->GetFeatureId());
  features.push_back(m_right->GetFeatureId());
}

FeaturePriority Expression::GetLowestNaturalPriority() const {
  if (!HasRecords()) return FeaturePriority();
  return Lower(m_leftRecord->GetNaturalPriority(), m_rightRecord->GetNaturalPriority());
}

FeaturePriority Expression::GetLowestPriority() const {
  if (!HasRecords()) return FeaturePriority();
  return Lower(m_leftRecord->GetPriority(), m_rightRecord->GetPriority());
}

void Expression::GetRepresentedFeatures(IConditionMkII::RepresentedFeatureGroups& groups) const {
  SimpleCondition::AppendRepresentedGroup(*m_left.Get(), groups);
  SimpleCondition::AppendRepresentedGroup(*m_right.Get(), groups);
}

void Expression::Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records,
                            unsigned int& index, bool) {
  for (SharedPtr<FeatureInfo>* record : {&m_leftRecord, &m_rightRecord}) {
    if (index >= records.size()) return;
    *record = records[index++];
    (*record)->AddParticipatingConstraint(constraint);
  }
}

Expression Expression::CloneToPreSpecializeState() const {
  return Expression(*m_left.Get(), m_eOperator, *m_right.Get());
}

bool Expression::IsEqual(Expression const& other) const {
  if (&other == this) return true;
  if (other.m_eOperator != m_eOperator) return false;
  if (m_leftRecord.Get() && m_rightRecord.Get() && other.m_leftRecord.Get() && other.m_rightRecord.Get()) {
    return m_leftRecord->GetFeatureIdWithContext().IsEqual(other.m_leftRecord->GetFeatureIdWithContext()) &&
           m_rightRecord->GetFeatureIdWithContext().IsEqual(other.m_rightRecord->GetFeatureIdWithContext());
  }
  return *m_left.Get() == *other.m_left.Get() && *m_right.Get() == *other.m_right.Get();
}

void Expression::Initialize(ConstraintEngineMkII* engine, ObserverPriorityEnum) {
  if (!engine) return;
  engine->GetHost().InternConstrainableFeature(m_left);
  engine->GetHost().InternConstrainableFeature(m_right);
}

void Expression::ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) {
  if (m_leftRecord.Get()) m_leftRecord->RemoveConstraint(constraint, flag);
  if (m_rightRecord.Get()) m_rightRecord->RemoveConstraint(constraint, flag);
}

// ---- Arithmetic ----

Expression::SharedValue Expression::EvaluateExpression() const {
  if (!AreFeaturesSupported()) return {};
  if (!m_leftRecord->HasCurrentValue() || !m_rightRecord->HasCurrentValue()) return {};
  std::optional<std::int64_t> const a = IntegerOf(m_leftRecord->GetCurrentValue());
  std::optional<std::int64_t> const b = IntegerOf(m_rightRecord->GetCurrentValue());
  if (!a || !b) return {};
  Result value;
  switch (m_eOperator) {
    case OPERATOR_ADD: value = InRange(*a + *b); break;
    case OPERATOR_SUBTRACT: value = InRange(*a - *b); break;
    case OPERATOR_MULTIPLY: value = InRange(*a * *b); break;
    case OPERATOR_DIVIDE: value = Quotient(*a, *b); break;
    case OPERATOR_PERCENT: value = Quotient(100 * *a, *b); break;
    default: value = 0; break;
  }
  if (!value) return {};
  return SharedValue(new IntegerValue(*value));
}

bool Expression::AttemptToSatisfyExpression(ConstraintEngineMkII*, ConditionStateEnum state,
                                            tagComparisonEnum comparison, SharedValue const& target,
                                            ConditionOptions const& options, ConstraintMkII& constraint, bool,
                                            bool forced, FeaturePriority& blocking) {
  if (state == CSE_INVALID) {  // withdraw from both operands
    m_leftRecord->AttemptToSatisfyCondition(CSE_INVALID, comparison, target, options, constraint, false, true, true,
                                            blocking);
    m_rightRecord->AttemptToSatisfyCondition(CSE_INVALID, comparison, target, options, constraint, false, true, true,
                                             blocking);
    return true;
  }
  if (!AreFeaturesSupported()) return false;
  SharedValue const l = m_leftRecord->GetCurrentValue();
  SharedValue const r = m_rightRecord->GetCurrentValue();
  bool const changeLeft = m_leftRecord->GetPriority() < m_rightRecord->GetPriority();
  std::optional<std::int64_t> const f = IntegerOf(target);
  std::optional<std::int64_t> const kept = IntegerOf(changeLeft ? r : l);
  if (!f || !kept) return true;  // nothing to compute with
  Result value;
  switch (m_eOperator) {
    case OPERATOR_ADD: value = InRange(*f - *kept); break;
    case OPERATOR_SUBTRACT: value = changeLeft ? InRange(*f + *kept) : InRange(*kept - *f); break;
    case OPERATOR_MULTIPLY: value = Quotient(*f, *kept); break;
    case OPERATOR_DIVIDE: value = changeLeft ? InRange(*f * *kept) : Quotient(*kept, *f); break;
    case OPERATOR_PERCENT: value = changeLeft ? Quotient(*f * *kept, 100) : Quotient(100 * *kept, *f); break;
    default: value = 0; break;
  }
  if (!value) return false;  // no operand value gives the target
  FeatureInfo& changed = changeLeft ? *m_leftRecord.Get() : *m_rightRecord.Get();
  FeatureInfo& other = changeLeft ? *m_rightRecord.Get() : *m_leftRecord.Get();
  SharedValue const wanted(new IntegerValue(*value));
  SharedValue const current = changed.HasCurrentValue() ? changed.GetCurrentValue() : SharedValue();
  bool const satisfied = current.Get() && current->IsEqual(*wanted.Get());
  if (!changed.AttemptToSatisfyCondition(state, comparison, wanted, options, constraint, satisfied, forced, true,
                                         blocking)) {
    return false;
  }
  other.AttemptToSatisfyCondition(state, comparison, other.GetCurrentValue(), options, constraint, true, forced, true,
                                  blocking);
  return true;
}

CXString Expression::GetDebugDisplayStringForOperatorEnum(OperatorEnum op) {
  switch (op) {
    case OPERATOR_ADD: return CXString(u"OPERATOR_ADD");
    case OPERATOR_SUBTRACT: return CXString(u"OPERATOR_SUBTRACT");
    case OPERATOR_MULTIPLY: return CXString(u"OPERATOR_MULTIPLY");
    case OPERATOR_DIVIDE: return CXString(u"OPERATOR_DIVIDE");
    case OPERATOR_PERCENT: return CXString(u"OPERATOR_PERCENT");
  }
  return CXString(u"[not cached]!");
}
