// NestedAttributeId: building the levels of a dictionary entry's path and the questions the
// identifiers ask of it.
#include "NestedAttributeId.h"

#include "Attribute.h"
#include "AttributeValueFactory.h"
#include "FeatureId.h"
#include "ListValue.h"

namespace {

/// A copy of `id` as a setting id when it is one, else the wildcard feature.
std::unique_ptr<SettingId> SettingOf(AttributeId const& id) {
  // The kind is tested before the downcast, because an AttributeId of another kind is not a
  // SettingId and the static_cast would then be undefined.
  const AttributeId::AttributeIdEnum kind = id.GetAttributeIdType();
  if (kind == AttributeId::AIE_FEATUREID || kind == AttributeId::AIE_CAPABILITYID) {
    return static_cast<SettingId const&>(id).CloneSettingId();
  }
  return std::make_unique<FeatureId>();
}

// Guards the downcast in PushParent with the same two kinds that SettingOf accepts; the two tests
// have to stay in step.
bool IsSetting(AttributeId const& id) {
  return id.GetAttributeIdType() == AttributeId::AIE_FEATUREID ||
         id.GetAttributeIdType() == AttributeId::AIE_CAPABILITYID;
}

}  // namespace

// Takes ownership of `id`, which must not be null: copying and comparing a level dereference it
// without a check.
NestedAttributeLevel::NestedAttributeLevel(std::unique_ptr<AttributeId> id, CXString const& name,
                                           AttributeValue::AttributeValueEnum syntax, NestingKindEnum kind)
    : m_pId(std::move(id)), m_sName(name), m_eSyntax(syntax), m_eKind(kind) {}

// The id is held by a unique_ptr, so a copy needs its own clone. A moved-from level has no id left
// and cannot be copied.
NestedAttributeLevel::NestedAttributeLevel(NestedAttributeLevel const& other)
    : m_pId(other.m_pId->Clone()), m_sName(other.m_sName), m_eSyntax(other.m_eSyntax), m_eKind(other.m_eKind) {}

NestedAttributeLevel& NestedAttributeLevel::operator=(NestedAttributeLevel const& other) {
  // The temporary selects the move assignment, so this does not call itself. The clone is finished
  // before this level changes, so an exception while copying leaves it as it was.
  if (this != &other) *this = NestedAttributeLevel(other);
  return *this;
}

bool NestedAttributeLevel::operator==(NestedAttributeLevel const& other) const {
  return m_pId->IsEqual(*other.m_pId) && m_sName.Compare(other.m_sName) == 0 && m_eSyntax == other.m_eSyntax &&
         m_eKind == other.m_eKind;
}

// Starts at top level with an empty setting name; PushParent changes both once a suitable level is
// added.
NestedAttributeId::NestedAttributeId(AttributeId const& id) : m_pAttributeId(id.Clone()), m_pSettingId(SettingOf(id)) {}

NestedAttributeId::NestedAttributeId(SettingId const& id)
    : m_pAttributeId(id.Clone()), m_pSettingId(id.CloneSettingId()) {}

// Two separate objects are made because each pointer owns its own.
NestedAttributeId::NestedAttributeId(DataModelIds::tagFeatureEnum feature)
    : m_pAttributeId(std::make_unique<FeatureId>(feature)), m_pSettingId(std::make_unique<FeatureId>(feature)) {}

// Copying m_levels clones the id of every level through NestedAttributeLevel's copy constructor,
// so the two paths share no id objects.
NestedAttributeId::NestedAttributeId(NestedAttributeId const& other)
    : m_pAttributeId(other.m_pAttributeId->Clone()),
      m_pSettingId(other.m_pSettingId->CloneSettingId()),
      m_sSettingName(other.m_sSettingName),
      m_bTopLevel(other.m_bTopLevel),
      m_levels(other.m_levels) {}

NestedAttributeId& NestedAttributeId::operator=(NestedAttributeId const& other) {
  if (this != &other) *this = NestedAttributeId(other);
  return *this;
}

NestedAttributeId::~NestedAttributeId() = default;

void NestedAttributeId::PushParent(std::unique_ptr<AttributeId> id, CXString const& name,
                                   AttributeValue::AttributeValueEnum syntax,
                                   NestedAttributeLevel::NestingKindEnum kind) {
  // Levels arrive outermost first, so the last one that passes this test wins. Pushing list
  // feature A and then collection feature B leaves A as the setting, while a further list feature
  // C replaces it. A collection adds a level but leaves the setting and its name alone.
  if (kind != NestedAttributeLevel::NESTED_IN_COLLECTION && IsSetting(*id)) {
    m_pSettingId = static_cast<SettingId const&>(*id).CloneSettingId();
    m_sSettingName = name;
  }
  // The move comes last, because the test and the clone above still read `id`.
  m_levels.emplace_back(std::move(id), name, syntax, kind);
  m_bTopLevel = false;
}

void NestedAttributeId::PushParentFeature(DataModelIds::tagFeatureEnum feature, CXString const& name,
                                          AttributeValue::AttributeValueEnum syntax,
                                          NestedAttributeLevel::NestingKindEnum kind) {
  PushParent(std::make_unique<FeatureId>(feature), name, syntax, kind);
}

// The kind passed is not a collection, so the capability can take over as the setting that holds
// the attribute.
void NestedAttributeId::PushParentCapability(CapabilityId const& id, CXString const& name) {
  PushParent(id.Clone(), name, AttributeValue::AVTE_LISTOFVALUES,
             NestedAttributeLevel::NESTED_IN_LIST_OF_VALUES_CAPABILITY);
}

// Compares the enclosing levels and not the attribute's own id, so an id does not count as nested
// below itself.
bool NestedAttributeId::IsNestedBelow(SettingId const& id) const {
  if (m_bTopLevel) return false;
  for (NestedAttributeLevel const& level : m_levels) {
    if (level.m_pId->IsEqual(id)) return true;
  }
  return false;
}

NestedAttributeLevel const& NestedAttributeId::GetAncestor(std::size_t n) const {
  // Levels are stored outermost first, so the index counts back from the end: with three levels, n
  // = 0 gives index 2 and n = 2 gives index 0. With n = 3 the unsigned subtraction wraps and the
  // access is out of range.
  return m_levels[m_levels.size() - 1 - n];
}

std::unique_ptr<AttributeId> NestedAttributeId::GetEnclosingCollectionFeature() const {
  if (m_bTopLevel) return nullptr;
  // A collection level whose own syntax is a list can still be the enclosing collection when a
  // collection level further in was no feature (a member reached through an item of the list).
  bool passedNonFeatureCollection = false;
  for (auto level = m_levels.rbegin(); level != m_levels.rend(); ++level) {
    // Levels nested in a list of values are passed over and do not set the flag either.
    if (level->m_eKind != NestedAttributeLevel::NESTED_IN_COLLECTION) continue;
    const bool isFeature = level->m_pId->GetAttributeIdType() == AttributeId::AIE_FEATUREID;
    // For a feature collection of list syntax with a non-feature collection inside it, the inner
    // level is met first and sets the flag, so the feature is returned. Without that inner level
    // the feature is skipped and the search goes on outwards.
    if (isFeature && (level->m_eSyntax == AttributeValue::AVTE_LISTOFATTRIBUTES || passedNonFeatureCollection)) {
      return level->m_pId->Clone();
    }
    if (!isFeature) passedNonFeatureCollection = true;
  }
  return nullptr;
}

bool NestedAttributeId::operator==(NestedAttributeId const& other) const {
  return m_pAttributeId->IsEqual(*other.m_pAttributeId) && m_pSettingId->IsEqual(*other.m_pSettingId) &&
         m_sSettingName.Compare(other.m_sSettingName) == 0 && m_bTopLevel == other.m_bTopLevel &&
         m_levels == other.m_levels;
}

// ---- Walking a settings value tree ------------------------------------------------------------

ListValue* NestedAttributeId::WalkListValue(ListValue& start, std::vector<ListOfValuesItemId>& items,
                                            bool includeLastList, bool create, bool& created, bool& itemCreated,
                                            bool& reachedUnspecified, std::vector<VisitedLevel>& visited) const {
  // The two creation flags are reset here, but `reachedUnspecified` and `visited` keep what the
  // caller passed in, so they can gather over several walks.
  created = false;
  itemCreated = false;
  if (m_bTopLevel || m_levels.empty()) return &start;
  ListValue* current = &start;
  for (std::size_t n = 0; n < m_levels.size(); ++n) {
    NestedAttributeLevel const& level = m_levels[n];
    const bool innermost = n + 1 == m_levels.size();
    // `items` shrinks as item levels are resolved, so this tests what is left at the innermost
    // level. With a single list level and no items, the result is `start`, the list that holds
    // that setting; with an item left, the walk enters the setting's own list.
    if (!includeLastList && level.m_eSyntax == AttributeValue::AVTE_LISTOFVALUES && items.empty() && innermost) {
      return current;
    }
    const bool itemLevel = level.m_pId->GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID;
    // Resolving consumes from `items`, so it happens even below a newly created level, to keep
    // later levels matched with their own items.
    std::unique_ptr<AttributeId> key = itemLevel ? level.m_pId->ResolveToSpecificAttributeId(items) : level.m_pId->Clone();
    // Below a level this walk created nothing can exist yet.
    Attribute* found = created ? nullptr : current->FindAttribute(*key);
    if (found) {
      // Tests the list being left, before `current` moves on. The list finally returned is
      // therefore not tested by the walk itself.
      if (!reachedUnspecified) reachedUnspecified = !current->IsSpecified();
      current = &found->GetValue()->GetListValue();
      visited.emplace_back(SharedPtr<AttributeId, AttributeIdCompare>(found->GetAttributeId().Clone().release()), false);
      continue;
    }
    // A failed search leaves `visited` with the levels passed so far and `items` already
    // shortened.
    if (!create) return nullptr;
    if (!reachedUnspecified) reachedUnspecified = !current->IsSpecified();
    // The level's own identifier, not the resolved key: a list of values numbers its new item.
    std::unique_ptr<AttributeId> id = level.m_pId->Clone();
    current = &current->AddListAttribute(*id, level.m_eSyntax);
    // Below an unspecified list the level is still added, but neither `created` nor its `visited`
    // entry reports it. `itemCreated` does not follow this rule, so it can be true while `created`
    // is false.
    const bool counts = !reachedUnspecified;
    if (counts) created = true;
    visited.emplace_back(SharedPtr<AttributeId, AttributeIdCompare>(id.release()), counts);
    if (itemLevel) itemCreated = true;
  }
  return current;
}

ListValue* NestedAttributeId::FindListValue(ListValue& start, std::vector<ListOfValuesItemId>& items,
                                            bool includeLastList, bool& reachedUnspecified) const {
  bool created = false;
  bool itemCreated = false;
  std::vector<VisitedLevel> visited;
  // Passing false for `create` leaves the tree unchanged; the creation flags and visited levels
  // are of no use here and are dropped.
  return WalkListValue(start, items, includeLastList, false, created, itemCreated, reachedUnspecified, visited);
}

Attribute* NestedAttributeId::FindOrCreateAttribute(ListValue& start, std::vector<ListOfValuesItemId>& items,
                                                    AttributeValue::AttributeValueEnum syntax, bool& created,
                                                    bool& itemCreated, bool& reachedUnspecified,
                                                    std::vector<VisitedLevel>& visited) const {
  ListValue* list = WalkListValue(start, items, true, true, created, itemCreated, reachedUnspecified, visited);
  if (!list) return nullptr;
  // Covers the holding list, which the walk does not test; it must come before `counts` is worked
  // out below.
  if (!reachedUnspecified) reachedUnspecified = !list->IsSpecified();
  // Uses the items left over by the walk, so the walk has to run first.
  std::unique_ptr<AttributeId> key = m_pAttributeId->ResolveToSpecificAttributeId(items);
  // An attribute that exists already gets no `visited` entry of its own; that list then ends with
  // the enclosing levels.
  if (Attribute* found = list->FindAttribute(*key)) return found;
  Attribute* added = list->AddNewAttribute(*key, AttributeValueFactory().CreateAttributeValue(syntax));
  const bool counts = !reachedUnspecified;
  // Ownership of the key passes to the shared pointer here, after its last use in the lookup and
  // the insertion.
  visited.emplace_back(SharedPtr<AttributeId, AttributeIdCompare>(key.release()), counts);
  if (counts) created = true;
  // An attribute added directly to a list of values is itself a new item, which the walk could not
  // report.
  if (list->GetAttributeValueType() == AttributeValue::AVTE_LISTOFVALUES) itemCreated = true;
  return added;
}
