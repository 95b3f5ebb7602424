// Covers and the cover option kept in step both ways, the removal of covers, their paper size,
// and the page-ordered overview with its selections.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CoverSummaryItem.h"
#include "Covers.h"
#include "ExceptionList.h"
#include "ExceptionSummaryItem.h"
#include "FeatureChangeNotification.h"
#include "IntegerValue.h"
#include "NotificationBundle.h"
#include "SelectedSpecialPageItems.h"
#include "SpecialPagesFixture.h"
#include "SpecialPagesSummaryItemList.h"

namespace {

using namespace special_pages;
using special_pages_fixture::SpecialPagesFixture;
using special_pages_fixture::Utf8;

// Checks that the cover option and the two covers' settings follow each other. A typical test
// builds Covers over the fixture's settings, writes an option or a number of copies, lets Settle
// deliver the notifications, and compares a short state text and the copies. Other tests call
// Covers directly to delete covers, to give them paper sizes or to hand over a notification. The
// last one joins covers and exceptions in one overview and selects lines from it.
constexpr LONG kCopies = 5;
constexpr LONG kPrintFront = 5951;

struct CoversTest : SpecialPagesFixture {
  // Answers 0 when the option itself is not specified, so an unset option cannot be mistaken for
  // the choice of no covers, 7760.
  LONG Option() {
    ValueId value = Value(kUnspecifiedValue);
    if (S().GetOptionValue(PathOf(kCoverOptions), value) != Settings::SETTING_SPECIFIED) return 0;
    return value.GetValueEnum();
  }
  bool Specified(LONG cover) { return S().IsSettingSpecified(PathOf(cover)); }
  // The count starts at 0, which is what the first step of the option test expects of a back cover
  // that was never given copies.
  int Copies(LONG cover) {
    int copies = 0;
    S().GetIntegerValue(Below(PathOf(cover), {kCopies}), copies);
    return copies;
  }
  // SetCopies and Choose write to the settings; the tests call Settle before they check what
  // Covers made of it.
  void SetCopies(LONG cover, int copies) { S().SetIntegerValue(Below(PathOf(cover), {kCopies}), copies); }
  void Choose(LONG option) { S().SetOptionValue(PathOf(kCoverOptions), Value(option)); }
  /// Delivers until nothing more is pending (the option a cover change sets comes back once).
  void Settle() {
    // The number of rounds is fixed at four, so a longer chain of changes answering each other
    // would need a higher count.
    for (int i = 0; i < 4; ++i) services.NotifyObservers();
  }
  // Joins the option's number with one mark for each cover: 7761 with the front alone specified
  // reads "7761 F-", and 7763 with both reads "7763 FB".
  std::string State() {
    return std::to_string(Option()) + (Specified(kCoverFront) ? " F" : " -") + (Specified(kCoverBack) ? "B" : "-");
  }
};

TEST_F(CoversTest, TheOptionMarksTheCoversAndCopiesForIdenticalCovers) {
  Covers covers(services, S());
  struct Step {
    char const* what;
    std::function<void(CoversTest&)> change;
    char const* state;
    // The steps build on each other, as the settings carry over. The 3 copies of the first step
    // reach the back in the second, and both covers still hold 3 when the third unmarks the front.
    int frontCopies, backCopies;
  } const steps[] = {
      {"front only", [](CoversTest& t) { t.SetCopies(kCoverFront, 3); t.Choose(kCoverFrontOnly); }, "7761 F-", 3, 0},
      {"both same copies the specified front onto the back", [](CoversTest& t) { t.Choose(kCoverBothSame); },
       "7763 FB", 3, 3},
      {"back only marks the front unspecified", [](CoversTest& t) { t.Choose(kCoverBackOnly); }, "7762 -B", 3, 3},
      {"both same copies the specified back onto the front",
       [](CoversTest& t) { t.SetCopies(kCoverBack, 6); t.Choose(kCoverBackOnly); t.Settle(); t.Choose(kCoverBothSame); },
       "7763 FB", 6, 6},
      {"none marks both unspecified, nothing reset", [](CoversTest& t) { t.Choose(kCoverNone); }, "7760 --", 6, 6},
  };
  // The step that sets 6 copies on the back settles under back-only first. The back is then the
  // one specified cover when both-same is chosen, so its 6 replaces the front's 3.
  for (Step const& step : steps) {
    step.change(*this);
    Settle();
    EXPECT_EQ(State(), step.state) << step.what;
    EXPECT_EQ(Copies(kCoverFront), step.frontCopies) << step.what;
    EXPECT_EQ(Copies(kCoverBack), step.backCopies) << step.what;
  }
  EXPECT_EQ(services.resets, 0);
}

TEST_F(CoversTest, TheCoversSetTheOption) {
  Covers covers(services, S());
  SetCopies(kCoverBack, 2);
  Settle();
  EXPECT_EQ(State(), "7762 -B") << "the back alone";
  // The front gets the same 2 copies as the back, yet the expected option is 7764 and not
  // both-same, 7763: equal values do not merge the covers.
  SetCopies(kCoverFront, 2);  // equal settings, still two covers of their own
  S().SetIsSpecified(PathOf(kCoverFront), true);
  Settle();
  EXPECT_EQ(State(), "7764 FB");
  // Under both-same, a change of one cover goes to the other.
  Choose(kCoverBothSame);
  // Both covers hold 2 copies when both-same settles, so the front's 9 below must come from the
  // later change of the back.
  Settle();
  SetCopies(kCoverBack, 9);
  Settle();
  EXPECT_EQ(State(), "7763 FB");
  EXPECT_EQ(Copies(kCoverFront), 9);
}

TEST_F(CoversTest, DeletingACoverLeavesTheOtherOrNone) {
  struct Case {
    LONG option;
    CoverItem::Which_Cover_Enum which;
    char const* state;
  } const cases[] = {
      {kCoverBothDifferent, CoverItem::WCE_FRONT_COVER, "7762 -B"},
      {kCoverFrontOnly, CoverItem::WCE_FRONT_COVER, "7760 --"},
      {kCoverBothSame, CoverItem::WCE_BACK_COVER, "7761 F-"},
      {kCoverBackOnly, CoverItem::WCE_BACK_COVER, "7760 --"},
  };
  for (Case const& c : cases) {
    // Each case gets new Covers over the same settings, and writes both covers and the option
    // again because the case before it deleted a cover.
    Covers covers(services, S());
    SetCopies(kCoverFront, 2);
    SetCopies(kCoverBack, 3);
    Choose(c.option);
    Settle();
    covers.DeleteItem(c.which == CoverItem::WCE_FRONT_COVER ? covers.GetFrontCover() : covers.GetBackCover());
    Settle();
    EXPECT_EQ(State(), c.state) << c.option;
  }
  Covers covers(services, S());
  // The last case ended at "7760 --", so this runs with no cover specified and must leave it that
  // way.
  covers.DeleteAllItems();
  Settle();
  EXPECT_EQ(State(), "7760 --");
}

TEST_F(CoversTest, AnOptionChangeWaitsUntilTheCoversAreSupported) {
  // The back cover is taken out of the supported set before Covers is built, so the option chosen
  // later finds one cover it cannot act on.
  services.supported.erase(kCoverBack);
  Covers covers(services, S());
  SetCopies(kCoverFront, 1);
  SetCopies(kCoverBack, 1);
  Settle();
  Choose(kCoverFrontOnly);
  Settle();
  EXPECT_TRUE(covers.IsOptionsChangePending());
  // The option already reads 7761 while both marks remain; the pending flag holds the unmarking of
  // the back until support arrives.
  EXPECT_EQ(State(), "7761 FB") << "nothing is marked yet";
  services.supported.insert(kCoverBack);
  // The capabilities announce the newly supported back cover.
  NotificationBundle bundle;
  bundle.AddNotification(FeatureChangeNotification(SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES),
                                                   Settings::SharedPath(PathOf(kCoverBack).Clone().release()),
                                                   FeatureChangeId(DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED)));
  // The test hands the bundle to Covers itself. That ends the wait, and the state goes from "7761
  // FB" to "7761 F-".
  covers.ProcessNotification(bundle, 26002);
  Settle();
  EXPECT_FALSE(covers.IsOptionsChangePending());
  EXPECT_EQ(State(), "7761 F-");
}

TEST_F(CoversTest, PaperSizesGoToWantedCoversThatHaveNone) {
  Dimension const width(Number(8.5), Dimension::Inches), height(Number(11), Dimension::Inches);
  for (bool onlyBlank : {false, true}) {
    Covers covers(services, S());
    // This cover type makes the front a printed one, while the back gets copies and no type. With
    // onlyBlank set, the back alone receives a width.
    S().SetOptionValue(Below(PathOf(kCoverFront), {kCoverType}), Value(kPrintFront));
    SetCopies(kCoverBack, 1);
    Choose(kCoverBothDifferent);
    Settle();
    covers.EnsurePaperSizeIsSpecified(width, height, onlyBlank);
    FeatureIdWithContext const frontX = Below(PathOf(kCoverFront), {kMediaCol, kMediaSize, kXDimension});
    FeatureIdWithContext const backX = Below(PathOf(kCoverBack), {kMediaCol, kMediaSize, kXDimension});
    EXPECT_EQ(S().IsSettingSpecified(frontX), !onlyBlank) << "a printed front cover is not blank";
    EXPECT_TRUE(S().IsSettingSpecified(backX)) << "a cover without a cover type is blank";
    // Empty attribute lists clear both covers. Otherwise the front's width from the first round
    // would still be specified in the second, which expects none.
    S().SetAttributeValue(PathOf(kCoverFront), std::make_unique<ListOfAttributes>());
    S().SetAttributeValue(PathOf(kCoverBack), std::make_unique<ListOfAttributes>());
    Settle();
  }
}

TEST_F(CoversTest, TheOverviewOrdersCoversAroundTheExceptionsAndSelectionsJoinTheirPages) {
  StoreException(0, {{7, 7}, {3, 5}}, 7147);
  StoreException(1, {{1, 1}}, 7148);
  Covers covers(services, S());
  ExceptionList exceptions(services, S());
  SetCopies(kCoverBack, 1);
  SetCopies(kCoverFront, 1);
  Settle();
  SpecialPagesSummaryItemList overview;
  // The back cover is added once by hand and again by the covers themselves, which gives the two
  // "4:" lines at the end of the expected order.
  overview.AddSummaryItem(std::make_unique<CoverSummaryItem>(covers.GetBackCover()));
  covers.AddSummaryItemsToSummaryItemList(overview);
  exceptions.AddSummaryItemsToSummaryItemList(overview);
  std::vector<std::string> lines;
  std::vector<SpecialPageSummaryItem const*> order;
  overview.ResetIndex();
  while (overview.HasMoreItems()) order.push_back(&overview.GetNextItem());
  std::vector<SharedSpecialPageSummaryItem> sorted;
  // Clones are sorted because the overview keeps its own lines, in the order they were added.
  for (auto const* line : order) sorted.push_back(SharedSpecialPageSummaryItem(line->CloneItem().release()));
  std::stable_sort(sorted.begin(), sorted.end(), &SpecialPagesSummaryItemList::LessPage);
  for (auto const& line : sorted)
    lines.push_back(std::to_string(line.Get()->GetSamePageOrderEnum()) + ":" + Utf8(line.Get()->GetPagesControlString()));
  // The number before the colon ranks the kinds: front cover 1, exceptions 2, back cover 4. The
  // first exception was stored with 7 before 3-5, and its two ranges become separate lines sorted
  // by page.
  EXPECT_EQ(lines, (std::vector<std::string>{"1:", "2:1", "2:3-5", "2:7", "4:", "4:"}));

  SelectedSpecialPageItems selection;
  selection.AddSelectedItem(*sorted[2].Get());  // 3-5
  selection.AddSelectedItem(*sorted[4].Get());  // the back cover
  selection.AddSelectedItem(*sorted[3].Get());  // 7
  // The back cover, selected between the two ranges, has no page text and adds no second
  // separator.
  EXPECT_EQ(Utf8(selection.GetPagesControlString()), "3-5, 7");
  EXPECT_FALSE(selection.AreItemsOfOneType());
  selection.Empty();
  selection.AddSelectedItem(*sorted[2].Get());
  selection.AddSelectedItem(*sorted[1].Get());
  // The ranges 3-5 and 1 belong to different exceptions, but both lines are exceptions, and that
  // is enough for one type.
  EXPECT_TRUE(selection.AreItemsOfOneType());
  selection.Empty();
  selection.AddSelectedItem(*sorted[1].Get());  // 1
  selection.AddSelectedItem(*sorted[5].Get());
  // With the cover selected last, the separator is expected to stay at the end with nothing after
  // it.
  EXPECT_EQ(Utf8(selection.GetPagesControlString()), "1, ");
}

}  // namespace
