// ExceptionList: the list operations over the page exceptions and their write-back into the
// settings; every operation ends with the settings' items renumbered and the list rebuilt.
#include "ExceptionList.h"

#include <algorithm>

#include "ExceptionClasses.h"
#include "ExceptionSummaryItem.h"
#include "SpecialPageFeatures.h"
#include "SpecialPagesSummaryItemList.h"
#include "SpecialPagesThrow.h"

using namespace special_pages;

namespace {

FeatureIdWithContext TemporaryCollection() { return PathOf(kPageOverridesTemp); }

}  // namespace

ExceptionList::ExceptionList(FeatureServices& featureServices, Settings& settings)
    : SpecialPageItemList(featureServices, settings) {
  m_ignoredWhenComparing.push_back(Settings::SharedAttributeId(new FeatureId(ExceptionItem::GetPageRangeFeatureIdRef())));
  RegisterForChangeNotifications();
  ReinitializeFromSettings();
}

ExceptionList::~ExceptionList() = default;

std::vector<FeatureIdWithContext> ExceptionList::GetFeaturesToObserve() const {
  std::vector<FeatureIdWithContext> paths;
  ExceptionItem::GetFeaturesToObserveRef(paths);
  return paths;
}

void ExceptionList::CreateAndAddSpecialPageItemFromSettings(std::uint32_t index) {
  try {
    m_items.push_back(SharedPtr<ExceptionItem>(new ExceptionItem(GetSettings(), index)));
  } catch (ExceptionFeatureNotFound const&) {
    // A settings item without pages applies to no page: it is not listed, and stays.
  }
}

bool ExceptionList::IsImportableItemInSettings(std::uint32_t index) const {
  std::vector<RangeOfInteger> stored;
  if (GetSettings().GetRangeOfIntegerList(ExceptionItem::PagesPath(index), stored) != Settings::SETTING_SPECIFIED)
    return true;
  return std::none_of(stored.begin(), stored.end(), [](RangeOfInteger const& range) {
    return range.GetLowerBound() < 0 || range.GetUpperBound() < 0;
  });
}

void ExceptionList::AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(std::uint32_t settingsIndex,
                                                                            std::uint32_t listIndex) {
  if (listIndex >= m_items.size())
    TLM_THROW_SPECIAL_PAGES(ExceptionIndexOutOfBounds, u"datamodel\\specialpages\\exceptionlist", 428,
                            u"ExceptionList::AddLocationFeaturesForItemInSettingsToThisSpecialPageItem");
  std::vector<PageRange> pages;
  ExceptionItem::GetPagesFromSettingsItem(GetSettings(), settingsIndex, pages);
  m_items[listIndex].Get()->AddPageRanges(pages);
}

void ExceptionList::AddExceptions(std::vector<PageRange> const& pages) {
  bool placed = false;
  for (SharedPtr<ExceptionItem> const& item : m_items) {
    if (!item.Get()->AreSettingsTheSameExceptFor(TemporaryCollection(), m_featuresToExcludeFromUICopy)) continue;
    item.Get()->AddPageRanges(pages);
    placed = true;
    break;
  }
  if (!placed) {
    SharedPtr<ExceptionItem> created = ExceptionItem::CreateCopyButWithDifferentRanges(
        TemporaryCollection(), GetSettings(), pages, m_featuresToExcludeFromUICopy);
    created.Get()->SetProcessingStatus(SpecialPageItem::PS_NEW);
    m_items.push_back(created);
  }
  for (SharedPtr<ExceptionItem> const& item : m_items)
    if (item.Get()->GetProcessingStatus() == SpecialPageItem::PS_UNCHANGED) item.Get()->RemovePages(pages);
  DeleteMarkedItemsAndRebuild();
}

void ExceptionList::EditAndCreateExceptions(SelectedSpecialPageItems& selection, std::vector<PageRange> const& pages) {
  std::vector<ExceptionSummaryItem const*> lines;
  selection.ResetIndex();
  while (selection.HasMoreSelectedItems()) {
    SpecialPageSummaryItem const& line = selection.GetNextSelectedItem();
    if (auto const* exception = dynamic_cast<ExceptionSummaryItem const*>(&line)) lines.push_back(exception);
  }
  for (ExceptionSummaryItem const* line : lines) line->GetExceptionItem().RemovePages({line->GetPageRange()});
  if (lines.size() == 1) {
    AddExceptions(pages);
    return;
  }
  Settings& settings = GetSettings();
  Settings::SettingsList const pagesOnly = ExceptionItem::AsSettingsList(m_ignoredWhenComparing);
  Settings::SettingsList const excluded = ExceptionItem::AsSettingsList(m_featuresToExcludeFromUICopy);
  for (ExceptionSummaryItem const* line : lines) {
    std::uint32_t const index = settings.GetListValueCount(GetRootFeatureIdWithContext());
    FeatureIdWithContext const made = ItemPath(kPageOverrides, index);
    settings.CopySettingsSubtree(line->GetExceptionItem().GetFeatureIdWithContext(), made, &pagesOnly);
    settings.ReplaceListItems(TemporaryCollection(), made, excluded);
    bool joined = false;
    for (SharedPtr<ExceptionItem> const& item : m_items) {
      if (!item.Get()->AreSettingsTheSameExceptFor(made, {})) continue;
      item.Get()->AddPageRanges({line->GetPageRange()});
      settings.DeleteListItem(made);
      joined = true;
      break;
    }
    if (joined) continue;
    settings.SetRangeOfIntegerList(ExceptionItem::PagesPath(index),
                                   {ExceptionItemPageRangeList::StoredFromPageRange(line->GetPageRange())});
    SharedPtr<ExceptionItem> created(new ExceptionItem(settings, index));
    created.Get()->SetProcessingStatus(SpecialPageItem::PS_NEW);
    m_items.push_back(created);
  }
  DeleteMarkedItemsAndRebuild();
}

bool ExceptionList::DeleteItems(std::vector<ExceptionSummaryItem const*> const& lines) {
  bool removed = false;
  for (ExceptionSummaryItem const* line : lines) {
    if (line == nullptr) continue;
    ExceptionItem& item = line->GetExceptionItem();
    if (!item.RemovePages({line->GetPageRange()})) continue;
    removed = true;
  }
  DeleteMarkedItemsAndRebuild();
  return removed;
}

void ExceptionList::DeleteAllItems() {
  m_items.clear();
  GetSettings().DeleteAllListItems(GetRootFeatureIdWithContext());
}

std::size_t ExceptionList::GetTotalPageRanges() const {
  std::size_t total = 0;
  for (SharedPtr<ExceptionItem> const& item : m_items) total += item.Get()->GetNumberOfRanges();
  return total;
}

void ExceptionList::AddFeaturesToExcludeFromUICopy(FeaturesToExclude const& features) {
  m_featuresToExcludeFromUICopy.insert(m_featuresToExcludeFromUICopy.end(), features.begin(), features.end());
}

void ExceptionList::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list) {
  for (SharedPtr<ExceptionItem> const& item : m_items) item.Get()->AddSummaryItemsToSummaryItemList(list);
}

void ExceptionList::EnsurePaperSizeIsSpecified(Dimension const& width, Dimension const& height) {
  for (SharedPtr<ExceptionItem> const& item : m_items) item.Get()->SpecialPageItem::EnsurePaperSizeIsSpecified(width, height);
}

void ExceptionList::DeleteMarkedItemsAndRebuild() {
  Settings::ItemIdVector marked;
  for (SharedPtr<ExceptionItem> const& item : m_items)
    if (item.Get()->GetProcessingStatus() == SpecialPageItem::PS_TO_BE_DELETED)
      marked.emplace_back(item.Get()->GetIndexInSettings());
  if (!marked.empty()) GetSettings().DeleteListItems(GetRootFeatureIdWithContext(), marked);
  ReinitializeFromSettings();
}
