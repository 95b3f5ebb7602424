// CoverSummaryItem: the overview line of a cover: the front cover before every other line, the
// back cover after every other.
#pragma once

#include <limits>

#include "CoverItem.h"
#include "SpecialPageSummaryItem.h"

class CoverSummaryItem : public SpecialPageSummaryItem {
 public:
  /// The line refers to `cover`, which must outlive it.
  explicit CoverSummaryItem(CoverItem& cover) : m_cover(cover) {}
  CoverSummaryItem(CoverSummaryItem const& other) = default;
  ~CoverSummaryItem() override;

  CoverItem& GetCoverItem() const { return m_cover; }
  SpecialPageItem& GetSpecialPageItem() const override { return m_cover; }
  std::uint32_t GetStartingPage() const override {
    return IsFront() ? 0 : std::numeric_limits<std::uint32_t>::max();
  }
  OrderEnum GetSamePageOrderEnum() const override { return IsFront() ? OE_FRONT_COVER : OE_BACK_COVER; }
  std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override {
    return std::make_unique<CoverSummaryItem>(*this);
  }
  /// A cover line on an equal cover.
  bool IsEqual(SpecialPageSummaryItem const& other) const override;
  /// With a cover line by which cover, otherwise the base order.
  bool LessThan(SpecialPageSummaryItem const& other) const override;
  CXString GetDumpDisplayString(bool verbose) const override;

  bool operator==(CoverSummaryItem const& other) const { return m_cover == other.m_cover; }
  bool operator<(CoverSummaryItem const& other) const { return m_cover < other.m_cover; }

 private:
  bool IsFront() const { return m_cover.GetWhichCover() == CoverItem::WCE_FRONT_COVER; }

  CoverItem& m_cover;
};
