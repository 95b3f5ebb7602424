// ConstraintMkIIDefinition: ids, participation, initialisation and the expansion into run-time
// constraints, for the whole feature and for list items that appear later.
#include "ConstraintMkIIDefinition.h"

#include <algorithm>

#include "Condition.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "FeatureInfo.h"
#include "IConditionMkII.h"
#include "TalmoUtilities.h"

// Turns one trigger, target and options into run-time constraints by lining up the records both
// conditions report. Initialize has to run before either adding method, because Expand passes the
// stored engine to each constraint and then adds the constraint to it. Both adding methods go
// through Expand and differ in the filter they give it. Copies of a definition share their
// condition objects, so initialising one copy acts on the conditions of the other too.
std::atomic<std::uint32_t> ConstraintMkIIDefinition::s_uiNextConstraintDefinitionId{1};

// fetch_add returns the value before the addition, so the first id is 1. Relaxed order is enough
// because the counter publishes no other data; ids only have to differ.
std::uint32_t ConstraintMkIIDefinition::NextId() {
  return s_uiNextConstraintDefinitionId.fetch_add(1, std::memory_order_relaxed);
}

// Trigger, target and options stay null here, so HasConditions must be checked before calling the
// methods that dereference them.
ConstraintMkIIDefinition::ConstraintMkIIDefinition() : m_uiId(NextId()) {}

ConstraintMkIIDefinition::ConstraintMkIIDefinition(Condition const& trigger, Condition const& target,
                                                   ConstraintMkIIOptions const& options)
    : m_trigger(trigger.GetICondition()),
      m_target(target.GetICondition()),
      m_options(options.Clone()),
      m_uiId(NextId()) {}

ConstraintMkIIDefinition::ConstraintMkIIDefinition(ConstraintMkIIDefinition const& other)
    : m_pEngine(other.m_pEngine),
      m_trigger(other.m_trigger),
      m_target(other.m_target),
      m_options(other.m_options),
      m_sLocation(other.m_sLocation),
      m_sMacro(other.m_sMacro),
      m_uiId(NextId()) {}

// The id and the list cache stay as well. The cached answers depend on the conditions, which are
// not replaced, so they remain valid.
ConstraintMkIIDefinition& ConstraintMkIIDefinition::operator=(ConstraintMkIIDefinition const& other) {
  if (this == &other) return *this;
  m_pEngine = other.m_pEngine;
  m_options = other.m_options;
  m_sLocation = other.m_sLocation;
  m_sMacro = other.m_sMacro;
  return *this;
}

ConstraintMkIIDefinition::~ConstraintMkIIDefinition() = default;

DataModelIds::ObserverPriorityEnum ConstraintMkIIDefinition::GetPriority() const { return m_options->GetPriority(); }

// The trigger is asked first, so a feature used in both conditions is reported as part of the
// first.
DataModelIds::FeatureParticipationInConstraintEnum ConstraintMkIIDefinition::DoesFeatureParticipate(
    FeatureIdWithContext const& feature) const {
  if (m_trigger->DoesFeatureParticipate(feature)) return DataModelIds::FPICE_FIRST_CONDITION;
  if (m_target->DoesFeatureParticipate(feature)) return DataModelIds::FPICE_SECOND_CONDITION;
  return DataModelIds::FPICE_NOT_PARTICIPATING;
}

void ConstraintMkIIDefinition::GetParticipatingFeatureIds(std::vector<FeatureId>& features) const {
  m_trigger->GetParticipatingFeatureIds(features);
  m_target->GetParticipatingFeatureIds(features);
}

// The order is a contract: ConstraintMkII hands records to its simple conditions by position,
// trigger conditions first.
void ConstraintMkIIDefinition::GetRepresentedFeatures(RecordGroups& groups) const {
  m_trigger->GetRepresentedFeatures(groups);
  m_target->GetRepresentedFeatures(groups);
}

void ConstraintMkIIDefinition::Initialize(ConstraintEngineMkII* engine) {
  m_pEngine = engine;
  DataModelIds::ObserverPriorityEnum const priority = GetPriority();
  m_trigger->Initialize(engine, priority);
  m_target->Initialize(engine, priority);
}

// Groups of 1, 3 and 1 records give 3, and 2 followed by 3 gives 0. No groups, or only empty ones,
// give 1.
std::size_t ConstraintMkIIDefinition::InstanceCount(RecordGroups const& groups) {
  std::size_t n = 1;
  for (auto const& group : groups) {
    std::size_t const size = group->first.size();
    if (size == 0 || size <= n) continue;
    if (n != 1) return 0;  // two groups of more than one record that differ: nothing lines up
    n = size;
  }
  return n;
}

// Builds row i from the current record of each group. With groups {A} and {B1, B2} the rows are
// (A, B1) and (A, B2).
template <class Keep>
void ConstraintMkIIDefinition::Expand(Keep keep) {
  RecordGroups groups;
  GetRepresentedFeatures(groups);
  std::size_t const n = InstanceCount(groups);
  std::vector<SharedPtr<FeatureInfo>> records;
  for (std::size_t i = 0; i < n; ++i) {
    for (auto& group : groups) {
      auto& [list, cursor] = *group.Get();
      if (list.empty()) continue;
      records.push_back(list[cursor]);
      if (cursor + 1 < list.size()) ++cursor;  // a shorter group repeats its last record
    }
    // The cursors have already moved on, so a rejected row still uses up its records and later
    // rows stay aligned.
    if (keep(records)) {
      SharedPtr<ConstraintMkII> constraint(
          new ConstraintMkII(m_pEngine, *m_trigger.Get(), *m_target.Get(), *m_options.Get(), m_sLocation, m_sMacro,
                             records));
      m_pEngine->AddConstraint(constraint);
    }
    records.clear();
  }
}

// Each call builds the full set anew; nothing here looks for constraints added earlier.
void ConstraintMkIIDefinition::AddConstraints() {
  Expand([](std::vector<SharedPtr<FeatureInfo>> const&) { return true; });
}

// The cache compares addresses by value, so a fresh clone finds the entry of an earlier call.
// Negative answers are kept too.
bool ConstraintMkIIDefinition::IsListOfCollectionsFeatureInvolved(SharedPtr<FeatureInfo>& list) {
  SharedPtr<FeatureIdWithContext> address(list->GetFeatureIdWithContext().CloneFeature().release());
  auto cached = m_listCache.find(address);
  if (cached != m_listCache.end()) return cached->second;
  bool const involved = m_trigger->DoesContextParticipate(*address.Get()) || m_target->DoesContextParticipate(*address.Get());
  m_listCache.emplace(address, involved);
  return involved;
}

// Walks all rows of the definition again and keeps a row as soon as one record qualifies, so a new
// item paired with a record outside the list still gets its constraint.
void ConstraintMkIIDefinition::AddMissingListOfCollectionsConstraints(SharedPtr<FeatureInfo>& list,
                                                                      std::uint32_t firstNewItem) {
  FeatureIdWithContext const& listAddress = list->GetFeatureIdWithContext();
  FeatureIdWithContext boundary(listAddress);
  boundary.PushListOfValuesItemId(ListOfValuesItemId(firstNewItem));
  // Only instances with a record inside the list and after the boundary are new.
  Expand([&](std::vector<SharedPtr<FeatureInfo>> const& records) {
    return std::any_of(records.begin(), records.end(), [&](SharedPtr<FeatureInfo> const& record) {
      FeatureIdWithContext const& address = record->GetFeatureIdWithContext();
      return address.StartsWith(listAddress) && boundary.LessThan(address);
    });
  });
}

// Null texts become empty strings before they reach %s, and the cast makes the line number match
// %ld.
void ConstraintMkIIDefinition::SetDebugOriginStrings(WCHAR const* file, std::uint32_t line, WCHAR const* trigger,
                                                     WCHAR const* target) {
  // The texts are arguments, never formats.
  m_sLocation = TalmoUtilities::formatString(u"Added in %s - Line: %ld", file ? file : u"", static_cast<long>(line));
  m_sMacro = TalmoUtilities::formatString(u"ADD_CONSTRAINT( %s, %s );", trigger ? trigger : u"", target ? target : u"");
}
