// Condition: holding and combining conditions.
#include "Condition.h"

#include "IConditionMkII.h"

Condition::Condition(IConditionMkII const& condition) { m_alternatives.push_back(condition.Clone()); }

Condition::Condition(SharedPtr<IConditionMkII> const& condition) {
  if (condition.Get()) m_alternatives.push_back(condition);
}

Condition::~Condition() = default;

SharedPtr<IConditionMkII> Condition::GetICondition() const {
  return m_alternatives.size() == 1 ? m_alternatives.front() : SharedPtr<IConditionMkII>();
}

Condition Condition::operator|(Condition const& other) const {
  Condition either;
  either.m_alternatives = m_alternatives;
  either.m_alternatives.insert(either.m_alternatives.end(), other.m_alternatives.begin(), other.m_alternatives.end());
  return either;
}
