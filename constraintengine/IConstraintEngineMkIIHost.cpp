// IConstraintEngineMkIIHost: the base part of the engine's host: the record registry, the
// interned constrainable features, scheduling by observer priority, the runs of one priority, the
// end of a change cycle, and the records' addresses when list items are deleted or reordered.
#include "IConstraintEngineMkIIHost.h"

#include <algorithm>
#include <queue>

#include "ConstrainableFeature.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "ContextFeatureInfo.h"
#include "FeatureInfo.h"

namespace {

// Priorities below this one synchronise features; from it on constraints run.
constexpr LONG kFirstConstraintPriority = 26009;

FeatureIdWithContext AsFeaturePath(SettingIdWithContext const& setting) {
  FeatureIdWithContext path;
  path.PushSettingIdWithContext(setting);
  return path;
}

FeatureIdWithContext ItemOf(FeatureIdWithContext const& list, std::uint32_t index) {
  FeatureIdWithContext item(list);
  item.PushListOfValuesItemId(ListOfValuesItemId(index));
  return item;
}

// The index of the list item an address lies in, directly below the list.
bool ItemIndexBelow(FeatureIdWithContext const& list, FeatureIdWithContext const& address, std::uint32_t& index) {
  unsigned int const levels = list.GetNumberOfListOfValuesOfListOfAttributes();
  if (levels == 0) return false;
  FeatureIdWithContext head, tail;
  std::vector<ListOfValuesItemId> items;
  address.SplitAtListOfValuesOfListOfAttributes(levels - 1, head, tail, items);
  if (items.empty()) return false;
  index = items.front().GetItemIndex();
  return true;
}

bool IsListOfCollections(FeatureIdWithContext const& address) {
  return !address.IsFeatJob() && address.GetFeatureId().IsListOfValuesOfListOfAttributes();
}

bool IsList(FeatureIdWithContext const& address) {
  return !address.IsFeatJob() && address.GetFeatureId().GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES;
}

}  // namespace

/// A heap of the waiting records by the priority each had when it was queued; an entry whose
/// record has left the pending set or changed its priority is passed over or queued again.
struct IConstraintEngineMkIIHost::RunQueue {
  struct Entry {
    FeaturePriority priority;
    FeatureIdWithContext address;  // a copy: the record's own may be rewritten while it waits
    SharedFeatureInfo record;
  };
  struct Later {
    bool operator()(Entry const& a, Entry const& b) const {
      if (b.priority > a.priority) return true;
      if (a.priority > b.priority) return false;
      return b.address.ConceptuallyLessThan(a.address);
    }
  };
  void Push(SharedFeatureInfo const& record) {
    heap.push({record->GetPriority(), record->GetFeatureIdWithContext(), record});
  }

  LONG priority = 0;
  std::priority_queue<Entry, std::vector<Entry>, Later> heap;
  RunQueue* outer = nullptr;
};

IConstraintEngineMkIIHost::IConstraintEngineMkIIHost() = default;

IConstraintEngineMkIIHost::~IConstraintEngineMkIIHost() = default;

void IConstraintEngineMkIIHost::RegisterWithDataModel(SharedPtr<ConstraintEngineMkII> const& engine) {
  m_engine = engine;
}

bool IConstraintEngineMkIIHost::RecordLess::operator()(SharedFeatureInfo const& a, SharedFeatureInfo const& b) const {
  return a->GetFeatureIdWithContext().ConceptuallyLessThan(b->GetFeatureIdWithContext());
}

bool IConstraintEngineMkIIHost::ConstrainableLess::operator()(SharedPtr<ConstrainableFeature> const& a,
                                                              SharedPtr<ConstrainableFeature> const& b) const {
  return *a.Get() < *b.Get();
}

IConstraintEngineMkIIHost::SharedFeatureInfo IConstraintEngineMkIIHost::CreateFeatureInfo(
    FeatureIdWithContext const& address) {
  return FeatureInfo::CreateFeatureInfo(address, m_engine.Get());
}

void IConstraintEngineMkIIHost::Enter(SharedFeatureInfo const& record) {
  m_registry.insert_or_assign(record->GetFeatureIdWithContext(), record);
}

IConstraintEngineMkIIHost::SharedFeatureInfo IConstraintEngineMkIIHost::GetOrCreateFeatureInfo(
    FeatureIdWithContext const& address, bool create) {
  // One descent finds the record or the place of a new one.
  auto found = m_registry.lower_bound(address);
  if (found != m_registry.end() && !m_registry.key_comp()(address, found->first)) return found->second;
  // Records belong to an engine: none exist before the engine has registered.
  if (!create || !m_engine.Get()) return SharedFeatureInfo();
  SharedFeatureInfo record = CreateFeatureInfo(address);
  if (!record.Get()) return record;  // a syntax without a record class
  // Should the record's creation have entered records, the hint is only slower, never wrong.
  m_registry.emplace_hint(found, address, record);
  bool const listItem = address.GetNumberOfListOfValuesOfListOfAttributes() == 1 && !address.IsFeatJob() &&
                        address.GetLeafAttributeId().GetAttributeIdType() == AttributeId::AIE_LISTOFVALUESITEMID;
  if (!listItem && address.ContainsNonZeroListOfValuesItemId()) {
    record->GetCanonicalFeatureInfo();
  } else {
    RegisterForFeatureChanges(record);
  }
  SharedFeatureInfo jobLevel = record->GetJobLevelFeatureInfo();
  if (jobLevel.Get()) jobLevel->AddDependentFeature(record);
  record->GetParentFeatureInfo();
  return record;
}

void IConstraintEngineMkIIHost::InternConstrainableFeature(SharedPtr<ConstrainableFeature>& feature) {
  if (!feature.Get()) return;
  auto found = m_constrainableFeatures.find(feature);
  if (found != m_constrainableFeatures.end()) {
    if (found->Get() != feature.Get()) feature = *found;
    return;
  }
  feature->Initialize(m_engine.Get());
  m_constrainableFeatures.insert(feature);
}

void IConstraintEngineMkIIHost::ScheduleFeatureInfo(SharedFeatureInfo const& record) {
  if (!record.Get()) return;
  for (LONG p : std::set<LONG>(record->GetParticipatingObserverPriorities())) {
    auto [pending, isNew] = m_pending.try_emplace(p);
    if (p < kFirstConstraintPriority) {
      record->GetPriority().SetFeatureChangePriority(FeaturePriority::FCPE_FEATURE_SYNC);
      m_featureSync.insert(record);
    }
    pending->second.insert(record);
    for (RunQueue* queue = m_pRunQueue; queue; queue = queue->outer) {
      if (queue->priority == p) queue->Push(record);
    }
    ScheduleProcessing(static_cast<DataModelIds::ObserverPriorityEnum>(p), isNew);
  }
}

std::vector<IConstraintEngineMkIIHost::SharedFeatureInfo> IConstraintEngineMkIIHost::EntriesBelow(
    FeatureIdWithContext const& address) const {
  std::vector<SharedFeatureInfo> entries;
  auto it = m_registry.upper_bound(address);
  for (; it != m_registry.end() && it->first.StartsWith(address); ++it) entries.push_back(it->second);
  return entries;
}

void IConstraintEngineMkIIHost::ChangeAndSchedule(SharedFeatureInfo const& record) {
  record->ProcessValueChange();
  ScheduleFeatureInfo(record);
}

void IConstraintEngineMkIIHost::ProcessChangedSettings(std::vector<SettingIdWithContext const*>& settings) {
  for (SettingIdWithContext const* setting : settings) {
    if (!setting) continue;
    FeatureIdWithContext const address = AsFeaturePath(*setting);
    SharedFeatureInfo record = GetOrCreateFeatureInfo(address, false);
    if (!record.Get()) {
      if (!m_engine.Get()) continue;
      record = CreateFeatureInfo(address);
      // A feature whose syntax has no record class (page size, resolution) takes no part.
      if (!record.Get()) continue;
      Enter(record);
    }
    record->ProcessValueChange();
    if (m_bOutsideRun) record->GetPriority().SetFeatureChangePriority(FeaturePriority::FCPE_USER_INTENDED_CHANGE);
    ScheduleFeatureInfo(record);

    FeatureId const& feature = address.GetFeatureId();
    if (address.IsFeatJob() || feature.GetParentFeatureTypeEnum() == DataModelIds::PFE_NOT_A_PARENT) continue;
    bool const list = feature.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES;
    if (!record->IsManagedParentLevel() && !list) continue;
    SharedFeatureInfo connected = GetOrCreateFeatureInfo(address, true);
    if (m_engine.Get()) m_engine->EnsureListOfCollectionsConstraints(connected);
    if (list) {
      if (record->GetKind() != FeatureInfo::FIKE_CONTEXT) continue;
      auto* context = static_cast<ContextFeatureInfo*>(record.Get());
      std::uint32_t const before = context->GetFirstItemCount();
      if (context->GetItemCount() != 0 || before == 0) continue;
      // The list has become empty: the features of every former item changed.
      for (std::uint32_t i = 0; i < before; ++i) {
        for (SharedFeatureInfo const& entry : EntriesBelow(ItemOf(address, i))) ChangeAndSchedule(entry);
      }
      continue;
    }
    for (SharedFeatureInfo const& entry : EntriesBelow(address)) ChangeAndSchedule(entry);
  }
  settings.clear();
}

void IConstraintEngineMkIIHost::RunConstraintsAtPriority(DataModelIds::ObserverPriorityEnum priority) {
  LONG const p = priority;
  if (p >= kFirstConstraintPriority) {
    m_bOutsideRun = false;
    m_bSyncRun = false;
    for (SharedFeatureInfo const& record : m_featureSync) {
      record->SetCurrentPriorityLevel(FeaturePriority::FCPE_NON_FEATURE_SYNC);
    }
    m_featureSync.clear();
  } else {
    m_bSyncRun = true;
  }
  auto pending = m_pending.find(p);
  if (pending == m_pending.end()) return;

  RunQueue queue;
  queue.priority = p;
  queue.outer = m_pRunQueue;
  for (SharedFeatureInfo const& record : pending->second) queue.Push(record);
  m_pRunQueue = &queue;
  struct Restore {
    RunQueue*& current;
    RunQueue* outer;
    ~Restore() { current = outer; }
  } restore{m_pRunQueue, queue.outer};

  while (!queue.heap.empty()) {
    RunQueue::Entry entry = queue.heap.top();
    queue.heap.pop();
    auto waiting = pending->second.find(entry.record);
    if (waiting == pending->second.end() || waiting->Get() != entry.record.Get() ||
        !entry.address.IsEqual(entry.record->GetFeatureIdWithContext())) {
      continue;  // run already, or queued again under a new address
    }
    if (!(entry.priority == entry.record->GetPriority())) {
      queue.Push(entry.record);  // its priority changed while it waited
      continue;
    }
    SharedFeatureInfo record = entry.record;
    pending->second.erase(waiting);
    record->RemoveChangingConstraints();
    for (ConstraintMkII* constraint : std::vector<ConstraintMkII*>(record->GetParticipatingConstraints())) {
      if (constraint->GetPriority() != p) continue;
      record->RemoveConstraint(*constraint, true);
      AboutToRun(*constraint);
      constraint->Run();
      if (constraint->GetTotalExecutionsForUserInitiatedChange() == ConstraintMkII::kMaxRunsPerChange + 1) {
        m_runLimitReport.Add(constraint->GetConstraintId());
        RunLimitReached(*constraint);
      }
    }
    record->RemoveChangingConstraints();
  }
}

void IConstraintEngineMkIIHost::NoteUserValueOverride(FeatureIdWithContext const& setting,
                                                      std::uint32_t constraintId) {
  if (constraintId == 0 || m_userValueOverrides.IsNoted(setting)) return;
  SharedFeatureInfo record = GetOrCreateFeatureInfo(setting, false);
  if (!record.Get()) return;
  std::vector<std::uint32_t> const& levels = record->GetPriority().GetLevels();
  if (levels.size() < 2 || levels[1] != FeaturePriority::FCPE_USER_INTENDED_CHANGE) return;
  m_userValueOverrides.Note(UserValueOverride{setting, GetCurrentValue(setting), constraintId});
}

std::vector<UserValueOverride> IConstraintEngineMkIIHost::GetUserValueOverrides() {
  return m_userValueOverrides.Standing(
      [this](UserValueOverride const& noted) { return noted.IsHeldBy(GetCurrentValue(noted.setting).Get()); });
}

void IConstraintEngineMkIIHost::EndChange() {
  if (m_engine.Get()) {
    for (ConstraintMkII* constraint : m_engine->GetConstraints()) constraint->ClearTotalExecutionsForUserInitiatedChange();
  }
  for (auto const& [address, record] : m_registry) {
    record->ClearUserChange();
    record->SetCurrentPriorityLevel(FeaturePriority::FCPE_NON_USER_INTENDED_CHANGE);
  }
  m_bOutsideRun = true;
}

void IConstraintEngineMkIIHost::ReEnter(std::vector<std::pair<SharedFeatureInfo, FeatureIdWithContext>> const& moved,
                                        FeatureIdWithContext const& list) {
  // Every set ordered by address lets the moved records go before their addresses change and
  // takes them again afterwards.
  std::vector<std::pair<RecordSet*, SharedFeatureInfo>> held;
  for (auto const& [record, item] : moved) {
    m_registry.erase(record->GetFeatureIdWithContext());
    if (m_featureSync.erase(record)) held.emplace_back(&m_featureSync, record);
    for (auto& [p, set] : m_pending) {
      if (set.erase(record)) held.emplace_back(&set, record);
    }
  }
  std::vector<std::pair<SharedFeatureInfo, std::uint32_t>> refused;  // (record, old item)
  for (auto const& [record, item] : moved) {
    std::uint32_t from = 0, to = 0;
    ItemIndexBelow(list, record->GetFeatureIdWithContext(), from);
    ItemIndexBelow(list, item, to);
    record->AppendListItemToAddress(list, ListOfValuesItemId(to));
    if (!m_registry.emplace(record->GetFeatureIdWithContext(), record).second) refused.emplace_back(record, from);
  }
  for (auto const& [record, from] : refused) {
    record->AppendListItemToAddress(list, ListOfValuesItemId(from));
    m_registry.emplace(record->GetFeatureIdWithContext(), record);
  }
  for (auto const& [set, record] : held) set->insert(record);
  for (RunQueue* queue = m_pRunQueue; queue; queue = queue->outer) {
    for (auto const& [set, record] : held) {
      if (set != &m_featureSync) queue->Push(record);  // queued again under the new address
    }
  }
}

void IConstraintEngineMkIIHost::ProcessListItemsRemoved(FeatureIdWithContext const& list,
                                                        std::vector<ListOfValuesItemId> const& deleted) {
  if (!IsListOfCollections(list)) return;
  SharedFeatureInfo listRecord = GetOrCreateFeatureInfo(list, false);
  if (!listRecord.Get() || listRecord->GetKind() != FeatureInfo::FIKE_CONTEXT) return;
  std::uint32_t const n = static_cast<ContextFeatureInfo*>(listRecord.Get())->GetFirstItemCount();
  if (n == 0 || deleted.empty()) return;
  if (m_engine.Get()) m_engine->EnsureListOfCollectionsConstraints(listRecord);

  std::set<std::uint32_t> gone;
  for (ListOfValuesItemId const& item : deleted) gone.insert(item.GetItemIndex());

  // Deleted items' records move to the free positions at the end; the others close up.
  std::vector<std::pair<SharedFeatureInfo, FeatureIdWithContext>> moved;
  std::vector<SharedFeatureInfo> movedDeleted;
  for (SharedFeatureInfo const& record : EntriesBelow(list)) {
    std::uint32_t index = 0;
    if (!ItemIndexBelow(list, record->GetFeatureIdWithContext(), index)) continue;
    auto const before = static_cast<std::uint32_t>(std::distance(gone.begin(), gone.lower_bound(index)));
    std::uint32_t target = index;
    if (gone.count(index)) {
      target = n > before ? n - before - 1 : 0;
      movedDeleted.push_back(record);
    } else if (before > 0) {
      target = index - before;
    } else {
      continue;
    }
    moved.emplace_back(record, ItemOf(list, target));
  }
  ReEnter(moved, list);
  // The deleted items' records stand for new items now: they are changed and scheduled.
  for (SharedFeatureInfo const& record : movedDeleted) ChangeAndSchedule(record);
}

void IConstraintEngineMkIIHost::ProcessListItemsMoved(FeatureIdWithContext const& list,
                                                      std::vector<ItemMove> const& moves) {
  if (!IsList(list) || !GetOrCreateFeatureInfo(list, false).Get()) return;
  SharedFeatureInfo listRecord = GetOrCreateFeatureInfo(list, false);
  if (m_engine.Get()) m_engine->EnsureListOfCollectionsConstraints(listRecord);

  // Every move is applied: the records of all moved items are taken out together and entered
  // again under the whole permutation, so that none is lost or overwritten.
  std::map<std::uint32_t, std::uint32_t> destination;
  std::vector<ItemMove> ordered(moves);
  std::sort(ordered.begin(), ordered.end(), [](ItemMove const& a, ItemMove const& b) {
    if (a.first.GetItemIndex() != b.first.GetItemIndex()) return a.first.GetItemIndex() < b.first.GetItemIndex();
    return a.second.GetItemIndex() < b.second.GetItemIndex();
  });
  for (ItemMove const& move : ordered) destination.emplace(move.first.GetItemIndex(), move.second.GetItemIndex());
  std::vector<std::pair<SharedFeatureInfo, FeatureIdWithContext>> moved;
  for (SharedFeatureInfo const& record : EntriesBelow(list)) {
    std::uint32_t index = 0;
    if (!ItemIndexBelow(list, record->GetFeatureIdWithContext(), index)) continue;
    auto found = destination.find(index);
    if (found != destination.end()) moved.emplace_back(record, ItemOf(list, found->second));
  }
  ReEnter(moved, list);  // nothing is marked changed or scheduled by a reorder
}

void IConstraintEngineMkIIHost::ClearPreviousOfFeatureRecords() {
  for (auto const& [address, record] : m_registry) record->ForgetPriorValue();
}

std::vector<IConstraintEngineMkIIHost::SharedFeatureInfo> IConstraintEngineMkIIHost::GetAllFeatureInfos() const {
  std::vector<SharedFeatureInfo> records;
  records.reserve(m_registry.size());
  for (auto const& [address, record] : m_registry) records.push_back(record);
  return records;
}

std::vector<IConstraintEngineMkIIHost::SharedFeatureInfo> IConstraintEngineMkIIHost::GetPendingFeatureInfos(
    DataModelIds::ObserverPriorityEnum priority) const {
  auto found = m_pending.find(priority);
  if (found == m_pending.end()) return {};
  return std::vector<SharedFeatureInfo>(found->second.begin(), found->second.end());
}
