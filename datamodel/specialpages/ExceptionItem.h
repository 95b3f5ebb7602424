// ExceptionItem: one page exception of the settings (an item of `page-overrides`) with the page
// ranges it applies to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ExceptionItemPageRangeList.h"
#include "Settings.h"
#include "SharedPtr.h"
#include "SpecialPageItem.h"

class SpecialPagesSummaryItemList;

class ExceptionItem : public SpecialPageItem {
 public:
  /// The most page ranges one exception holds; settings with more (a crafted state or ticket)
  /// are refused, as is an addition past it, with ExceptionMaximumSpecialPageItemsExceeded.
  static constexpr std::size_t kMaxPageRanges = 65536;

  using FeaturesToExclude = std::vector<Settings::SharedAttributeId>;
  /// The features of `features` as paths of their own, for the copies that leave them out.
  static Settings::SettingsList AsSettingsList(FeaturesToExclude const& features);

  /// On an item path of `page-overrides` (ExceptionInappropriateAttributeId otherwise); reads
  /// its pages (ExceptionFeatureNotFound when they are not specified).
  ExceptionItem(Settings& settings, FeatureIdWithContext const& path);
  /// On item `index` of `page-overrides`; reads its pages as above.
  ExceptionItem(Settings& settings, std::uint32_t index);
  /// Creates a new exception at the end of `page-overrides`: a copy of the collection at
  /// `sourcePath` without `featuresToExclude`, with `ranges` as its pages.
  ExceptionItem(FeatureIdWithContext const& sourcePath, Settings& settings, std::vector<PageRange> const& ranges,
                FeaturesToExclude const& featuresToExclude);
  ExceptionItem(ExceptionItem const& other) = default;
  ~ExceptionItem() override;

  static SharedPtr<ExceptionItem> CreateCopyButWithDifferentRanges(FeatureIdWithContext const& sourcePath,
                                                                   Settings& settings,
                                                                   std::vector<PageRange> const& ranges,
                                                                   FeaturesToExclude const& featuresToExclude);

  CXString GetDumpDisplayString(bool verbose) const override;
  FeatureIdWithContext const& GetRootFeatureIdWithContext() const override { return GetRootFeatureIdWithContextRef(); }
  FeatureId const& GetRootFeatureId() const override { return GetRootFeatureIdRef(); }
  FeatureId const* GetLocationFeatureIdPtr() const override { return &GetPageRangeFeatureIdRef(); }
  FeatureIdWithContext const& GetLocationFeatureRelativeIdWithContext() const override {
    return GetLocationFeatureRelativeIdWithContextRef();
  }
  /// Reloads the pages (ExceptionFeatureNotFound when they are not specified); status 1.
  void ReinitializeFromSettings() override;

  std::size_t GetNumberOfRanges() const { return m_ranges.GetSize(); }
  ExceptionItemPageRangeList const& GetPageRanges() const { return m_ranges; }
  /// Adds the ranges, writes them back; status 3.
  void AddPageRanges(std::vector<PageRange> const& ranges);
  /// Removes the ranges; false and no change when none of their pages was held. Otherwise
  /// writes the rest back, status 3, or 4 when nothing is left.
  bool RemovePages(std::vector<PageRange> const& ranges);
  void GetPageRangesAsRangeOfInteger(std::vector<RangeOfInteger>& out) const;
  /// True when the item's collection equals the one at `path`, apart from `features` and pages.
  bool AreSettingsTheSameExceptFor(FeatureIdWithContext const& path, FeaturesToExclude const& features) const;
  /// One overview line per range, in range order.
  void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list);

  static FeatureId const& GetRootFeatureIdRef();
  static FeatureIdWithContext const& GetRootFeatureIdWithContextRef();
  static FeatureId const& GetPageRangeFeatureIdRef();
  static FeatureId const* GetLocationFeatureIdPtrRef() { return &GetPageRangeFeatureIdRef(); }
  static FeatureIdWithContext const& GetLocationFeatureRelativeIdWithContextRef();
  static void GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& out);
  /// The pages of settings item `index` of `page-overrides`; empty when not specified.
  static void GetPagesFromSettingsItem(Settings const& settings, std::uint32_t index, std::vector<PageRange>& out);
  /// The path of the pages below item `index`.
  static FeatureIdWithContext PagesPath(std::uint32_t index);

 protected:
  void UpdatePageRangesInSettings();

 private:
  ExceptionItemPageRangeList m_ranges;
};
