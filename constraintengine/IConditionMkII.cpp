// IConditionMkII: the members every condition shares.
#include "IConditionMkII.h"

#include "Condition.h"

IConditionMkII::~IConditionMkII() = default;

void IConditionMkII::Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum) { m_pEngine = engine; }

void IConditionMkII::Dump(bool, std::uint64_t) const {}

Condition IConditionMkII::operator|(Condition const& other) const { return Condition(*this) | other; }
