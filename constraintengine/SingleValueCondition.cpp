// SingleValueCondition: what a writer stated, kept and compared; no evaluation yet.
#include "SingleValueCondition.h"

#include "AttributeValue.h"
#include "FeatureIdWithContext.h"

SingleValueCondition::SingleValueCondition(ConstrainableFeature const& feature,
                                           DataModelIds::tagComparisonEnum comparison, AttributeValue const& value,
                                           ConditionOptions const& options)
    : IConditionMkII(DCE_SIMPLE_CONDITION),
      m_feature(std::make_shared<ConstrainableFeature const>(feature)),
      m_eComparison(comparison),
      m_value(value.Clone()),
      m_options(options.Clone()) {}

SingleValueCondition::SingleValueCondition(SingleValueCondition const& other)
    : IConditionMkII(other),
      m_feature(other.m_feature),
      m_eComparison(other.m_eComparison),
      m_value(other.m_value),
      m_options(other.m_options) {}

SingleValueCondition::~SingleValueCondition() = default;

bool SingleValueCondition::DoesFeatureParticipate(FeatureIdWithContext const& feature) const {
  return m_feature->IsRepresented(feature);
}

bool SingleValueCondition::DoesContextParticipate(FeatureIdWithContext const& context) const {
  return m_feature->IsContextInvolved(context);
}

// Until the engine evaluates these conditions, none is run.
IConditionMkII::ConditionExecutableStateEnum SingleValueCondition::GetConditionExecutableState() {
  return CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE;
}

void SingleValueCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const {
  features.push_back(m_feature->GetFeatureId());
}

SharedPtr<IConditionMkII> SingleValueCondition::Clone() const {
  return SharedPtr<IConditionMkII>(new SingleValueCondition(*this));
}

bool SingleValueCondition::IsEqual(IConditionMkII const& other) const {
  auto const* single = dynamic_cast<SingleValueCondition const*>(&other);
  return single && *single->m_feature == *m_feature && single->m_eComparison == m_eComparison &&
         single->m_value->IsEqual(*m_value) && *single->m_options == *m_options;
}
