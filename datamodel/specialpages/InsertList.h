// InsertList: the inserts of a settings tree (the list `insert-sheet`) as items with their page
// mapping, kept in step with the settings, and the list operations that add, edit, reorder and
// delete placements through the user interface's temporary collection.
#pragma once

#include <cstdint>
#include <vector>

#include "InsertItem.h"
#include "InsertPageMapper.h"
#include "SelectedSpecialPageItems.h"
#include "SharedPtr.h"
#include "SpecialPageItemList.h"

class SpecialPagesSummaryItemList;

class InsertList : public SpecialPageItemList {
 public:
  using FeaturesToExclude = InsertItem::FeaturesToExclude;

  /// Registers for changes of `insert-sheet` in `settings`; the list starts empty.
  InsertList(FeatureServices& featureServices, Settings& settings);
  ~InsertList() override;

  /// Places the temporary collection's insert after each page (last after it): onto the first
  /// equal insert, else a new one; then rebuilds.
  void AddInserts(std::vector<std::uint32_t> const& pages) { AddInserts(pages, nullptr, true); }
  /// Takes the selected placements out of their inserts and gives them the temporary
  /// collection's settings (one line: onto `pages`, in place when the page stays; several: each
  /// where it was).
  void EditAndCreateInserts(SelectedSpecialPageItems& selection, std::vector<std::uint32_t> const& pages);
  bool AreSelectedInsertsPromotable(SelectedSpecialPageItems& selection) const;
  bool AreSelectedInsertsDemotable(SelectedSpecialPageItems& selection) const;
  void PromoteInserts(SelectedSpecialPageItems& selection);
  void DemoteInserts(SelectedSpecialPageItems& selection);
  /// Removes the selected placements; inserts left without one are deleted. True when a line
  /// was selected.
  bool DeleteItems(SelectedSpecialPageItems& selection);
  void DeleteAllItems();
  /// The number of placements.
  std::uint32_t GetTotalInserts() const;
  void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list);
  void AddFeaturesToExcludeFromUICopy(FeaturesToExclude const& features);
  InsertPageMapper const& GetMapper() const { return m_mapper; }
  /// Item `index` in settings order; only below GetSize.
  InsertItem& GetItem(std::size_t index) const { return *m_items[index].Get(); }

  std::size_t GetSize() const override { return m_items.size(); }
  FeatureIdWithContext const& GetRootFeatureIdWithContext() const override {
    return InsertItem::GetRootFeatureIdWithContextRef();
  }
  FeaturesToIgnore const& GetFeaturesToIgnoreWhenComparing() const override {
    return GetInsertFeaturesToIgnoreWhenComparing();
  }
  void EnsurePaperSizeIsSpecified(Dimension const& width, Dimension const& height) override;
  FeatureId const& GetRootFeatureId() const override { return InsertItem::GetRootFeatureIdRef(); }
  FeatureId const* GetLocationFeatureIdPtr() const override { return InsertItem::GetLocationFeatureIdPtrRef(); }
  FeatureIdWithContext const& GetLocationFeatureRelativeIdWithContext() const override {
    return InsertItem::GetLocationFeatureRelativeIdWithContextRef();
  }
  std::vector<FeatureIdWithContext> GetFeaturesToObserve() const override;
  /// `insert-after-page-number`, `insert-count`, `tlmd-page-inserts-pages-col`.
  static FeaturesToIgnore const& GetInsertFeaturesToIgnoreWhenComparing();

 protected:
  void CreateAndAddSpecialPageItemFromSettings(std::uint32_t index) override;
  void AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(std::uint32_t settingsIndex,
                                                               std::uint32_t listIndex) override;
  void RemoveAllListItems() override;
  /// An insert placed after a page below 0 names no page: it is refused.
  bool IsImportableItemInSettings(std::uint32_t index) const override;
  void FinishRebuild() override { m_mapper.UsePositionsAsOrders(); }
  /// The selected placements, ascending by order (equal orders keep the selection's order).
  void GenerateSortedMappingItemList(SelectedSpecialPageItems& selection,
                                     std::vector<SharedInsertPageMappingItem>& list) const;

 private:
  void AddInserts(std::vector<std::uint32_t> const& pages, SelectedSpecialPageItems* selection, bool rebuild);
  /// The temporary collection's `insert-count`, else 1.
  int TemporaryCount() const;
  /// Rewrites the modified inserts, deletes those left without placements, rebuilds.
  void WriteBackAndRebuild();

  InsertPageMapper m_mapper;
  std::vector<SharedPtr<InsertItem>> m_items;
  FeaturesToExclude m_featuresToExcludeFromUICopy;
};
