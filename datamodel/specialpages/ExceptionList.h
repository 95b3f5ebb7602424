// ExceptionList: the page exceptions of a settings tree (the list `page-overrides`) as items,
// kept in step with the settings, and the list operations that add, edit and delete exceptions
// by page ranges through the user interface's temporary collection.
#pragma once

#include <cstdint>
#include <vector>

#include "ExceptionItem.h"
#include "SelectedSpecialPageItems.h"
#include "SharedPtr.h"
#include "SpecialPageItemList.h"

class ExceptionSummaryItem;
class SpecialPagesSummaryItemList;

class ExceptionList : public SpecialPageItemList {
 public:
  using FeaturesToExclude = ExceptionItem::FeaturesToExclude;

  /// Registers for changes of `page-overrides` in `settings` and reads the exceptions it holds.
  ExceptionList(FeatureServices& featureServices, Settings& settings);
  ~ExceptionList() override;

  /// Gives `pages` the settings of the temporary collection: the first exception with equal
  /// settings takes them, else a new exception does; every other exception loses them.
  void AddExceptions(std::vector<PageRange> const& pages);
  /// Takes the selected exception lines out of their exceptions and gives them the settings of
  /// the temporary collection (one line: onto `pages`; several: each onto its own range).
  void EditAndCreateExceptions(SelectedSpecialPageItems& selection, std::vector<PageRange> const& pages);
  /// Takes each line's range out of its exception; exceptions left without pages are deleted.
  /// True when any page was removed.
  bool DeleteItems(std::vector<ExceptionSummaryItem const*> const& lines);
  /// Deletes every exception.
  void DeleteAllItems();
  std::size_t GetTotalPageRanges() const;
  void AddFeaturesToExcludeFromUICopy(FeaturesToExclude const& features);
  void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list);

  std::size_t GetSize() const override { return m_items.size(); }
  /// Item `index` in settings order; only below GetSize.
  ExceptionItem& GetItem(std::size_t index) const { return *m_items[index].Get(); }
  FeatureIdWithContext const& GetRootFeatureIdWithContext() const override { return GetRootFeatureIdWithContextRef(); }
  FeaturesToIgnore const& GetFeaturesToIgnoreWhenComparing() const override { return m_ignoredWhenComparing; }
  void EnsurePaperSizeIsSpecified(Dimension const& width, Dimension const& height) override;
  FeatureId const& GetRootFeatureId() const override { return ExceptionItem::GetRootFeatureIdRef(); }
  FeatureId const* GetLocationFeatureIdPtr() const override { return ExceptionItem::GetLocationFeatureIdPtrRef(); }
  FeatureIdWithContext const& GetLocationFeatureRelativeIdWithContext() const override {
    return ExceptionItem::GetLocationFeatureRelativeIdWithContextRef();
  }
  std::vector<FeatureIdWithContext> GetFeaturesToObserve() const override;
  static FeatureIdWithContext const& GetRootFeatureIdWithContextRef() {
    return ExceptionItem::GetRootFeatureIdWithContextRef();
  }

 protected:
  /// Builds the item; an item without specified pages is left out.
  void CreateAndAddSpecialPageItemFromSettings(std::uint32_t index) override;
  void AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(std::uint32_t settingsIndex,
                                                               std::uint32_t listIndex) override;
  void RemoveAllListItems() override { m_items.clear(); }
  /// An item whose stored pages have a bound below 0 names no page: it is refused.
  bool IsImportableItemInSettings(std::uint32_t index) const override;

 private:
  /// Deletes the items marked for deletion from the settings in one step, then rebuilds.
  void DeleteMarkedItemsAndRebuild();

  std::vector<SharedPtr<ExceptionItem>> m_items;
  FeaturesToExclude m_featuresToExcludeFromUICopy;
  FeaturesToIgnore m_ignoredWhenComparing;
};
