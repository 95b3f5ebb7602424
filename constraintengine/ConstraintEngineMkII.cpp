// ConstraintEngineMkII: registration of definitions, constraints and message generators,
// initialisation, order numbers and the constraints of growing lists of collections.
#include "ConstraintEngineMkII.h"

#include "ConstraintMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "ContextFeatureInfo.h"
#include "IConditionMkII.h"
#include "StateInfoManagerMkII.h"

namespace {

// The setting whose support selects the first-generation engine.
constexpr LONG kUseFirstGenerationEngine = 722;

}  // namespace

// Collects constraint definitions, expands them into run-time constraints and hands out the order
// numbers of feature addresses. Definitions must be added before Initialize, which registers the
// engine with the host, initialises all definitions and then lets each add its constraints. Later,
// EnsureListOfCollectionsConstraints asks the same definitions for the constraints of list items
// that have appeared since. Both expansions run inside an ExpansionWalk, which shares gathered
// records for their duration.
ConstraintEngineMkII::ConstraintEngineMkII(SharedPtr<IConstraintEngineMkIIHost> host) : m_host(std::move(host)) {}

// Defined here because the header only forward-declares StateInfoManagerMkII, and destroying the
// unique_ptr needs the complete type.
ConstraintEngineMkII::~ConstraintEngineMkII() = default;

IStateInfoManager* ConstraintEngineMkII::GetStateInfoManager() {
  // The manager gets a raw host pointer and the engine keeps ownership, so callers must not delete
  // the result or use it after the engine is gone.
  if (!m_stateInfo) m_stateInfo = std::make_unique<StateInfoManagerMkII>(m_host.Get());
  return m_stateInfo.get();
}

// The id alone decides identity: of two definitions with the same id, the set keeps the one
// inserted first.
bool ConstraintEngineMkII::DefinitionLess::operator()(SharedPtr<ConstraintMkIIDefinition> const& a,
                                                      SharedPtr<ConstraintMkIIDefinition> const& b) const {
  return a->GetConstraintDefinitionId() < b->GetConstraintDefinitionId();
}

bool ConstraintEngineMkII::ConstraintLess::operator()(SharedPtr<ConstraintMkII> const& a,
                                                      SharedPtr<ConstraintMkII> const& b) const {
  return a->GetConstraintId() < b->GetConstraintId();
}

bool ConstraintEngineMkII::IsMkIIEngineInUse() {
  // An empty pointer means not yet decided, which a plain bool could not express. After the first
  // answer the host is not asked again, even if its support for the setting changes.
  if (m_inUse.Get()) return *m_inUse.Get();
  // This false is not cached, so it does not settle the question for good.
  if (!m_host.Get()) return false;
  FeatureIdWithContext const setting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kUseFirstGenerationEngine)));
  m_inUse = SharedPtr<bool>(new bool(!m_host->IsFeatureSupported(setting)));
  return *m_inUse.Get();
}

void ConstraintEngineMkII::AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) {
  if (!definition.Get() || m_bInitialized || !m_constraints.empty()) return;  // frozen once initialised
  // Only a definition of two conditions can be expanded (an alternation has no condition object yet).
  if (!definition->HasConditions()) return;
  m_definitions.insert(definition);
}

void ConstraintEngineMkII::AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator> generator) {
  if (!generator.Get()) return;
  // emplace leaves an existing entry alone, so a second generator of the same type is ignored.
  m_generators.emplace(generator->GetConstraintMsgTypeEnum(), generator);
}

SharedPtr<IConstraintMsgGenerator> ConstraintEngineMkII::GetConstraintMsgGenerator(
    IConstraintMsgGenerator::ConstraintMsgTypeEnum type) const {
  auto found = m_generators.find(type);
  return found == m_generators.end() ? SharedPtr<IConstraintMsgGenerator>() : found->second;
}

ConstraintEngineMkII::ExpansionWalk::ExpansionWalk(ConstraintEngineMkII& engine)
    : m_engine(engine), m_bOuter(engine.m_pWalkRecords == nullptr) {
  if (m_bOuter) m_engine.m_pWalkRecords = &m_records;
}

ConstraintEngineMkII::ExpansionWalk::~ExpansionWalk() {
  // The outer walk must clear the pointer because its map dies with it. An inner walk must not, or
  // the rest of the outer expansion would lose the shared records.
  if (m_bOuter) m_engine.m_pWalkRecords = nullptr;
}

void ConstraintEngineMkII::Initialize() {
  // Set before anything else, so a definition offered during the expansion is refused. It also
  // holds when there is no host and nothing is expanded.
  m_bInitialized = true;
  if (!m_host.Get()) return;
  m_host->RegisterWithDataModel(SharedPtr<ConstraintEngineMkII>(this, false));
  // Copies: a definition may not change the set while it is walked.
  std::vector<SharedPtr<ConstraintMkIIDefinition>> const definitions(m_definitions.begin(), m_definitions.end());
  // A separate pass, so that every definition is initialised before the first one adds
  // constraints.
  for (auto const& definition : definitions) definition->Initialize(this);
  ExpansionWalk const walk(*this);
  for (auto const& definition : definitions) definition->AddConstraints();
}

void ConstraintEngineMkII::AddConstraint(SharedPtr<ConstraintMkII> constraint) {
  if (!constraint.Get()) return;
  ConstraintMkIIOptions& options = constraint->GetConstraintOptions();
  // Permission to remove capabilities is only ever withdrawn here: if either condition cannot take
  // part, the option changes to prevent. A constraint that already prevents removal is left as it
  // is.
  if (options.GetAllowOrPreventCapabilityRemovalEnum() == ConstraintMkIIOptions::CRE_ALLOW_CAPABILITY_REMOVAL) {
    bool const both = constraint->GetTriggerCondition().CanCapabilityConstraintIncludeThisCondition(*this) &&
                      constraint->GetTargetCondition().CanCapabilityConstraintIncludeThisCondition(*this);
    if (!both) options.SetAllowOrPreventCapabilityRemovalEnum(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
  }
  m_constraints.insert(constraint);
}

// The pointers are borrowed from the engine's set and stay valid only while it holds the
// constraints.
std::vector<ConstraintMkII*> ConstraintEngineMkII::GetConstraints() const {
  std::vector<ConstraintMkII*> constraints;
  constraints.reserve(m_constraints.size());
  for (auto const& constraint : m_constraints) constraints.push_back(constraint.Get());
  return constraints;
}

LONG ConstraintEngineMkII::GetOrderNumber(FeatureIdWithContext const& address) const {
  return m_orderNumbers.Find(address);
}

LONG ConstraintEngineMkII::GetOrderNumber(FeatureId const* first, FeatureId const* last) const {
  return m_orderNumbers.Find(first, last);
}

LONG ConstraintEngineMkII::AssignOrderNumber(FeatureIdWithContext const& address) {
  // The number is used up even if the address already has one. In a new engine, A gets 11 and B
  // gets 12; assigning A again returns 13, while GetOrderNumber still gives 11 for A.
  LONG const number = m_lNextOrderNumber++;
  m_orderNumbers.Add(address, number);  // an older number stays
  return number;
}

void ConstraintEngineMkII::AssignOrderNumbers(std::vector<FeatureIdWithContext> const& addresses) {
  m_orderNumbers.AddInOrder(addresses, m_lNextOrderNumber);
  // Advances by the number of addresses, including those that keep an older number, to match
  // single assignment: three addresses starting at 11 leave 14 as the next.
  m_lNextOrderNumber += static_cast<LONG>(addresses.size());
}

void ConstraintEngineMkII::AssignOrderNumbers(std::vector<FeatureIdWithContext> const& addresses,
                                             FeatureOrderNumbers const& built, LONG builtFirst) {
  if (!m_orderNumbers.TakeInOrder(built, builtFirst, m_lNextOrderNumber)) {
    AssignOrderNumbers(addresses);
    // The fallback has already advanced the counter, so falling through would count the addresses
    // twice.
    return;
  }
  m_lNextOrderNumber += static_cast<LONG>(addresses.size());
}

void ConstraintEngineMkII::EnsureListOfCollectionsConstraints(SharedPtr<FeatureInfo> const& record) {
  // The kind must be checked before the static_cast below, which does no check of its own.
  if (!record.Get() || record->GetKind() != FeatureInfo::FIKE_CONTEXT) return;
  std::uint32_t const n = static_cast<ContextFeatureInfo*>(record.Get())->GetItemCount();
  // A list with fewer than two items is not recorded either, so its later growth starts from zero.
  if (n < 2) return;
  FeatureIdWithContext const& address = record->GetFeatureIdWithContext();
  auto stored = m_listItemCounts.find(address);
  std::uint32_t const d = stored == m_listItemCounts.end() ? 0 : stored->second;
  // The stored count does not go down. With 3 items recorded, shrinking to 2 returns here, and
  // growing to 5 asks the definitions to continue from 3.
  if (d >= n) return;
  SharedPtr<FeatureInfo> list = record;
  std::vector<SharedPtr<ConstraintMkIIDefinition>> const definitions(m_definitions.begin(), m_definitions.end());
  ExpansionWalk const walk(*this);
  for (auto const& definition : definitions) {
    if (definition->IsListOfCollectionsFeatureInvolved(list)) definition->AddMissingListOfCollectionsConstraints(list, d);
  }
  // Recorded after all definitions have run; if one throws, the old count remains and the next
  // call tries again.
  m_listItemCounts[address] = n;
}
