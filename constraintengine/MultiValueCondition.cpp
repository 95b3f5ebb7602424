// MultiValueCondition: which values of the set are unsupported, evaluation value by value on an
// option record and as a whole on a multi-option record, and rectification, by changing the value
// or, for a capability constraint, by removing values from the capabilities.
#include "MultiValueCondition.h"

#include "AttributeValue.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "FeatureSelection.h"
#include "ConditionDriverStateResults.h"
#include "FeatureInfo.h"
#include "MultiOptionFeatureInfo.h"
#include "OptionFeatureInfo.h"
#include "OptionValue.h"

using namespace DataModelIds;

namespace {

// Having no value is treated as a value of its own, so a set accepts or rejects an unset feature
// simply by holding this id or not.
const ValueId kUnspecified(static_cast<tagValueEnum>(5001));

/// Whether the set holds a value generated at run time (above the dictionary's values).
bool HoldsDynamicallyGeneratedValue(ValSet const& values) {
  for (ValueId const& value : values.Values()) {
    if (value.IsDynamicallyGeneratedAttributeId()) return true;
  }
  return false;
}

}  // namespace

MultiValueCondition::MultiValueCondition(ConstrainableFeature const& feature, tagComparisonEnum comparison,
                                         ValSet const& values, ConditionOptions const& options, DerivedClassEnum kind)
    : SimpleCondition(feature, comparison, options, kind), m_values(new ValSet(values)) {
  // The id joins the private copy made above, so the caller's set stays as it was.
  if (TakesUnspecified(feature, comparison, options)) m_values->Add(kUnspecified);
}

MultiValueCondition::MultiValueCondition(ConstrainableFeature const& feature, tagComparisonEnum comparison,
                                         SharedPtr<ValSet> const& values, ConditionOptions const& options)
    : SimpleCondition(feature, comparison, options, DCE_MULTI_VALUE_CONDITION), m_values(values) {
  // The set is never changed once made: it is shared unless "unspecified" must join it.
  if (!TakesUnspecified(feature, comparison, options) || m_values->Contains(kUnspecified)) return;
  m_values = SharedPtr<ValSet>(new ValSet(*values.Get()));
  m_values->Add(kUnspecified);
}

// Only an option feature with an explicit treatment qualifies. For EQUAL_TO {3} with "or
// unspecified" the set becomes {3, 5001}, and an unset feature then matches like any other member.
// For NOT_EQUAL_TO {3} with "and not unspecified" the same addition makes an unset feature fail
// the comparison.
bool MultiValueCondition::TakesUnspecified(ConstrainableFeature const& feature, tagComparisonEnum comparison,
                                           ConditionOptions const& options) {
  auto const treatment = options.GetTreatmentOfUnspecified();
  if (feature.GetFeatureId().GetUniqueSyntax() != AttributeValue::AVTE_OPTION || !treatment.Get()) return false;
  return (comparison == EQUAL_TO && *treatment.Get() == ConditionOptions::OR_VALUE_IS_UNSPECIFIED) ||
         (comparison == NOT_EQUAL_TO && *treatment.Get() == ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
}

// Only the pointer is copied. SetValSet on one condition replaces that condition's own pointer, so
// the other goes on comparing with the earlier set.
MultiValueCondition::MultiValueCondition(MultiValueCondition const& other)
    : SimpleCondition(other), m_values(other.m_values) {}

MultiValueCondition& MultiValueCondition::operator=(MultiValueCondition const& other) {
  SimpleCondition::operator=(other);
  m_values = other.m_values;
  return *this;
}

MultiValueCondition::~MultiValueCondition() = default;

bool MultiValueCondition::IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() {
  // The override is cleared before the first return, so a condition without a record loses an
  // earlier one too.
  SetConditionEvaluationOverrideEnum(CEOE_NO_OVERRIDE);
  if (!HasRecord()) return true;
  FeatureInfo& record = Record();
  ValSet const& values = *m_values.Get();
  bool const inclusive = GetComparison() == EQUAL_TO || GetComparison() == CONTAINS;
  if (record.GetKind() == FeatureInfo::FIKE_OPTION) {
    auto& option = static_cast<OptionBaseFeatureInfo&>(record);
    // With supported values {1, 2}, EQUAL_TO {2, 9} stays valid because 2 can still be reached.
    // NOT_EQUAL_TO becomes invalid only when the set covers every supported value, as {1, 2, 9}
    // does, since nothing would be left to choose.
    return inclusive ? !option.IsAnyValueSupported(values) : option.DoesSetCoverAllValues(values);
  }
  if (record.GetKind() == FeatureInfo::FIKE_MULTI_OPTION) {
    auto& multi = static_cast<MultiOptionFeatureInfo&>(record);
    // A multi-option set is compared as a whole, so one unsupported member is enough to rule out
    // equality. Containment below needs just one reachable value, or a generated one where the
    // record allows those.
    if (GetComparison() == EQUAL_TO) return !multi.AreAllValuesSupported(values);
    if (GetComparison() == CONTAINS) {
      bool const dynamic = multi.AllowsDynamicallyGeneratedValues() && HoldsDynamicallyGeneratedValue(values);
      return !values.AreAnyValuesCommon(multi.GetSupportedValueSet()) && !dynamic;
    }
    // The current values are checked as well: a current value outside the set keeps the excluding
    // comparison meaningful even when all supported values are covered.
    return values.Contains(multi.GetSupportedValueSet()) && values.Contains(multi.GetCurrentValueSet());
  }
  return inclusive;
}

ConditionStateEnum MultiValueCondition::EvaluateCondition() const {
  // A forced state wins over the values and is returned before the record is touched.
  ConditionStateEnum const forced = ForcedState();
  if (forced != CSE_INVALID) return forced;
  FeatureInfo& record = Record();
  if (record.GetKind() == FeatureInfo::FIKE_MULTI_OPTION) {
    auto& multi = static_cast<MultiOptionFeatureInfo&>(record);
    return StateOfRecordAnswer(
        multi.EvaluateValueSetComparison(GetComparison(), *m_values.Get(), GetConditionOptions()));
  }
  if (record.GetKind() != FeatureInfo::FIKE_OPTION) return CSE_TRUE;
  tagComparisonEnum const comparison = GetComparison();
  // An empty set gives the loop below nothing to ask. No value can be a member of it, so the
  // excluding comparisons hold for good and the others fail for good.
  if (m_values->IsEmpty()) {
    return comparison == NOT_EQUAL_TO || comparison == DOES_NOT_CONTAIN ? CSE_TRUE_AND_FIXED : CSE_FALSE_AND_FIXED;
  }
  // An option value holding a value id reads back that id (the wildcard included): the record
  // compares the ids without one.
  auto& option = static_cast<OptionFeatureInfo&>(record);
  ConditionStateEnum answer = CSE_FALSE_AND_FIXED;
  // Each answer overwrites the one before, so the breaks keep the deciding one. With current value
  // 4 and EQUAL_TO {3, 4, 5}, 3 answers false and 4 ends the loop; going on to 5 would turn the
  // result false again. NOT_EQUAL_TO ends at 4 as well, because one match refutes it.
  for (ValueId const& value : m_values->Values()) {
    answer = StateOfRecordAnswer(option.EvaluateValueIdCondition(comparison, value, GetConditionOptions()));
    if (comparison == EQUAL_TO && answer != CSE_FALSE) break;
    if (comparison == NOT_EQUAL_TO && answer == CSE_FALSE) break;
  }
  return answer;
}

IConditionMkII::RectifyConditionResultEnum MultiValueCondition::AttemptToRectifyCondition(
    ConditionStateEnum state, ConstraintMkII& constraint, bool flag, RectifyConditionEnum how,
    FeaturePriority& blocking, SharedPtr<IConditionMkII>&) {
  FeatureInfo& record = Record();
  bool const option = record.GetKind() == FeatureInfo::FIKE_OPTION;
  if (!option && record.GetKind() != FeatureInfo::FIKE_MULTI_OPTION) return RCRE_DONE;
  ValSet const& values = *m_values.Get();
  ConditionOptions const& options = GetConditionOptions();
  // Both kinds of record are called with recordChange false. In the option record this means the
  // constraint is not added as a changing one, and restrictions are updated even when the flag
  // skips the choice of a value.
  auto satisfy = [&](ConditionStateEnum wanted, bool force) {
    return option ? static_cast<OptionBaseFeatureInfo&>(record).AttemptToSatisfyValueSetCondition(
                        wanted, GetComparison(), values, options, constraint, flag, force, false, blocking)
                  : static_cast<MultiOptionFeatureInfo&>(record).AttemptToSatisfyValueSetCondition(
                        wanted, GetComparison(), values, options, constraint, flag, force, false, blocking);
  };
  if (!IsCapabilityConstraint(state, constraint)) return satisfy(state, how == RCE_FORCE) ? RCRE_DONE : RCRE_FAILED;
  // A capability constraint takes the values out of the capabilities, then sets what remains.
  if (option) {
    if (constraint.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum() ==
        ConstraintMkIIOptions::CRE_ALLOW_CAPABILITY_REMOVAL) {
      // A condition that must not hold is removed through its inverse. If EQUAL_TO {3, 4} has to
      // be false, the inverse NOT_EQUAL_TO takes 3 and 4 themselves out of the capabilities; if it
      // has to be true, EQUAL_TO takes out all the others.
      tagComparisonEnum const removal =
          state == CSE_TRUE_AND_FIXED ? GetComparison() : GetInverseComparisonEnum(GetComparison());
      static_cast<OptionBaseFeatureInfo&>(record).ApplyCapabilityRemovalForSet(removal, values, constraint);
    }
  } else {
    static_cast<MultiOptionFeatureInfo&>(record).ApplyCapabilityRemovalForSet(GetComparison(), values, options,
                                                                              constraint);
  }
  // Removal may leave the feature unsupported, and then there is no value to set. The fixed states
  // are turned into plain ones because the option record counts only plain or job-level true as
  // holding and skips restriction updates for a fixed true. The outcome of this forced attempt
  // does not affect the result.
  if (record.IsSupported()) satisfy(state == CSE_TRUE_AND_FIXED ? CSE_TRUE : CSE_FALSE, true);
  return RCRE_DONE;
}

void MultiValueCondition::Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records,
                                     unsigned int& index, bool flag) {
  SimpleCondition::Specialize(constraint, records, index, flag);
  FillTreatmentOfUnspecified(m_values->Contains(kUnspecified));
}

void MultiValueCondition::GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>& results) const {
  // Clearing comes first, so the early returns for excluded contexts and unmappable comparisons
  // hand back an empty list rather than old results.
  results.clear();
  ConstrainableFeature const& feature = GetConstrainableFeature();
  if (feature.GetIncludeOrExcludeEnum() != SET_INCLUDE) return;
  IDriverStateResult::OperatorComparisonEnum op{};
  if (!ConditionDriverStateResults::OperatorOf(GetComparison(), op)) return;
  std::unique_ptr<AttributeValue> preferred =
      ConditionDriverStateResults::ClonePreferredAlternateValue(GetConditionOptions());
  std::vector<ValueId> const values = OptionBaseFeatureInfo::ValuesOf(*m_values.Get());
  // For two contexts and the values {3, 4}, an equality yields four separate selections, while
  // "not equal" yields two results, each joining both values of its context.
  for (ContextSetIterator contexts = feature.GetContextSetIterator(); contexts.MoreContexts();) {
    FeatureIdWithContext const setting(contexts.GetItemThenIncrement(), feature.GetFeatureId());
    SharedPtr<DriverStateResult> combined;
    for (ValueId const& value : values) {
      SharedPtr<DriverStateResult> selection(new FeatureSelection(setting, std::make_unique<OptionValue>(value), op,
                                                                  CXString(), std::move(preferred), nullptr, 0));
      preferred.reset();  // only the first selection carries the preferred alternate value
      if (op != IDriverStateResult::OPERATOR_NOT_EQUAL) {
        results.push_back(selection);
      } else {
        combined = combined.Get() ? ConditionDriverStateResults::CombineAnd(*combined.Get(), *selection.Get())
                                  : selection;
      }
    }
    // An empty value set leaves nothing combined, so that context adds no result.
    if (combined.Get()) results.push_back(combined);
  }
}

SharedPtr<IConditionMkII> MultiValueCondition::Clone() const {
  return SharedPtr<IConditionMkII>(new MultiValueCondition(*this));
}

SharedPtr<IConditionMkII> MultiValueCondition::CloneToPreSpecializeState() const {
  // The sharing constructor checks the treatment of unspecified again with the current options. A
  // set that already holds 5001 is shared as it is.
  return SharedPtr<IConditionMkII>(
      new MultiValueCondition(GetConstrainableFeature(), GetComparison(), m_values, GetConditionOptions()));
}

bool MultiValueCondition::IsEqual(IConditionMkII const& other) const {
  if (&other == this) return true;
  if (other.GetDerivedClassEnum() != GetDerivedClassEnum() || !SimpleCondition::IsEqual(other)) return false;
  auto const* multi = dynamic_cast<MultiValueCondition const*>(&other);
  // Sets are compared by content, so two conditions that hold separate but equal sets count as
  // equal.
  return multi && *multi->m_values.Get() == *m_values.Get();
}

CXString MultiValueCondition::GetValueToCompareDumpDisplayString(bool verbose) const {
  return m_values->GetDumpDisplayString(verbose);
}
