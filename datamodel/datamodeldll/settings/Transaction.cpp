// Transaction: recording backups, restoring them with their announcements, and trimming.
#include "Transaction.h"

#include <set>

#include "Attribute.h"
#include "FeatureChangeObserverManager.h"
#include "ListOfValues.h"
#include "ListValue.h"
#include "Transactor.h"

namespace {

using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;

// Orders by the paths themselves rather than by their handles, so equal paths reached through
// different attributes take one place in the set and are announced once.
struct PathLess {
  bool operator()(SharedPath const& a, SharedPath const& b) const { return a.Get()->LessThan(*b.Get()); }
};
using PathSet = std::set<SharedPath, PathLess>;

void AddPath(PathSet& paths, SettingIdWithContext const* path) {
  if (path) paths.insert(path->SharedClone());
}

/// The paths of the items of `live` that `backup` does not hold: they were added meanwhile.
void AddPathsOfAddedItems(PathSet& paths, ListValue const& live, ListValue const& backup) {
  // Only a live list longer than its backup is searched: with backup {A} and live {A, B}, the path
  // of B is added.
  if (backup.GetSize() >= live.GetSize()) return;
  std::unique_ptr<ListValueIterator> item = live.CreateValuesIterator();
  for (; live.IsValid(*item); live.Increment(*item)) {
    Attribute const& attribute = live.GetAttribute(*item);
    if (!backup.FindAttribute(attribute.GetAttributeId())) AddPath(paths, attribute.GetSettingIdWithContext());
  }
}

}  // namespace

Transaction::Transaction(FeatureChangeObserverManager& observers) : m_observers(observers) {}

Transaction::~Transaction() = default;

// Pushes the present state onto the front of the attribute's backup chain, so it must run before
// the change. Transactors that are not attributes, or have no value, are passed over.
void Transaction::RecordTransactorState(Transactor& transactor) {
  auto* attribute = dynamic_cast<Attribute*>(&transactor);
  if (!attribute || !attribute->GetValue()) return;
  const auto type = attribute->GetValue()->GetAttributeValueType();
  // A plain value is backed up once per transaction: going 1, 2, 3 leaves one backup holding 1. A
  // list skips this check, so three changes give three entries and three versions.
  if (type != AttributeValue::AVTE_LISTOFVALUES && type != AttributeValue::AVTE_LISTOFATTRIBUTES) {
    for (SharedPtr<Transactor> const& entry : m_changed) {
      if (entry.Get() == &transactor) return;
    }
  }
  // The backup belongs to no manager, so it never records anything itself; a list's backup
  // shares the items, whose own changes are recorded on their own.
  auto* backup = new Attribute(attribute->GetAttributeId(), attribute->GetValue()->ShallowClone());
  SharedPtr<Transactor> version(backup);
  // The older chain is hung behind the new version before that version becomes the head; the other
  // way round the older versions would be lost.
  backup->SetBackupCopy(transactor.GetBackupCopy());
  transactor.SetBackupCopy(version);
  m_changed.emplace_back(&transactor, false);
}

// Each entry takes one version off its attribute's chain, so entries and versions must match in
// number. Going backwards, the last version taken is the oldest of this transaction.
void Transaction::RestoreTransactorStates() {
  PathSet paths;
  std::vector<SharedPtr<Transactor>> popped;  // the restored versions live until the end
  for (auto entry = m_changed.rbegin(); entry != m_changed.rend(); ++entry) {
    auto* live = dynamic_cast<Attribute*>(entry->Get());
    // An entry emptied by TransactorDestroyed fails this cast and is skipped.
    if (!live) continue;
    SharedPtr<Transactor> version = live->GetBackupCopy();
    auto* backup = dynamic_cast<Attribute*>(version.Get());
    if (!backup) continue;
    popped.push_back(version);
    AttributeValue* value = live->GetValue();
    // Compared before the value is replaced, since afterwards the live list no longer shows which
    // items were added.
    if (value && backup->GetValue() && value->GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES &&
        backup->GetValue()->GetAttributeValueType() == AttributeValue::AVTE_LISTOFATTRIBUTES)
      AddPathsOfAddedItems(paths, value->GetListValue(), backup->GetValue()->GetListValue());
    if (!live->GetAttributeId().IsEqual(backup->GetAttributeId()))
      live->ReplaceAttributeId(backup->GetAttributeId().Clone());
    live->ReplaceValue(backup->GetValue() ? backup->GetValue()->ShallowClone() : nullptr);
    // The next older version becomes the head, ready for an earlier entry of the same attribute.
    live->SetBackupCopy(backup->GetBackupCopy());
    if (auto* list = dynamic_cast<ListOfValues*>(live->GetValue())) {
      ListOfValues::ItemIdChanges changes;
      list->RenumberItems(0, 0, static_cast<std::size_t>(list->GetSize()), changes);
    }
    AddPath(paths, live->GetSettingIdWithContext());
  }
  // A restored list of values stands for the paths inside it.
  for (auto outer = paths.begin(); outer != paths.end(); ++outer) {
    if (outer->Get()->GetSetting().GetUniqueSyntax() != AttributeValue::AVTE_LISTOFVALUES) continue;
    // Erasing from a set leaves other iterators valid, and the outer element is never erased, so
    // both loops can go on.
    for (auto inner = paths.begin(); inner != paths.end();) {
      if (inner != outer && inner->Get()->StartsWith(*outer->Get())) {
        inner = paths.erase(inner);
      } else {
        ++inner;
      }
    }
  }
  // Announcing starts only after the loop above has put back every entry, so no path is announced
  // while others still wait for their old state.
  m_observers.DisableObserverNotification();
  for (SharedPath const& path : paths)
    m_observers.AddNotification(SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), path,
                                FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
  m_observers.EnableObserverNotification();
}

// Works once per entry, so a list recorded three times loses its three oldest versions. With
// versions v2 and then v1 behind the live attribute, v1 is cut and v2 stays.
void Transaction::DiscardOldestBackups() {
  for (SharedPtr<Transactor> const& entry : m_changed) {
    Transactor* transactor = entry.Get();
    if (!transactor || !transactor->GetBackupCopy().Get()) continue;
    Transactor* newer = transactor;
    while (newer->GetBackupCopy().Get()->GetBackupCopy().Get()) newer = newer->GetBackupCopy().Get();
    newer->SetBackupCopy(SharedPtr<Transactor>());
  }
}

// Entries are emptied, not erased, so the order stays and IsEmpty still reports false. All are
// checked because a list can be recorded more than once.
void Transaction::TransactorDestroyed(Transactor const& transactor) {
  for (SharedPtr<Transactor>& entry : m_changed) {
    if (entry.Get() == &transactor) entry = SharedPtr<Transactor>();
  }
}

// Appending keeps the oldest entry first, as the backward restore needs. A value recorded in both
// transactions then has two entries, matching its two versions.
void Transaction::PushTransactionContents(Transaction const& other) {
  m_changed.insert(m_changed.end(), other.m_changed.begin(), other.m_changed.end());
}
