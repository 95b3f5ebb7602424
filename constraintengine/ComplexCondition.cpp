// ComplexCondition: the folds of the parts' answers, the lowest-priority search and the retrying
// rectification.
#include "ComplexCondition.h"
#include "ConditionDriverStateResults.h"

#include <algorithm>

using namespace DataModelIds;

namespace {

using Parts = ComplexCondition::Parts;

bool IsComplex(IConditionMkII const& condition) {
  return condition.GetDerivedClassEnum() == IConditionMkII::DCE_COMPLEX_CONDITION;
}

/// The search of the lowest priority: the first part is always taken, a later one only when
/// strictly lower.
template <class Priority>
SharedPtr<IConditionMkII> FindLowest(Parts const& parts, FeaturePriority& priority, Priority of) {
  SharedPtr<IConditionMkII> found;
  for (SharedPtr<IConditionMkII> const& part : parts) {
    FeaturePriority const q = of(*part.Get());
    if (!found.Get() || q < priority) {
      priority = q;
      found = part;
    }
  }
  return found;
}

}  // namespace

ComplexCondition::ComplexCondition() : IConditionMkII(DCE_COMPLEX_CONDITION) {}

ComplexCondition::ComplexCondition(SharedPtr<IConditionMkII> const& left, SharedPtr<IConditionMkII> const& right,
                                   ComplexConditionOptions const& options)
    : IConditionMkII(DCE_COMPLEX_CONDITION), m_options(options) {
  AppendShared(left);
  AppendShared(right);
}

ComplexCondition::ComplexCondition(IConditionMkII const& left, IConditionMkII const& right,
                                   ComplexConditionOptions const& options)
    : IConditionMkII(DCE_COMPLEX_CONDITION), m_options(options) {
  for (IConditionMkII const* operand : {&left, &right}) {
    if (IsComplex(*operand)) {
      Parts const& parts = static_cast<ComplexCondition const*>(operand)->m_parts;
      m_parts.insert(m_parts.end(), parts.begin(), parts.end());
    } else {
      m_parts.push_back(operand->Clone());
    }
  }
}

ComplexCondition::ComplexCondition(ComplexCondition const& other)
    : IConditionMkII(other), m_parts(other.m_parts), m_options(other.m_options) {}

ComplexCondition& ComplexCondition::operator=(ComplexCondition const& other) {
  if (this == &other) return *this;
  IConditionMkII::operator=(other);
  m_parts = other.m_parts;
  m_options = other.m_options;
  return *this;
}

ComplexCondition::~ComplexCondition() = default;

void ComplexCondition::AppendShared(SharedPtr<IConditionMkII> const& operand) {
  if (!operand.Get()) return;
  if (IsComplex(*operand.Get())) {
    Parts const& parts = static_cast<ComplexCondition const*>(operand.Get())->m_parts;
    m_parts.insert(m_parts.end(), parts.begin(), parts.end());
  } else {
    m_parts.push_back(operand);
  }
}

// ---- Participation and what every part answers ----

bool ComplexCondition::DoesFeatureParticipate(FeatureIdWithContext const& feature) const {
  return std::any_of(m_parts.begin(), m_parts.end(),
                     [&](auto const& part) { return part->DoesFeatureParticipate(feature); });
}

bool ComplexCondition::DoesContextParticipate(FeatureIdWithContext const& context) const {
  return std::any_of(m_parts.begin(), m_parts.end(),
                     [&](auto const& part) { return part->DoesContextParticipate(context); });
}

// Every part is asked: the checks set each part's forced result.
bool ComplexCondition::IsConditionInvalidDueToUnsupportedFeatures() {
  bool invalid = false;
  for (SharedPtr<IConditionMkII> const& part : m_parts)
    invalid = part->IsConditionInvalidDueToUnsupportedFeatures() || invalid;
  return invalid;
}

bool ComplexCondition::IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() {
  bool invalid = false;
  for (SharedPtr<IConditionMkII> const& part : m_parts) {
    invalid = part->IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() || invalid;
  }
  return invalid;
}

IConditionMkII::ConditionExecutableStateEnum ComplexCondition::GetConditionExecutableState() {
  ConditionExecutableStateEnum result = CESE_EXECUTABLE;
  for (SharedPtr<IConditionMkII> const& part : m_parts) {
    ConditionExecutableStateEnum const state = part->GetConditionExecutableState();
    if (state == CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE || state == CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES)
      return state;
    if (state == CESE_UNSUPPORTED_FEATURE_FORCES_RESULT) result = state;
    if (state == CESE_UNSUPPORTED_VALUES_FORCE_RESULT && result != CESE_UNSUPPORTED_FEATURE_FORCES_RESULT)
      result = state;
  }
  return result;
}

bool ComplexCondition::CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const {
  return std::all_of(m_parts.begin(), m_parts.end(),
                     [&](auto const& part) { return part->CanCapabilityConstraintIncludeThisCondition(engine); });
}

bool ComplexCondition::AreFeaturesApplicable() const {
  return std::all_of(m_parts.begin(), m_parts.end(), [](auto const& part) { return part->AreFeaturesApplicable(); });
}

IConditionMkII::ValueChangeEnum ComplexCondition::IsValueChanged() const {
  if (m_parts.empty()) return VCE_CHANGED;
  bool changed = false;
  bool unchanged = false;
  for (SharedPtr<IConditionMkII> const& part : m_parts) {
    ValueChangeEnum const answer = part->IsValueChanged();
    if (answer == VCE_SOME_CHANGED) return VCE_SOME_CHANGED;
    (answer == VCE_CHANGED ? changed : unchanged) = true;
  }
  if (changed && unchanged) return VCE_SOME_CHANGED;
  return changed ? VCE_CHANGED : VCE_UNCHANGED;
}

void ComplexCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const {
  for (SharedPtr<IConditionMkII> const& part : m_parts) part->GetParticipatingFeatureIds(features);
}

void ComplexCondition::Initialize(ConstraintEngineMkII* engine, ObserverPriorityEnum priority) {
  IConditionMkII::Initialize(engine, priority);
  for (SharedPtr<IConditionMkII> const& part : m_parts) part->Initialize(engine, priority);
}

void ComplexCondition::GetRepresentedFeatures(RepresentedFeatureGroups& groups) const {
  for (SharedPtr<IConditionMkII> const& part : m_parts) part->GetRepresentedFeatures(groups);
}

void ComplexCondition::Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records,
                                  unsigned int& index, bool flag) {
  for (SharedPtr<IConditionMkII> const& part : m_parts) part->Specialize(constraint, records, index, flag);
  if (!flag && !m_options.GetChangePreferencePtr())
    m_options = ComplexConditionOptions(ComplexConditionOptions::CHANGE_ALL);
}

void ComplexCondition::ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) {
  for (SharedPtr<IConditionMkII> const& part : m_parts) part->ClearCachedFeatureAndValueStates(constraint, flag);
}

void ComplexCondition::GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>& results) const {
  results.clear();
  // The i-th result combines the i-th results of every part (a part's first when it has fewer);
  // a part without results contributes nothing.
  std::vector<std::vector<SharedPtr<DriverStateResult>>> ofParts(m_parts.size());
  std::size_t count = 0;
  for (std::size_t p = 0; p < m_parts.size(); ++p) {
    m_parts[p]->GetDriverStateResults(ofParts[p]);
    count = std::max(count, ofParts[p].size());
  }
  for (std::size_t i = 0; i < count; ++i) {
    SharedPtr<DriverStateResult> accumulated;
    for (std::vector<SharedPtr<DriverStateResult>> const& part : ofParts) {
      if (part.empty()) continue;
      SharedPtr<DriverStateResult> const& element = i < part.size() ? part[i] : part.front();
      accumulated = accumulated.Get() ? ConditionDriverStateResults::CombineAnd(*accumulated.Get(), *element.Get())
                                      : element;
    }
    results.push_back(accumulated);
  }
}

// ---- Evaluation ----

ConditionStateEnum ComplexCondition::EvaluateCondition() const {
  if (m_parts.empty()) return CSE_TRUE_AND_FIXED;
  bool allStrong = true, falseFixed = false, falseState = false, throughJob = false;
  for (SharedPtr<IConditionMkII> const& part : m_parts) {
    ConditionStateEnum const state = part->EvaluateCondition();
    if (state == CSE_INVALID) return CSE_INVALID;  // later parts are not evaluated
    allStrong = allStrong && state == CSE_TRUE_AND_FIXED;
    if (state == CSE_FALSE) {
      falseState = true;
    } else if (state == CSE_TRUE_THROUGH_JOB_LEVEL) {
      throughJob = true;
    } else if (state != CSE_TRUE && state != CSE_TRUE_AND_FIXED) {
      falseFixed = true;  // 1, or a number outside the states
    }
  }
  if (allStrong) return CSE_TRUE_AND_FIXED;
  if (falseFixed) return CSE_FALSE_AND_FIXED;
  if (falseState) return CSE_FALSE;
  return throughJob ? CSE_TRUE_THROUGH_JOB_LEVEL : CSE_TRUE;
}

// ---- Priorities and rectification ----

SharedPtr<IConditionMkII> ComplexCondition::FindLowestNaturalPriorityConditionInVector(Parts parts,
                                                                                       FeaturePriority& priority) {
  return FindLowest(parts, priority, [](IConditionMkII const& part) { return part.GetLowestNaturalPriority(); });
}

SharedPtr<IConditionMkII> ComplexCondition::FindLowestPriorityConditionInVector(Parts parts,
                                                                                FeaturePriority& priority) {
  return FindLowest(parts, priority, [](IConditionMkII const& part) { return part.GetLowestPriority(); });
}

FeaturePriority ComplexCondition::GetLowestNaturalPriority() const {
  FeaturePriority priority;
  FindLowestNaturalPriorityConditionInVector(m_parts, priority);
  return priority;
}

FeaturePriority ComplexCondition::GetLowestPriority() const {
  FeaturePriority priority;
  FindLowestPriorityConditionInVector(m_parts, priority);
  return priority;
}

IConditionMkII::RectifyConditionResultEnum ComplexCondition::AttemptToRectifyCondition(
    ConditionStateEnum state, ConstraintMkII& constraint, bool flag, RectifyConditionEnum, FeaturePriority& blocking,
    SharedPtr<IConditionMkII>& refusal) {
  ComplexConditionOptions::ChangePreferenceEnum const* preference = m_options.GetChangePreferencePtr();
  if (preference && *preference != ComplexConditionOptions::CHANGE_LOWEST_PRIORITY) return RCRE_FAILED;
  SharedPtr<IConditionMkII> const chosen = FindLowestPriorityConditionInVector(m_parts, blocking);
  if (!chosen.Get()) return RCRE_DONE;  // no parts: the condition holds
  if (state == CSE_FALSE_AND_FIXED) {
    // With two or more parts that may change, each is only asked not to hold.
    auto const mutableParts = std::count_if(m_parts.begin(), m_parts.end(),
                                            [](auto const& part) { return !part->GetLowestPriority().IsImmutable(); });
    if (mutableParts >= 2) state = CSE_FALSE;
  }
  RectifyConditionResultEnum result =
      chosen->AttemptToRectifyCondition(state, constraint, flag, RCE_RESPECT_PRIORITY, blocking, refusal);
  if (result != RCRE_FAILED) return result;
  refusal = chosen;
  bool const another =
      std::any_of(m_parts.begin(), m_parts.end(), [&](auto const& part) { return part.Get() != chosen.Get(); });
  if (!another) return RCRE_FAILED;
  FeaturePriority retryPriority;
  SharedPtr<IConditionMkII> retryRefusal;
  // A part may keep lowering the priority it reports; the rounds stay bounded all the same.
  for (int k = 0, rounds = 0; rounds < kMaxRounds; ++rounds) {
    FeaturePriority scratch;
    SharedPtr<IConditionMkII> const part = FindLowestPriorityConditionInVector(m_parts, scratch);
    result =
        part->AttemptToRectifyCondition(state, constraint, flag, RCE_RESPECT_PRIORITY, retryPriority, retryRefusal);
    if (result == RCRE_DONE) {
      blocking = FeaturePriority();
      return RCRE_DONE;
    }
    if (retryPriority < blocking) {
      blocking = retryPriority;
      refusal = retryRefusal;
      continue;
    }
    if (++k == kMaxRetryRounds) break;
  }
  return result;
}

// ---- Copies and equality ----

SharedPtr<IConditionMkII> ComplexCondition::Clone() const {
  return SharedPtr<IConditionMkII>(new ComplexCondition(*this));
}

SharedPtr<IConditionMkII> ComplexCondition::CloneToPreSpecializeState() const {
  SharedPtr<IConditionMkII> fresh(new ComplexCondition);
  auto& complex = static_cast<ComplexCondition&>(*fresh.Get());
  complex.m_options = m_options;
  for (SharedPtr<IConditionMkII> const& part : m_parts) complex.m_parts.push_back(part->CloneToPreSpecializeState());
  return fresh;
}

bool ComplexCondition::IsEqual(IConditionMkII const& other) const {
  if (&other == this) return true;
  if (other.GetDerivedClassEnum() != GetDerivedClassEnum()) return false;
  auto const* complex = dynamic_cast<ComplexCondition const*>(&other);
  if (!complex || complex->m_parts.size() != m_parts.size()) return false;
  for (std::size_t i = 0; i < m_parts.size(); ++i) {
    if (!m_parts[i]->IsEqual(*complex->m_parts[i].Get())) return false;
  }
  return m_options.GetChangePreferenceEnum() == complex->m_options.GetChangePreferenceEnum();
}
