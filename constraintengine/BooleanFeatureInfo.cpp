// BooleanFeatureInfo: flag comparisons, the removed-value sets and the flag hooks of the scalar
// procedure.
#include "BooleanFeatureInfo.h"

#include "BooleanValue.h"
#include "ConditionOptions.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "IConstraintEngineMkIIHost.h"

namespace {

using namespace DataModelIds;
using O = ConstraintMkIIOptions;

BooleanValue const* AsFlag(FeatureInfo::SharedValue const& value) {
  return value.Get() && value->GetAttributeValueType() == AttributeValue::AVTE_BOOLEAN
             ? static_cast<BooleanValue const*>(value.Get())
             : nullptr;
}

bool FlagOf(FeatureInfo::SharedValue const& value) {
  BooleanValue const* flag = AsFlag(value);
  return flag && flag->GetBoolean();
}

// Whether the flag meets an entry's comparison with a flag; other comparisons are met.
bool MeetsFlag(bool e, tagComparisonEnum comparison, bool b) {
  if (comparison == EQUAL_TO) return e == b;
  if (comparison == NOT_EQUAL_TO) return e != b;
  return true;
}

LONG TreatmentOf(ConditionOptions const& options) {
  auto treatment = options.GetTreatmentOfUnspecified();
  return treatment.Get() ? static_cast<LONG>(*treatment.Get()) : 1;
}

}  // namespace

BooleanFeatureInfo::BooleanFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine)
    : ScalarFeatureInfo(FIKE_BOOLEAN, address, engine) {}

BooleanFeatureInfo::~BooleanFeatureInfo() = default;

bool BooleanFeatureInfo::GetCurrentBooleanValue() {
  if (!m_currentFlag) m_currentFlag = FlagOf(GetCurrentValue());
  return *m_currentFlag;
}

bool BooleanFeatureInfo::IsValueUnrestricted(bool flag) const {
  for (auto const& [constraint, entry] : GetRestrictions()) {
    if (IsOption(entry.second)) {
      if (entry.first == EQUAL_TO) return false;
    } else if (AsFlag(entry.second) && !MeetsFlag(flag, entry.first, FlagOf(entry.second))) {
      return false;
    }
  }
  return true;
}

void BooleanFeatureInfo::ResetCachedStates() {
  m_trueRemoved.clear();
  m_falseRemoved.clear();
  ScalarFeatureInfo::ResetCachedStates();
}

void BooleanFeatureInfo::ResetCurrentValueCache() {
  m_currentFlag.reset();
  FeatureInfo::ResetCurrentValueCache();
}

bool BooleanFeatureInfo::IsValueSupported(SharedValue const& value) {
  if (!value.Get() || IsUnspecifiedValue(value)) {
    bool const ownKind = !value.Get() || IsOption(value) || AsFlag(value);
    return ownKind && !IsRequired();
  }
  if (BooleanValue const* flag = AsFlag(value)) return GetRemovedSet(flag->GetBoolean()).empty();
  return false;
}

LONG BooleanFeatureInfo::EvaluateValueCondition(tagComparisonEnum comparison, SharedValue const& value,
                                                ConditionOptions const& options) {
  LONG const pre = PreEvaluateValueCondition(comparison, value, options);
  if (pre != 5) return pre;
  SharedPtr<FeatureInfo> jobLevel = GetJobLevelFeatureInfo();
  auto* jobFlag = dynamic_cast<BooleanFeatureInfo*>(jobLevel.Get());
  bool const throughJob = jobFlag && !HasCurrentValue() &&
                          options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() ==
                              ConditionOptions::USE_JOB_LEVEL_VALUE;
  bool const v = throughJob ? jobFlag->GetCurrentBooleanValue() : GetCurrentBooleanValue();
  if (comparison != EQUAL_TO && comparison != NOT_EQUAL_TO) return 1;
  if (!MeetsFlag(v, comparison, FlagOf(value))) return 0;
  if (throughJob) return 4;
  return IsValueFixed() ? 2 : 1;
}

bool BooleanFeatureInfo::IsConditionSatisfiable(tagComparisonEnum comparison, SharedValue const& value,
                                                ConditionOptions const& options) {
  LONG const treatment = TreatmentOf(options);
  if (comparison == EQUAL_TO) {
    if (IsOption(value)) return !IsRequired();
    return treatment != 1 || GetRemovedSet(FlagOf(value)).empty();
  }
  if (comparison == NOT_EQUAL_TO) {
    if (IsOption(value)) return m_trueRemoved.empty() || m_falseRemoved.empty();
    if (!IsRequired() && treatment == 0) return true;
    return GetRemovedSet(!FlagOf(value)).empty();
  }
  return false;
}

bool BooleanFeatureInfo::IsCurrentPreferredByOtherConstraint(ConstraintMkII const& constraint) {
  bool const v = GetCurrentBooleanValue();
  for (auto const& [owner, entry] : GetPreferences()) {
    if (owner == &constraint || !AsFlag(entry.second)) continue;
    bool const b = FlagOf(entry.second);
    if ((entry.first == EQUAL_TO && v == b) || (entry.first == NOT_EQUAL_TO && v != b)) return true;
  }
  return false;
}

LONG BooleanFeatureInfo::TestCandidateValue(SharedValue const& candidate, SharedValue const& operand,
                                            tagComparisonEnum comparison, LONG treatment) {
  SharedValue const tested = SubstituteJobLevel(candidate, treatment);
  BooleanValue const* flag = AsFlag(tested);
  if (flag && flag->IsSpecified()) {
    bool const e = flag->GetBoolean();
    bool const met = IsOption(operand) ? comparison != EQUAL_TO : MeetsFlag(e, comparison, FlagOf(operand));
    if (!met) return 0;
    return IsValueUnrestricted(e) ? 1 : 2;
  }
  return TestUnspecifiedCandidate(operand, comparison, treatment);
}

FeaturePriority BooleanFeatureInfo::GetCandidatePriority(SharedValue const& candidate) {
  bool const e = FlagOf(candidate);
  return HighestViolatedPriority([e](Entry const& entry) {
    if (AsFlag(entry.second)) {
      bool const b = FlagOf(entry.second);
      return (entry.first == EQUAL_TO && e != b) || (entry.first == NOT_EQUAL_TO && e == b);
    }
    return IsOption(entry.second) && entry.first == EQUAL_TO;
  });
}

std::vector<ScalarFeatureInfo::Candidate> BooleanFeatureInfo::GetLastResortCandidates(SharedValue const&,
                                                                                      tagComparisonEnum) {
  return {Candidate(SharedValue(new BooleanValue(true)), -1), Candidate(SharedValue(new BooleanValue(false)), -1)};
}

FeatureInfo::SharedValue BooleanFeatureInfo::GetUnspecifiedPlaceholder() const { return SharedValue(new BooleanValue()); }

void BooleanFeatureInfo::ApplyCapabilityRemoval(tagComparisonEnum comparison, SharedValue const& value,
                                                ConditionOptions const& options, ConstraintMkII& constraint) {
  if (constraint.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum() != O::CRE_ALLOW_CAPABILITY_REMOVAL)
    return;
  FeatureIdWithContext const& address = GetFeatureIdWithContext();
  if (IsOption(value)) {
    if (!IsUnspecifiedValue(value)) return;
    if (comparison == EQUAL_TO && IsSupported()) {
      GetHost().RemoveFeatureFromParent(address);
      ResetCachedStatesAndPriority();
    } else if (comparison == NOT_EQUAL_TO && !IsRequired()) {
      GetHost().MakeFeatureRequired(address);
    }
    return;
  }
  if (!AsFlag(value)) return;
  bool const b = FlagOf(value);
  bool const removesTrue = (comparison == EQUAL_TO && !b) || (comparison == NOT_EQUAL_TO && b);
  (removesTrue ? m_trueRemoved : m_falseRemoved).insert(&constraint);
  if (comparison == EQUAL_TO && TreatmentOf(options) == 1 && !IsRequired()) GetHost().MakeFeatureRequired(address);
}
