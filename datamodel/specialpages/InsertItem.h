// InsertItem: one insert of the settings (an item of `insert-sheet`): its own paper and every
// page after which its sheets go (its placements), kept in step with the list's page mapper.
#pragma once

#include <cstdint>
#include <vector>

#include "InsertPageMappingItem.h"
#include "Settings.h"
#include "SharedPtr.h"
#include "SpecialPageItem.h"

class InsertPageMapper;
class SelectedSpecialPageItems;
class SpecialPagesSummaryItemList;

class InsertItem : public SpecialPageItem {
 public:
  using FeaturesToExclude = std::vector<Settings::SharedAttributeId>;
  using Placements = std::vector<SharedInsertPageMappingItem>;

  /// On an item path of `insert-sheet` (ExceptionInappropriateAttributeId otherwise); reads its
  /// placements into the mapper.
  InsertItem(Settings& settings, FeatureIdWithContext const& path, InsertPageMapper& mapper);
  /// On item `index` of `insert-sheet`.
  InsertItem(Settings& settings, std::uint32_t index, InsertPageMapper& mapper);
  /// Shares the placements.
  InsertItem(InsertItem const& other) = default;
  ~InsertItem() override;

  /// A new insert at the end of `insert-sheet`: a copy of `sourcePath` without `excluded`,
  /// placed after each page (last after it).
  static SharedPtr<InsertItem> CreateCopyButWithDifferentPages(FeatureIdWithContext const& sourcePath,
                                                               Settings& settings,
                                                               std::vector<std::uint32_t> const& pages, int quantity,
                                                               InsertPageMapper& mapper,
                                                               FeaturesToExclude const& excluded);
  /// The same, placed where the selected insert lines are.
  static SharedPtr<InsertItem> CreateCopyButWithDifferentPages(FeatureIdWithContext const& sourcePath,
                                                               Settings& settings,
                                                               SelectedSpecialPageItems& selection, int quantity,
                                                               InsertPageMapper& mapper,
                                                               FeaturesToExclude const& excluded);

  CXString GetDumpDisplayString(bool verbose) const override;
  FeatureIdWithContext const& GetRootFeatureIdWithContext() const override { return GetRootFeatureIdWithContextRef(); }
  FeatureId const& GetRootFeatureId() const override { return GetRootFeatureIdRef(); }
  FeatureId const* GetLocationFeatureIdPtr() const override { return GetLocationFeatureIdPtrRef(); }
  FeatureIdWithContext const& GetLocationFeatureRelativeIdWithContext() const override {
    return GetLocationFeatureRelativeIdWithContextRef();
  }
  /// Adds the stored placements to the mapper (writing the placement list of an older item);
  /// ExceptionFeatureNotFound for an older item without page or count. Status 1.
  void ReinitializeFromSettings() override;

  /// A placement after each page, last after it, written into the settings.
  void AddPages(std::vector<std::uint32_t> const& pages, int quantity);
  /// A placement at the place of each selected insert line; the later placements after that
  /// page move down one place, and their orders are written.
  void AddPages(SelectedSpecialPageItems& selection, int quantity);
  /// Removes one placement; status 4 when none is left, else 3.
  void DeletePageEntry(SharedInsertPageMappingItem const& placement);
  void PromoteInsert(SharedInsertPageMappingItem const& placement);
  void DemoteInsert(SharedInsertPageMappingItem const& placement);
  /// Writes the placement's order into the settings; status 3.
  void UpdatePageIndex(SharedInsertPageMappingItem const& placement);
  /// Rewrites the placement list when the status is 3; answers whether it did.
  bool UpdatePagesInSettings();
  /// Takes over the placements of item `source` of `insert-sheet` (last after their pages).
  void AddLocationFeaturesForItemInSettings(std::uint32_t source);
  /// Whether this insert equals the collection at `other` but for its placements and `excluded`.
  bool AreSettingsTheSameExceptFor(FeatureIdWithContext other, FeaturesToExclude const& excluded) const;
  /// One line per placement, in placement order.
  void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list);
  std::size_t GetPageCount() const { return m_placements.size(); }
  Placements const& GetPlacements() const { return m_placements; }

  static FeatureIdWithContext const& GetRootFeatureIdWithContextRef();
  static FeatureId const& GetRootFeatureIdRef();
  static FeatureId const* GetLocationFeatureIdPtrRef() { return &GetAfterPageFeatureIdRef(); }
  static FeatureId const& GetAfterPageFeatureIdRef();
  static FeatureIdWithContext const& GetLocationFeatureRelativeIdWithContextRef();
  static void GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& out);
  /// insert-sheet[index] / tlmd-page-inserts-pages-col.
  static FeatureIdWithContext PlacementsPath(std::uint32_t index);

 private:
  /// The new insert at the end of `insert-sheet`, a copy of `sourcePath` without `excluded`.
  InsertItem(FeatureIdWithContext const& sourcePath, Settings& settings, InsertPageMapper& mapper,
             FeaturesToExclude const& excluded);
  /// Appends the placement's entry to the stored list; its settings index becomes the entry's.
  void AddPageDataToSettings(InsertPageMappingItem& placement);
  void AddPageDataToSettings();

  InsertPageMapper* m_mapper;
  Placements m_placements;
};
