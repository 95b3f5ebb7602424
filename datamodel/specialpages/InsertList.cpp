// InsertList: the list operations over the inserts and their write-back into the settings;
// every compound operation ends with the list rebuilt from the settings.
#include "InsertList.h"

#include "ExceptionItem.h"
#include "InsertSummaryItem.h"
#include "SpecialPageFeatures.h"
#include "SpecialPagesSummaryItemList.h"

using namespace special_pages;

namespace {

// Carries out the operations on the selected insert lines: adding, editing, promoting, demoting
// and deleting. New values come from a temporary collection in the settings, and an insert that
// already matches them receives the new placements instead of a duplicate being made. Edits and
// deletions change the items and the mapper first; WriteBackAndRebuild then stores the changed
// placement lists, deletes emptied inserts and reads everything again. That order matters, because
// removed placements are still stored until then and an earlier rebuild would read them back.
FeatureIdWithContext TemporaryCollection() { return PathOf(kInsertSheetTemp); }

/// The insert placements of the selection, in selection order.
std::vector<SharedInsertPageMappingItem> SelectedPlacements(SelectedSpecialPageItems& selection) {
  std::vector<SharedInsertPageMappingItem> placements;
  selection.ResetIndex();
  while (selection.HasMoreSelectedItems()) {
    auto const* line = dynamic_cast<InsertSummaryItem const*>(&selection.GetNextSelectedItem());
    if (line != nullptr) placements.push_back(line->GetMappingItem());
  }
  return placements;
}

}  // namespace

InsertList::InsertList(FeatureServices& featureServices, Settings& settings)
    : SpecialPageItemList(featureServices, settings) {
  // At this point virtual calls reach this class's overrides, GetFeaturesToObserve among them;
  // from the base class constructor they would not.
  RegisterForChangeNotifications();
}

InsertList::~InsertList() = default;

InsertList::FeaturesToIgnore const& InsertList::GetInsertFeaturesToIgnoreWhenComparing() {
  static thread_local FeaturesToIgnore const ignored = [] {
    FeaturesToIgnore features;
    for (LONG feature : {kInsertAfterPageNumber, kInsertCount, kInsertPagesCol})
      features.push_back(Settings::SharedAttributeId(new FeatureId(Feature(feature))));
    return features;
  }();
  return ignored;
}

std::vector<FeatureIdWithContext> InsertList::GetFeaturesToObserve() const {
  std::vector<FeatureIdWithContext> paths;
  InsertItem::GetFeaturesToObserveRef(paths);
  return paths;
}

void InsertList::CreateAndAddSpecialPageItemFromSettings(std::uint32_t index) {
  m_items.push_back(SharedPtr<InsertItem>(new InsertItem(GetSettings(), index, m_mapper)));
}

void InsertList::AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(std::uint32_t settingsIndex,
                                                                         std::uint32_t listIndex) {
  if (listIndex >= m_items.size()) return;
  m_items[listIndex].Get()->AddLocationFeaturesForItemInSettings(settingsIndex);
}

bool InsertList::IsImportableItemInSettings(std::uint32_t index) const {
  Settings const& settings = GetSettings();
  auto placedAfterNegativePage = [&settings](FeatureIdWithContext const& path) {
    int page = 0;
    // A page that is not stored does not block the import, and neither does page 0; only a stored
    // value such as -1 does.
    return settings.GetIntegerValue(path, page) == Settings::SETTING_SPECIFIED && page < 0;
  };
  // An older item keeps its page at the item's level, a newer one in each of its placements.
  if (placedAfterNegativePage(Below(ItemPath(kInsertSheet, index), {kInsertAfterPageNumber}))) return false;
  FeatureIdWithContext const placements = InsertItem::PlacementsPath(index);
  if (!settings.IsSettingSpecified(placements)) return true;
  for (std::uint32_t j = 0, count = settings.GetListValueCount(placements); j < count; ++j) {
    FeatureIdWithContext entry = ItemPath(kInsertSheet, index);
    entry.PushFeature(Feature(kInsertPagesCol), ListOfValuesItemId(j));
    entry.PushFeature(Feature(kInsertAfterPageNumber));
    if (placedAfterNegativePage(entry)) return false;
  }
  return true;
}

void InsertList::RemoveAllListItems() {
  // The mapper shares the placements, so it is emptied too; otherwise reading the inserts again
  // would add to the old ones and GetTotalInsertsAfterPage would count both.
  m_items.clear();
  m_mapper.DeleteAllInserts();
}

int InsertList::TemporaryCount() const {
  int count = 1;
  int state = 0;
  std::unique_ptr<AttributeValue> stored =
      GetSettings().GetAttributeValueCopy(Below(TemporaryCollection(), {kInsertCount}), state);
  // The value is read as a number only when it is stored as an integer; with no value, or one of
  // another type, the count stays 1.
  if (stored && stored->GetAttributeValueType() == AttributeValue::AVTE_INTEGER)
    GetSettings().GetIntegerValue(Below(TemporaryCollection(), {kInsertCount}), count);
  return count;
}

void InsertList::AddInserts(std::vector<std::uint32_t> const& pages, SelectedSpecialPageItems* selection,
                            bool rebuild) {
  int const count = TemporaryCount();
  bool placed = false;
  for (SharedPtr<InsertItem> const& item : m_items) {
    if (!item.Get()->AreSettingsTheSameExceptFor(TemporaryCollection(), m_featuresToExcludeFromUICopy)) continue;
    if (selection != nullptr)
      item.Get()->AddPages(*selection, count);
    else
      item.Get()->AddPages(pages, count);
    // This also replaces PS_TO_BE_DELETED: EditAndCreateInserts may just have removed the insert's
    // last placement, and with the old status WriteBackAndRebuild would delete the insert together
    // with its new pages. PS_MODIFIED has the placement list rewritten instead.
    item.Get()->SetProcessingStatus(SpecialPageItem::PS_MODIFIED);
    placed = true;
    break;
  }
  if (!placed) {
    SharedPtr<InsertItem> created =
        selection != nullptr
            ? InsertItem::CreateCopyButWithDifferentPages(TemporaryCollection(), GetSettings(), *selection, count,
                                                          m_mapper, m_featuresToExcludeFromUICopy)
            : InsertItem::CreateCopyButWithDifferentPages(TemporaryCollection(), GetSettings(), pages, count,
                                                          m_mapper, m_featuresToExcludeFromUICopy);
    // AddPages has already stored the entries of the new insert, and PS_NEW keeps
    // UpdatePagesInSettings from rewriting them.
    created.Get()->SetProcessingStatus(SpecialPageItem::PS_NEW);
    m_items.push_back(created);
  }
  if (rebuild) ReinitializeFromSettings();
}

void InsertList::EditAndCreateInserts(SelectedSpecialPageItems& selection, std::vector<std::uint32_t> const& pages) {
  std::vector<SharedInsertPageMappingItem> sorted;
  GenerateSortedMappingItemList(selection, sorted);
  // From the highest order down: a removal renumbers only the placements behind it, so every
  // selected placement keeps the order it had, which its replacement takes over.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) it->Get()->GetInsertItem().DeletePageEntry(*it);
  // The removed placements stay alive through the selection's lines and this list, so their page
  // and order can still be read below.
  std::vector<SharedInsertPageMappingItem> const selected = SelectedPlacements(selection);
  Settings& settings = GetSettings();
  // With the insert at order 1 after page 5 selected, pages {5} keeps it at order 1, while {7} or
  // {5, 9} puts it last after each page given.
  if (selection.GetNumberSelected() == 1) {
    // An empty page list has nowhere to put the insert: the placement stays removed.
    if (pages.size() == 1 && !selected.empty() && pages.front() == selected.front().Get()->GetAfterPage())
      AddInserts(pages, &selection, false);
    else if (!pages.empty())
      AddInserts(pages, nullptr, false);
  } else {
    // With several lines selected, pages is not used: each placement stays after its own page, and
    // its insert is first copied without placements so that the temporary collection can be
    // applied to the copy.
    Settings::SettingsList const placementsOnly = ExceptionItem::AsSettingsList(GetInsertFeaturesToIgnoreWhenComparing());
    Settings::SettingsList const excluded = ExceptionItem::AsSettingsList(m_featuresToExcludeFromUICopy);
    for (SharedInsertPageMappingItem const& placement : selected) {
      InsertPageMappingItem const& old = *placement.Get();
      // Counted anew in each pass, because the copy is deleted again when it joins an existing
      // insert and stays when it does not.
      std::uint32_t const index = settings.GetListValueCount(GetRootFeatureIdWithContext());
      FeatureIdWithContext const made = ItemPath(kInsertSheet, index);
      settings.CopySettingsSubtree(old.GetInsertItem().GetFeatureIdWithContext(), made, &placementsOnly);
      settings.ReplaceListItems(TemporaryCollection(), made, excluded);
      int const count = TemporaryCount();
      bool joined = false;
      for (SharedPtr<InsertItem> const& item : m_items) {
        // Nothing more than the placements is left out here, since both sides are complete
        // inserts. The list includes inserts created in earlier passes, so two selected placements
        // that end up with equal settings share one insert.
        if (!item.Get()->AreSettingsTheSameExceptFor(made, {})) continue;
        SelectedSpecialPageItems alone;
        // AddPages on a selection takes page and order from the line, so a selection holding just
        // this placement puts it back in its old place.
        alone.AddSelectedItem(InsertSummaryItem(placement));
        item.Get()->AddPages(alone, count);
        item.Get()->SetProcessingStatus(SpecialPageItem::PS_MODIFIED);
        // The copy was the last stored insert, so deleting it leaves the indexes of the others
        // unchanged.
        settings.DeleteListItem(made);
        joined = true;
        break;
      }
      if (joined) continue;
      FeatureIdWithContext entry = made;
      entry.PushFeature(Feature(kInsertPagesCol), ListOfValuesItemId(0));
      // The entry must be stored before the InsertItem is built, because that constructor reads
      // its placement, with the old order, from here.
      settings.SetIntegerValue(Below(entry, {kInsertAfterPageNumber}), static_cast<int>(old.GetAfterPage()));
      settings.SetIntegerValue(Below(entry, {kInsertCount}), count);
      settings.SetIntegerValue(Below(entry, {kInsertAfterIndex}), old.GetOrder());
      SharedPtr<InsertItem> created(new InsertItem(settings, index, m_mapper));
      created.Get()->SetProcessingStatus(SpecialPageItem::PS_NEW);
      m_items.push_back(created);
      // Its stored order took the old place; those behind it move down one.
      InsertPageMapper::Placements const& after = m_mapper.GetInsertsAfterPage(old.GetAfterPage());
      std::size_t position = 0;
      while (position < after.size() && after[position].Get() != created.Get()->GetPlacements().front().Get()) ++position;
      m_mapper.RenumberFrom(old.GetAfterPage(), position + 1);
    }
  }
  WriteBackAndRebuild();
}

void InsertList::WriteBackAndRebuild() {
  Settings::ItemIdVector marked;
  for (SharedPtr<InsertItem> const& item : m_items) {
    // The lists are written while the items' stored indexes still hold; if an insert were deleted
    // first, those behind it would shift and their entries would be written to the wrong insert.
    item.Get()->UpdatePagesInSettings();
    if (item.Get()->GetProcessingStatus() == SpecialPageItem::PS_TO_BE_DELETED)
      marked.emplace_back(item.Get()->GetIndexInSettings());
  }
  if (!marked.empty()) GetSettings().DeleteListItems(GetRootFeatureIdWithContext(), marked);
  ReinitializeFromSettings();
}

void InsertList::GenerateSortedMappingItemList(SelectedSpecialPageItems& selection,
                                               std::vector<SharedInsertPageMappingItem>& list) const {
  list.clear();
  for (SharedInsertPageMappingItem const& placement : SelectedPlacements(selection)) {
    // Sorted by order alone, not by page. The <= keeps the selection order among equals: orders 2,
    // 0, 2 become 0, 2, 2 with the first 2 still ahead of the second.
    auto at = list.begin();
    while (at != list.end() && at->Get()->GetOrder() <= placement.Get()->GetOrder()) ++at;
    list.insert(at, placement);
  }
}

bool InsertList::AreSelectedInsertsPromotable(SelectedSpecialPageItems& selection) const {
  std::vector<SharedInsertPageMappingItem> const placements = SelectedPlacements(selection);
  if (placements.empty()) return false;
  for (SharedInsertPageMappingItem const& placement : placements) {
    if (placement.Get()->GetAfterPage() != placements.front().Get()->GetAfterPage()) return false;
    if (placement.Get()->GetOrder() == 0) return false;
  }
  return true;
}

bool InsertList::AreSelectedInsertsDemotable(SelectedSpecialPageItems& selection) const {
  std::vector<SharedInsertPageMappingItem> const placements = SelectedPlacements(selection);
  if (placements.empty()) return false;
  for (SharedInsertPageMappingItem const& placement : placements) {
    InsertPageMappingItem const& item = *placement.Get();
    if (item.GetAfterPage() != placements.front().Get()->GetAfterPage()) return false;
    // With three inserts after the page the orders are 0 to 2; for order 2 the test is 2 + 1 >= 3,
    // so one insert that is already last refuses the whole selection.
    if (static_cast<std::uint32_t>(item.GetOrder() + 1) >= m_mapper.GetTotalInsertsAfterPage(item.GetAfterPage()))
      return false;
  }
  return true;
}

void InsertList::PromoteInserts(SelectedSpecialPageItems& selection) {
  if (!AreSelectedInsertsPromotable(selection)) return;
  std::vector<SharedInsertPageMappingItem> sorted;
  GenerateSortedMappingItemList(selection, sorted);
  // Lowest order first: with orders 1 and 2 selected, the first moves to 0 and frees 1 for the
  // second, so the two do not change places with each other.
  for (SharedInsertPageMappingItem const& placement : sorted) placement.Get()->GetInsertItem().PromoteInsert(placement);
  ReinitializeFromSettings();
}

void InsertList::DemoteInserts(SelectedSpecialPageItems& selection) {
  if (!AreSelectedInsertsDemotable(selection)) return;
  std::vector<SharedInsertPageMappingItem> sorted;
  GenerateSortedMappingItemList(selection, sorted);
  // Highest order first, the reverse of promoting: with orders 0 and 1 selected out of three, 1
  // moves to 2 before 0 moves to 1.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) it->Get()->GetInsertItem().DemoteInsert(*it);
  ReinitializeFromSettings();
}

bool InsertList::DeleteItems(SelectedSpecialPageItems& selection) {
  std::vector<SharedInsertPageMappingItem> sorted;
  GenerateSortedMappingItemList(selection, sorted);
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) it->Get()->GetInsertItem().DeletePageEntry(*it);
  WriteBackAndRebuild();
  return selection.AreAnySelected();
}

void InsertList::DeleteAllItems() {
  RemoveAllListItems();
  GetSettings().DeleteAllListItems(GetRootFeatureIdWithContext());
  ReinitializeFromSettings();
}

std::uint32_t InsertList::GetTotalInserts() const {
  std::uint32_t total = 0;
  // Placements are counted, not inserts: one insert after pages 2, 5 and 9 adds 3.
  for (SharedPtr<InsertItem> const& item : m_items) total += static_cast<std::uint32_t>(item.Get()->GetPageCount());
  return total;
}

void InsertList::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list) {
  for (SharedPtr<InsertItem> const& item : m_items) item.Get()->AddSummaryItemsToSummaryItemList(list);
}

void InsertList::AddFeaturesToExcludeFromUICopy(FeaturesToExclude const& features) {
  // Each call adds to the features of earlier calls. They are left out both when AddInserts
  // compares or copies the temporary collection and when EditAndCreateInserts applies it to a
  // copy.
  m_featuresToExcludeFromUICopy.insert(m_featuresToExcludeFromUICopy.end(), features.begin(), features.end());
}

void InsertList::EnsurePaperSizeIsSpecified(Dimension const& width, Dimension const& height) {
  for (SharedPtr<InsertItem> const& item : m_items)
    item.Get()->SpecialPageItem::EnsurePaperSizeIsSpecified(width, height);
}
