// Page exceptions as a list of the settings: duplicates and their merge, the list operations
// with their statuses, editing selections, the rebuild on changes of its own settings only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExceptionList.h"
#include "ExceptionSummaryItem.h"
#include "SelectedSpecialPageItems.h"
#include "SpecialPagesFixture.h"
#include "SpecialPagesSummaryItemList.h"

namespace {

using namespace special_pages;
using special_pages_fixture::SpecialPagesFixture;

constexpr LONG kPaperA = 7147, kPaperB = 7148, kPaperC = 7149;

/// Makes IdentifyDuplicateItems reachable from the tests.
class InspectedExceptionList : public ExceptionList {
 public:
  using ExceptionList::ExceptionList;
  using ExceptionList::IdentifyDuplicateItems;
};

struct ExceptionListTest : SpecialPagesFixture {
  /// The temporary collection of the user interface with `media`.
  void Dialog(LONG media) { S().SetOptionValue(Below(PathOf(kPageOverridesTemp), {kMedia}), Value(media)); }

  /// The list's items as "media:pages" joined by " ".
  static std::string Items(ExceptionList const& list) {
    std::string text;
    for (std::size_t i = 0; i < list.GetSize(); ++i)
      text += (i ? " " : "") + std::to_string(list.GetItem(i).GetIndexInSettings()) + ":" +
              Text(list.GetItem(i).GetPageRanges().GetRanges());
    return text;
  }
};

TEST_F(ExceptionListTest, DuplicatesAreFoundAndMergedIntoTheFirstOfTheirGroup) {
  StoreException(0, {{1, 2}}, kPaperA);
  StoreException(1, {{4, 4}}, kPaperB);
  StoreException(2, {{7, 9}}, kPaperA);  // A' : equal to A but for its pages
  InspectedExceptionList list(services, S());
  std::vector<std::int32_t> duplicates;
  list.IdentifyDuplicateItems(duplicates);
  EXPECT_EQ(duplicates, (std::vector<std::int32_t>{-1, -1, 0}));

  list.UpgradeListDataInSettings();
  EXPECT_EQ(list.GetSize(), 0u) << "the merge leaves the list for the next rebuild";
  EXPECT_EQ(StoredPages(), "1-2,7-9|4");
  EXPECT_EQ(MediaOf(0), kPaperA);
  EXPECT_EQ(MediaOf(1), kPaperB);
}

// A group whose first item has no pages cannot take its duplicate's pages (its location
// features fail out of bounds); the duplicate is merged away all the same.
TEST_F(ExceptionListTest, ADuplicateWhoseGroupCannotTakeItsPagesIsStillDeleted) {
  S().SetOptionValue(Below(ItemPath(kPageOverrides, 0), {kMedia}), Value(kPaperA));
  S().SetOptionValue(Below(ItemPath(kPageOverrides, 1), {kMedia}), Value(kPaperA));
  S().SetRangeOfIntegerList(ExceptionItem::PagesPath(1), {RangeOfInteger(3, 4)});
  InspectedExceptionList list(services, S());
  EXPECT_EQ(list.GetSize(), 1u) << "an item without pages is not listed";
  std::vector<std::int32_t> duplicates;
  list.IdentifyDuplicateItems(duplicates);
  ASSERT_EQ(duplicates, (std::vector<std::int32_t>{-1, 0}));
  list.UpgradeListDataInSettings();
  EXPECT_EQ(S().GetListValueCount(PathOf(kPageOverrides)), 1u);
  EXPECT_EQ(StoredPages(), "") << "the item without pages stays, the duplicate went";
}

TEST_F(ExceptionListTest, AddingPagesJoinsAnEqualExceptionAndTakesThemFromTheOthers) {
  StoreException(0, {{1, 2}}, kPaperA);
  StoreException(1, {{5, 9}}, kPaperB);
  ExceptionList list(services, S());
  Dialog(kPaperA);
  list.AddExceptions({{5, 7}});
  EXPECT_EQ(Items(list), "0:1-2,5-7 1:8-9");
  EXPECT_EQ(StoredPages(), "1-2,5-7|8-9");
  for (std::size_t i = 0; i < list.GetSize(); ++i)
    EXPECT_EQ(list.GetItem(i).GetProcessingStatus(), SpecialPageItem::PS_UNCHANGED);

  // A paper no exception has makes a new one; an exception left without pages goes.
  Dialog(kPaperC);
  list.AddExceptions({{8, 9}});
  EXPECT_EQ(Items(list), "0:1-2,5-7 1:8-9");
  EXPECT_EQ(MediaOf(1), kPaperC);
  EXPECT_EQ(list.GetTotalPageRanges(), 3u);
}

TEST_F(ExceptionListTest, DeletingTheLastRangeOfAnExceptionRemovesItFromTheSettings) {
  StoreException(0, {{1, 2}}, kPaperA);
  StoreException(1, {{4, 4}, {6, 6}}, kPaperB);
  ExceptionList list(services, S());
  SpecialPagesSummaryItemList overview;
  list.AddSummaryItemsToSummaryItemList(overview);
  std::vector<ExceptionSummaryItem const*> lines;
  overview.ResetIndex();
  while (overview.HasMoreItems()) lines.push_back(dynamic_cast<ExceptionSummaryItem const*>(&overview.GetNextItem()));
  ASSERT_EQ(lines.size(), 3u);
  // 1-2 alone: its exception gets status 4 on the way and is gone at the end.
  EXPECT_TRUE(list.DeleteItems({lines[0], lines[2]}));
  EXPECT_EQ(StoredPages(), "4");
  EXPECT_EQ(Items(list), "0:4");
  EXPECT_EQ(MediaOf(0), kPaperB);
}

TEST_F(ExceptionListTest, EditingTwoLinesOfTwoExceptionsToANewPaperMakesOneException) {
  StoreException(0, {{1, 2}}, kPaperA);
  StoreException(1, {{8, 9}}, kPaperB);
  ExceptionList list(services, S());
  SpecialPagesSummaryItemList overview;
  list.AddSummaryItemsToSummaryItemList(overview);
  SelectedSpecialPageItems selection;
  overview.ResetIndex();
  while (overview.HasMoreItems()) selection.AddSelectedItem(overview.GetNextItem());
  EXPECT_EQ(special_pages_fixture::Utf8(selection.GetPagesControlString()), "1-2, 8-9");
  Dialog(kPaperC);
  list.EditAndCreateExceptions(selection, {});
  EXPECT_EQ(StoredPages(), "1-2,8-9");
  EXPECT_EQ(MediaOf(0), kPaperC);
  EXPECT_EQ(Items(list), "0:1-2,8-9");
}

TEST_F(ExceptionListTest, OnlyChangesOfItsOwnSettingsRebuildTheList) {
  StoreException(0, {{1, 2}}, kPaperA);
  ExceptionList list(services, S());
  ASSERT_EQ(list.GetSize(), 1u);
  // The same list feature changing in another settings instance.
  SettingsContext other(SettingsInstanceId(DataModelIds::SETTINGS_DEFAULT), &services.GetFeatureChangeObserverManagerRef(),
                        &services.GetEventObserverManagerRef(), &services, nullptr, &services,
                        &services.GetFeaturePoliciesRef(), nullptr, true, DataModelIds::IOECONTEXT_EXCLUSIVE);
  Settings defaults(other);
  defaults.DeleteAllListItems(PathOf(kPageOverrides));
  defaults.SetRangeOfIntegerList(ExceptionItem::PagesPath(1), {RangeOfInteger(3, 3)});
  services.NotifyObservers();
  EXPECT_EQ(Items(list), "0:1-2");
  // Its own settings: rebuilt once the change is delivered.
  S().SetRangeOfIntegerList(ExceptionItem::PagesPath(1), {RangeOfInteger(5, 5)});
  EXPECT_EQ(Items(list), "0:1-2");
  services.NotifyObservers();
  EXPECT_EQ(Items(list), "0:1-2 1:5");
  // Withdrawn, the list no longer follows.
  list.UnregisterForChangeNotifications();
  S().DeleteAllListItems(PathOf(kPageOverrides));
  services.NotifyObservers();
  EXPECT_EQ(list.GetSize(), 2u);
}

// An operation's many writes reach an observer of the list as one announcement of it.
TEST_F(ExceptionListTest, AnOperationIsAnnouncedOnce) {
  StoreException(0, {{1, 2}}, kPaperA);
  StoreException(1, {{5, 9}}, kPaperB);
  ExceptionList list(services, S());
  services.NotifyObservers();
  std::vector<Delivery> log;
  RecordingObserver observer("observer", log);
  services.RegisterObserver(observer, S().GetSettingsInstanceId(), PathOf(kPageOverrides),
                            FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), 26017);
  Dialog(kPaperC);
  list.AddExceptions({{2, 6}});
  services.NotifyObservers();
  int announced = 0;
  for (Delivery const& delivery : log)
    for (FeatureChangeNotification const& change : delivery.changes)
      if (change.GetSettingIdWithContext().IsEqual(PathOf(kPageOverrides))) ++announced;
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(StoredPages(), "1|7-9|2-6");
}

}  // namespace

// Settings from a job ticket or a state may hold any number: an exception whose pages have a
// bound below page 0 names no page and is refused by the import, the others stay as they were.
TEST_F(ExceptionListTest, TheImportRefusesAnExceptionWithANegativePageBound) {
  struct Case {
    RangeOfInteger pages;
  } const cases[] = {{RangeOfInteger(-3, 2)}, {RangeOfInteger(4, -1)}, {RangeOfInteger(-2147483647 - 1, -5)}};
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages.GetLowerBound()) + "-" + std::to_string(c.pages.GetUpperBound()));
    S().DeleteAllListItems(PathOf(kPageOverrides));
    StoreException(0, {{1, 1}}, kPaperA);
    S().SetOptionValue(Below(ItemPath(kPageOverrides, 1), {kMedia}), Value(kPaperB));
    S().SetRangeOfIntegerList(ExceptionItem::PagesPath(1), {RangeOfInteger(7, 7), c.pages});
    StoreException(2, {{9, 9}}, kPaperC);
    ExceptionList list(services, S());
    list.UpgradeListDataInSettings();
    EXPECT_EQ(StoredPages(), "1|9");
    EXPECT_EQ(MediaOf(1), kPaperC);
    list.ReinitializeFromSettings();
    EXPECT_EQ(Items(list), "0:1 1:9");
  }
}
