// SimpleCondition: participation, applicability, executable states and specialisation of the
// conditions on one feature.
#include "SimpleCondition.h"

#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "FeatureInfo.h"
#include "IConstraintEngineMkIIHost.h"

namespace {

using namespace DataModelIds;

// Holds what conditions on one feature share, whatever they compare it with. A condition starts
// with a feature, a comparison and options; Specialize then attaches the record that evaluation
// and the priorities read. The executable-state checks clear the evaluation override and may set a
// forced result in it, which ForcedState later hands to the evaluating subclass, so those checks
// have to run before evaluation. Copies either share the record and options or, for PreSpecialize,
// start again with cloned options and no record.
struct ComparisonRow {
  tagComparisonEnum comparison;
  char16_t const* name;
  tagComparisonEnum inverse;
};

// The rows mirror each other, so inverting twice gives the comparison back: LESS_THAN becomes
// GREATER_THAN_OR_EQUAL_TO, whose own row leads to LESS_THAN. A new comparison needs a row for its
// inverse too.
constexpr ComparisonRow kComparisons[] = {
    {EQUAL_TO, u"EQUAL_TO", NOT_EQUAL_TO},
    {NOT_EQUAL_TO, u"NOT_EQUAL_TO", EQUAL_TO},
    {LESS_THAN, u"LESS_THAN", GREATER_THAN_OR_EQUAL_TO},
    {GREATER_THAN, u"GREATER_THAN", LESS_THAN_OR_EQUAL_TO},
    {LESS_THAN_OR_EQUAL_TO, u"LESS_THAN_OR_EQUAL_TO", GREATER_THAN},
    {GREATER_THAN_OR_EQUAL_TO, u"GREATER_THAN_OR_EQUAL_TO", LESS_THAN},
    {EQUAL_TO_INVERSE_OF, u"EQUAL_TO_INVERSE_OF", NOT_EQUAL_TO_INVERSE_OF},
    {NOT_EQUAL_TO_INVERSE_OF, u"NOT_EQUAL_TO_INVERSE_OF", EQUAL_TO_INVERSE_OF},
    {CONTAINS, u"CONTAINS", DOES_NOT_CONTAIN},
    {DOES_NOT_CONTAIN, u"DOES_NOT_CONTAIN", CONTAINS},
};

// The pointer leads into the static table and is null for a comparison without a row, so callers
// supply their own fallback.
ComparisonRow const* FindComparison(tagComparisonEnum comparison) {
  for (ComparisonRow const& row : kComparisons) {
    if (row.comparison == comparison) return &row;
  }
  return nullptr;
}

}  // namespace

// Feature and options are copied, so the caller's objects need not outlive the condition, and a
// treatment filled in later does not reach them.
SimpleCondition::SimpleCondition(ConstrainableFeature const& feature, tagComparisonEnum comparison,
                                 ConditionOptions const& options, DerivedClassEnum kind)
    : IConditionMkII(kind),
      m_feature(new ConstrainableFeature(feature)),
      m_options(options.Clone().release()),
      m_eComparison(comparison) {}

SimpleCondition::SimpleCondition()
    : IConditionMkII(DCE_SIMPLE_CONDITION), m_feature(new ConstrainableFeature), m_options(new ConditionOptions) {}

SimpleCondition::SimpleCondition(SimpleCondition const& other)
    : IConditionMkII(other),
      m_feature(other.m_feature),
      m_record(other.m_record),
      m_options(other.m_options),
      m_eComparison(other.m_eComparison) {}

// The options need their own clone because Specialize in a subclass may write the treatment of
// unspecified into them; with shared options that choice would spread to the source and its other
// copies.
SimpleCondition::SimpleCondition(SimpleCondition const& other, PreSpecialize)
    : IConditionMkII(other),
      m_feature(other.m_feature),
      m_options(other.m_options->Clone().release()),
      m_eComparison(other.m_eComparison) {}

SimpleCondition& SimpleCondition::operator=(SimpleCondition const& other) {
  if (this == &other) return *this;
  // The override belongs to this object's own last check, so it is saved before the base
  // assignment and put back afterwards.
  ConditionEvaluationOverrideEnum const forced = GetConditionEvaluationOverrideEnum();
  IConditionMkII::operator=(other);
  SetConditionEvaluationOverrideEnum(forced);
  m_feature = other.m_feature;
  m_record = other.m_record;
  m_options = other.m_options;
  m_eComparison = other.m_eComparison;
  return *this;
}

SimpleCondition::~SimpleCondition() = default;

// ---- Participation ----

bool SimpleCondition::DoesFeatureParticipate(FeatureIdWithContext const& feature) const {
  return m_feature->IsRepresented(feature);
}

bool SimpleCondition::DoesContextParticipate(FeatureIdWithContext const& context) const {
  return m_feature->IsContextInvolved(context);
}

void SimpleCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const {
  features.push_back(m_feature->GetFeatureId());
}

IConditionMkII::ValueChangeEnum SimpleCondition::IsValueChanged() const {
  // A condition without a record counts as unchanged.
  return HasRecord() && m_record->IsUserChanged() ? VCE_CHANGED : VCE_UNCHANGED;
}

bool SimpleCondition::CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const {
  return engine.GetHost().IsConstrainableFeature(m_feature->GetFeatureId());
}

void SimpleCondition::Initialize(ConstraintEngineMkII* engine, ObserverPriorityEnum priority) {
  IConditionMkII::Initialize(engine, priority);
  // The host is reached through the engine, so a null engine skips the interning.
  if (engine) engine->GetHost().InternConstrainableFeature(m_feature);
}

void SimpleCondition::AppendRepresentedGroup(ConstrainableFeature const& feature, RepresentedFeatureGroups& groups) {
  SharedPtr<RepresentedFeatureGroup> group(new RepresentedFeatureGroup);
  feature.GetAllRepresentedFeatures(group->first);
  group->second = 0;
  // One group is appended per call, whatever the feature represents, because Specialize later
  // takes exactly one record for each group.
  groups.push_back(group);
}

void SimpleCondition::GetRepresentedFeatures(RepresentedFeatureGroups& groups) const {
  AppendRepresentedGroup(*m_feature.Get(), groups);
}

void SimpleCondition::Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records,
                                 unsigned int& index, bool) {
  // With two records and an index of 2, the condition keeps no record and the index stays put;
  // HasAllRecords then makes the executable-state checks reject it.
  if (index >= records.size()) return;  // a definition always hands one record per group
  m_record = records[index];
  m_record->AddParticipatingConstraint(constraint);
  // The index is shared by the conditions specialised in turn: one that finds 2 takes records[2]
  // and leaves 3 for the next.
  ++index;
}

void SimpleCondition::ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) {
  // The test lets this be called on a condition that was not specialised.
  if (m_record.Get()) m_record->RemoveConstraint(constraint, flag);
}

// ---- Executable state ----

bool SimpleCondition::ForceResultByTreatment(LONG treatment) {
  if (treatment == ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED) {
    SetConditionEvaluationOverrideEnum(CEOE_CALCULATED_41);
    return true;
  }
  if (treatment == ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED) {
    SetConditionEvaluationOverrideEnum(CEOE_CALCULATED_42);
    return true;
  }
  // Other treatments leave the override as it was, so the checks clear it before they come here.
  return false;
}

bool SimpleCondition::ForceByUnsupportedFeatureTreatment() {
  // The answer is negated: true means that nothing was forced, the opposite sense of
  // ForceResultByTreatment.
  return !ForceResultByTreatment(m_options->GetInterpretedTreatmentOfUnsupportedFeature());
}

IConditionMkII::ConditionExecutableStateEnum SimpleCondition::GetConditionExecutableState() {
  // A result forced by an earlier call would otherwise survive and be returned by ForcedState
  // although the feature may be supported by now.
  SetConditionEvaluationOverrideEnum(CEOE_NO_OVERRIDE);
  if (!HasAllRecords()) return CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE;
  if (m_record->IsSupported()) {
    // Values are looked at only once the feature itself is supported; an unsupported feature is
    // settled by its own treatment below.
    if (!IsConditionInvalidDueToInvolvingOnlyUnsupportedValues()) return CESE_EXECUTABLE;
    return ForceResultByTreatment(m_options->GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues())
               ? CESE_UNSUPPORTED_VALUES_FORCE_RESULT
               : CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES;
  }
  return ForceByUnsupportedFeatureTreatment() ? CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE
                                              : CESE_UNSUPPORTED_FEATURE_FORCES_RESULT;
}

bool SimpleCondition::IsConditionInvalidDueToUnsupportedFeatures() {
  SetConditionEvaluationOverrideEnum(CEOE_NO_OVERRIDE);
  if (!HasAllRecords()) return true;
  // Unlike GetConditionExecutableState, this stops at the feature: a supported one is valid here
  // even if its values are not.
  if (m_record->IsSupported()) return false;
  return ForceByUnsupportedFeatureTreatment();
}

bool SimpleCondition::IsRecordApplicable(FeatureInfo& record) {
  return record.IsApplicableInMode() && record.IsManagedParentSpecified();
}

bool SimpleCondition::AreFeaturesApplicable() const { return HasRecord() && IsRecordApplicable(*m_record.Get()); }

bool SimpleCondition::IsCapabilityConstraint(ConditionStateEnum state, ConstraintMkII const& constraint) {
  // All three tests must hold. An interattribute restriction asked for plain CSE_TRUE, for
  // example, is not fixed and is therefore met by changing the value.
  ConstraintMkIIOptions const& options = constraint.GetConstraintOptions();
  return options.GetConstraintType() == ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION &&
         options.GetAllowOrPreventCapabilityRemovalEnum() != ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL &&
         (state == CSE_FALSE_AND_FIXED || state == CSE_TRUE_AND_FIXED);
}

// ---- Evaluation helpers ----

ConditionStateEnum SimpleCondition::StateOfRecordAnswer(LONG answer) {
  // Answers without a case, such as 0 or 3, count as false.
  switch (answer) {
    case 2: return CSE_TRUE_AND_FIXED;
    case 1: return CSE_TRUE;
    case 4: return CSE_TRUE_THROUGH_JOB_LEVEL;
    default: return CSE_FALSE;
  }
}

ConditionStateEnum SimpleCondition::ForcedState() const {
  // CSE_INVALID is no verdict here; it tells the caller to go on and ask the record.
  switch (GetConditionEvaluationOverrideEnum()) {
    case CEOE_CALCULATED_41: return CSE_TRUE_AND_FIXED;
    case CEOE_CALCULATED_42: return CSE_FALSE_AND_FIXED;
    default: return CSE_INVALID;
  }
}

void SimpleCondition::FillTreatmentOfUnspecified(bool operandIsUnspecified) {
  // A treatment given explicitly in the options wins over the derived one.
  if (m_options->GetTreatmentOfUnspecified().Get()) return;
  bool const inclusive = m_eComparison == EQUAL_TO || m_eComparison == CONTAINS;
  // Equal flags give "or unspecified". EQUAL_TO with an ordinary value compares true with false,
  // so an unspecified feature does not meet it; NOT_EQUAL_TO with the same value compares false
  // with false, so an unspecified feature does.
  SetTreatmentOfUnspecified(inclusive == operandIsUnspecified ? ConditionOptions::OR_VALUE_IS_UNSPECIFIED
                                                              : ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
}

void SimpleCondition::SetTreatmentOfUnspecified(ConditionOptions::TreatmentOfUnspecifiedEnum treatment) {
  // This writes into the options object, so ordinary copies that share it see the new treatment as
  // well.
  m_options->SetTreatmentOfUnspecifiedEnum(treatment);
}

// ---- Priorities and equality ----

FeaturePriority SimpleCondition::GetLowestNaturalPriority() const {
  // Without a record the result is a default-constructed priority.
  return HasRecord() ? m_record->GetNaturalPriority() : FeaturePriority();
}

FeaturePriority SimpleCondition::GetLowestPriority() const {
  return HasRecord() ? m_record->GetPriority() : FeaturePriority();
}

bool SimpleCondition::FeaturesMatch(SharedPtr<FeatureInfo> const& record, ConstrainableFeature const& feature,
                                    SharedPtr<FeatureInfo> const& otherRecord,
                                    ConstrainableFeature const& otherFeature) {
  // Once both are specialised the record's address decides, so differently stated features that
  // led to the same address match. If either record is absent, the features are compared as
  // stated.
  if (record.Get() && otherRecord.Get()) {
    return record->GetFeatureIdWithContext().IsEqual(otherRecord->GetFeatureIdWithContext());
  }
  return feature == otherFeature;
}

bool SimpleCondition::IsEqual(IConditionMkII const& other) const {
  // Any subclass passes this cast, and the operand is not compared here; a subclass with a value
  // has to add that test.
  auto const* simple = dynamic_cast<SimpleCondition const*>(&other);
  if (!simple) return false;
  if (simple == this) return true;
  return FeaturesMatch(m_record, *m_feature.Get(), simple->m_record, *simple->m_feature.Get()) &&
         m_eComparison == simple->m_eComparison && *m_options.Get() == *simple->m_options.Get();
}

// ---- Comparison table ----

tagComparisonEnum SimpleCondition::GetInverseComparisonEnum(tagComparisonEnum comparison) {
  // SingleValueCondition relies on this to turn a restriction fixed to false into the comparison
  // used for capability removal.
  ComparisonRow const* row = FindComparison(comparison);
  return row ? row->inverse : NOT_EQUAL_TO;
}

CXString SimpleCondition::GetDebugDisplayStringForComparisonEnum(tagComparisonEnum comparison) {
  ComparisonRow const* row = FindComparison(comparison);
  return CXString(row ? row->name : u"[not cached]!");
}
