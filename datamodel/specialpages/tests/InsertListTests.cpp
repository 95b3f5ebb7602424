// Inserts as a list of the settings: where each placement goes among the inserts after its
// page, through add, edit, delete, promote and demote, checked against what the settings hold;
// older items, and which selections may move.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ExceptionClasses.h"
#include "InsertList.h"
#include "InsertSummaryItem.h"
#include "SelectedSpecialPageItems.h"
#include "SpecialPagesFixture.h"
#include "SpecialPagesSummaryItemList.h"

namespace {

using namespace special_pages;
using special_pages_fixture::SpecialPagesFixture;

// Stored() writes these three as A, B and C and prints any other value as "?"; the promote row
// uses kPaperA + 10 to get a fourth, different paper.
constexpr LONG kPaperA = 7147, kPaperB = 7148, kPaperC = 7149;

/// insert-sheet[index] / tlmd-page-inserts-pages-col[entry] / `feature`.
FeatureIdWithContext Entry(std::uint32_t index, std::uint32_t entry, LONG feature) {
  // A placement sits two list levels deep, so the entry id is pushed onto the insert's own path
  // before the leaf feature is added below it.
  FeatureIdWithContext path = ItemPath(kInsertSheet, index);
  path.PushFeature(Feature(kInsertPagesCol), ListOfValuesItemId(entry));
  return Below(path, {feature});
}

// Inserts are written and read here straight through the settings, not through an InsertList, so
// an expected text shows what an operation really stored and not what the list holds in memory.
struct InsertListTest : SpecialPagesFixture {
  /// Stores insert `index` with its paper and placements {page, count, order}.
  void StoreInsert(std::uint32_t index, LONG media, std::vector<std::vector<int>> const& placements) {
    S().SetOptionValue(Below(ItemPath(kInsertSheet, index), {kMedia}), Value(media));
    // Entry j of the argument becomes entry j of the stored list. Each inner vector must hold
    // three numbers, as they are read by position without a check.
    for (std::uint32_t j = 0; j < placements.size(); ++j) {
      S().SetIntegerValue(Entry(index, j, kInsertAfterPageNumber), placements[j][0]);
      S().SetIntegerValue(Entry(index, j, kInsertCount), placements[j][1]);
      S().SetIntegerValue(Entry(index, j, kInsertAfterIndex), placements[j][2]);
    }
  }
  /// The temporary collection of the user interface with `media` and `count` sheets.
  void Dialog(LONG media, int count = 1) {
    // AddInserts and EditAndCreateInserts receive only pages or a selection; paper and count come
    // from this collection. Dialog therefore has to run before them in a step.
    S().SetOptionValue(Below(PathOf(kInsertSheetTemp), {kMedia}), Value(media));
    S().SetIntegerValue(Below(PathOf(kInsertSheetTemp), {kInsertCount}), count);
  }

  /// What the settings hold: per insert "paper:page/count@order,..." joined by " | ".
  std::string Stored() {
    std::string text;
    // The count is asked for only when the list is specified, so a list that is not specified
    // reads as no inserts and gives an empty text.
    unsigned int const items = S().IsSettingSpecified(PathOf(kInsertSheet)) ? S().GetListValueCount(PathOf(kInsertSheet)) : 0;
    for (std::uint32_t i = 0; i < items; ++i) {
      ValueId media = Value(kUnspecifiedValue);
      S().GetOptionValue(Below(ItemPath(kInsertSheet, i), {kMedia}), media);
      text += (i ? " | " : "") + std::string(media.GetValueEnum() == kPaperA   ? "A"
                                             : media.GetValueEnum() == kPaperB ? "B"
                                             : media.GetValueEnum() == kPaperC ? "C"
                                                                               : "?") + ":";
      FeatureIdWithContext const col = InsertItem::PlacementsPath(i);
      unsigned int const n = S().IsSettingSpecified(col) ? S().GetListValueCount(col) : 0;
      for (std::uint32_t j = 0; j < n; ++j) {
        // Declared inside the loop so that a value which cannot be read shows as 0 and not as the
        // one of the placement before.
        int page = 0, count = 0, order = 0;
        S().GetIntegerValue(Entry(i, j, kInsertAfterPageNumber), page);
        S().GetIntegerValue(Entry(i, j, kInsertCount), count);
        S().GetIntegerValue(Entry(i, j, kInsertAfterIndex), order);
        // Two sheets after page 5 in first place read "5/2@0"; an insert with a second placement
        // continues after a comma, as in "A:3/1@0,5/2@0".
        text += (j ? "," : "") + std::to_string(page) + "/" + std::to_string(count) + "@" + std::to_string(order);
      }
    }
    return text;
  }

  /// The lines of every placement of insert `index` of the settings.
  static SelectedSpecialPageItems SelectItem(InsertList& list, std::uint32_t index) {
    SpecialPagesSummaryItemList lines;
    list.AddSummaryItemsToSummaryItemList(lines);
    SelectedSpecialPageItems selection;
    lines.ResetIndex();
    while (lines.HasMoreItems()) {
      // The cast is unchecked and relies on the lines having been filled by the insert list alone.
      auto const& line = static_cast<InsertSummaryItem const&>(lines.GetNextItem());
      // The index is the one in the settings at this moment. After a step that deletes an item,
      // the later items have moved down, so a number taken from the stored rows may name another
      // insert.
      if (line.GetInsertItem().GetIndexInSettings() == index) selection.AddSelectedItem(line);
    }
    return selection;
  }

  /// The lines of the placements {page, order} of the list, in that order.
  static SelectedSpecialPageItems Select(InsertList& list, std::vector<std::pair<int, int>> const& wanted) {
    SpecialPagesSummaryItemList lines;
    list.AddSummaryItemsToSummaryItemList(lines);
    SelectedSpecialPageItems selection;
    // The wanted pairs form the outer loop, so the selection gets its lines in the order asked
    // for. A pair that matches no line adds nothing, and an empty list gives an empty selection.
    for (auto const& [page, order] : wanted) {
      // The lines share one reading position, which must go back to the start for every pair;
      // otherwise a pair whose line stands before the previous match would not be found.
      lines.ResetIndex();
      while (lines.HasMoreItems()) {
        auto const& line = static_cast<InsertSummaryItem const&>(lines.GetNextItem());
        // The order compared is the one of the placement in memory, which can differ from the
        // stored one when stored orders repeat.
        if (static_cast<int>(line.GetAfterPage()) == page && line.GetMappingItem().Get()->GetOrder() == order)
          selection.AddSelectedItem(line);
      }
    }
    return selection;
  }
};

// Each row starts from the stored inserts, runs its steps on the list (rebuilt by every step)
// and compares what the settings then hold.
TEST_F(InsertListTest, PlacementOrdersFollowEveryOperation) {
  using Step = std::function<void(InsertListTest&, InsertList&)>;
  struct Case {
    char const* what;
    // The position in this vector becomes the index of the insert in the settings.
    std::vector<std::pair<LONG, std::vector<std::vector<int>>>> stored;
    // The steps of a row share one list, so a later step sees the indices and orders the earlier
    // ones left. In the rows with an edit in place, paper B at index 1 is replaced by a C at the
    // end, so index 1 then means the former insert 2 and index 2 the edited one.
    std::vector<Step> steps;
    // Orders count from 0 separately for each page. In the first row B comes second after page 3,
    // behind A, and first after page 7, hence "B:3/1@1,7/1@0". When a placement leaves a page,
    // those behind it close up: in the row that edits to another page, B's order after page 5
    // falls from 1 to 0, and the moved placement joins B as order 1 after page 8.
    char const* expected;
  } const cases[] = {
      {"after pages 3 and 7 beside an insert after 3", {{kPaperA, {{3, 1, 0}}}},
       {[](InsertListTest& t, InsertList& l) { t.Dialog(kPaperB); l.AddInserts({3, 7}); }},
       "A:3/1@0 | B:3/1@1,7/1@0"},
      {"equal paper joins the existing item", {{kPaperA, {{3, 1, 0}}}},
       {[](InsertListTest& t, InsertList& l) { t.Dialog(kPaperA, 2); l.AddInserts({5}); }},
       "A:3/1@0,5/2@0"},
      {"page 0 goes before the first page", {},
       {[](InsertListTest& t, InsertList& l) { t.Dialog(kPaperC); l.AddInserts({0}); }},
       "C:0/1@0"},
      {"deleting order 1 of three moves order 2 up", {{kPaperA, {{4, 1, 0}}}, {kPaperB, {{4, 1, 1}}}, {kPaperC, {{4, 1, 2}}}},
       {[](InsertListTest&, InsertList& l) { auto s = Select(l, {{4, 1}}); l.DeleteItems(s); }},
       "A:4/1@0 | C:4/1@1"},
      {"deleting an insert's only placement deletes its item", {{kPaperA, {{4, 1, 0}}}, {kPaperB, {{6, 1, 0}}}},
       {[](InsertListTest&, InsertList& l) { auto s = Select(l, {{4, 0}}); l.DeleteItems(s); }},
       "B:6/1@0"},
      {"promoting orders 2 and 3 moves the former 1 to 3",
       {{kPaperA, {{2, 1, 0}}}, {kPaperB, {{2, 1, 1}}}, {kPaperC, {{2, 1, 2}}}, {kPaperA + 10, {{2, 1, 3}}}},
       {[](InsertListTest&, InsertList& l) { auto s = Select(l, {{2, 2}, {2, 3}}); l.PromoteInserts(s); }},
       "A:2/1@0 | B:2/1@3 | C:2/1@1 | ?:2/1@2"},
      // The edited insert keeps order 1; the one that stood behind it stays behind it, so a
      // promote or demote afterwards moves the placement the user chose.
      {"an edit in place, then the one behind it promoted",
       {{kPaperA, {{5, 1, 0}}}, {kPaperB, {{5, 1, 1}}}, {kPaperA, {{5, 1, 2}}}},
       {[](InsertListTest& t, InsertList& l) { t.Dialog(kPaperC); auto s = Select(l, {{5, 1}}); l.EditAndCreateInserts(s, {5}); },
        [](InsertListTest&, InsertList& l) { auto s = SelectItem(l, 1); l.PromoteInserts(s); }},
       "A:5/1@0 | A:5/1@1 | C:5/1@2"},
      {"an edit in place, then the edited one promoted and the first demoted",
       {{kPaperA, {{5, 1, 0}}}, {kPaperB, {{5, 1, 1}}}, {kPaperA, {{5, 1, 2}}}},
       {[](InsertListTest& t, InsertList& l) { t.Dialog(kPaperC); auto s = Select(l, {{5, 1}}); l.EditAndCreateInserts(s, {5}); },
        [](InsertListTest&, InsertList& l) { auto s = SelectItem(l, 2); l.PromoteInserts(s); },
        [](InsertListTest&, InsertList& l) { auto s = SelectItem(l, 0); l.DemoteInserts(s); }},
       "A:5/1@2 | A:5/1@1 | C:5/1@0"},
      {"an edit to another page puts it last there", {{kPaperA, {{5, 1, 0}, {8, 1, 0}}}, {kPaperB, {{5, 1, 1}}}},
       {[](InsertListTest& t, InsertList& l) { t.Dialog(kPaperB); auto s = Select(l, {{5, 0}}); l.EditAndCreateInserts(s, {8}); }},
       "A:8/1@0 | B:5/1@0,8/1@1"},
      {"editing several keeps each page and order", {{kPaperA, {{5, 1, 0}}}, {kPaperB, {{5, 1, 1}}}, {kPaperA, {{5, 1, 2}}}},
       {[](InsertListTest& t, InsertList& l) { t.Dialog(kPaperC); auto s = Select(l, {{5, 1}, {5, 2}}); l.EditAndCreateInserts(s, {9}); }},
       "A:5/1@0 | C:5/1@1,5/1@2"},
  };
  for (Case const& c : cases) {
    // All rows use the same settings, so inserts of the previous row would otherwise shift indices
    // and orders of this one.
    S().DeleteAllListItems(PathOf(kInsertSheet));
    for (std::uint32_t i = 0; i < c.stored.size(); ++i) StoreInsert(i, c.stored[i].first, c.stored[i].second);
    InsertList list(services, S());
    list.ReinitializeFromSettings();
    // In the promote row the selected orders 2 and 3 move as a block to 1 and 2, and the placement
    // they pass drops from 1 to 3.
    for (Step const& step : c.steps) step(*this, list);
    EXPECT_EQ(Stored(), c.expected) << c.what;
    std::string const expected = c.expected;
    // Every placement prints exactly one "@", so their number in the expected text is the total
    // the list must report. "A:3/1@0 | B:3/1@1,7/1@0" gives 3. This checks the list in memory
    // beside the settings.
    EXPECT_EQ(list.GetTotalInserts(), static_cast<std::uint32_t>(std::count(expected.begin(), expected.end(), '@')))
        << c.what;
  }
}

// Such an item has its page and count directly at the item and no list of placements.
TEST_F(InsertListTest, AnOlderItemIsReadAsOnePlacementAndGainsItsList) {
  FeatureIdWithContext const item = ItemPath(kInsertSheet, 0);
  S().SetOptionValue(Below(item, {kMedia}), Value(kPaperA));
  S().SetIntegerValue(Below(item, {kInsertAfterPageNumber}), 6);
  S().SetIntegerValue(Below(item, {kInsertCount}), 2);
  InsertList list(services, S());
  list.ReinitializeFromSettings();
  EXPECT_EQ(list.GetTotalInserts(), 1u);
  // Stored() reads only entries of the placement list, so this text also proves that the list was
  // written, with order 0 for its single entry.
  EXPECT_EQ(Stored(), "A:6/2@0");
  int page = 0;
  EXPECT_EQ(S().GetIntegerValue(Below(item, {kInsertAfterPageNumber}), page), Settings::SETTING_SPECIFIED)
      << "the item-level values stay";

  // Each pass writes just one of the two item-level values and leaves out the other. Neither is
  // given a default: without its page or its count the item cannot be read.
  for (LONG missing : {kInsertAfterPageNumber, kInsertCount}) {
    S().DeleteAllListItems(PathOf(kInsertSheet));
    S().SetIntegerValue(Below(item, {missing == kInsertCount ? kInsertAfterPageNumber : kInsertCount}), 3);
    // GetMapper gives a const reference while the item's constructor takes a mapper it may change,
    // hence the cast.
    EXPECT_THROW(InsertItem(S(), 0, const_cast<InsertPageMapper&>(list.GetMapper())), ExceptionFeatureNotFound)
        << missing;
  }
}

// A state written before orders were kept distinct repeats one; reading it writes nothing, and
// the placements then move by their places in memory.
TEST_F(InsertListTest, RepeatedStoredOrdersAreReadAsPositionsWithoutWriting) {
  // The stored orders after page 5 are 0, 0 and 1, which cannot tell the first two inserts apart.
  StoreInsert(0, kPaperA, {{5, 1, 0}});
  StoreInsert(1, kPaperB, {{5, 1, 0}});
  StoreInsert(2, kPaperC, {{5, 1, 1}});
  // Taken before the list exists, so a write by its constructor would be noticed as well as one by
  // the rebuild.
  std::string const before = Stored();
  InsertList list(services, S());
  list.ReinitializeFromSettings();
  EXPECT_EQ(Stored(), before) << "settings are not written by a rebuild";
  InsertPageMapper::Placements const& after5 = list.GetMapper().GetInsertsAfterPage(5);
  ASSERT_EQ(after5.size(), 3u);
  // The stored 0, 0, 1 must become 0, 1, 2 in memory, each placement having its place as its
  // order.
  for (std::size_t i = 0; i < after5.size(); ++i) EXPECT_EQ(after5[i].Get()->GetOrder(), static_cast<int>(i));
  auto selection = Select(list, {{5, 2}});
  ASSERT_TRUE(list.AreSelectedInsertsPromotable(selection));
  // Promoting changes the order of a placement but not the index of its insert, so the index,
  // noted before the move, identifies it afterwards.
  std::uint32_t const movedIndex =
      static_cast<InsertSummaryItem&>(selection.GetFirstSelectedItem()).GetInsertItem().GetIndexInSettings();
  list.PromoteInserts(selection);
  // The placements are fetched again because the list is rebuilt by the promotion; the one that
  // stood at place 2 must now stand at place 1.
  EXPECT_EQ(list.GetMapper().GetInsertsAfterPage(5)[1].Get()->GetInsertItem().GetIndexInSettings(), movedIndex);
}

// A selection can move up only if something stands before it and down only if something stands
// behind it, and all its lines must follow the same page.
TEST_F(InsertListTest, OnlyPlacementsAfterOnePageThatCanMoveArePromotableOrDemotable) {
  StoreInsert(0, kPaperA, {{2, 1, 0}, {4, 1, 0}});
  StoreInsert(1, kPaperB, {{2, 1, 1}, {4, 1, 1}});
  StoreInsert(2, kPaperC, {{2, 1, 2}});
  InsertList list(services, S());
  list.ReinitializeFromSettings();
  struct Case {
    char const* what;
    std::vector<std::pair<int, int>> lines;
    bool promotable;
    bool demotable;
  } const cases[] = {
      {"nothing", {}, false, false},
      {"the middle one", {{2, 1}}, true, true},
      {"the first after its page", {{2, 0}}, false, true},
      {"the last after its page", {{2, 2}}, true, false},
      {"two pages", {{2, 1}, {4, 1}}, false, false},
      {"a block in the middle and the end", {{2, 1}, {2, 2}}, true, false},
  };
  // For orders 1 and 2 after page 2, order 0 still stands before the block, so it can be promoted,
  // but nothing stands behind it. The lines {2, 1} and {4, 1} could each move up alone and are
  // refused together because their pages differ.
  for (Case const& c : cases) {
    SelectedSpecialPageItems selection = Select(list, c.lines);
    EXPECT_EQ(list.AreSelectedInsertsPromotable(selection), c.promotable) << c.what;
    EXPECT_EQ(list.AreSelectedInsertsDemotable(selection), c.demotable) << c.what;
  }
}

// An add leaves the user interface's collection unspecified; the next insert made from it, with
// the values the dialog set meanwhile, is a specified insert whose placement reads back.
TEST_F(InsertListTest, AnInsertMadeFromAnUnspecifiedCollectionIsSpecified) {
  InsertList list(services, S());
  list.ReinitializeFromSettings();
  Dialog(kPaperA);
  list.AddInserts({3});
  // Puts the collection into the state an add leaves, so the test does not depend on the add above
  // for it.
  S().SetIsSpecified(PathOf(kInsertSheetTemp), false);
  Dialog(kPaperB);
  // Guards the premise: setting paper and count below the collection must not have made the
  // collection itself specified, or the next add would start from an ordinary one.
  ASSERT_FALSE(S().IsSettingSpecified(PathOf(kInsertSheetTemp)));
  list.AddInserts({4});
  // B equals no stored paper, so its insert is a new item at index 1.
  EXPECT_TRUE(S().IsSettingSpecified(ItemPath(kInsertSheet, 1)));
  EXPECT_EQ(Stored(), "A:3/1@0 | B:4/1@0");
  EXPECT_EQ(list.GetTotalInserts(), 2u);
}

}  // namespace

// An insert imported after a page below 0, in its list of placements or at the item's level as
// older drivers wrote it, names no page: the import refuses the insert, the others stay.
TEST_F(InsertListTest, TheImportRefusesAnInsertAfterANegativePage) {
  for (bool const older : {false, true}) {
    SCOPED_TRACE(older ? "older item" : "placements");
    S().DeleteAllListItems(PathOf(kInsertSheet));
    StoreInsert(0, kPaperA, {{2, 1, 0}});
    // The bad insert always stands at index 1 between two good ones, so the result also shows that
    // the one behind it moves down with its paper, count and order intact.
    if (older) {
      FeatureIdWithContext const item = ItemPath(kInsertSheet, 1);
      S().SetOptionValue(Below(item, {kMedia}), Value(kPaperB));
      S().SetIntegerValue(Below(item, {kInsertAfterPageNumber}), -4);
      S().SetIntegerValue(Below(item, {kInsertCount}), 1);
    } else {
      // One valid placement does not save the insert: the entry after page 3 goes with the
      // negative one. The lowest int is written as a difference because 2147483648 does not fit an
      // int.
      StoreInsert(1, kPaperB, {{3, 1, 0}, {-2147483647 - 1, 1, 0}});
    }
    StoreInsert(2, kPaperC, {{5, 2, 0}});
    InsertList list(services, S());
    list.UpgradeListDataInSettings();
    EXPECT_EQ(Stored(), "A:2/1@0 | C:5/2@0");
  }
}
