// InsertSummaryItem: the overview line of sheets inserted after a page. Only what the attribute
// XML export reads is here yet: the insert's item in the settings, where and how many sheets go
// in.
#pragma once

#include <cstdint>
#include <memory>

#include "SpecialPageItem.h"
#include "SpecialPageSummaryItem.h"
#include "tlmwin/types.h"

/// One item of `insert-sheet`, addressed by its position.
class InsertItem : public SpecialPageItem {
 public:
  InsertItem(Settings& settings, std::uint32_t index);
  InsertItem(InsertItem const& other) = default;
  ~InsertItem() override;

  FeatureIdWithContext const& GetRootFeatureIdWithContext() const override;
  FeatureId const& GetRootFeatureId() const override;
  FeatureId const* GetLocationFeatureIdPtr() const override;
  FeatureIdWithContext const& GetLocationFeatureRelativeIdWithContext() const override;
  void ReinitializeFromSettings() override {}
};

/// Sheets inserted after a page.
class InsertSummaryItem : public SpecialPageSummaryItem {
 public:
  /// Over item `itemIndex` of `insert-sheet` in `settings`.
  InsertSummaryItem(Settings& settings, std::uint32_t itemIndex, LONG position, LONG count)
      : m_item(std::make_shared<InsertItem>(settings, itemIndex)), m_lPosition(position), m_lCount(count) {}
  InsertSummaryItem(InsertSummaryItem const& other) = default;
  ~InsertSummaryItem() override;

  LONG GetInsertPosition() const { return m_lPosition; }
  LONG GetInsertCount() const { return m_lCount; }

  std::uint32_t GetStartingPage() const override { return static_cast<std::uint32_t>(m_lPosition); }
  OrderEnum GetSamePageOrderEnum() const override { return OE_INSERT; }
  SpecialPageItem& GetSpecialPageItem() const override { return *m_item; }
  std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override {
    return std::make_unique<InsertSummaryItem>(*this);
  }
  bool IsEqual(SpecialPageSummaryItem const& other) const override;

 private:
  std::shared_ptr<InsertItem> m_item;
  LONG m_lPosition;
  LONG m_lCount;
};
