// ExceptionSummaryItem: the overview line of one page range of one page exception.
#pragma once

#include "PageRange.h"
#include "SpecialPageSummaryItem.h"

class ExceptionItem;

class ExceptionSummaryItem : public SpecialPageSummaryItem {
 public:
  /// The line refers to `item`, which must outlive it.
  ExceptionSummaryItem(ExceptionItem& item, PageRange const& range) : m_item(item), m_range(range) {}
  ExceptionSummaryItem(ExceptionSummaryItem const& other) = default;
  ~ExceptionSummaryItem() override;

  PageRange const& GetPageRange() const { return m_range; }
  ExceptionItem& GetExceptionItem() const { return m_item; }

  std::uint32_t GetStartingPage() const override { return m_range.GetFrom(); }
  OrderEnum GetSamePageOrderEnum() const override { return OE_PAGE_EXCEPTION; }
  SpecialPageItem& GetSpecialPageItem() const override;
  /// The range's text: "4" or "3-7".
  CXString GetPagesControlString() const override { return m_range.GetRange(); }
  std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override {
    return std::make_unique<ExceptionSummaryItem>(*this);
  }
  /// An exception line with the same range.
  bool IsEqual(SpecialPageSummaryItem const& other) const override;
  /// With an exception line by range, otherwise the base order.
  bool LessThan(SpecialPageSummaryItem const& other) const override;
  CXString GetDumpDisplayString(bool verbose) const override;

  bool operator==(ExceptionSummaryItem const& other) const { return m_range == other.m_range; }
  bool operator<(ExceptionSummaryItem const& other) const { return m_range < other.m_range; }
  static bool IsAnInstanceOf(SpecialPageSummaryItem const& line) {
    return dynamic_cast<ExceptionSummaryItem const*>(&line) != nullptr;
  }

 private:
  ExceptionItem& m_item;
  PageRange m_range;
};
