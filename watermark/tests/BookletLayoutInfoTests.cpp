// Tests of the booklet layout: the annotation page of each sheet for page counts and both
// orders, and copies that own their records.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <optional>
#include <vector>

#include "BookletLayoutInfo.h"

namespace {

// What CanPrintAnnotation answers for a page: nullopt for false, else the first-sheet flag.
std::optional<bool> Annotation(BookletLayoutInfo& layout, int page) {
  bool first = false;
  if (!layout.CanPrintAnnotation(page, &first)) return std::nullopt;
  return first;
}

TEST(BookletLayout, AnnotationPagesPerSheet) {
  struct Case {
    int pages;
    bool reversed;
    int page;
    std::optional<bool> expected;
  } const cases[] = {
      // 8 pages: sheets 1, 2 | 7, 8 and 3, 4 | 5, 6; annotation pages 8 and 6.
      {8, false, 8, true},
      {8, false, 6, false},
      {8, false, 7, std::nullopt},
      {8, false, 1, std::nullopt},
      // 7 pages: the first sheet holds 1, 2, 7, 0, its annotation is page 1.
      {7, false, 1, true},
      {7, false, 7, std::nullopt},
      {7, false, 6, false},
      // 5 pages: two sheets, 1, 2 | 0, 0 and 3, 4 | 5, 0 (pages 6 to 8 blank): annotations 1 and 3.
      {5, false, 1, true},
      {5, false, 3, false},
      {5, false, 5, std::nullopt},
      {5, false, 6, std::nullopt},
      // Reversed 8 pages: the first record 4, 3 | 6, 5 (annotation 5), the last 2, 1 | 8, 7 (7).
      {8, true, 5, true},
      {8, true, 7, false},
      {8, true, 8, std::nullopt},
      // No pages, no sheets.
      {0, false, 0, std::nullopt},
      {0, false, 1, std::nullopt},
      {-3, true, 0, std::nullopt},
  };
  for (auto const& c : cases) {
    BookletLayoutInfo layout(c.pages, c.reversed);
    EXPECT_EQ(Annotation(layout, c.page), c.expected) << c.pages << (c.reversed ? " reversed" : "") << " page " << c.page;
  }
  BookletLayoutInfo layout(8, false);
  EXPECT_TRUE(layout.CanPrintAnnotation(8, nullptr));
}

TEST(BookletLayout, CopiesAndTheirSourcesFreeTheirOwnRecords) {
  BookletLayoutInfo source(8, false);
  EXPECT_EQ(Annotation(source, 8), true);  // the annotation array exists now
  BookletLayoutInfo copy(source);
  BookletLayoutInfo assigned(5, true);
  assigned = source;
  assigned = assigned;
  EXPECT_EQ(Annotation(copy, 6), false);
  EXPECT_EQ(Annotation(assigned, 6), false);
  {
    BookletLayoutInfo fresh(12, true);
    BookletLayoutInfo copyOfFresh(fresh);  // copied before anything was generated
    EXPECT_EQ(Annotation(copyOfFresh, Annotation(fresh, 11) ? 11 : 12), Annotation(fresh, Annotation(fresh, 11) ? 11 : 12));
    copy = fresh;
  }
  EXPECT_EQ(Annotation(source, 6), false);
  EXPECT_EQ(Annotation(copy, 11).has_value() || Annotation(copy, 12).has_value(), true);
}

// Counts at and past the bound: the largest whole booklet answers at once from sheets made on
// demand; counts past it (whose sheet arithmetic would overflow) and negative ones have no sheets.
TEST(BookletLayout, HugeCountsAreBoundedAndAnsweredWithoutMakingEverySheet) {
  struct Case {
    int pages;
    bool reversed;
    int page;
    std::optional<bool> expected;
  } const cases[] = {
      {0x7FFFFFFD, false, 0x7FFFFFFD, std::nullopt},
      {0x7FFFFFFE, true, 1, std::nullopt},
      {INT_MAX, false, INT_MAX, std::nullopt},
      {INT_MIN, true, 0, std::nullopt},
      // 0x7FFFFFFC pages, S = 0x1FFFFFFF sheets: the first sheet ends with the last page, the
      // last sheet's annotation page is 2S + 2.
      {0x7FFFFFFC, false, 0x7FFFFFFC, true},
      {0x7FFFFFFC, false, 0x40000000, false},
      {0x7FFFFFFC, false, 0x7FFFFFFB, std::nullopt},
      // Reversed: the first sheet's annotation page is 2S + 1, the last sheet's 4S - 1.
      {0x7FFFFFFC, true, 0x3FFFFFFF, true},
      {0x7FFFFFFC, true, 0x7FFFFFFB, false},
      {0x7FFFFFFC, true, 0x7FFFFFFC, std::nullopt},
  };
  auto const start = std::chrono::steady_clock::now();
  for (auto const& c : cases) {
    BookletLayoutInfo layout(c.pages, c.reversed);
    EXPECT_EQ(Annotation(layout, c.page), c.expected) << c.pages << (c.reversed ? " reversed" : "") << " page " << c.page;
    BookletLayoutInfo copy(layout);
    EXPECT_EQ(Annotation(copy, c.page), c.expected) << "copy of " << c.pages;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// The layout agrees with sheets dealt out one by one as the imposition is described, for every
// small page count, both orders and every page a caller may ask about.
TEST(BookletLayout, AgreesWithSheetsDealtOneByOne) {
  for (int pages = -2; pages <= 70; ++pages)
    for (bool reversed : {false, true}) {
      int const sheets = pages > 0 ? (pages + 3) / 4 : 0;
      std::vector<std::vector<int>> dealt(static_cast<std::size_t>(sheets), std::vector<int>(4, 0));
      int pair = 0;
      auto deal = [&](int sheet, int slot) {
        int odd = 2 * pair + 1 > pages ? 0 : 2 * pair + 1, even = 2 * pair + 2 > pages ? 0 : 2 * pair + 2;
        dealt[static_cast<std::size_t>(sheet)][static_cast<std::size_t>(slot)] = reversed ? even : odd;
        dealt[static_cast<std::size_t>(sheet)][static_cast<std::size_t>(slot) + 1] = reversed ? odd : even;
        ++pair;
      };
      for (int i = 0; i < sheets; ++i) deal(reversed ? sheets - 1 - i : i, 0);
      for (int i = 0; i < sheets; ++i) deal(reversed ? i : sheets - 1 - i, 2);
      std::vector<int> annotation;
      for (auto const& sheet : dealt) annotation.push_back(sheet[3] != 0 ? sheet[3] : sheet[0]);
      BookletLayoutInfo layout(pages, reversed);
      for (int page = -1; page <= pages + 5; ++page) {
        std::optional<bool> expected;
        for (int a : annotation)
          if (a == page) {
            expected = annotation.front() == page;
            break;
          }
        EXPECT_EQ(Annotation(layout, page), expected) << pages << (reversed ? " reversed" : "") << " page " << page;
      }
    }
}

}  // namespace
