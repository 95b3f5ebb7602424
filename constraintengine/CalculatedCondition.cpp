// CalculatedCondition: X against the expression's value: executable states by the operands'
// support, evaluation through X's record, and the side that changes first.
#include "CalculatedCondition.h"

#include "AttributeValue.h"
#include "FeatureInfo.h"
#include "OptionValue.h"
#include "ValueId.h"

using namespace DataModelIds;

namespace {

/// The value, or "unspecified" when there is none.
FeatureInfo::SharedValue OrUnspecified(FeatureInfo::SharedValue const& value) {
  if (value.Get()) return value;
  return FeatureInfo::SharedValue(new OptionValue(ValueId(static_cast<tagValueEnum>(5001))));
}

}  // namespace

CalculatedCondition::CalculatedCondition(ConstrainableFeature const& feature, tagComparisonEnum comparison,
                                         Expression const& expression, ConditionOptions const& options,
                                         DerivedClassEnum kind)
    : SimpleCondition(feature, comparison, options, kind), m_expression(expression) {}

CalculatedCondition::CalculatedCondition(CalculatedCondition const& other)
    : SimpleCondition(other), m_expression(other.m_expression) {}

CalculatedCondition::~CalculatedCondition() = default;

// ---- Participation and bookkeeping ----

bool CalculatedCondition::DoesFeatureParticipate(FeatureIdWithContext const& feature) const {
  if (m_expression.DoesFeatureParticipate(feature)) return true;
  if (HasRecord()) return Record().GetFeatureIdWithContext().IsEqual(feature);
  return SimpleCondition::DoesFeatureParticipate(feature);
}

bool CalculatedCondition::DoesContextParticipate(FeatureIdWithContext const& context) const {
  return SimpleCondition::DoesContextParticipate(context) || m_expression.DoesContextParticipate(context);
}

bool CalculatedCondition::AreFeaturesApplicable() const {
  return HasAllRecords() && SimpleCondition::AreFeaturesApplicable() && m_expression.AreFeaturesApplicable();
}

IConditionMkII::ValueChangeEnum CalculatedCondition::IsValueChanged() const {
  LONG const changed =
      VCE_UNCHANGED + (HasRecord() && Record().IsUserChanged() ? 1 : 0) + (m_expression.IsValueChanged() ? 1 : 0);
  return static_cast<ValueChangeEnum>(changed);
}

void CalculatedCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const {
  SimpleCondition::GetParticipatingFeatureIds(features);
  m_expression.GetParticipatingFeatureIds(features);
}

void CalculatedCondition::Initialize(ConstraintEngineMkII* engine, ObserverPriorityEnum priority) {
  SimpleCondition::Initialize(engine, priority);
  m_expression.Initialize(engine, priority);
}

void CalculatedCondition::GetRepresentedFeatures(RepresentedFeatureGroups& groups) const {
  SimpleCondition::GetRepresentedFeatures(groups);
  m_expression.GetRepresentedFeatures(groups);
}

void CalculatedCondition::Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records,
                                     unsigned int& index, bool flag) {
  SimpleCondition::Specialize(constraint, records, index, flag);
  m_expression.Specialize(constraint, records, index, flag);
}

void CalculatedCondition::ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) {
  SimpleCondition::ClearCachedFeatureAndValueStates(constraint, flag);
  m_expression.ClearCachedFeatureAndValueStates(constraint, flag);
}

void CalculatedCondition::GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>& results) const {
  results.clear();
}

// ---- Executable state and evaluation ----

IConditionMkII::ConditionExecutableStateEnum CalculatedCondition::GetConditionExecutableState() {
  SetConditionEvaluationOverrideEnum(CEOE_NO_OVERRIDE);
  if (!HasAllRecords()) return CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE;
  if (m_expression.AreFeaturesSupported()) return SimpleCondition::GetConditionExecutableState();
  return ForceByUnsupportedFeatureTreatment() ? CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE
                                              : CESE_UNSUPPORTED_FEATURE_FORCES_RESULT;
}

bool CalculatedCondition::IsConditionInvalidDueToUnsupportedFeatures() {
  SetConditionEvaluationOverrideEnum(CEOE_NO_OVERRIDE);
  if (!HasAllRecords()) return true;
  if (m_expression.AreFeaturesSupported()) return SimpleCondition::IsConditionInvalidDueToUnsupportedFeatures();
  return ForceByUnsupportedFeatureTreatment();
}

ConditionStateEnum CalculatedCondition::EvaluateCondition() const {
  ConditionStateEnum const forced = ForcedState();
  if (forced != CSE_INVALID) return forced;
  FeatureInfo::SharedValue const value = OrUnspecified(m_expression.EvaluateExpression());
  LONG const answer = Record().EvaluateValueCondition(GetComparison(), value, GetConditionOptions());
  if (answer == 1 || answer == 2) return CSE_TRUE;
  return answer == 4 ? CSE_TRUE_THROUGH_JOB_LEVEL : CSE_FALSE;
}

// ---- Rectification and priorities ----

bool CalculatedCondition::ChangesExpressionFirst() const {
  bool const changed = Record().IsUserChanged();
  if (GetConditionOptions().GetInterpretedFeatureRelationBehavior() !=
      ConditionOptions::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE) {
    return changed;  // X stands while the user has just changed it
  }
  Expression::ValueChangeEnum const operands = m_expression.HasValueChanged();
  bool const expressionLower = m_expression.GetLowestPriority() < Record().GetPriority();
  if (changed) return operands == Expression::EVCE_BOTH_CHANGED ? expressionLower : true;
  return operands == Expression::EVCE_NONE_CHANGED ? expressionLower : false;
}

IConditionMkII::RectifyConditionResultEnum CalculatedCondition::AttemptToRectifyCondition(
    ConditionStateEnum state, ConstraintMkII& constraint, bool flag, RectifyConditionEnum how,
    FeaturePriority& blocking, SharedPtr<IConditionMkII>&) {
  bool const forced = how == RCE_FORCE;
  if (state == CSE_TRUE_AND_FIXED) state = CSE_TRUE;
  if (state == CSE_FALSE_AND_FIXED) state = CSE_FALSE;
  FeatureInfo& record = Record();
  ConditionOptions const& options = GetConditionOptions();
  ConstraintEngineMkII* const engine = GetConstraintEngineMkII();
  if (state == CSE_INVALID) {  // withdraw from X, then from the operands
    record.AttemptToSatisfyCondition(CSE_INVALID, GetComparison(), record.GetCurrentValue(), options, constraint, false,
                                     forced, true, blocking);
    m_expression.AttemptToSatisfyExpression(engine, CSE_INVALID, GetComparison(), record.GetCurrentValue(), options,
                                            constraint, false, forced, blocking);
    return RCRE_DONE;
  }
  if (ChangesExpressionFirst()) {
    FeatureInfo::SharedValue const target = OrUnspecified(record.GetCurrentValue());
    if (!m_expression.AttemptToSatisfyExpression(engine, state, GetComparison(), target, options, constraint, flag,
                                                 forced, blocking)) {
      return RCRE_FAILED;
    }
    record.AttemptToSatisfyCondition(state, GetComparison(), m_expression.EvaluateExpression(), options, constraint,
                                     flag, forced, true, blocking);
    return RCRE_DONE;
  }
  FeatureInfo::SharedValue const value = OrUnspecified(m_expression.EvaluateExpression());
  if (!record.AttemptToSatisfyCondition(state, GetComparison(), value, options, constraint, flag, forced, true,
                                        blocking)) {
    return RCRE_FAILED;
  }
  m_expression.AttemptToSatisfyExpression(engine, state, GetComparison(), value, options, constraint, true, forced,
                                          blocking);
  return RCRE_DONE;
}

FeaturePriority CalculatedCondition::GetLowestNaturalPriority() const {
  if (!HasAllRecords()) return FeaturePriority();
  FeaturePriority const& own = Record().GetNaturalPriority();
  if (GetConditionOptions().GetInterpretedFeatureRelationBehavior() ==
      ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE) {
    return own;
  }
  FeaturePriority const expression = m_expression.GetLowestNaturalPriority();
  return own < expression ? own : expression;
}

FeaturePriority CalculatedCondition::GetLowestPriority() const {
  if (!HasAllRecords()) return FeaturePriority();
  FeaturePriority const& own = Record().GetPriority();
  ConditionOptions::FeatureRelationBehaviorEnum const behavior =
      GetConditionOptions().GetInterpretedFeatureRelationBehavior();
  if (behavior == ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE) return own;
  bool const noOperandChanged = m_expression.HasValueChanged() == Expression::EVCE_NONE_CHANGED;
  if (behavior == ConditionOptions::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE &&
      Record().IsUserChanged() != noOperandChanged) {
    return own;
  }
  FeaturePriority const expression = m_expression.GetLowestPriority();
  return own < expression ? own : expression;
}

// ---- Copies and equality ----

SharedPtr<IConditionMkII> CalculatedCondition::Clone() const {
  return SharedPtr<IConditionMkII>(new CalculatedCondition(*this));
}

SharedPtr<IConditionMkII> CalculatedCondition::CloneToPreSpecializeState() const {
  return SharedPtr<IConditionMkII>(new CalculatedCondition(GetConstrainableFeature(), GetComparison(),
                                                           m_expression.CloneToPreSpecializeState(),
                                                           GetConditionOptions(), DCE_CALCULATED_CONDITION));
}

bool CalculatedCondition::IsEqual(IConditionMkII const& other) const {
  if (&other == this) return true;
  if (other.GetDerivedClassEnum() != GetDerivedClassEnum() || !SimpleCondition::IsEqual(other)) return false;
  auto const* calculated = dynamic_cast<CalculatedCondition const*>(&other);
  return calculated && m_expression.IsEqual(calculated->m_expression);
}
