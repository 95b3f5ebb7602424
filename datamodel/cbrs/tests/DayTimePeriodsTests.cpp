// DayTimePeriods: population from the restriction settings, the device-clock shift, merging,
// comparison, the time test and the texts for the user and the debug log.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <string>
#include <vector>

#include "CbrModel.h"
#include "DayTimePeriods.h"
#include "ExceptionClasses.h"

namespace {

using namespace cbr_model;
using Ranges = std::vector<std::pair<int, int>>;

// Copies the bounds out in stored order, so a comparison against the expected pairs checks the
// sequence of the periods as well as their limits.
Ranges RangesOf(DayTimePeriods const& periods) {
  Ranges out;
  for (std::uint32_t i = 0; i < periods.GetNumberOfTimePeriods(); ++i)
    out.emplace_back(periods.GetTimePeriod(i).GetLowerBound(), periods.GetTimePeriod(i).GetUpperBound());
  return out;
}

// Builds the object straight from the pairs, without the settings. Overlapping input stays as
// given: the self-merge test still finds {0,5} and {3,9} side by side.
DayTimePeriods Periods(Ranges const& ranges) {
  std::vector<RangeOfInteger> list;
  for (auto const& [lower, upper] : ranges) list.emplace_back(lower, upper);
  return DayTimePeriods(list);
}

// Splits a second of the day into clock fields, for example 7201 into 2:00:01. The other fields
// stay zero, so the weekday carries no meaning here.
std::tm At(int seconds) {
  std::tm time{};
  time.tm_hour = seconds / 3600;
  time.tm_min = seconds / 60 % 60;
  time.tm_sec = seconds % 60;
  return time;
}

std::string Text(CXString const& text) { return Utf8(text); }

// A range outside 0 to 86400 is dropped on its own and does not spoil its neighbours: {-60,600}
// goes while {7200,9000} stays. When nothing is left the result is null, not an empty object.
TEST(DayTimePeriodsTest, PopulationDropsRangesOutsideTheDayAndSorts) {
  struct Case {
    char const* what;
    Ranges stored;
    bool present;
    Ranges expected;
  } const cases[] = {
      {"negative lower bound", {{-60, 600}}, false, {}},
      {"beyond the day", {{0, 90000}}, false, {}},
      {"the good ones stay, sorted", {{7200, 9000}, {-60, 600}, {0, 86400}, {100, 200}}, true,
       {{0, 86400}, {100, 200}, {7200, 9000}}},
      {"overlaps are not merged here", {{10, 50}, {0, 100}}, true, {{0, 100}, {10, 50}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    CbrSettings cbr;
    cbr.Import(OneContext(Element("job-creation-times", "1setOf", TimeEntry({"monday"}, c.stored))));
    FeatureIdWithContext entry = FirstContext();
    // The path is built from the outside in: context, then the setting, then item 0, which is the
    // single time entry imported above.
    entry.PushSetting(FeatureId(static_cast<tagFeatureEnum>(614)));
    entry.PushListOfValuesItemId(ListOfValuesItemId(0));
    SharedPtr<DayTimePeriods> periods = DayTimePeriods::CreateFromSettings(entry, cbr.model.settings);
    // Has to be an ASSERT: the lines below dereference the pointer, and a null one would crash the
    // run instead of failing the case.
    ASSERT_EQ(periods.Get() != nullptr, c.present);
    if (c.present) {
      EXPECT_EQ(RangesOf(*periods.Get()), c.expected);
    }
  }
  // No periods at all.
  CbrSettings empty;
  empty.Import(OneContext(Element("job-creation-times", "1setOf", TimeEntry({"monday"}, {}))));
  FeatureIdWithContext entry = FirstContext();
  entry.PushSetting(FeatureId(static_cast<tagFeatureEnum>(614)));
  entry.PushListOfValuesItemId(ListOfValuesItemId(0));
  // An entry that names a day but has no periods gives null as well, the same answer as when its
  // ranges were all rejected.
  EXPECT_EQ(DayTimePeriods::CreateFromSettings(entry, empty.model.settings).Get(), nullptr);
}

// Results come back in two ways. If everything leaves the day, the object itself holds the wrapped
// ranges, the flag is true and `moved` stays null: 81000+7200-86400 = 1800. If only a part leaves,
// the object keeps the rest and `moved` gets that part: 3600..10800 less 7200 is -3600..3600, so
// 0..3600 stays and 82800..86400 moves. Larger differences lose their whole days first: 91800 acts
// as 5400.
TEST(DayTimePeriodsTest, TheDeviceClockShiftMovesWhatLeavesTheDay) {
  struct Case {
    char const* what;
    Ranges ranges;
    int delta;
    Ranges stays;
    Ranges moved;
    bool allMoved;
  } const cases[] = {
      {"all day, two hours later", {{0, 86400}}, 7200, {{7200, 86400}}, {{0, 7200}}, false},
      {"the evening moves whole", {{81000, 86000}}, 7200, {{1800, 6800}}, {}, true},
      {"the early morning to the day before", {{0, 3600}}, -7200, {{79200, 82800}}, {}, true},
      {"split backwards", {{3600, 10800}}, -7200, {{0, 3600}}, {{82800, 86400}}, false},
      {"more than a day is reduced", {{0, 3600}}, 91800, {{5400, 9000}}, {}, false},
      {"less than minus a day is reduced", {{7200, 9000}}, -91800, {{1800, 3600}}, {}, false},
      {"exactly a day is used unreduced", {{3600, 7200}}, 86400, {{3600, 7200}}, {}, true},
      {"exactly minus a day", {{3600, 7200}}, -86400, {{3600, 7200}}, {}, true},
      {"a full-day shift keeps midnight", {{0, 7200}}, 86400, {{86400, 86400}}, {{0, 7200}}, false},
      {"moved ranges keep their order", {{80000, 81000}, {100, 200}, {82000, 83000}}, 7200, {{7300, 7400}},
       {{800, 1800}, {2800, 3800}}, false},
      // The difference comes from the device: the smallest 32-bit number must not overflow.
      {"the smallest 32-bit difference", {{0, 86400}}, std::numeric_limits<int>::min(),
       {{0, 86400 - 11648}}, {{86400 - 11648, 86400}}, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    DayTimePeriods periods = Periods(c.ranges);
    SharedPtr<DayTimePeriods> moved;
    // Starts as the opposite of the expected flag, so a call that fails to write it cannot pass by
    // luck.
    bool allMoved = !c.allMoved;
    periods.AdjustForDeviceClock(c.delta, moved, allMoved);
    EXPECT_EQ(RangesOf(periods), c.stays);
    EXPECT_EQ(allMoved, c.allMoved);
    // A null `moved` counts as no ranges, which is how the cases with an empty last list are met.
    EXPECT_EQ(moved.Get() ? RangesOf(*moved.Get()) : Ranges(), c.moved);
  }
  DayTimePeriods same = Periods({{5, 6}});
  SharedPtr<DayTimePeriods> moved;
  bool allMoved = true;
  same.AdjustForDeviceClock(0, moved, allMoved);
  EXPECT_TRUE(allMoved);  // a zero difference leaves even the flag alone
  EXPECT_EQ(RangesOf(same), Ranges({{5, 6}}));
}

// Periods are closed at both ends: 3600 and 7200 are inside, 3599 and 7201 are not.
TEST(DayTimePeriodsTest, TheTimeTestIncludesBothBounds) {
  const DayTimePeriods periods = Periods({{3600, 7200}, {80000, 86400}});
  struct Case {
    int seconds;
    bool inside;
  } const cases[] = {{3599, false}, {3600, true}, {7200, true}, {7201, false}, {79999, false}, {86399, true}};
  for (Case const& c : cases) EXPECT_EQ(periods.IsTimeInRange(At(c.seconds)), c.inside) << c.seconds;
  EXPECT_TRUE(DayTimePeriods::CreateDayTimePeriodsExplicitlyCoveringAllDay()->IsOneTimePeriodRepresentingAllDay());
  // Two copies cover the same seconds as one, yet the answer is false, because it depends on there
  // being a single period.
  EXPECT_FALSE(Periods({{0, 86400}, {0, 86400}}).IsOneTimePeriodRepresentingAllDay());
  // Two periods have the indexes 0 and 1, so 2 is the first one past the end and must throw.
  EXPECT_THROW(periods.GetTimePeriod(2), ExceptionIndexOutOfBounds);
}

TEST(DayTimePeriodsTest, MergingJoinsOverlappingTouchingAndEqualRanges) {
  struct Case {
    char const* what;
    Ranges mine, other, expected;
  } const cases[] = {
      // A first range that contains the second keeps its own end: no restricted time is lost.
      {"containing", {{0, 100}}, {{10, 20}}, {{0, 100}}},
      {"touching", {{0, 10}}, {{11, 20}}, {{0, 20}}},
      {"apart", {{0, 10}}, {{12, 20}}, {{0, 10}, {12, 20}}},
      {"equal", {{5, 9}}, {{5, 9}}, {{5, 9}}},
      {"overlapping, out of order", {{50, 90}}, {{0, 60}, {95, 99}}, {{0, 90}, {95, 99}}},
      {"into nothing", {}, {{1, 2}}, {{1, 2}}},
      {"with nothing", {{1, 2}}, {}, {{1, 2}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    DayTimePeriods periods = Periods(c.mine);
    periods.Merge(Periods(c.other));
    EXPECT_EQ(RangesOf(periods), c.expected);
  }
  DayTimePeriods self = Periods({{0, 5}, {3, 9}});
  // Merging an object with itself must leave it untouched; an ordinary merge would have joined
  // these two into 0..9.
  self.Merge(self);
  EXPECT_EQ(RangesOf(self), Ranges({{0, 5}, {3, 9}}));
}

// A device may send any number of periods: merging 200,000 overlapping ones stays linear.
TEST(DayTimePeriodsTest, MergingManyOverlappingPeriodsIsQuick) {
  std::vector<RangeOfInteger> many, more;
  // The modulo makes the starts repeat after 80000 steps, so the lists hold duplicates as well as
  // overlaps.
  for (int i = 0; i < 100000; ++i) {
    many.emplace_back(i % 80000, i % 80000 + 10);
    more.emplace_back(i % 80000 + 5, i % 80000 + 20);
  }
  DayTimePeriods periods(many);
  // A steady clock is not affected by changes to the system time, so the measured span cannot
  // jump.
  const auto start = std::chrono::steady_clock::now();
  periods.Merge(DayTimePeriods(more));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The highest start is 79999, and the second list ends 20 later, hence 80019; the chain from 0
  // has no gap.
  EXPECT_EQ(RangesOf(periods), Ranges({{0, 80019}}));
}

// Order, overlap and splitting are ignored: 11..20 with 0..10 equals 0..20. A single uncovered
// second makes a difference, as 11 does in the last line.
TEST(DayTimePeriodsTest, EqualityComparesTheSecondsCovered) {
  EXPECT_TRUE(Periods({{0, 100}, {10, 20}}) == Periods({{0, 100}}));
  EXPECT_TRUE(Periods({{11, 20}, {0, 10}}) == Periods({{0, 20}}));
  EXPECT_FALSE(Periods({{0, 10}}) == Periods({{0, 11}}));
  EXPECT_FALSE(Periods({{0, 10}, {12, 14}}) == Periods({{0, 14}}));
}

// The user text leaves out zero minutes and the seconds, so 45030 reads 12:30PM, and it omits the
// period 700..700. The dump keeps both, writes the hour after noon as 0, and names 0 and 86400
// midnight.
TEST(DayTimePeriodsTest, DescriptionsAndDumpTexts) {
  std::setlocale(LC_TIME, "C");
  FakeStrings strings;
  struct Case {
    Ranges ranges;
    char const* description;
    char const* dump;
  } const cases[] = {
      {{{0, 86400}}, "all day", "<All Day>"},
      {{{5400, 7200}, {9000, 10800}}, "1:30AM-2AM, 2:30AM-3AM",
       "(1:30:00am - 2:00:00am), (2:30:00am - 3:00:00am)"},
      {{{43200, 45030}}, "12PM-12:30PM", "(noon - 0:30:30pm)"},
      {{{0, 600}, {700, 700}}, "12AM-12:10AM", "(midnight - 0:10:00am), (0:11:40am - 0:11:40am)"},
      {{{82800, 86400}}, "11PM-12AM", "(11:00:00pm - midnight)"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(Text(Periods(c.ranges).GetDescription(strings)), c.description);
    EXPECT_EQ(Text(Periods(c.ranges).GetDumpDisplayString()), c.dump);
  }
  int h = 0, m = 0, s = 0;
  // 45030 = 12*3600 + 30*60 + 30.
  DayTimePeriods::GetTimeComponentsFromSeconds(45030, h, m, s);
  EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{12, 30, 30}));
}

}  // namespace
