// The special pages services: the limits of exceptions and insert placements, the lists'
// registrations around a change that fails, one announcement per operation, and undo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "CapabilitiesManager.h"
#include "Covers.h"
#include "Dimension.h"
#include "DefaultSettings.h"
#include "ExceptionClasses.h"
#include "ExceptionList.h"
#include "FeatureRefComponents.h"
#include "InsertList.h"
#include "InsertSummaryItem.h"
#include "SpecialPagesFixture.h"
#include "SpecialPagesServices.h"
#include "SpecialPagesSummaryItemList.h"
#include "SelectedSpecialPageItems.h"
#include "TransactionManager.h"
#include "Transactor.h"

namespace {

using namespace special_pages;
using special_pages_fixture::SpecialPagesFixture;

constexpr LONG kPaperA = 7147, kPaperB = 7148;

struct SpecialPagesServicesTest : SpecialPagesFixture {
  SpecialPagesServicesTest()
      : capabilities(services, DataModelIds::DM_MODE_DOC_AND_DEVICE, false, &services.GetFeatureChangeObserverManagerRef()),
        defaults(&services, &services.GetFeaturePoliciesRef(), &services.GetFeatureChangeObserverManagerRef(),
                 &services.GetEventObserverManagerRef()),
        components(services, S(), services.GetFeaturePoliciesRef(), capabilities, defaults),
        pages(components, S()) {
    for (LONG list : {kPageOverrides, kInsertSheet})
      services.RegisterObserver(observer, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), PathOf(list),
                                FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), 26017);
  }
  /// A fresh collection of the user interface with the paper the user picked.
  void InsertDialog(LONG media) {
    S().SetAttributeValue(PathOf(kInsertSheetTemp), std::make_unique<ListOfAttributes>());
    S().SetOptionValue(Below(PathOf(kInsertSheetTemp), {kMedia}), Value(media));
  }
  void ExceptionDialog(LONG media) {
    S().SetAttributeValue(PathOf(kPageOverridesTemp), std::make_unique<ListOfAttributes>());
    S().SetOptionValue(Below(PathOf(kPageOverridesTemp), {kMedia}), Value(media));
  }

  CapabilitiesManager capabilities;
  DefaultSettings defaults;
  FeatureRefComponents components;
  SpecialPagesServices pages;
  std::vector<Delivery> log;
  RecordingObserver observer{"lists", log};
};

TEST_F(SpecialPagesServicesTest, InsertPlacementsAreLimitedBeforeAnythingChanges) {
  InsertDialog(kPaperA);
  pages.AddInserts({1, 2, 3, 4, 5, 6, 7, 8, 9}, 10);
  ASSERT_EQ(pages.GetInserts().GetTotalInserts(), 9u);
  int const calls = observer.m_calls;
  EXPECT_THROW(pages.AddInserts({10, 11}, 10), ExceptionMaximumSpecialPageItemsExceeded);
  EXPECT_EQ(pages.GetInserts().GetTotalInserts(), 9u) << "nothing was added";
  EXPECT_EQ(observer.m_calls, calls) << "nothing was announced";
  pages.AddInserts({10}, 10);
  EXPECT_EQ(pages.GetInserts().GetTotalInserts(), 10u);
  EXPECT_EQ(observer.m_calls, calls + 1);
}

TEST_F(SpecialPagesServicesTest, ExceptionsAreLimitedAfterTheyWereAddedAndAnnounced) {
  ExceptionDialog(kPaperA);
  std::vector<PageRange> ranges;
  for (std::uint32_t page = 1; page <= 19; page += 2) ranges.emplace_back(page, page);
  pages.AddExceptions(ranges, 10);
  ASSERT_EQ(pages.GetExceptions().GetTotalPageRanges(), 10u);
  int const calls = observer.m_calls;
  ExceptionDialog(kPaperB);
  EXPECT_THROW(pages.AddExceptions({{40, 41}}, 10), ExceptionMaximumSpecialPageItemsExceeded);
  EXPECT_EQ(pages.GetExceptions().GetTotalPageRanges(), 11u) << "the exception stays";
  EXPECT_EQ(observer.m_calls, calls + 1) << "and was announced";
}

// An older insert without its count cannot be read: the rebuild at the end of the add throws.
// The lists must still hear later changes of their settings.
TEST_F(SpecialPagesServicesTest, AFailedChangeLeavesTheListsRegistered) {
  ASSERT_TRUE(pages.GetInserts().IsRegistered());
  ASSERT_TRUE(pages.GetExceptions().IsRegistered());
  S().SetIntegerValue(Below(ItemPath(kInsertSheet, 0), {kInsertAfterPageNumber}), 2);
  InsertDialog(kPaperA);
  EXPECT_THROW(pages.AddInserts({5}, 10), ExceptionFeatureNotFound);
  EXPECT_TRUE(pages.GetInserts().IsRegistered());
  EXPECT_TRUE(pages.GetExceptions().IsRegistered());
  S().SetIntegerValue(Below(ItemPath(kInsertSheet, 0), {kInsertCount}), 1);
  services.NotifyObservers();
  EXPECT_EQ(pages.GetInserts().GetTotalInserts(), 2u) << "the change rebuilt the list";
}

// Nothing records transactions here, as nothing in the package turns recording on: undo
// restores nothing and rebuilds the lists from what the settings hold.
TEST_F(SpecialPagesServicesTest, EachOperationIsAnnouncedOnceAndUndoAnnouncesNothing) {
  InsertDialog(kPaperA);
  pages.AddInserts({3}, 10);
  ExceptionDialog(kPaperB);
  pages.AddExceptions({{4, 6}}, 10);
  S().SetIntegerValue(Below(PathOf(kCoverFront), {kInsertCount}), 1);
  services.NotifyObservers();

  SpecialPagesSummaryItemList lines;
  lines.PopulateFromSpecialPages(pages, true, true, true);
  SelectedSpecialPageItems selection;
  lines.ResetIndex();
  while (lines.HasMoreItems()) selection.AddSelectedItem(lines.GetNextItem());
  int calls = observer.m_calls;
  pages.DeleteItems(selection);
  EXPECT_EQ(observer.m_calls, calls + 1) << "one announcement for a cover, an exception and an insert";
  EXPECT_EQ(pages.GetInserts().GetTotalInserts(), 0u);
  EXPECT_EQ(pages.GetExceptions().GetTotalPageRanges(), 0u);

  InsertDialog(kPaperA);
  pages.AddInserts({7, 8}, 10);
  ASSERT_EQ(pages.GetInserts().GetTotalInserts(), 2u);
  calls = observer.m_calls;
  pages.ProcessUndo();
  EXPECT_EQ(observer.m_calls, calls) << "undo announces nothing";
  EXPECT_EQ(pages.GetInserts().GetTotalInserts(), 2u) << "without recording nothing is restored";
}

// Moving is offered for insert lines alone: a selection that holds an exception line moves
// nothing and announces nothing, though its insert line could move.
TEST_F(SpecialPagesServicesTest, ASelectionWithAnExceptionLineMovesNothing) {
  for (LONG media : {kPaperA, kPaperB}) {
    InsertDialog(media);
    pages.AddInserts({4}, 10);
  }
  ExceptionDialog(kPaperA);
  pages.AddExceptions({{4, 4}}, 10);
  SpecialPagesSummaryItemList lines;
  lines.PopulateFromSpecialPages(pages, false, true, true);
  SpecialPageSummaryItem const* exception = nullptr;
  SpecialPageSummaryItem const* second = nullptr;
  lines.ResetIndex();
  while (lines.HasMoreItems()) {
    SpecialPageSummaryItem const& line = lines.GetNextItem();
    if (line.GetSamePageOrderEnum() == SpecialPageSummaryItem::OE_PAGE_EXCEPTION) exception = &line;
    if (auto const* insert = dynamic_cast<InsertSummaryItem const*>(&line))
      if (insert->GetMappingItem().Get()->GetOrder() == 1) second = &line;
  }
  ASSERT_TRUE(exception != nullptr && second != nullptr);
  SelectedSpecialPageItems alone, mixed;
  alone.AddSelectedItem(*second);
  mixed.AddSelectedItem(*second);
  mixed.AddSelectedItem(*exception);
  ASSERT_TRUE(pages.AreSelectedInsertsPromotable(alone));
  EXPECT_FALSE(pages.AreSelectedInsertsPromotable(mixed));
  EXPECT_FALSE(pages.AreSelectedInsertsDemotable(mixed));
  int const calls = observer.m_calls;
  pages.PromoteInserts(mixed);
  EXPECT_EQ(observer.m_calls, calls);
  auto const& after4 = pages.GetInserts().GetMapper().GetInsertsAfterPage(4);
  ASSERT_EQ(after4.size(), 2u);
  EXPECT_EQ(after4[1].Get()->GetInsertItem().GetIndexInSettings(), 1u) << "the second stays second";
}

// The last changes before a job ticket is written, one job a row: which cover stays and which
// special pages receive the job's paper ("i"nsert, "e"xception, "f"ront, "b"ack cover). The
// insert and the exception have no paper of their own; the front cover is blank, the back one is
// printed on.
TEST_F(SpecialPagesServicesTest, PrintInstructionAdjustments) {
  constexpr LONG kA4 = 6436, kPrintFront = 5951, kFinishingStaple = 6250, kCopiesFeature = 43, kPrintJotfFeature = 286;
  enum MediaCol { kNoMediaCol, kPrinted, kNotPrinted };
  struct Case {
    char const* what;
    int booklet;  // -1 unspecified
    LONG finishing;  // 0 none; negative: that value, stored but unspecified
    bool back;  // both covers, else only a front cover
    LONG size;  // 0 unspecified
    MediaCol mediaCol;
    bool fit;
    bool cavrel;
    char const* expected;  // "back" or "-" for the back cover afterwards, then the pages that got the paper
  } const cases[] = {
      {"booklet with both covers", 1, 0, true, kA4, kNoMediaCol, false, false, "- if"},
      {"finishing 110", -1, kFinishingBookletA, true, kA4, kNoMediaCol, false, false, "- if"},
      {"finishing 111", 0, kFinishingBookletB, true, kA4, kNoMediaCol, false, false, "- if"},
      {"finishing 110 made unspecified", 0, -kFinishingBookletA, true, kA4, kNoMediaCol, false, false, "back if"},
      {"no booklet", 0, 0, true, kA4, kNoMediaCol, false, false, "back if"},
      {"booklet with a front cover only", 1, 0, false, kA4, kNoMediaCol, false, false, "- if"},
      {"Mixed_Sizes", 1, 0, true, kMixedSizes, kNoMediaCol, false, false, "- "},
      {"no size", 0, 0, true, 0, kNoMediaCol, false, false, "back "},
      {"media-col printed in the job ticket", 1, 0, true, kA4, kPrinted, false, false, "- "},
      {"fit to page without media-col", 0, 0, true, kA4, kNoMediaCol, true, false, "back if"},
      {"a Cavrel printer", 0, 0, true, kA4, kNoMediaCol, false, true, "back i"},
      // From here on media-col is left out of the job ticket.
      {"media-col not printed", 0, 0, true, kA4, kNotPrinted, false, false, "back if"},
      {"fit to page", 0, 0, true, kA4, kNotPrinted, true, false, "back iefb"},
      {"fit to page on a Cavrel printer", 0, 0, true, kA4, kNotPrinted, true, true, "back ie"},
  };
  services.supported.insert(kXDimension);
  Dimension const width(Number(210000), Dimension::ThousandthsOfMMs);
  Dimension const height(Number(297000), Dimension::ThousandthsOfMMs);
  FeatureIdWithContext const job = Below(PathOf(kEffectiveCol), {kMediaCol});
  bool listed = false;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    for (LONG feature : {kCoverFront, kCoverBack, kBooklet, kFinishings, kEffectiveCol, kMediaCol, kFitForceToPage,
                         kControllerFamily})
      S().SetIsSpecified(PathOf(feature), false);
    S().DeleteAllListItems(PathOf(kInsertSheet));
    S().DeleteAllListItems(PathOf(kPageOverrides));
    if (c.booklet >= 0) S().SetBooleanValue(PathOf(kBooklet), c.booklet == 1);
    // The job's finishings are a set of values, one of them the booklet's.
    if (c.finishing != 0)
      S().SetValueIdList(PathOf(kFinishings), {Value(kFinishingStaple), Value(std::abs(c.finishing))});
    if (c.finishing != 0) S().SetIsSpecified(PathOf(kFinishings), c.finishing > 0);
    S().SetOptionValue(PathOf(kCoverOptions), Value(c.back ? kCoverBothDifferent : kCoverFrontOnly));
    S().SetAttributeValue(PathOf(kCoverFront), std::make_unique<ListOfAttributes>());
    if (c.back) {
      S().SetAttributeValue(PathOf(kCoverBack), std::make_unique<ListOfAttributes>());
      S().SetOptionValue(Below(PathOf(kCoverBack), {kCoverType}), Value(kPrintFront));
    }
    FeatureIdWithContext entry = ItemPath(kInsertSheet, 0);
    entry.PushFeature(Feature(kInsertPagesCol), ListOfValuesItemId(0));
    S().SetIntegerValue(Below(entry, {kInsertAfterPageNumber}), 2);
    S().SetIntegerValue(Below(entry, {kInsertCount}), 1);
    S().SetIntegerValue(Below(entry, {kInsertAfterIndex}), 0);
    S().SetRangeOfIntegerList(ExceptionItem::PagesPath(0), {ExceptionItemPageRangeList::StoredFromPageRange({3, 3})});
    if (c.size != 0) S().SetOptionValue(Below(job, {kMediaSizeOption}), Value(c.size));
    S().SetDimensionValue(Below(job, {kMediaSize, kXDimension}), width);
    S().SetDimensionValue(Below(job, {kMediaSize, kYDimension}), height);
    if (c.mediaCol != kNoMediaCol) S().SetOptionValue(Below(PathOf(kMediaCol), {kMedia}), Value(kPaperA));
    if (c.mediaCol == kNotPrinted && !listed) {
      capabilities.AddSupportedFeatures(PathOf(kPrintJotfFeature), {Feature(kCopiesFeature)}, true);
      listed = true;
    }
    ASSERT_EQ(listed, c.mediaCol == kNotPrinted) << "the rows that leave media-col out come last";
    if (c.fit) S().SetOptionValue(PathOf(kFitForceToPage), Value(kAutoScale));
    if (c.cavrel) S().SetOptionValue(PathOf(kControllerFamily), Value(kCavrelFamily));
    // A collection made unspecified above stays so when a member is set again.
    for (FeatureIdWithContext const& parent : {PathOf(kEffectiveCol), job, Below(job, {kMediaSize})})
      S().SetIsSpecified(parent, true);
    if (c.mediaCol != kNoMediaCol) S().SetIsSpecified(PathOf(kMediaCol), true);

    // The job's settings are complete, and announced, before the generator asks for the adjustments.
    services.NotifyObservers();
    SpecialPagesServices job(components, S());
    job.MakePrintInstructionAdjustments();

    std::string got = S().IsSettingSpecified(PathOf(kCoverBack)) ? "back " : "- ";
    for (auto [letter, item] : {std::pair{'i', ItemPath(kInsertSheet, 0)}, std::pair{'e', ItemPath(kPageOverrides, 0)},
                                std::pair{'f', PathOf(kCoverFront)}, std::pair{'b', PathOf(kCoverBack)}}) {
      Dimension x;
      if (S().GetDimensionValue(Below(item, {kMediaCol, kMediaSize, kXDimension}), x) == Settings::SETTING_SPECIFIED)
        got += letter;
    }
    EXPECT_EQ(got, c.expected);
  }
}

// The collection the user interface edits for the selected items: the first one's settings
// narrowed to what every selected item shares; an insert's count is that of the first selected
// placement, its placements stay out.
TEST_F(SpecialPagesServicesTest, TheTemporaryCollectionHoldsWhatTheSelectedItemsShare) {
  constexpr LONG kPrintFront = 5951;
  for (auto [list, pageA, pageB] : {std::tuple{kInsertSheet, 3u, 5u}, std::tuple{kPageOverrides, 3u, 5u}}) {
    bool const inserts = list == kInsertSheet;
    SCOPED_TRACE(inserts ? "inserts" : "exceptions");
    // Two items on different papers that share their cover type.
    for (auto [media, page, count] : {std::tuple{kPaperA, pageA, 2}, std::tuple{kPaperB, pageB, 1}}) {
      if (inserts) {
        InsertDialog(media);
        S().SetOptionValue(Below(PathOf(kInsertSheetTemp), {kCoverType}), Value(kPrintFront));
        S().SetIntegerValue(Below(PathOf(kInsertSheetTemp), {kInsertCount}), count);
        pages.AddInserts({page}, 10);
      } else {
        ExceptionDialog(media);
        S().SetOptionValue(Below(PathOf(kPageOverridesTemp), {kCoverType}), Value(kPrintFront));
        pages.AddExceptions({{page, page}}, 10);
      }
    }
    FeatureIdWithContext const temporary = PathOf(inserts ? kInsertSheetTemp : kPageOverridesTemp);
    SpecialPagesSummaryItemList lines;
    lines.PopulateFromSpecialPages(pages, false, !inserts, inserts);
    std::vector<SpecialPageSummaryItem const*> byPage;
    lines.ResetIndex();
    while (lines.HasMoreItems()) byPage.push_back(&lines.GetNextItem());
    ASSERT_EQ(byPage.size(), 2u);

    struct Case {
      char const* what;
      std::vector<std::size_t> rows;
      LONG media;  // kUnspecifiedValue: unspecified
      int count;
    } const cases[] = {
        {"the first alone", {0}, kPaperA, 2},
        {"the second alone", {1}, kPaperB, 1},
        {"both", {0, 1}, kUnspecifiedValue, 2},
        {"both, the second first", {1, 0}, kUnspecifiedValue, 1},
    };
    for (Case const& c : cases) {
      SCOPED_TRACE(c.what);
      SelectedSpecialPageItems selection;
      for (std::size_t row : c.rows) selection.AddSelectedItem(*byPage[row]);
      S().SetIsSpecified(temporary, false);
      if (inserts)
        pages.InitializeTempInsertCollectionForAddOrEdit(selection);
      else
        pages.InitializeTempExceptionCollectionForAddOrEdit(selection);
      EXPECT_TRUE(S().IsSettingSpecified(temporary));
      ValueId media = Value(kUnspecifiedValue), type = Value(kUnspecifiedValue);
      bool const mediaSpecified = S().GetOptionValue(Below(temporary, {kMedia}), media) == Settings::SETTING_SPECIFIED;
      EXPECT_EQ(mediaSpecified ? media.GetValueEnum() : kUnspecifiedValue, c.media);
      EXPECT_EQ(S().GetOptionValue(Below(temporary, {kCoverType}), type), Settings::SETTING_SPECIFIED) << "shared";
      EXPECT_EQ(type.GetValueEnum(), kPrintFront);
      if (inserts) {
        // The count the edit takes, specified or not: the items hold their counts in their placements.
        int count = 0;
        S().GetIntegerValue(Below(temporary, {kInsertCount}), count);
        EXPECT_EQ(count, c.count);
        EXPECT_FALSE(S().IsSettingSpecified(Below(temporary, {kInsertPagesCol}))) << "placements stay out";
      }
    }
  }
}

/// The services over settings whose changes are recorded, as the user interface records them.
struct RecordedSpecialPagesServicesTest : SpecialPagesServicesTest {
  RecordedSpecialPagesServicesTest() {
    FeatureIdWithContext const job;
    TransactionManager& manager = services.GetTransactionManagerRef();
    root = SharedPtr<Transactor>(new Transactor(&manager, &services.GetFeaturePoliciesRef(), &job));
    manager.SetRootTransactor(root);
    S().GetRootAttribute().ProcessParentTransactorChange(root.Get());
  }
  /// The media of the placements after `page`, in their order.
  std::vector<LONG> PapersAfter(std::uint32_t page) {
    std::vector<LONG> papers;
    for (auto const& placement : pages.GetInserts().GetMapper().GetInsertsAfterPage(page)) {
      ValueId media = Value(kUnspecifiedValue);
      S().GetOptionValue(Below(placement.Get()->GetInsertItem().GetFeatureIdWithContext(), {kMedia}), media);
      papers.push_back(media.GetValueEnum());
    }
    return papers;
  }
  SharedPtr<Transactor> root;
};

// Each change of the services is one transaction: undo takes the last one back whole. The
// restore reports its changes once, as the data model's undo does; the services add nothing.
TEST_F(RecordedSpecialPagesServicesTest, UndoTakesBackTheLastChangeWhole) {
  InsertDialog(kPaperA);
  pages.AddInserts({3}, 10);
  services.RecordTransactions();
  InsertDialog(kPaperB);
  pages.AddInserts({3, 7}, 10);
  ASSERT_EQ(PapersAfter(3), (std::vector<LONG>{kPaperA, kPaperB}));
  int const calls = observer.m_calls;
  pages.ProcessUndo();
  EXPECT_EQ(observer.m_calls, calls + 1) << "the restore's report alone";
  EXPECT_EQ(PapersAfter(3), (std::vector<LONG>{kPaperA}));
  EXPECT_EQ(pages.GetInserts().GetTotalInserts(), 1u);

  InsertDialog(kPaperB);
  pages.AddInserts({3}, 10);
  SpecialPagesSummaryItemList lines;
  lines.PopulateFromSpecialPages(pages, false, false, true);
  lines.ResetIndex();
  lines.GetNextItem();
  SelectedSpecialPageItems second;
  second.AddSelectedItem(lines.GetNextItem());
  pages.PromoteInserts(second);
  ASSERT_EQ(PapersAfter(3), (std::vector<LONG>{kPaperB, kPaperA}));
  pages.ProcessUndo();
  EXPECT_EQ(PapersAfter(3), (std::vector<LONG>{kPaperA, kPaperB})) << "the promote alone is taken back";
}

// The exceptions above the limit stay, announced; the caller takes them back with undo.
TEST_F(RecordedSpecialPagesServicesTest, ExceptionsAboveTheLimitAreTakenBackByUndo) {
  ExceptionDialog(kPaperA);
  pages.AddExceptions({{1, 1}, {3, 3}}, 2);
  services.RecordTransactions();
  ExceptionDialog(kPaperB);
  EXPECT_THROW(pages.AddExceptions({{5, 6}}, 2), ExceptionMaximumSpecialPageItemsExceeded);
  EXPECT_EQ(StoredPages(), "1,3|5-6");
  pages.ProcessUndo();
  EXPECT_EQ(StoredPages(), "1,3");
  EXPECT_EQ(pages.GetExceptions().GetTotalPageRanges(), 2u);
}

}  // namespace
