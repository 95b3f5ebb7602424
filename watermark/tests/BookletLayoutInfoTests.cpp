// Tests of the booklet layout: the annotation page of each sheet for page counts and both
// orders, and copies that own their records.
#include <gtest/gtest.h>

#include <optional>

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

}  // namespace
