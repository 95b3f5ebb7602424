// FeatureInfo: the base of the engine's per-feature records: cached facts, values, priorities,
// constraint bookkeeping, interpreted states and list-item addresses.
#include "FeatureInfo.h"

#include <algorithm>

#include "ConditionOptions.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "IConditionMkII.h"
#include "IConstraintEngineMkIIHost.h"
#include "IConstraintMsgRequest.h"
#include "InterpretedState.h"
#include "ListValue.h"
#include "OptionValue.h"
#include "TextResourceLoader.h"

namespace {

// Keeps what the engine knows about one feature address and asks the host only for what is not yet
// cached. Yes/no facts live on a canonical record shared by the items of a list, while values,
// priorities and constraint tables belong to each record. ProcessValueChange drops the cached
// value, makes conditions triggered by the feature forget their state and schedules dependents.
// UpdateDisableState moves constraints in and out of the disable table, which GetInterpretedState
// later turns into flags and message texts. Host access goes through the engine pointer, so those
// calls need a record built with an engine.
constexpr LONG kUnspecifiedValue = 5001;
constexpr WCHAR kMessageSeparator[] = u"\n\n";

// An empty value, or an option value that is "unspecified".
bool IsUnspecifiedOption(SharedPtr<AttributeValue> const& value) {
  // An empty value counts as unspecified, and testing it first also keeps the type query below
  // from dereferencing null.
  if (!value.Get()) return true;
  if (value->GetAttributeValueType() != AttributeValue::AVTE_OPTION) return false;
  AttributeId const& id = static_cast<OptionValue const*>(value.Get())->GetValue();
  // The id type is tested before the cast, because only a value id has an enum to compare.
  return id.GetAttributeIdType() == AttributeId::AIE_VALUEID &&
         static_cast<ValueId const&>(id).GetValueEnum() == kUnspecifiedValue;
}

// An empty value passes as an option, so PreEvaluateValueCondition takes it down the "unspecified"
// path instead of the path for numbers, strings and the like.
bool IsOption(SharedPtr<AttributeValue> const& value) {
  return !value.Get() || value->GetAttributeValueType() == AttributeValue::AVTE_OPTION;
}

// Appends the text after a separator unless it is empty or already contained. The text is data:
// it is never used as a format.
void AppendUnique(CXString& target, CXString const& text) {
  // Containment is a plain substring test, not a comparison of whole messages: once the target
  // holds "Tray 2 is empty", a later "Tray 2" is dropped as well.
  if (text.IsEmpty() || target.Find(static_cast<LPCWSTR>(text)) >= 0) return;
  if (!target.IsEmpty()) target += kMessageSeparator;
  target += text;
}

// Unlike AppendUnique this keeps repeated texts; the separator goes in only between texts, so the
// first one starts the string directly.
void AppendSeparated(CXString& target, CXString const& text) {
  if (!target.IsEmpty()) target += kMessageSeparator;
  target += text;
}

// The job is the empty path and has no leaf, so it is ruled out before the leaf is read.
bool EndsInItem(SettingIdWithContext const& path) {
  return !path.IsFeatJob() && path.GetLeafAttributeId().GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID;
}

// The feature ids of a path, in order; its list items left out.
std::vector<FeatureId> FeaturesOf(FeatureIdWithContext const& path) {
  std::vector<FeatureId> features;
  for (SettingIdWithContextIterator it = path.GetIterator(); it.MoreAttributeIds();) {
    AttributeId const& id = it.GetNext();
    if (id.GetAttributeIdType() == AttributeId::AIE_FEATUREID) features.push_back(static_cast<FeatureId const&>(id));
  }
  return features;
}

// Builds a path from features alone, so a number assigned through it is shared by the items of a
// list rather than tied to one of them.
FeatureIdWithContext PathOf(std::vector<FeatureId>::const_iterator begin, std::vector<FeatureId>::const_iterator end) {
  FeatureIdWithContext path;
  for (auto it = begin; it != end; ++it) path.PushFeature(*it);
  return path;
}

// The last list item of a path (0 when there is none).
std::uint32_t LastItemIndex(SettingIdWithContext const& path) {
  // Called for the item ids it writes to the vector; the shortened path it returns is not needed
  // here.
  std::vector<ListOfValuesItemId> items;
  path.GetWithoutLeafListOfValuesItemIds(items);
  return items.empty() ? 0 : items.back().GetItemIndex();
}

}  // namespace

// The engine may be null, in which case no job-level record is looked up. With an engine, the
// lookup can run in the body because the address and engine members are already set by then.
FeatureInfo::FeatureInfo(FeatureInfoKindEnum kind, FeatureIdWithContext const& address, ConstraintEngineMkII* engine)
    : m_eKind(kind), m_address(address), m_pEngine(engine) {
  if (m_pEngine) m_jobLevel = GetHost().GetParentLevelFeatureInfo(m_address);
}

FeatureInfo::~FeatureInfo() = default;

IConstraintEngineMkIIHost& FeatureInfo::GetHost() const { return m_pEngine->GetHost(); }

// ---- Canonical record and cached facts ----

SharedPtr<FeatureInfo> FeatureInfo::GetCanonicalFeatureInfo() {
  // State 1 means not resolved yet, 2 that this record is its own canonical record, 3 that
  // m_canonical holds another one. ReplaceAddress puts the state back to 1.
  if (m_lCanonicalState == 1) {
    // Item indexes that are not zero are zeroed, so items 3 and 7 of one list both resolve to the
    // record of item 0.
    if (m_address.ContainsNonZeroListOfValuesItemId()) {
      FeatureIdWithContext zeroed;
      m_address.GetCopyWithZeroedListOfValueItemIds(zeroed);
      m_canonical = GetHost().GetOrCreateFeatureInfo(zeroed, true);
      // When the host gives no record for the zeroed address, the state falls to 2 and this record
      // serves as its own canonical one, so callers still get a record they can dereference.
      m_lCanonicalState = m_canonical.Get() ? 3 : 2;
    } else {
      m_lCanonicalState = 2;
    }
  }
  if (m_lCanonicalState == 3) return m_canonical;
  SharedPtr<FeatureInfo> own = GetHost().GetOrCreateFeatureInfo(m_address, false);
  // The host's own handle is handed out when it refers to this object; otherwise the result wraps
  // this object directly, so it is not replaced by a different record with the same address.
  return own.Get() == this ? own : SharedPtr<FeatureInfo>(this, false);
}

// Answers a yes/no fact through the member named by the pointer, asking at most once per canonical
// record until it is reset. The question is put with the canonical record's address, so items 3
// and 7 of a list share one answer stored on item 0. The answer is not copied back to the asking
// record, so resetting an item's record leaves the shared answer in place.
template <class Ask>
bool FeatureInfo::CachedFact(TriState FeatureInfo::*state, Ask ask) {
  if (this->*state != TS_NOT_ASKED) return this->*state == TS_TRUE;
  // This handle must stay in scope while the reference below is used, since it may be what keeps
  // the record alive.
  SharedPtr<FeatureInfo> canonical = GetCanonicalFeatureInfo();
  FeatureInfo& record = *canonical.Get();
  if (record.*state == TS_NOT_ASKED) record.*state = ask(record.m_address) ? TS_TRUE : TS_FALSE;
  return record.*state == TS_TRUE;
}

bool FeatureInfo::IsApplicableInMode() {
  return CachedFact(&FeatureInfo::m_eApplicableInMode,
                    [this](FeatureIdWithContext const& a) { return GetHost().IsFeatureAllowedInDataModelMode(a); });
}

bool FeatureInfo::IsSupported() {
  return CachedFact(&FeatureInfo::m_eSupported,
                    [this](FeatureIdWithContext const& a) { return GetHost().IsFeatureSupported(a); });
}

bool FeatureInfo::IsRequired() {
  return CachedFact(&FeatureInfo::m_eRequired,
                    [this](FeatureIdWithContext const& a) { return GetHost().IsFeatureRequired(a); });
}

bool FeatureInfo::AllowsDynamicallyGeneratedValues() {
  return CachedFact(&FeatureInfo::m_eDynamicValues,
                    [this](FeatureIdWithContext const& a) { return GetHost().AllowsDynamicallyGeneratedValues(a); });
}

// A value is fixed when the host calls the feature immutable and it is not a state-only feature.
// The second question has its own cached member and is asked only for immutable features.
// ResetCachedStates clears neither answer.
bool FeatureInfo::IsValueFixed() {
  return CachedFact(&FeatureInfo::m_eValueFixed, [this](FeatureIdWithContext const& a) {
    if (!GetHost().IsImmutable(a)) return false;
    return !CachedFact(&FeatureInfo::m_eStateOnly,
                       [this](FeatureIdWithContext const& b) { return GetHost().IsFeatureStateOnly(b); });
  });
}

// Remembers the answer for the last constraint asked about only, keyed by its id; asking about
// another constraint overwrites it. Repeated questions about one constraint are therefore cheap,
// and alternating between two asks the constraint each time.
DataModelIds::FeatureParticipationInConstraintEnum FeatureInfo::ParticipationIn(ConstraintMkII& constraint) {
  if (m_uiParticipationOf != constraint.GetConstraintId()) {
    m_eParticipation = constraint.DoesFeatureParticipate(m_address);
    m_uiParticipationOf = constraint.GetConstraintId();
  }
  return m_eParticipation;
}

// A level counts as managed when its feature is marked as a managed parent or when its address
// ends in a list item. IsManagedParentSpecified stops its climb at such a level.
bool FeatureInfo::IsManagedParentLevel() {
  if (m_eManagedParent == TS_NOT_ASKED) {
    bool const managed = m_address.GetFeatureId().GetManagedParentTypeEnum() == DataModelIds::MPE_MANAGED_PARENT ||
                         EndsInItem(m_address);
    m_eManagedParent = managed ? TS_TRUE : TS_FALSE;
  }
  return m_eManagedParent == TS_TRUE;
}

void FeatureInfo::ResetCachedStates() {
  m_eApplicableInMode = m_eSupported = m_eRequired = m_eDynamicValues = TS_NOT_ASKED;
}

// Assigning a default priority leaves it uninitialized, so the next GetPriority starts again from
// the natural priority, which is kept.
void FeatureInfo::ResetCachedStatesAndPriority() {
  ResetCachedStates();
  m_currentPriority = FeaturePriority();
}

// ---- Values ----

FeatureInfo::SharedValue FeatureInfo::GetCurrentValue() {
  // A separate flag records that the value was read, because an empty value is a valid answer and
  // must not cause another read.
  if (!m_bCurrentValueRead) {
    m_currentValue = GetHost().GetCurrentValue(m_address);
    m_bCurrentValueRead = true;
    // A state already known (from the host, or set by a subclass that read the value) stays.
    if (m_eHasCurrentValue == TS_NOT_ASKED) {
      AttributeValue const* value = m_currentValue.Get();
      bool has = value && value->IsSpecified();
      // A specified list without entries still counts as having no value. The cast relies on the
      // IsList test just before it.
      if (has && value->IsList()) has = !static_cast<ListValue const*>(value)->IsEmpty();
      m_eHasCurrentValue = has ? TS_TRUE : TS_FALSE;
    }
  }
  return m_currentValue;
}

bool FeatureInfo::HasCurrentValue() {
  if (m_eHasCurrentValue == TS_NOT_ASKED) {
    // The host may know whether a value exists without copying it. An empty optional means it
    // cannot tell, and then the full read in GetCurrentValue settles the state.
    std::optional<bool> const known = GetHost().HasCurrentValueWithoutCopy(m_address);
    if (known) {
      m_eHasCurrentValue = *known ? TS_TRUE : TS_FALSE;
    } else {
      GetCurrentValue();
    }
  }
  return m_eHasCurrentValue == TS_TRUE;
}

FeatureInfo::SharedValue FeatureInfo::GetDefaultValue() {
  // Only a default that was found is remembered; while the host returns an empty one, it is asked
  // again on each call.
  if (!m_defaultValue.Get()) m_defaultValue = GetHost().GetDefaultValue(m_address);
  return m_defaultValue;
}

FeatureInfo::SharedValue FeatureInfo::GetSpecifiedDefaultValue() {
  if (!m_specifiedDefaultValue.Get()) m_specifiedDefaultValue = GetHost().GetSpecifiedDefaultValue(m_address);
  return m_specifiedDefaultValue;
}

void FeatureInfo::RecordPriorValue(SharedValue const& value) {
  // Nothing is recorded while the host has recording suspended, and an empty value never replaces
  // a prior value already held.
  if (GetHost().IsRecordingSuspended() || !value.Get()) return;
  if (m_priorValue.Get() && m_priorValue->IsEqual(*value.Get())) return;
  m_priorValue = value;
}

// Forgets the value and whether there is one, then clears cached states in the constraints this
// feature triggers. The value is dropped first, so a condition that reads this record again while
// being cleared gets a fresh value.
void FeatureInfo::ResetCurrentValueCache() {
  m_eHasCurrentValue = TS_NOT_ASKED;
  m_bCurrentValueRead = false;
  m_currentValue = SharedValue();
  // Constraints are only ever added, so the entries present now keep their places while the
  // clearing below runs; one added meanwhile is not cleared here.
  std::size_t const count = m_participating.size();
  for (std::size_t i = 0; i < count; ++i) {
    ConstraintMkII* const constraint = m_participating[i];
    // A negative mark means the constraint has not been asked yet; the answer, 1 for the trigger
    // condition and 0 otherwise, is then kept for later resets.
    if (m_inTrigger[i] < 0) {
      m_inTrigger[i] = constraint->DoesFeatureParticipate(m_address) == DataModelIds::FPICE_FIRST_CONDITION ? 1 : 0;
    }
    if (m_inTrigger[i] != 0) constraint->GetTargetCondition().ClearCachedFeatureAndValueStates(*constraint, true);
  }
}

// Dependents are scheduled after the reset, so their checks see the new value. A dependent
// qualifies only when its managed parent has a value and it has none itself.
void FeatureInfo::ProcessValueChange() {
  m_bUserChange = true;
  ResetCurrentValueCache();
  // The loop runs over a copy of the list, since the host calls inside it could add dependents and
  // invalidate iterators into the original.
  for (SharedPtr<FeatureIdWithContext> const& address : std::vector<SharedPtr<FeatureIdWithContext>>(m_dependents)) {
    SharedPtr<FeatureInfo> dependent = GetHost().GetOrCreateFeatureInfo(*address.Get(), true);
    if (dependent.Get() && dependent->IsManagedParentSpecified() && !dependent->HasCurrentValue()) {
      GetHost().ScheduleFeatureInfo(dependent);
    }
  }
}

// ---- Related records ----

SharedPtr<FeatureInfo> FeatureInfo::GetParentFeatureInfo() {
  if (m_bParentResolved) return m_parent;
  // Set before the lookup, so a missing parent is remembered as well and not searched for again
  // until the address is replaced.
  m_bParentResolved = true;
  if (m_address.IsFeatJob()) return m_parent;
  FeatureIdWithContext parentAddress;
  // An address ending in list items loses only the last of them: a path ending in items 2 and 5
  // has the one ending in item 2 as its parent, and a path with the single item 5 has the list
  // feature itself.
  if (EndsInItem(m_address)) {
    std::vector<ListOfValuesItemId> items;
    parentAddress.PushSettingIdWithContext(*m_address.GetWithoutLeafListOfValuesItemIds(items));
    if (!items.empty()) items.pop_back();
    parentAddress.PushListOfValuesItemId(items);
  } else {
    parentAddress = *m_address.GetImmediateParentContext();
  }
  // An address equal to its own parent is left without one, which keeps a climb through the
  // parents from looping on the same record.
  if (!parentAddress.IsEqual(m_address)) m_parent = GetHost().GetOrCreateFeatureInfo(parentAddress, true);
  return m_parent;
}

// Holds a cloned address rather than the record, so a dependent is not kept alive from here;
// ProcessValueChange looks it up again. An address already held is not added twice.
void FeatureInfo::AddDependentFeature(SharedPtr<FeatureInfo> const& record) {
  if (!record.Get()) return;
  FeatureIdWithContext const& address = record->GetFeatureIdWithContext();
  for (SharedPtr<FeatureIdWithContext> const& held : m_dependents) {
    if (held->IsEqual(address)) return;
  }
  m_dependents.emplace_back(address.CloneFeature().release());
}

// Tells whether the nearest managed level above this feature, or the job when there is none
// between, has a value. Without a parent the answer is false, and if the climb breaks off early
// the last level reached is the one asked.
bool FeatureInfo::IsManagedParentSpecified() {
  SharedPtr<FeatureInfo> level = GetParentFeatureInfo();
  if (!level.Get()) return false;
  // Climb to the nearest managed level, or the job.
  while (!level->GetFeatureIdWithContext().IsFeatJob() && !level->IsManagedParentLevel()) {
    SharedPtr<FeatureInfo> next = level->GetParentFeatureInfo();
    if (!next.Get()) break;
    level = next;
  }
  return level->HasCurrentValue();
}

// ---- Priority ----

FeaturePriority& FeatureInfo::GetNaturalPriority() {
  if (m_naturalPriority.IsInitialized()) return m_naturalPriority;
  std::vector<FeatureId> remaining = FeaturesOf(m_address);
  DataModelIds::tagFeatureEnum const own = m_address.GetFeatureId().GetFeatureEnum();
  std::vector<std::uint32_t> numbers;
  // One number per level, outermost first; each level climbs to the nearest numbered parent, a
  // path at the job taking a new number.
  for (std::size_t guard = 0; guard <= remaining.size() + 1; ++guard) {
    std::size_t length = remaining.size();
    LONG number = m_pEngine->GetOrderNumber(remaining.data(), remaining.data() + length);
    while (number == 0) {
      // A single feature without a number cannot climb further, so it is given one here, which
      // also ends the search.
      if (length <= 1) {
        number = m_pEngine->AssignOrderNumber(PathOf(remaining.begin(), remaining.begin() + length));
        break;
      }
      --length;
      number = m_pEngine->GetOrderNumber(remaining.data(), remaining.data() + length);
    }
    numbers.push_back(static_cast<std::uint32_t>(number));
    // Reaching the feature itself means its own number has been added and the chain is complete.
    if (length == 0 || remaining[length - 1].GetFeatureEnum() == own) break;
    DataModelIds::tagFeatureEnum const reached = remaining[length - 1].GetFeatureEnum();
    auto found = std::find_if(remaining.begin(), remaining.end(),
                              [reached](FeatureId const& f) { return f.GetFeatureEnum() == reached; });
    remaining.erase(remaining.begin(), found + 1);
    if (remaining.empty()) break;
  }
  std::reverse(numbers.begin(), numbers.end());
  m_naturalPriority = FeaturePriority(IsValueFixed(), numbers);
  return m_naturalPriority;
}

// Starts from a copy of the natural priority. The result is a reference, so a caller that changes
// it alters the current priority and leaves the natural one alone.
FeaturePriority& FeatureInfo::GetPriority() {
  if (!m_currentPriority.IsInitialized()) m_currentPriority = GetNaturalPriority();
  return m_currentPriority;
}

// Takes the lowest priority of each trigger condition in the unspecified table and keeps the
// greatest of them. An empty table gives a default priority.
FeaturePriority FeatureInfo::GetUnspecifiedDisablePriority() const {
  FeaturePriority kept;
  bool first = true;
  for (ConstraintMkII* constraint : m_unspecifiedDisable) {
    FeaturePriority const next = constraint->GetTriggerCondition().GetLowestPriority();
    // The first entry is taken without comparing, so the default priority in kept never competes
    // with real ones.
    if (first || kept < next) kept = next;
    first = false;
  }
  return kept;
}

// ---- Constraint bookkeeping ----

void FeatureInfo::AddParticipatingConstraint(ConstraintMkII& constraint) {
  // The two vectors share their indexes: ResetCurrentValueCache reads the mark at the place of the
  // constraint, so both must be extended together.
  m_participating.push_back(&constraint);
  m_inTrigger.push_back(-1);
  m_priorities.insert(constraint.GetConstraintOptions().GetPriority());
}

// Acts only for inter-attribute restrictions in which this feature stands in the second condition.
// A state that holds, in one of its three forms, puts the constraint in the primary table, and
// other states take it out. The set of values and the include flag are not used by this base
// version.
void FeatureInfo::UpdateDisableState(DataModelIds::ConditionStateEnum state, ConstraintMkII& constraint, ValSet const&,
                                     DataModelIds::tagSetIncludeOrExcludeEnum) {
  if (constraint.GetConstraintOptions().GetConstraintType() != ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION)
    return;
  if (ParticipationIn(constraint) != DataModelIds::FPICE_SECOND_CONDITION) return;
  bool const holds = state == DataModelIds::CSE_TRUE || state == DataModelIds::CSE_TRUE_AND_FIXED ||
                     state == DataModelIds::CSE_TRUE_THROUGH_JOB_LEVEL;
  if (holds) {
    AddConstraintToPrimaryTable(constraint);
  } else {
    RemoveConstraintFromPrimaryTable(constraint);
  }
}

// Returns whether the host should be told. Removing reports only a constraint that was really in
// the set; adding reports a new one, or one with a message request even when it was already there.
bool FeatureInfo::UpdateConstraintTable(ConstraintSet& set, ConstraintMkII& constraint, bool add) {
  if (!add) return set.erase(&constraint) != 0;
  // Must be worked out before the insert, after which the constraint would always be found in the
  // set.
  bool const notify = constraint.GetConstraintOptions().GetConstraintMsgRequest().Get() || set.count(&constraint) == 0;
  set.insert(&constraint);
  return notify;
}

void FeatureInfo::AddConstraintToPrimaryTable(ConstraintMkII& constraint) {
  if (UpdateConstraintTable(m_featureDisable, constraint, true)) {
    GetHost().PostFeatureChange(SharedPtr<FeatureIdWithContext>(m_address.CloneFeature().release()),
                                DataModelIds::FEAT_CHANGE_STATE_CHANGED);
  }
}

void FeatureInfo::RemoveConstraintFromPrimaryTable(ConstraintMkII& constraint) {
  if (UpdateConstraintTable(m_featureDisable, constraint, false)) {
    GetHost().PostFeatureChange(SharedPtr<FeatureIdWithContext>(m_address.CloneFeature().release()),
                                DataModelIds::FEAT_CHANGE_STATE_CHANGED);
  }
}

void FeatureInfo::AddConstraintToSecondaryTable(ConstraintMkII& constraint) {
  if (UpdateConstraintTable(m_unspecifiedDisable, constraint, true)) {
    GetHost().PostFeatureChange(SharedPtr<FeatureIdWithContext>(m_address.CloneFeature().release()),
                                DataModelIds::FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED);
  }
}

void FeatureInfo::RemoveConstraintFromSecondaryTable(ConstraintMkII& constraint) {
  if (UpdateConstraintTable(m_unspecifiedDisable, constraint, false)) {
    GetHost().PostFeatureChange(SharedPtr<FeatureIdWithContext>(m_address.CloneFeature().release()),
                                DataModelIds::FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED);
  }
}

// Tries both tables; a table that does not hold the constraint posts no change.
void FeatureInfo::RemoveConstraint(ConstraintMkII& constraint, bool) {
  RemoveConstraintFromPrimaryTable(constraint);
  RemoveConstraintFromSecondaryTable(constraint);
}

void FeatureInfo::RemoveChangingConstraints() {
  // Takes the first element afresh on each round and erases by key, so no iterator into the set is
  // held across RemoveConstraint, which may call the host.
  while (!m_changing.empty()) {
    ConstraintMkII* constraint = *m_changing.begin();
    RemoveConstraint(*constraint, false);
    m_changing.erase(constraint);
  }
}

// ---- Evaluation helpers ----

LONG FeatureInfo::PreEvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                                            ConditionOptions const& options) {
  bool const orUnspecified = options.GetInterpretedTreatmentOfUnspecified() == ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
  bool const useJobLevel =
      options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() == ConditionOptions::USE_JOB_LEVEL_VALUE;
  FeatureInfo* jobLevel = m_jobLevel.Get();
  if (!IsOption(value)) {
    // For a value that is not an option, a current value here or at the job level is enough for 5.
    // With neither, only the treatment of unspecified decides between 1 and 0.
    if (HasCurrentValue() || (jobLevel && jobLevel->HasCurrentValue())) return 5;
    return orUnspecified ? 1 : 0;
  }
  if (!IsUnspecifiedOption(value)) return 5;
  bool const fixed = IsValueFixed();
  if (comparison == DataModelIds::EQUAL_TO) {
    if (HasCurrentValue()) return fixed ? 3 : 0;
    if (jobLevel && useJobLevel) return jobLevel->HasCurrentValue() ? 0 : 4;
    return fixed ? 2 : 1;
  }
  if (comparison == DataModelIds::NOT_EQUAL_TO) {
    if (HasCurrentValue()) return fixed ? 2 : 1;
    if (jobLevel && orUnspecified && jobLevel->HasCurrentValue()) return 4;
    return fixed ? 3 : 0;
  }
  // Comparisons other than equal and not equal give 1 when the value is unspecified.
  return 1;
}

// The comparisons form pairs, so negating twice gives back the original. Ordered ones swap the
// boundary too: the negation of LESS_THAN includes equality.
DataModelIds::tagComparisonEnum FeatureInfo::GetNegatedComparison(DataModelIds::tagComparisonEnum comparison) {
  using namespace DataModelIds;
  switch (comparison) {
    case EQUAL_TO: return NOT_EQUAL_TO;
    case NOT_EQUAL_TO: return EQUAL_TO;
    case LESS_THAN: return GREATER_THAN_OR_EQUAL_TO;
    case GREATER_THAN_OR_EQUAL_TO: return LESS_THAN;
    case GREATER_THAN: return LESS_THAN_OR_EQUAL_TO;
    case LESS_THAN_OR_EQUAL_TO: return GREATER_THAN;
    case EQUAL_TO_INVERSE_OF: return NOT_EQUAL_TO_INVERSE_OF;
    case NOT_EQUAL_TO_INVERSE_OF: return EQUAL_TO_INVERSE_OF;
    case CONTAINS: return DOES_NOT_CONTAIN;
    case DOES_NOT_CONTAIN: return CONTAINS;
  }
  // A value outside the enumerators listed above comes back unchanged.
  return comparison;
}

// ---- User interface ----

void FeatureInfo::CollectState(ConstraintSet const& set, bool unspecified, InterpretedState& state) {
  MessageRequests requests;
  CXString information;
  for (ConstraintMkII* constraint : set) {
    ConstraintMkIIOptions const& options = constraint->GetConstraintOptions();
    ConstraintMkIIOptions::DisableBehaviorEnum const behavior = options.GetDisableBehaviorEnum();
    if (unspecified) {
      // In unspecified mode a constraint that disables nothing adds no messages either, whereas in
      // the other mode its messages are still collected.
      if (behavior == ConstraintMkIIOptions::DBE_DISABLE_NOTHING) continue;
      state.m_bDisabled = true;
    } else if (behavior != ConstraintMkIIOptions::DBE_DISABLE_NOTHING) {
      state.m_bDisabled = true;
      state.m_bHidden = state.m_bHidden || behavior == ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE;
      state.m_bCleared = state.m_bCleared || behavior == ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR;
    }
    SharedPtr<IConstraintMsgRequest> request = options.GetConstraintMsgRequest();
    if (request.Get()) requests[request->GetConstraintMsgTypeEnum()].push_back(request);
    if (options.GetInfoBtnMsgId() != 0) AppendUnique(information, TextResourceLoader::LoadStringW(options.GetInfoBtnMsgId()));
  }
  CXString restriction;
  BuildConstraintMessages(requests, information, restriction);
  state.m_sInformationButtonMessage = information;
  state.m_sCbrButtonMessage = restriction;
  state.m_lHighestConstrainingPriority = 0;
}

// An unsupported feature gets all three flags set and no messages, without a look at its
// constraints. Otherwise the flags start clear and come from the primary table.
SharedPtr<InterpretedState> FeatureInfo::GetInterpretedState() {
  if (!IsSupported()) return SharedPtr<InterpretedState>(new InterpretedState(true, true, true, CXString(), CXString(), 0));
  auto state = std::make_unique<InterpretedState>(false, false, false, CXString(), CXString(), 0);
  CollectState(m_featureDisable, false, *state);
  return SharedPtr<InterpretedState>(state.release());
}

// Reads the secondary table and, unlike GetInterpretedState, does not ask whether the feature is
// supported.
SharedPtr<InterpretedState> FeatureInfo::GetUnspecifiedInterpretedState() {
  auto state = std::make_unique<InterpretedState>(false, false, false, CXString(), CXString(), 0);
  CollectState(m_unspecifiedDisable, true, *state);
  return SharedPtr<InterpretedState>(state.release());
}

// Each message type goes as a group to its own generator, and a type without one is skipped. Texts
// of type CMTE_CBR_MESSAGE go to the restriction, the rest are joined separately and then placed
// after the information text already present.
void FeatureInfo::BuildConstraintMessages(MessageRequests const& requests, CXString& information,
                                          CXString& restriction) const {
  CXString others;
  for (auto const& [type, ofType] : requests) {
    SharedPtr<IConstraintMsgGenerator> generator =
        m_pEngine->GetConstraintMsgGenerator(static_cast<IConstraintMsgGenerator::ConstraintMsgTypeEnum>(type));
    if (!generator.Get()) continue;
    CXString const text = generator->GenerateMessage(ofType);  // data, appended as it stands
    AppendSeparated(type == IConstraintMsgGenerator::CMTE_CBR_MESSAGE ? restriction : others, text);
  }
  if (!others.IsEmpty()) AppendSeparated(information, others);
}

// ---- Address rewriting for list items ----

void FeatureInfo::ReplaceAddress(FeatureIdWithContext const& address) {
  m_address = address;
  m_lCanonicalState = 1;
  m_canonical = SharedPtr<FeatureInfo>();
  m_bParentResolved = false;
  m_parent = SharedPtr<FeatureInfo>();
  m_uiParticipationOf = 0;
}

// The new address is the template plus the item, followed by whatever this record had below its
// old item. With template [list] and item 3, the record of [list, item 0, color] moves to [list,
// item 3, color], while the record of the item itself has nothing to carry over.
void FeatureInfo::AppendListItemToAddress(FeatureIdWithContext const& listTemplate, ListOfValuesItemId const& item) {
  unsigned int const levels = listTemplate.GetNumberOfListOfValuesOfListOfAttributes();
  FeatureIdWithContext address(listTemplate);
  address.PushListOfValuesItemId(item);
  if (!(m_address.GetNumberOfListOfValuesOfListOfAttributes() == levels && EndsInItem(m_address)) && levels > 0) {
    FeatureIdWithContext head, tail;
    std::vector<ListOfValuesItemId> items;
    m_address.SplitAtListOfValuesOfListOfAttributes(levels - 1, head, tail, items);
    address.PushSettingIdWithContext(tail);
  }
  ReplaceAddress(address);
}

void FeatureInfo::AppendListItemIndexToAddress(FeatureIdWithContext const& listTemplate, LONG offset) {
  unsigned int const levels = listTemplate.GetNumberOfListOfValuesOfListOfAttributes();
  std::uint32_t index = LastItemIndex(m_address);
  if (!(m_address.GetNumberOfListOfValuesOfListOfAttributes() == levels && EndsInItem(m_address)) && levels > 0) {
    FeatureIdWithContext head, tail;
    std::vector<ListOfValuesItemId> items;
    m_address.SplitAtListOfValuesOfListOfAttributes(levels - 1, head, tail, items);
    // For a record below the item, the index comes from the level where the address is split, not
    // from a deeper list further down the path.
    index = items.empty() ? 0 : items.front().GetItemIndex();
  }
  // The sum is formed in signed arithmetic so that a negative offset can move an item down: index
  // 4 with offset -1 gives item 3.
  AppendListItemToAddress(listTemplate, ListOfValuesItemId(static_cast<std::uint32_t>(static_cast<LONG>(index) + offset)));
}
