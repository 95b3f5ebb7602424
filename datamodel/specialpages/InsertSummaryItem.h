// InsertSummaryItem: the overview line of one placement of an insert: its sheets after a page.
#pragma once

#include <cstdint>
#include <memory>

#include "InsertPageMappingItem.h"
#include "SpecialPageSummaryItem.h"

class InsertItem;

class InsertSummaryItem : public SpecialPageSummaryItem {
 public:
  /// Shares the placement, whose insert must outlive the line.
  explicit InsertSummaryItem(SharedInsertPageMappingItem const& placement) : m_placement(placement) {}
  InsertSummaryItem(InsertSummaryItem const& other) = default;
  ~InsertSummaryItem() override;

  std::uint32_t GetStartingPage() const override { return GetAfterPage(); }
  OrderEnum GetSamePageOrderEnum() const override { return OE_INSERT; }
  SpecialPageItem& GetSpecialPageItem() const override;
  /// The page in decimal; empty for page 0 (before the first page).
  CXString GetPagesControlString() const override;
  std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override {
    return std::make_unique<InsertSummaryItem>(*this);
  }
  bool IsEqual(SpecialPageSummaryItem const& other) const override;
  /// With an insert line by page, then order; otherwise the base order.
  bool LessThan(SpecialPageSummaryItem const& other) const override;
  CXString GetDumpDisplayString(bool verbose) const override;

  std::uint32_t GetAfterPage() const { return m_placement.Get()->GetAfterPage(); }
  std::uint32_t GetQuantity() const { return m_placement.Get()->GetQuantity(); }
  SharedInsertPageMappingItem const& GetMappingItem() const { return m_placement; }
  InsertItem& GetInsertItem() const;
  bool operator==(InsertSummaryItem const& other) const { return *m_placement.Get() == *other.m_placement.Get(); }
  bool operator<(InsertSummaryItem const& other) const { return *m_placement.Get() < *other.m_placement.Get(); }
  static bool IsAnInstanceOf(SpecialPageSummaryItem const& line) {
    return dynamic_cast<InsertSummaryItem const*>(&line) != nullptr;
  }

 private:
  SharedInsertPageMappingItem m_placement;
};
