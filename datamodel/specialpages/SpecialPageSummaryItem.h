// SpecialPageSummaryItem: one line of the page-ordered overview of a job's special pages (a
// cover, one page range of an exception, an insert), and the comparison that orders the lines.
#pragma once

#include <cstdint>
#include <memory>

#include "CXString.h"
#include "SharedPtr.h"

class SpecialPageItem;

class SpecialPageSummaryItem {
 public:
  /// The order of lines that start on the same page.
  enum OrderEnum : int {
    OE_FRONT_COVER = 1,
    OE_PAGE_EXCEPTION = 2,
    OE_INSERT = 3,
    OE_BACK_COVER = 4,
  };

  virtual ~SpecialPageSummaryItem();

  virtual std::uint32_t GetStartingPage() const = 0;
  virtual OrderEnum GetSamePageOrderEnum() const = 0;
  /// The item the line stands for; it outlives the line.
  virtual SpecialPageItem& GetSpecialPageItem() const = 0;
  /// The pages as the user interface shows them; empty here.
  virtual CXString GetPagesControlString() const { return CXString(); }
  /// A new line on the same item.
  virtual std::unique_ptr<SpecialPageSummaryItem> CloneItem() const = 0;
  virtual bool IsEqual(SpecialPageSummaryItem const& other) const = 0;
  /// With a line of another class, the base order (operator<).
  virtual bool LessThan(SpecialPageSummaryItem const& other) const { return *this < other; }
  virtual CXString GetDumpDisplayString(bool) const { return CXString(); }
  virtual void Dump(bool) const {}

  /// The smaller starting page first; on one page, the smaller order first.
  bool operator<(SpecialPageSummaryItem const& other) const {
    if (GetStartingPage() != other.GetStartingPage()) return GetStartingPage() < other.GetStartingPage();
    return GetSamePageOrderEnum() < other.GetSamePageOrderEnum();
  }

 protected:
  SpecialPageSummaryItem() = default;
  SpecialPageSummaryItem(SpecialPageSummaryItem const&) = default;
  SpecialPageSummaryItem& operator=(SpecialPageSummaryItem const&) = default;
};

/// Compares lines through their own IsEqual and LessThan.
struct SpecialPageSummaryItemCompare {
  static bool IsEqual(SpecialPageSummaryItem const* left, SpecialPageSummaryItem const* right) {
    return left->IsEqual(*right);
  }
  static bool IsLess(SpecialPageSummaryItem const* left, SpecialPageSummaryItem const* right) {
    return left->LessThan(*right);
  }
};

using SharedSpecialPageSummaryItem = SharedPtr<SpecialPageSummaryItem, SpecialPageSummaryItemCompare>;
