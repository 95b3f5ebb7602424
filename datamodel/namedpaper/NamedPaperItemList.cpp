// NamedPaperItemList: rebuilding a paper list from the settings, the sorted insert, deleting and
// replacing papers, and keeping every item on its own entry while entries are removed.
#include "NamedPaperItemList.h"

#include <algorithm>

#include "NamedPaperFeatures.h"
#include "SelectedNamedPaperItems.h"
#include "Settings.h"

using namespace named_paper;

namespace {

/// How many of the removed indexes (sorted) lie below `index`.
std::uint32_t RemovedBelow(std::vector<std::uint32_t> const& removed, std::uint32_t index) {
  return static_cast<std::uint32_t>(std::lower_bound(removed.begin(), removed.end(), index) - removed.begin());
}

/// `path` with its last item index replaced by `index`.
FeatureIdWithContext WithIndex(FeatureIdWithContext const& path, std::uint32_t index) {
  FeatureIdWithContext moved(path);
  moved.ChangeLastListOfValuesItemId(ListOfValuesItemId(index));
  return moved;
}

}  // namespace

NamedPaperItemList::NamedPaperItemList(FeatureServices& services, Settings& settings, bool user)
    : m_services(services), m_settings(settings), m_user(user), m_path(ListPath(user)) {}

NamedPaperItemList::NamedPaperItemList(NamedPaperItemList const& other)
    : m_services(other.m_services), m_settings(other.m_settings), m_user(other.m_user), m_path(other.m_path) {
  AssignNamedPaperItems(other);
}

NamedPaperItemList::~NamedPaperItemList() = default;

NamedPaperItemList& NamedPaperItemList::operator=(NamedPaperItemList const& other) {
  if (this != &other) AssignNamedPaperItems(other);
  return *this;
}

void NamedPaperItemList::AssignNamedPaperItems(NamedPaperItemList const& other) {
  m_items.clear();
  for (Item const& item : other.m_items) m_items.push_back(Item::Make<NamedPaperItem>(*item.Get()));
  m_cursor = 0;
}

bool NamedPaperItemList::ContainsItem(NamedPaperItem const* item) const {
  return std::any_of(m_items.begin(), m_items.end(), [item](Item const& mine) { return mine.Get() == item; });
}

std::vector<NamedPaperItemList::Item>::iterator NamedPaperItemList::FindItem(NamedPaperItem const* item) {
  return std::find_if(m_items.begin(), m_items.end(), [item](Item const& mine) { return mine.Get() == item; });
}

void NamedPaperItemList::ReinitializeFromSettings() {
  RemoveAllListItems();
  if (!m_settings.IsSettingSpecified(m_path)) return;
  unsigned int const count = m_settings.GetListValueCount(m_path);
  m_items.reserve(count);
  for (unsigned int i = 0; i < count; ++i) m_items.push_back(Item::Make<NamedPaperItem>(m_settings, i, m_user));
  SortList();
}

void NamedPaperItemList::SortList() { std::sort(m_items.begin(), m_items.end(), LessPaper); }

void NamedPaperItemList::AddNamedPaper(NamedPaperItem const& item) {
  InsertItemInSortedOrder(Item::Make<NamedPaperItem>(item));
}

void NamedPaperItemList::InsertItemInSortedOrder(Item const& item) {
  auto const place = std::find_if(m_items.begin(), m_items.end(), [&item](Item const& mine) {
    return !mine.Get()->IsTemporary() && LessPaper(item, mine);
  });
  m_items.insert(place, item);
}

bool NamedPaperItemList::RemoveItemFromList(NamedPaperItem const* item) {
  auto const found = FindItem(item);
  if (found == m_items.end()) return false;
  auto const position = static_cast<std::size_t>(found - m_items.begin());
  m_items.erase(found);
  if (m_cursor > position) --m_cursor;
  return true;
}

std::vector<FeatureIdWithContext> NamedPaperItemList::RemoveItemsFromList(SelectedNamedPaperItems const& selection) {
  std::vector<FeatureIdWithContext> paths;
  for (NamedPaperItem* selected : selection.GetItems()) {
    if (!ContainsItem(selected)) continue;
    paths.push_back(selected->GetFeatureIdWithContext());
    RemoveItemFromList(selected);
  }
  selection.MoveIndexToEnd();
  return paths;
}

void NamedPaperItemList::RemoveAllListItems() {
  m_items.clear();
  m_cursor = 0;
}

void NamedPaperItemList::DeleteItemsFromSettings(std::vector<FeatureIdWithContext> const& paths) {
  if (paths.empty()) return;
  Settings::ItemIdVector items;
  std::vector<std::uint32_t> removed;
  for (FeatureIdWithContext const& path : paths) removed.push_back(ItemIndexOf(path));
  std::sort(removed.begin(), removed.end());
  removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
  for (std::uint32_t index : removed) items.emplace_back(index);
  m_settings.DeleteListItems(m_path, items);
  FixItemMappings(removed);
}

void NamedPaperItemList::DeleteAllItemsFromSettings() { m_settings.DeleteAllListItems(m_path); }

void NamedPaperItemList::DeleteItem(NamedPaperItem const* item) {
  if (item == nullptr) return;
  FeatureIdWithContext const path = item->GetFeatureIdWithContext();
  if (!RemoveItemFromList(item)) return;
  m_settings.DeleteListItem(path);
  FixItemMappingsDueToDelete(ItemIndexOf(path));
}

void NamedPaperItemList::DeleteItems(SelectedNamedPaperItems const& selection) {
  DeleteItemsFromSettings(RemoveItemsFromList(selection));
}

void NamedPaperItemList::DeleteAllItems() {
  RemoveAllListItems();
  DeleteAllItemsFromSettings();
}

void NamedPaperItemList::EditAndCreateNamedPaper(SelectedNamedPaperItems const& selection, ValueId const& name,
                                                 std::unique_ptr<NamedPaperItem> item) {
  if (selection.GetNumberSelected() != 1 || !item) return;
  NamedPaperItem* selected = &selection.GetFirstSelectedItem();
  if (!ContainsItem(selected)) return;
  FeatureIdWithContext const oldPath = selected->GetFeatureIdWithContext();
  RemoveItemFromList(selected);
  item->SetNameInSettings(name);
  InsertItemInSortedOrder(Item::Make<NamedPaperItem>(*item));
  DeleteItemsFromSettings({oldPath});
}

void NamedPaperItemList::FixItemMappingsDueToDelete(std::uint32_t removed) { FixItemMappings({removed}); }

void NamedPaperItemList::FixItemMappings(std::vector<std::uint32_t> const& removed) {
  // The vector is in name order and the entries in the order they were made, so each item moves
  // down by the entries removed below its own, never to its position in the vector.
  for (Item const& item : m_items) {
    FeatureIdWithContext const& path = item.Get()->GetFeatureIdWithContext();
    std::uint32_t const index = ItemIndexOf(path);
    std::uint32_t const below = RemovedBelow(removed, index);
    if (below > 0) item.Get()->SetFeatureIdWithContext(WithIndex(path, index - below));
  }
}

bool NamedPaperItemList::IsEqual(NamedPaperItemList const& other) const {
  if (m_items.size() != other.m_items.size()) return false;
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (!(*m_items[i].Get() == *other.m_items[i].Get())) return false;
  return true;
}
