// FeatureRelationCondition: two features' records, which of them gives way, and the comparison of
// the first record's value with the second's.
#include "FeatureRelationCondition.h"

#include "AttributeValue.h"
#include "ConstraintEngineMkII.h"
#include "FeatureInfo.h"
#include "FeatureSelectionRelation.h"
#include "ConditionDriverStateResults.h"
#include "IConstraintEngineMkIIHost.h"
#include "OptionValue.h"
#include "ValueId.h"

using namespace DataModelIds;

namespace {

/// A new copy of the record's current value; "unspecified" when it has none.
FeatureInfo::SharedValue ValueOrUnspecified(FeatureInfo& record) {
  FeatureInfo::SharedValue const current = record.GetCurrentValue();
  if (!current.Get()) return FeatureInfo::SharedValue(new OptionValue(ValueId(static_cast<tagValueEnum>(5001))));
  // The clone gives the caller a value of its own, apart from the one the record has cached.
  return FeatureInfo::SharedValue(current->Clone().release());
}

/// The lower of two priorities: the first when it is lower, else the second.
FeaturePriority const& Lower(FeaturePriority const& first, FeaturePriority const& second) {
  // Equal or uninitialized priorities yield the second. The result refers to one of the arguments,
  // so it lives no longer than they do.
  return first < second ? first : second;
}

}  // namespace

// The second feature is copied into an object of this condition's own; its record stays empty
// until Specialize supplies one.
FeatureRelationCondition::FeatureRelationCondition(ConstrainableFeature const& first, tagComparisonEnum comparison,
                                                   ConstrainableFeature const& second, ConditionOptions const& options)
    : SimpleCondition(first, comparison, options, DCE_FEATURE_RELATION_CONDITION),
      m_second(new ConstrainableFeature(second)) {}

// The copy shares the second feature and its record with the original instead of duplicating them.
FeatureRelationCondition::FeatureRelationCondition(FeatureRelationCondition const& other)
    : SimpleCondition(other), m_second(other.m_second), m_secondRecord(other.m_secondRecord) {}

FeatureRelationCondition::~FeatureRelationCondition() = default;

// ---- Participation and bookkeeping ----

bool FeatureRelationCondition::DoesFeatureParticipate(FeatureIdWithContext const& feature) const {
  // With both records present the condition stands for two concrete addresses, so a feature
  // matches only by one of them; before that, whatever the two constrainable features represent
  // counts.
  if (HasRecord() && m_secondRecord.Get()) {
    return m_secondRecord->GetFeatureIdWithContext().IsEqual(feature) ||
           Record().GetFeatureIdWithContext().IsEqual(feature);
  }
  return SimpleCondition::DoesFeatureParticipate(feature) || m_second->IsRepresented(feature);
}

bool FeatureRelationCondition::DoesContextParticipate(FeatureIdWithContext const& context) const {
  return SimpleCondition::DoesContextParticipate(context) || m_second->IsContextInvolved(context);
}

void FeatureRelationCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const {
  SimpleCondition::GetParticipatingFeatureIds(features);
  // The second feature is appended even when it equals one already in the list.
  features.push_back(m_second->GetFeatureId());
}

bool FeatureRelationCondition::CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const {
  return SimpleCondition::CanCapabilityConstraintIncludeThisCondition(engine) &&
         engine.GetHost().IsConstrainableFeature(m_second->GetFeatureId());
}

bool FeatureRelationCondition::AreFeaturesApplicable() const {
  // HasAllRecords() comes first so that the second record is not dereferenced while it is missing.
  return HasAllRecords() && SimpleCondition::AreFeaturesApplicable() && IsRecordApplicable(*m_secondRecord.Get());
}

IConditionMkII::ValueChangeEnum FeatureRelationCondition::IsValueChanged() const {
  if (!HasAllRecords()) return VCE_UNCHANGED;
  // Counting the user-changed sides gives the answer: two is changed, one is some changed, none is
  // unchanged. Missing records count as unchanged.
  int const changed = (Record().IsUserChanged() ? 1 : 0) + (m_secondRecord->IsUserChanged() ? 1 : 0);
  return changed == 2 ? VCE_CHANGED : changed == 1 ? VCE_SOME_CHANGED : VCE_UNCHANGED;
}

void FeatureRelationCondition::Initialize(ConstraintEngineMkII* engine, ObserverPriorityEnum priority) {
  SimpleCondition::Initialize(engine, priority);
  // Without an engine there is no host to ask, so m_second stays as constructed.
  if (engine) engine->GetHost().InternConstrainableFeature(m_second);
}

void FeatureRelationCondition::GetRepresentedFeatures(RepresentedFeatureGroups& groups) const {
  SimpleCondition::GetRepresentedFeatures(groups);
  // The second group follows those of the base class, the same order in which Specialize takes the
  // records.
  AppendRepresentedGroup(*m_second.Get(), groups);
}

void FeatureRelationCondition::Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records,
                                          unsigned int& index, bool flag) {
  // The base class takes its records first and moves the index on. If it enters at 2 and the base
  // takes one, the second side reads records[3] and leaves the index at 4 for whoever reads next.
  SimpleCondition::Specialize(constraint, records, index, flag);
  // When the records run out, the second record is left as it was and the index does not move;
  // HasAllRecords() guards the methods that could meet this.
  if (index >= records.size()) return;
  m_secondRecord = records[index];
  // The record must learn of the constraint here, as ClearCachedFeatureAndValueStates later
  // withdraws it again.
  m_secondRecord->AddParticipatingConstraint(constraint);
  ++index;
}

void FeatureRelationCondition::ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) {
  SimpleCondition::ClearCachedFeatureAndValueStates(constraint, flag);
  // Only the constraint's entry in the record is withdrawn; the condition keeps its pointer to the
  // record.
  if (m_secondRecord.Get()) m_secondRecord->RemoveConstraint(constraint, flag);
}

// ---- Executable state and evaluation ----

IConditionMkII::ConditionExecutableStateEnum FeatureRelationCondition::GetConditionExecutableState() {
  // Any override left by an earlier call is cleared before the first return, so that it cannot
  // colour this answer.
  SetConditionEvaluationOverrideEnum(CEOE_NO_OVERRIDE);
  if (!HasAllRecords()) return CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE;
  // An unsupported second feature is settled here; otherwise the base class decides.
  if (m_secondRecord->IsSupported()) return SimpleCondition::GetConditionExecutableState();
  return ForceByUnsupportedFeatureTreatment() ? CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE
                                              : CESE_UNSUPPORTED_FEATURE_FORCES_RESULT;
}

bool FeatureRelationCondition::IsConditionInvalidDueToUnsupportedFeatures() {
  SetConditionEvaluationOverrideEnum(CEOE_NO_OVERRIDE);
  if (!HasAllRecords()) return true;
  if (m_secondRecord->IsSupported()) return SimpleCondition::IsConditionInvalidDueToUnsupportedFeatures();
  // Uses the same answer as GetConditionExecutableState: true there means not executable, and here
  // invalid.
  return ForceByUnsupportedFeatureTreatment();
}

ConditionStateEnum FeatureRelationCondition::EvaluateCondition() const {
  ConditionStateEnum const forced = ForcedState();
  // CSE_INVALID means that nothing is forced and the values must be compared; another state is the
  // answer as it stands.
  if (forced != CSE_INVALID) return forced;
  // The first record does the comparing and the second only supplies the value, so the first
  // record's type determines how the two are compared.
  LONG const answer = Record().EvaluateValueCondition(GetComparison(), ValueOrUnspecified(*m_secondRecord.Get()),
                                                      GetConditionOptions());
  // The fixed variants are folded in: 1 and 2 are true, 0 and 3 false, and 4 keeps its own state
  // for a match through the job level.
  if (answer == 1 || answer == 2) return CSE_TRUE;
  return answer == 4 ? CSE_TRUE_THROUGH_JOB_LEVEL : CSE_FALSE;
}

// ---- Rectification and priorities ----

ConditionOptions::FeatureRelationBehaviorEnum FeatureRelationCondition::Choice() const {
  return GetConditionOptions().GetInterpretedFeatureRelationBehavior();
}

bool FeatureRelationCondition::AdjustsSecond() const {
  bool const firstChanged = Record().IsUserChanged();
  bool const secondChanged = m_secondRecord->IsUserChanged();
  switch (Choice()) {
    case ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE: return false;
    case ConditionOptions::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE:
      // The value the user has just changed stands; else the feature of lower priority gives way.
      if (firstChanged != secondChanged) return firstChanged;
      // The comparison is strict, so on a tie, or with an uninitialized priority, the first
      // feature gives way.
      return m_secondRecord->GetPriority() < Record().GetPriority();
    // The second is adjusted only when the user changed the first alone; if both or neither
    // changed, the first is adjusted.
    default: return firstChanged && !secondChanged;
  }
}

IConditionMkII::RectifyConditionResultEnum FeatureRelationCondition::AttemptToRectifyCondition(
    ConditionStateEnum state, ConstraintMkII& constraint, bool skipChoice, RectifyConditionEnum how,
    FeaturePriority& blocking, SharedPtr<IConditionMkII>&) {
  bool const force = how == RCE_FORCE;
  FeatureInfo& first = Record();
  FeatureInfo& second = *m_secondRecord.Get();
  auto satisfy = [&](FeatureInfo& record, ConditionStateEnum wanted, FeatureInfo::SharedValue const& value, bool skip) {
    return record.AttemptToSatisfyCondition(wanted, GetComparison(), value, GetConditionOptions(), constraint, skip,
                                            force, true, blocking);
  };
  // CSE_INVALID is the request to roll back. Both records are asked whatever the first one
  // answers, and the result is always done.
  if (state == CSE_INVALID) {  // roll back both sides
    satisfy(first, CSE_INVALID, first.GetCurrentValue(), false);
    satisfy(second, CSE_INVALID, second.GetCurrentValue(), false);
    return RCRE_DONE;
  }
  // The records are asked for plain true or false; states other than the two fixed ones pass
  // through unchanged.
  ConditionStateEnum const wanted = state == CSE_TRUE_AND_FIXED    ? CSE_TRUE
                                    : state == CSE_FALSE_AND_FIXED ? CSE_FALSE
                                                                   : state;
  // The side is chosen once, before a value is set, so that a change made below cannot swap the
  // roles halfway.
  bool const adjustSecond = AdjustsSecond();
  FeatureInfo& adjusted = adjustSecond ? second : first;
  FeatureInfo& kept = adjustSecond ? first : second;
  FeatureInfo::SharedValue const reference = ValueOrUnspecified(kept);
  // On failure the kept record is not touched, and blocking is what the adjusted record reported.
  if (!satisfy(adjusted, wanted, reference, skipChoice)) return RCRE_FAILED;
  // The answer is ignored, since the adjusted record has already decided the outcome.
  satisfy(kept, wanted, reference, true);  // keeps its bookkeeping for the constraint
  return RCRE_DONE;
}

FeaturePriority FeatureRelationCondition::GetLowestNaturalPriority() const {
  // The uninitialized priority returned here compares neither lower nor higher than another.
  if (!HasAllRecords()) return FeaturePriority();
  FeaturePriority const& first = Record().GetNaturalPriority();
  if (Choice() == ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE) return first;
  return Lower(first, m_secondRecord->GetNaturalPriority());
}

FeaturePriority FeatureRelationCondition::GetLowestPriority() const {
  if (!HasAllRecords()) return FeaturePriority();
  FeaturePriority const& first = Record().GetPriority();
  FeaturePriority const& second = m_secondRecord->GetPriority();
  switch (Choice()) {
    case ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE: return first;
    case ConditionOptions::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE:
      // Mirrors AdjustsSecond: the second can give way only when the user changed the first alone,
      // so only then does its priority count.
      return Record().IsUserChanged() && !m_secondRecord->IsUserChanged() ? Lower(first, second) : first;
    default: return Lower(first, second);
  }
}

// ---- Copies and equality ----

void FeatureRelationCondition::GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>& results) const {
  results.clear();
  ConstrainableFeature const& first = GetConstrainableFeature();
  ConstrainableFeature const& second = *m_second.Get();
  // Relations are made only for features that include their contexts; an excluding side leaves the
  // results empty.
  if (first.GetIncludeOrExcludeEnum() != SET_INCLUDE || second.GetIncludeOrExcludeEnum() != SET_INCLUDE) return;
  IDriverStateResult::OperatorComparisonEnum op{};
  if (!ConditionDriverStateResults::OperatorOf(GetComparison(), op)) return;
  LONG const relation = GetComparison() == EQUAL_TO_INVERSE_OF || GetComparison() == NOT_EQUAL_TO_INVERSE_OF
                            ? FeatureSelectionRelation::RELATION_NEGATIVE
                            : FeatureSelectionRelation::RELATION_SAME;
  std::unique_ptr<AttributeValue> preferred =
      ConditionDriverStateResults::ClonePreferredAlternateValue(GetConditionOptions());
  std::vector<FeatureIdWithContext> firsts, seconds;
  for (ContextSetIterator it = first.GetContextSetIterator(); it.MoreContexts();)
    firsts.emplace_back(it.GetItemThenIncrement(), first.GetFeatureId());
  for (ContextSetIterator it = second.GetContextSetIterator(); it.MoreContexts();)
    seconds.emplace_back(it.GetItemThenIncrement(), second.GetFeatureId());
  auto relate = [&](FeatureIdWithContext const& setting, FeatureIdWithContext const& other) {
    results.push_back(SharedPtr<DriverStateResult>(
        new FeatureSelectionRelation(setting, other, op, CXString(), std::move(preferred), 0, relation)));
    preferred.reset();  // only the first relation carries the preferred alternate value
  };
  // A single context on one side is related to each on the other, so 1 and 3 give three relations.
  // Equal counts are paired by position, so 2 and 2 give two; unequal counts such as 2 and 3 give
  // none.
  if (firsts.size() == 1 || seconds.size() == 1) {
    for (FeatureIdWithContext const& setting : firsts)
      for (FeatureIdWithContext const& other : seconds) relate(setting, other);
  } else if (firsts.size() == seconds.size()) {
    for (std::size_t i = 0; i < firsts.size(); ++i) relate(firsts[i], seconds[i]);
  }
}

SharedPtr<IConditionMkII> FeatureRelationCondition::Clone() const {
  // Copies through the copy constructor, so the clone keeps the second record and stays
  // specialized on that side.
  return SharedPtr<IConditionMkII>(new FeatureRelationCondition(*this));
}

SharedPtr<IConditionMkII> FeatureRelationCondition::CloneToPreSpecializeState() const {
  // Goes through the public constructor instead, which leaves the second record empty and copies
  // the second feature, ready for a new Specialize.
  return SharedPtr<IConditionMkII>(
      new FeatureRelationCondition(GetConstrainableFeature(), GetComparison(), *m_second.Get(), GetConditionOptions()));
}

bool FeatureRelationCondition::IsEqual(IConditionMkII const& other) const {
  if (&other == this) return true;
  // The cheap class check comes before the base comparison, and the cast below still guards the
  // access to the other's second side.
  if (other.GetDerivedClassEnum() != GetDerivedClassEnum() || !SimpleCondition::IsEqual(other)) return false;
  auto const* relation = dynamic_cast<FeatureRelationCondition const*>(&other);
  return relation &&
         FeaturesMatch(m_secondRecord, *m_second.Get(), relation->m_secondRecord, *relation->m_second.Get());
}
