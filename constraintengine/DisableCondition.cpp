// DisableCondition: the disabled values of one feature as the consequence of a constraint.
#include "DisableCondition.h"

#include "ConstraintEngineMkII.h"
#include "FeatureInfo.h"
#include "IConstraintEngineMkIIHost.h"
#include "SimpleCondition.h"

using namespace DataModelIds;

DisableCondition::DisableCondition(ConstrainableFeature const& feature, tagSetIncludeOrExcludeEnum includeOrExclude,
                                   ValSet const& values)
    : IConditionMkII(DCE_DISABLE_CONDITION),
      m_feature(new ConstrainableFeature(feature)),
      m_eIncludeOrExclude(includeOrExclude),
      m_values(values) {}

DisableCondition::DisableCondition() : IConditionMkII(DCE_DISABLE_CONDITION), m_feature(new ConstrainableFeature) {}

DisableCondition::DisableCondition(DisableCondition const& other)
    : IConditionMkII(other),
      m_feature(other.m_feature),
      m_record(other.m_record),
      m_eIncludeOrExclude(other.m_eIncludeOrExclude),
      m_values(other.m_values),
      m_bApplicable(other.m_bApplicable) {}

DisableCondition& DisableCondition::operator=(DisableCondition const& other) {
  if (this == &other) return *this;
  IConditionMkII::operator=(other);
  m_feature = other.m_feature;
  m_record = other.m_record;
  m_eIncludeOrExclude = other.m_eIncludeOrExclude;
  m_values = other.m_values;
  return *this;
}

DisableCondition::~DisableCondition() = default;

bool DisableCondition::DoesFeatureParticipate(FeatureIdWithContext const& feature) const {
  return m_feature->IsRepresented(feature);
}

bool DisableCondition::DoesContextParticipate(FeatureIdWithContext const& context) const {
  return m_feature->IsContextInvolved(context);
}

bool DisableCondition::IsConditionInvalidDueToUnsupportedFeatures() { return !m_record->IsSupported(); }

IConditionMkII::ConditionExecutableStateEnum DisableCondition::GetConditionExecutableState() {
  return m_record->IsSupported() ? CESE_EXECUTABLE : CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE;
}

bool DisableCondition::AreFeaturesApplicable() const {
  if (!m_record->IsApplicableInMode()) return false;
  return m_bApplicable || m_record->IsManagedParentSpecified();
}

IConditionMkII::ValueChangeEnum DisableCondition::IsValueChanged() const {
  return m_record->IsUserChanged() ? VCE_CHANGED : VCE_UNCHANGED;
}

void DisableCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const {
  features.push_back(m_feature->GetFeatureId());
}

void DisableCondition::Initialize(ConstraintEngineMkII* engine, ObserverPriorityEnum priority) {
  IConditionMkII::Initialize(engine, priority);
  if (engine) engine->GetHost().InternConstrainableFeature(m_feature);
}

ConditionStateEnum DisableCondition::EvaluateCondition() const {
  bool const disabled = m_values.IsEmpty() ? !m_record->GetFeatureDisableSet().empty()
                                           : m_record->AreValuesDisabled(m_values, m_eIncludeOrExclude);
  return disabled ? CSE_TRUE : CSE_FALSE;
}

IConditionMkII::RectifyConditionResultEnum DisableCondition::AttemptToRectifyCondition(ConditionStateEnum state,
                                                                                       ConstraintMkII& constraint, bool,
                                                                                       RectifyConditionEnum,
                                                                                       FeaturePriority&,
                                                                                       SharedPtr<IConditionMkII>&) {
  m_record->UpdateDisableState(state, constraint, m_values, m_eIncludeOrExclude);
  return RCRE_DONE;
}

FeaturePriority DisableCondition::GetLowestNaturalPriority() const { return m_record->GetNaturalPriority(); }

FeaturePriority DisableCondition::GetLowestPriority() const { return m_record->GetPriority(); }

void DisableCondition::GetRepresentedFeatures(RepresentedFeatureGroups& groups) const {
  SimpleCondition::AppendRepresentedGroup(*m_feature.Get(), groups);
}

void DisableCondition::Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records,
                                  unsigned int& index, bool flag) {
  if (index >= records.size()) return;
  m_record = records[index];
  m_record->AddParticipatingConstraint(constraint);
  ++index;
  m_bApplicable = !flag;
}

SharedPtr<IConditionMkII> DisableCondition::Clone() const {
  return SharedPtr<IConditionMkII>(new DisableCondition(*this));
}

SharedPtr<IConditionMkII> DisableCondition::CloneToPreSpecializeState() const {
  return SharedPtr<IConditionMkII>(new DisableCondition(*m_feature.Get(), m_eIncludeOrExclude, m_values));
}

bool DisableCondition::IsEqual(IConditionMkII const& other) const {
  if (&other == this) return true;
  if (other.GetDerivedClassEnum() != GetDerivedClassEnum()) return false;
  auto const* disable = dynamic_cast<DisableCondition const*>(&other);
  if (!disable) return false;
  return SimpleCondition::FeaturesMatch(m_record, *m_feature.Get(), disable->m_record, *disable->m_feature.Get()) &&
         m_eIncludeOrExclude == disable->m_eIncludeOrExclude && m_values == disable->m_values;
}

void DisableCondition::ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) {
  if (m_record.Get()) m_record->RemoveConstraint(constraint, flag);
}
