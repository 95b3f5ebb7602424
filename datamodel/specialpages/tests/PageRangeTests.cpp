// Page ranges and the page-range lists of exceptions: texts, checks, overlap, and the merge and
// split rules, at both ends of the page numbers too.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ExceptionClasses.h"
#include "ExceptionItemPageRangeList.h"
#include "PageRange.h"
#include "SpecialPagesFixture.h"

namespace {

using special_pages_fixture::SpecialPagesFixture;
using special_pages_fixture::Utf8;
using namespace special_pages;

// The highest 32-bit value: adding 1 to it gives 0, just as subtracting 1 from page 0 gives this
// value. The cases at both ends exist for these two wraps.
constexpr std::uint32_t kLast = 4294967295u;

std::string ListText(ExceptionItemPageRangeList const& list) { return SpecialPagesFixture::Text(list.GetRanges()); }

TEST(PageRangeTest, TextsChecksOverlapsAndCombinations) {
  struct TextCase {
    std::uint32_t from, to;
    char const* text;
  } const texts[] = {{5, 5, "5"}, {3, 7, "3-7"}, {0, 0, "0"}, {0, kLast, "0-4294967295"}};
  for (TextCase const& c : texts) EXPECT_EQ(Utf8(PageRange(c.from, c.to).GetRange()), c.text) << c.text;

  // To below from throws, and the range keeps the bounds it had.
  EXPECT_THROW(PageRange(7, 3), ExceptionFromGreaterThanToRange);
  // One object takes all three refused calls, so a setter that stored a bound before checking it
  // would show in the comparison at the end.
  PageRange range(2, 4);
  EXPECT_THROW(range.SetRange(7, 3), ExceptionFromGreaterThanToRange);
  EXPECT_THROW(range.SetFrom(5), ExceptionFromGreaterThanToRange);
  EXPECT_THROW(range.SetTo(1), ExceptionFromGreaterThanToRange);
  EXPECT_EQ(range, PageRange(2, 4));

  struct OverlapCase {
    PageRange a, b;
    bool overlaps;
  } const overlaps[] = {
      {{1, 4}, {4, 9}, true},
      {{1, 4}, {5, 9}, false},  // touching is not sharing
      {{4, 9}, {1, 4}, true},
      {{0, 0}, {kLast, kLast}, false},
  };
  // The member and the static function of the list must give the same answer. The pair 4-9 and 1-4
  // repeats the first case with its sides exchanged.
  for (OverlapCase const& c : overlaps) {
    EXPECT_EQ(c.a.Overlaps(c.b), c.overlaps) << Utf8(c.a.GetRange()) << " " << Utf8(c.b.GetRange());
    EXPECT_EQ(ExceptionItemPageRangeList::HaveValuesInCommon(c.a, c.b), c.overlaps);
  }
  // Combine spans both ranges including any gap: 1-4 with 8-9 gives 1-9 although 5 to 7 are in
  // neither. Code that must not gain pages has to check first that the ranges share or touch.
  EXPECT_EQ(PageRange(1, 4).Combine(PageRange(8, 9)), PageRange(1, 9));
  EXPECT_EQ(PageRange(8, 9).Combine(PageRange(1, 4)), PageRange(1, 9));
}

// Nothing touches page 0 from below or page 4294967295 from above.
TEST(PageRangeTest, TouchingIsFoundWithoutWrappingAround) {
  struct Case {
    PageRange a, b;
    bool touches;
  } const cases[] = {
      {{1, 4}, {5, 9}, true},       {{1, 4}, {6, 9}, false},        {{0, 3}, {4, 4}, true},
      {{0, 0}, {kLast, kLast}, false}, {{kLast, kLast}, {0, 5}, false}, {{0, 5}, {0, 2}, true},
      {{kLast - 1, kLast - 1}, {kLast, kLast}, true},
  };
  // Neighbours count here, unlike in the overlap test: 1-4 and 5-9 share no page but become one
  // range when added. The last page and 0-5 must stay apart, though the last page plus 1 wraps to
  // 0.
  for (Case const& c : cases)
    EXPECT_EQ(ExceptionItemPageRangeList::OverlapForAdd(c.a, c.b), c.touches)
        << Utf8(c.a.GetRange()) << " " << Utf8(c.b.GetRange());
}

// One row serves both the list alone and an exception of the settings. An empty result means that
// no page is left.
struct ListCase {
  char const* what;
  std::vector<PageRange> start;
  PageRange change;
  char const* result;
  bool removed;  // for removals
};

// In the row that bridges all, 4 touches the end of 2-3 and 11 touches the start of 12-14, so 4-11
// pulls all three ranges into 2-14.
ListCase const kAdds[] = {
    {"adjacent merges", {{1, 3}}, {4, 6}, "1-6", false},
    {"a gap stays", {{1, 3}}, {5, 6}, "1-3,5-6", false},
    {"inside changes nothing", {{1, 3}}, {2, 2}, "1-3", false},
    {"covers two, keeps the rest", {{2, 3}, {5, 6}, {12, 14}}, {1, 10}, "1-10,12-14", false},
    {"bridges all", {{2, 3}, {5, 6}, {12, 14}}, {4, 11}, "2-14", false},
    {"from page 0 over a range at 0", {{0, 3}}, {0, 5}, "0-5", false},
    {"page 0 before a range", {{1, 3}}, {0, 0}, "0-3", false},
    {"the last page beside page 0", {{0, 3}}, {kLast, kLast}, "0-3,4294967295", false},
    {"page 0 beside the last page", {{kLast - 5, kLast}}, {0, 0}, "0,4294967290-4294967295", false},
    {"the last page after a range", {{kLast - 5, kLast - 1}}, {kLast, kLast}, "4294967290-4294967295", false},
    {"everything", {{0, 3}, {kLast, kLast}}, {4, kLast - 1}, "0-4294967295", false},
};

// Taking 3-4 out of 1-10 leaves 1-2 and 5-10. At page 0 there is no left part and at the last page
// no right part; computing one anyway would wrap. The flag is true only if a page really went, so
// 11-12 gives false.
ListCase const kRemoves[] = {
    {"splits", {{1, 10}}, {3, 4}, "1-2,5-10", true},
    {"takes all", {{3, 4}}, {1, 10}, "", true},
    {"outside", {{1, 10}}, {11, 12}, "1-10", false},
    {"page 0 of a range from 0", {{0, 10}}, {0, 0}, "1-10", true},
    {"the last page of a range to the end", {{5, kLast}}, {kLast, kLast}, "5-4294967294", true},
    {"the middle of everything", {{0, kLast}}, {7, 7}, "0-6,8-4294967295", true},
    {"page 0 of everything", {{0, kLast}}, {0, 0}, "1-4294967295", true},
};

TEST(ExceptionItemPageRangeListTest, AddingMergesSharedAndTouchingRanges) {
  for (ListCase const& c : kAdds) {
    ExceptionItemPageRangeList list(c.start);
    list.AddPageRange(c.change);
    EXPECT_EQ(ListText(list), c.result) << c.what;
  }
}

TEST(ExceptionItemPageRangeListTest, RemovingSplitsRanges) {
  for (ListCase const& c : kRemoves) {
    ExceptionItemPageRangeList list(c.start);
    EXPECT_EQ(list.RemovePageRange(c.change), c.removed) << c.what;
    EXPECT_EQ(ListText(list), c.result) << c.what;
  }
}

// Many ranges at once give what page-by-page set arithmetic gives: the pages of the result,
// as a set, in ranges that neither share nor touch, in order.
TEST(ExceptionItemPageRangeListTest, ManyRangesAtOnceGiveTheUnionAndTheDifference) {
  // Up to 60 ranges of at most 9 pages on only 400 pages often share or touch, which is what the
  // merge has to handle.
  constexpr std::uint32_t kPages = 400;
  // The fixed seed gives the same ranges on every run, so the round named in a failure can be
  // repeated.
  std::mt19937 random(104);
  auto ranges = [&](std::size_t count) {
    std::vector<PageRange> made;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t const from = random() % kPages, length = random() % 9;
      // The end is cut at page 399, as the pages index a vector of 400 flags: 397 with length 8
      // becomes 397-399.
      made.emplace_back(from, std::min(kPages - 1, from + length));
    }
    return made;
  };
  // Builds the reference text from the flags alone, without the list's code. Pages 3, 4 and 6 give
  // "3-4,6".
  auto expected = [](std::vector<bool> const& pages) {
    std::vector<PageRange> made;
    for (std::uint32_t page = 0; page < pages.size(); ++page) {
      if (!pages[page]) continue;
      if (!made.empty() && made.back().GetTo() + 1 == page)
        made.back().SetTo(page);
      else
        made.emplace_back(page, page);
    }
    return SpecialPagesFixture::Text(made);
  };
  for (int round = 0; round < 50; ++round) {
    std::vector<bool> pages(kPages, false);
    // At least one range is added, but the removal may be empty; it must then return false and
    // change nothing.
    std::vector<PageRange> const added = ranges(1 + random() % 60), removed = ranges(random() % 30);
    for (PageRange const& range : added)
      for (std::uint32_t page = range.GetFrom(); page <= range.GetTo(); ++page) pages[page] = true;
    ExceptionItemPageRangeList list;
    list.AddPageRanges(added);
    // Stops the test on a difference, because the removal below starts from this result.
    ASSERT_EQ(ListText(list), expected(pages)) << "round " << round;
    bool anyRemoved = false;
    for (PageRange const& range : removed)
      for (std::uint32_t page = range.GetFrom(); page <= range.GetTo(); ++page) {
        // The flag must be read before it is cleared, or no page would ever count as removed.
        anyRemoved = anyRemoved || pages[page];
        pages[page] = false;
      }
    EXPECT_EQ(list.RemovePages(removed), anyRemoved) << "round " << round;
    ASSERT_EQ(ListText(list), expected(pages)) << "round " << round;
  }
}

// Rebuilding a list of many ranges is one sort and one merge: 200,000 separate pages, added,
// read back and removed, take well under a second where a sort per range takes hours.
TEST(ExceptionItemPageRangeListTest, ManyRangesAreBuiltAndRemovedInOneSortAndMerge) {
  constexpr std::uint32_t kCount = 200000;
  std::vector<PageRange> every, others;
  // Only even pages are used, so an odd page lies between any two and nothing merges. The
  // decrement inside the condition lets the unsigned index reach 0 without wrapping.
  for (std::uint32_t i = kCount; i-- > 0;) every.emplace_back(2 * i, 2 * i);  // in falling order
  // Every second of those pages: 0, 4, 8 and so on. What remains after the removal starts at page
  // 2 and is half of the ranges.
  for (std::uint32_t i = 0; i < kCount; i += 2) others.emplace_back(2 * i, 2 * i);
  // Started after the input is made, so only the work of the list is timed.
  auto const start = std::chrono::steady_clock::now();
  ExceptionItemPageRangeList list;
  list.AddPageRanges(every);
  ASSERT_EQ(list.GetSize(), kCount);
  EXPECT_EQ(list.GetRanges().front(), PageRange(0, 0));
  EXPECT_EQ(list.GetRanges().back(), PageRange(2 * (kCount - 1), 2 * (kCount - 1)));
  EXPECT_TRUE(list.RemovePages(others));
  EXPECT_EQ(list.GetSize(), kCount / 2);
  EXPECT_EQ(list.GetRanges().front(), PageRange(2, 2));
  // The highest page left is 399998, so this one range covers all the others and a single one
  // remains.
  list.AddPageRanges({PageRange(0, 2 * kCount)});
  EXPECT_EQ(ListText(list), "0-400000");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// An exception holds a bounded number of ranges: settings that bring more (a state, a ticket)
// are refused when the exception is read, with the bound named, and an addition past it is
// refused with the exception unchanged.
TEST_F(SpecialPagesFixture, AnExceptionHoldsABoundedNumberOfRanges) {
  // Even pages again, so none of the ranges merge and their number is exactly the bound, which is
  // still accepted.
  std::vector<PageRange> most;
  for (std::uint32_t i = 0; i < ExceptionItem::kMaxPageRanges; ++i) most.emplace_back(2 * i, 2 * i);
  StoreException(0, most, 7148);
  ExceptionItem item(S(), 0);
  EXPECT_EQ(item.GetPageRanges().GetSize(), ExceptionItem::kMaxPageRanges);
  // The last stored page is 131070, so page 131072 leaves a gap and needs a range of its own,
  // while 131071 extends the last range.
  std::uint32_t const next = 2 * ExceptionItem::kMaxPageRanges;
  // Caught by hand and not with EXPECT_THROW, because the text of the exception is checked too.
  try {
    item.AddPageRanges({PageRange(next, next)});
    ADD_FAILURE() << "one range past the bound was added";
  } catch (ExceptionMaximumSpecialPageItemsExceeded const& refused) {
    EXPECT_NE(Utf8(refused.GetExceptionMesage()).find("65536"), std::string::npos) << Utf8(refused.GetExceptionMesage());
  }
  EXPECT_EQ(item.GetPageRanges().GetSize(), ExceptionItem::kMaxPageRanges);
  // Joining the last range needs no new one.
  item.AddPageRanges({PageRange(next - 1, next - 1)});
  EXPECT_EQ(item.GetPageRanges().GetSize(), ExceptionItem::kMaxPageRanges);

  // The vector still holds exactly the bound, whatever was added to the item meanwhile, so this
  // makes 65537.
  most.emplace_back(next + 2, next + 2);
  StoreException(0, most, 7148);
  try {
    // The refusal comes from the constructor, so no item with too many ranges comes into being.
    ExceptionItem refused(S(), 0);
    ADD_FAILURE() << "an exception of " << most.size() << " ranges was read";
  } catch (ExceptionMaximumSpecialPageItemsExceeded const& refused) {
    EXPECT_EQ(Utf8(refused.GetExceptionMesage()),
              "an exception of the settings holds 65537 page ranges, more than the 65536 one exception may hold");
  }
}

// The same operations on an exception of the settings: the result read back from the settings.
TEST_F(SpecialPagesFixture, ExceptionPagesReadBackFromTheSettingsAfterEachOperation) {
  for (bool adding : {true, false}) {
    // Both arms of the choice need one type, so the tables, whose lengths differ, are copied into
    // vectors.
    for (ListCase const& c : adding ? std::vector<ListCase>(std::begin(kAdds), std::end(kAdds))
                                    : std::vector<ListCase>(std::begin(kRemoves), std::end(kRemoves))) {
      S().DeleteAllListItems(PathOf(kPageOverrides));
      StoreException(0, c.start, 7148);
      ExceptionItem item(S(), 0);
      EXPECT_EQ(ListText(item.GetPageRanges()), SpecialPagesFixture::Text(c.start)) << c.what;
      if (adding) {
        item.AddPageRanges({c.change});
        // An addition marks the exception as modified even when its pages stay the same, as when 2
        // is added to 1-3.
        EXPECT_EQ(item.GetProcessingStatus(), SpecialPageItem::PS_MODIFIED) << c.what;
      } else {
        EXPECT_EQ(item.RemovePages({c.change}), c.removed) << c.what;
        if (c.removed) {
          // The first character of an empty text is zero, so the condition asks whether pages are
          // left. Without any, the exception is marked for deletion.
          EXPECT_EQ(item.GetProcessingStatus(), *c.result ? SpecialPageItem::PS_MODIFIED : SpecialPageItem::PS_TO_BE_DELETED)
              << c.what;
        }
      }
      EXPECT_EQ(StoredPages(), c.result) << c.what;
      // A second item shares nothing with the first but the settings. An exception that lost all
      // its pages is only marked, so it can still be read at index 0, with an empty list.
      ExceptionItem reread(S(), 0);
      EXPECT_EQ(ListText(reread.GetPageRanges()), c.result) << c.what;
    }
  }
}

}  // namespace
