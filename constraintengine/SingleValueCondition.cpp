// SingleValueCondition: which values are unsupported, evaluation and rectification through the
// feature's record, and the capability removal of a fixed restriction.
#include "SingleValueCondition.h"

#include "AttributeValue.h"
#include "ConstraintMkII.h"
#include "FeatureSelection.h"
#include "ConditionDriverStateResults.h"
#include "FeatureInfo.h"
#include "MultiOptionFeatureInfo.h"
#include "OptionBaseFeatureInfo.h"
#include "OptionValue.h"
#include "RangeOfDimension.h"
#include "RangeOfDimensionValue.h"
#include "ValSet.h"
#include "ValueId.h"

using namespace DataModelIds;

namespace {

// Compares one feature with a single operand held as an AttributeValue, and leaves evaluating and
// changing the feature to its record. Specialize must come first, since evaluation and
// rectification use the record without testing for it. The check for unsupported values may leave
// a forced result, which EvaluateCondition returns in place of the record's answer. Rectifying
// either asks the record to satisfy the condition or, for a capability constraint, removes values
// from the capabilities first.
const ValueId kUnspecified(static_cast<tagValueEnum>(5001));

}  // namespace

// The value is cloned, so the caller keeps its own; the next two constructors wrap an id or a
// range so that the other methods deal with one kind of operand.
SingleValueCondition::SingleValueCondition(ConstrainableFeature const& feature, tagComparisonEnum comparison,
                                           AttributeValue const& value, ConditionOptions const& options)
    : SimpleCondition(feature, comparison, options, DCE_SIMPLE_CONDITION), m_value(value.Clone().release()) {}

SingleValueCondition::SingleValueCondition(ConstrainableFeature const& feature, tagComparisonEnum comparison,
                                           ValueId const& value, ConditionOptions const& options)
    : SimpleCondition(feature, comparison, options, DCE_SIMPLE_CONDITION), m_value(new OptionValue(value)) {}

SingleValueCondition::SingleValueCondition(ConstrainableFeature const& feature, tagComparisonEnum comparison,
                                           RangeOfDimension const& value, ConditionOptions const& options)
    : SimpleCondition(feature, comparison, options, DCE_SIMPLE_CONDITION),
      m_value(new RangeOfDimensionValue(value.GetLowerBound(), value.GetUpperBound())) {}

// The copy points to the same value object, unlike the PreSpecialize copy, which clones it.
SingleValueCondition::SingleValueCondition(SingleValueCondition const& other)
    : SimpleCondition(other), m_value(other.m_value) {}

SingleValueCondition::~SingleValueCondition() = default;

bool SingleValueCondition::IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() {
  SetConditionEvaluationOverrideEnum(CEOE_NO_OVERRIDE);
  if (!HasRecord()) return true;
  FeatureInfo& record = Record();
  // Stays false for comparisons such as LESS_THAN on features that are not options: no unsupported
  // operand makes those invalid here.
  bool invalid = false;
  if (GetComparison() == EQUAL_TO || GetComparison() == CONTAINS) {
    if (record.IsValueSupported(m_value)) return false;
    // "Or unspecified" leaves the condition something to be, unless the feature must hold a value.
    bool const orUnspecified =
        GetConditionOptions().GetInterpretedTreatmentOfUnspecified() == ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
    // An unsupported operand with "or unspecified" is still valid on an optional feature, which
    // can be left unspecified; on a required feature it is invalid.
    invalid = !orUnspecified || record.IsRequired();
  } else if (record.GetKind() == FeatureInfo::FIKE_OPTION || record.GetKind() == FeatureInfo::FIKE_MULTI_OPTION) {
    // For an exclusion the question is whether anything remains. If A is the sole value, "not
    // equal to A" leaves nothing; with A and B, B remains.
    ValSet only;
    ValueId id;
    if (OptionBaseFeatureInfo::ValueIdOf(m_value, id)) only.Add(id);
    if (record.GetKind() == FeatureInfo::FIKE_OPTION) {
      invalid = static_cast<OptionBaseFeatureInfo&>(record).DoesSetCoverAllValues(only);
    } else {
      auto& multi = static_cast<MultiOptionFeatureInfo&>(record);
      // The current values count too: with A supported but A and B current, excluding A still
      // leaves B, so the condition stays valid.
      invalid = only.Contains(multi.GetSupportedValueSet()) && only.Contains(multi.GetCurrentValueSet());
    }
  }
  if (!invalid) return false;
  // If the treatment forces a result, the answer is false: the condition counts as usable, and
  // EvaluateCondition returns the forced state.
  return !ForceResultByTreatment(GetConditionOptions().GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues());
}

ConditionStateEnum SingleValueCondition::EvaluateCondition() const {
  // The forced result is read first; with CEOE_CALCULATED_41 the answer is CSE_TRUE_AND_FIXED and
  // the record is not asked.
  ConditionStateEnum const forced = ForcedState();
  if (forced != CSE_INVALID) return forced;
  return StateOfRecordAnswer(Record().EvaluateValueCondition(GetComparison(), m_value, GetConditionOptions()));
}

IConditionMkII::RectifyConditionResultEnum SingleValueCondition::AttemptToRectifyCondition(
    ConditionStateEnum state, ConstraintMkII& constraint, bool flag, RectifyConditionEnum how,
    FeaturePriority& blocking, SharedPtr<IConditionMkII>&) {
  FeatureInfo& record = Record();
  ConditionOptions const& options = GetConditionOptions();
  // The ordinary path passes the state on unchanged, and the record's answer decides between done
  // and failed. Only RCE_FORCE sets the force argument.
  if (!IsCapabilityConstraint(state, constraint)) {
    return record.AttemptToSatisfyCondition(state, GetComparison(), m_value, options, constraint, flag,
                                            how == RCE_FORCE, false, blocking)
               ? RCRE_DONE
               : RCRE_FAILED;
  }
  // A capability constraint takes the values out of the capabilities, then sets what remains.
  ConditionOptions const removal(options.GetInterpretedTreatmentOfUnspecified());
  // Fixing "equal to A" to false is the same as requiring "not equal to A", so the comparison is
  // inverted and the removal needs no state.
  tagComparisonEnum const comparison =
      state == CSE_TRUE_AND_FIXED ? GetComparison() : GetInverseComparisonEnum(GetComparison());
  // The removal gets options that carry just the treatment of unspecified; the condition's other
  // treatments are not handed over.
  record.ApplyCapabilityRemoval(comparison, m_value, removal, constraint);
  // The removal can leave the feature unsupported, and then there is no value to set. The test
  // must therefore follow the removal.
  if (record.IsSupported()) {
    // The state drops from fixed to plain true or false. Here the original comparison goes with
    // the state, since the state already carries the negation; passing the inverted one would
    // negate twice. The change is forced, and its answer does not affect the result.
    record.AttemptToSatisfyCondition(state == CSE_TRUE_AND_FIXED ? CSE_TRUE : CSE_FALSE, GetComparison(), m_value,
                                     options, constraint, flag, true, false, blocking);
  }
  return RCRE_DONE;
}

void SingleValueCondition::Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records,
                                      unsigned int& index, bool flag) {
  SimpleCondition::Specialize(constraint, records, index, flag);
  ValueId id;
  // An operand without an id counts as an ordinary value. The id is compared only after ValueIdOf
  // succeeds, and 5001 is the value that names "unspecified".
  FillTreatmentOfUnspecified(OptionBaseFeatureInfo::ValueIdOf(m_value, id) && id == kUnspecified);
}

void SingleValueCondition::GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>& results) const {
  // Clearing first means that the early returns below, for a feature whose contexts are not
  // included or a comparison without a driver operator, hand back an empty list.
  results.clear();
  ConstrainableFeature const& feature = GetConstrainableFeature();
  if (feature.GetIncludeOrExcludeEnum() != SET_INCLUDE) return;
  IDriverStateResult::OperatorComparisonEnum op{};
  if (!ConditionDriverStateResults::OperatorOf(GetComparison(), op)) return;
  std::unique_ptr<AttributeValue> preferred =
      ConditionDriverStateResults::ClonePreferredAlternateValue(GetConditionOptions());
  // Each context yields its own selection with its own clone of the value: three contexts give
  // three selections.
  for (ContextSetIterator contexts = feature.GetContextSetIterator(); contexts.MoreContexts();) {
    FeatureIdWithContext const setting(contexts.GetItemThenIncrement(), feature.GetFeatureId());
    results.push_back(SharedPtr<DriverStateResult>(
        new FeatureSelection(setting, m_value->Clone(), op, CXString(), std::move(preferred), nullptr, 0)));
    preferred.reset();  // only the first selection carries the preferred alternate value
  }
}

SharedPtr<IConditionMkII> SingleValueCondition::Clone() const {
  // This copy shares value, options and record with the source, so it is already specialised if
  // the source was.
  return SharedPtr<IConditionMkII>(new SingleValueCondition(*this));
}

SharedPtr<IConditionMkII> SingleValueCondition::CloneToPreSpecializeState() const {
  // Every constraint of a definition clones its conditions: each gets its own value and options,
  // and shares the interned feature, which nothing changes.
  return SharedPtr<IConditionMkII>(new SingleValueCondition(*this, PreSpecialize()));
}

SingleValueCondition::SingleValueCondition(SingleValueCondition const& other, PreSpecialize)
    : SimpleCondition(other, PreSpecialize()), m_value(other.m_value->Clone().release()) {}

bool SingleValueCondition::IsEqual(IConditionMkII const& other) const {
  if (&other == this) return true;
  // The class code and the base's comparison of feature, operator and options come first; the
  // values are compared last.
  if (other.GetDerivedClassEnum() != GetDerivedClassEnum() || !SimpleCondition::IsEqual(other)) return false;
  // The default SimpleCondition constructor uses the same class code, so equal codes do not prove
  // the type and the cast is still tested.
  auto const* single = dynamic_cast<SingleValueCondition const*>(&other);
  return single && single->m_value->IsEqual(*m_value.Get());
}

CXString SingleValueCondition::GetValueToCompareDumpDisplayString(bool verbose) const {
  return m_value->GetDumpDisplayString(verbose);
}
