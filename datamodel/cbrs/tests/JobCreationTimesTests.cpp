// Job creation time entries and lists: population, the device-clock shift, merging into one rule
// per weekday, equality, the time test and the descriptions; a property test of the shift.
#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "CbrModel.h"
#include "DayTimePeriods.h"
#include "ExceptionClasses.h"
#include "JobCreationTimeEntry.h"
#include "JobCreationTimes.h"

namespace {

using namespace cbr_model;
using Ranges = std::vector<std::pair<int, int>>;
using Entry = SharedPtr<JobCreationTimeEntry>;

// These indexes follow the numbering of tm_wday, with Sunday as 0, so the time test can put them
// straight into a std::tm.
constexpr int kSun = 0, kMon = 1, kTue = 2, kWed = 3, kFri = 5, kSat = 6;
// Stands in a rule's day list where a weekday is expected; Rule() inserts it for the day number 9.
constexpr LONG kNotAWeekday = 5001;

ValueId Day(int index) { return JobCreationTimeEntry::GetDayOfWeekValueFromOrderIndex(index); }

DayTimePeriods Periods(Ranges const& ranges) {
  std::vector<RangeOfInteger> list;
  for (auto const& [lower, upper] : ranges) list.emplace_back(lower, upper);
  return DayTimePeriods(list);
}

// A rule on the days (order indexes; none: every day) with the periods, or all day without.
Entry Rule(std::vector<int> const& days, std::optional<Ranges> const& periods) {
  std::vector<ValueId> values;
  // 9 lies outside the indexes 0 to 6, so it can mark the value that is no weekday without hiding
  // a real day.
  for (int day : days) values.push_back(day == 9 ? V(kNotAWeekday) : Day(day));
  if (periods) return Entry(new JobCreationTimeEntry(values, Periods(*periods)));
  // A rule without times starts from the default constructor, because the constructor taking
  // periods would give it times. The days are then added in two steps: the first directly, the
  // others by merging from a helper entry. The helper's empty periods do not reach the rule, which
  // still prints as "1|all".
  Entry entry(new JobCreationTimeEntry());
  if (!values.empty()) {
    entry->SetDayOfWeek(values.front());
    JobCreationTimeEntry rest(values, DayTimePeriods());
    entry->MergeDays(rest, false);
  }
  return entry;
}

// Adds the rules through shared pointers, in the order given. A list that is going to be shifted
// therefore needs rule objects that no other list relies on, which is why the property test makes
// copies.
JobCreationTimes List(std::vector<Entry> const& entries) {
  JobCreationTimes times;
  for (Entry const& entry : entries) times.AddJobCreationTimeEntry(entry);
  return times;
}

// "days|ranges" per rule, joined by "; ": days as order indexes ("*" every day), ranges as
// lower-upper ("all" without times).
std::string Show(JobCreationTimeEntry const& entry) {
  std::string text;
  if (entry.AppliesToAllDays()) {
    text = "*";
  } else {
    // No separator is needed because a weekday index is a single digit: "12" means Monday and
    // Tuesday.
    for (ValueId const& day : entry.GetDays())
      text += std::to_string(JobCreationTimeEntry::GetDayOfWeekOrderIndex(day));
  }
  text += "|";
  // "all" means that the rule has no times; an explicit full day prints as "0-86400". The two must
  // look different because they do not compare equal.
  if (!entry.HasTimes()) return text + "all";
  for (std::uint32_t i = 0; i < entry.GetPeriods().GetNumberOfTimePeriods(); ++i) {
    RangeOfInteger const range = entry.GetPeriods().GetTimePeriod(i);
    text += (i ? "," : "") + std::to_string(range.GetLowerBound()) + "-" + std::to_string(range.GetUpperBound());
  }
  return text;
}
// Walks the list by index, so the expected strings also fix the order of the rules.
std::string Show(JobCreationTimes const& times) {
  std::string text;
  for (std::uint32_t i = 0; i < times.GetNumberOfJobCreationTimeEntries(); ++i)
    text += (i ? "; " : "") + Show(times.GetJobCreationTimeEntry(i));
  return text;
}

// In seconds these are 32400 and 61200, the numbers that appear in the expected strings.
constexpr int k9 = 9 * 3600, k17 = 17 * 3600;

// What crosses midnight goes to the neighbouring weekday. Friday 79200..86400 plus 7200 is
// 86400..93600, so Saturday gets 0..7200 and Friday keeps the single second 86400. A rule for
// every day has no neighbour to move to and only its times wrap: 82800 becomes 3600. A shifted
// all-day Monday gets explicit times, while a zero shift leaves it without any. Saturday is listed
// ahead of Friday here, so the order is not simply that of the indexes.
TEST(JobCreationTimesTest, TheDeviceClockShiftMovesRulesAcrossMidnight) {
  struct Case {
    char const* what;
    Entry rule;
    int delta;
    char const* expected;
  } const cases[] = {
      {"Monday all day, two hours later", Rule({kMon}, std::nullopt), 7200, "1|7200-86400; 2|0-7200"},
      {"Friday evening moves to Saturday", Rule({kFri}, Ranges{{85000, 86000}}), 7200, "6|5800-6800"},
      {"Friday until midnight", Rule({kFri}, Ranges{{79200, 86400}}), 7200, "6|0-7200; 5|86400-86400"},
      {"Sunday morning back to Saturday", Rule({kSun}, Ranges{{0, 3600}}), -7200, "6|79200-82800"},
      {"every day all day is never shifted", Rule({}, std::nullopt), 7200, "*|all"},
      {"every day with times", Rule({}, Ranges{{82800, 86400}}), 7200, "*|3600-7200"},
      {"a zero shift changes nothing", Rule({kMon}, std::nullopt), 0, "1|all"},
      // A value that names no weekday restricts no day the device named: it stays as it was.
      {"no weekday, forwards", Rule({kMon, 9}, Ranges{{81000, 86000}}), 7200, "2|1800-6800"},
      {"no weekday, backwards", Rule({kMon, 9}, Ranges{{0, 3600}}), -7200, "0|79200-82800"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    JobCreationTimes times = List({c.rule});
    // Changes the rules in place; each case builds its own rule, so nothing carries over to the
    // next one.
    times.AdjustForDeviceClock(c.delta);
    EXPECT_EQ(Show(times), c.expected);
  }
}

// The merge first forms the union per weekday, then joins neighbouring days whose times are equal.
// With Monday and Wednesday 0-10 against Wednesday 20-30, the shared rule is split and only
// Wednesday gets both periods. Saturday and Sunday are not joined even with equal times. A rule
// for every day stays separate from those for single weekdays: Monday keeps 1-2 and does not take
// over 5-6.
TEST(JobCreationTimesTest, MergingKeepsOneRulePerDayAndJoinsNeighbours) {
  struct Case {
    char const* what;
    std::vector<Entry> mine, other;
    char const* expected;
  } const cases[] = {
      {"Monday and Tuesday with equal times join", {Rule({kMon}, Ranges{{k9, k17}})},
       {Rule({kTue}, Ranges{{k9, k17}})}, "12|32400-61200"},
      {"Tuesday before Monday joins in day order", {Rule({kTue}, Ranges{{k9, k17}})},
       {Rule({kMon}, Ranges{{k9, k17}})}, "12|32400-61200"},
      {"Saturday and Sunday stay apart, Saturday first", {Rule({kSun}, Ranges{{k9, k17}})},
       {Rule({kSat}, Ranges{{k9, k17}})}, "6|32400-61200; 0|32400-61200"},
      {"different times stay apart", {Rule({kMon}, Ranges{{k9, k17}})}, {Rule({kTue}, Ranges{{k9, k17 + 60}})},
       "1|32400-61200; 2|32400-61260"},
      {"one rule for several days is split per day", {Rule({kMon, kWed}, Ranges{{0, 10}})},
       {Rule({kWed}, Ranges{{20, 30}})}, "1|0-10; 3|0-10,20-30"},
      // A rule without times holds all day: the union with a timed rule is all day.
      {"all day, then timed", {Rule({kMon}, std::nullopt)}, {Rule({kMon}, Ranges{{k9, k17}})}, "1|all"},
      {"timed, then all day", {Rule({kMon}, Ranges{{k9, k17}})}, {Rule({kMon}, std::nullopt)}, "1|all"},
      {"every day: all day, then timed", {Rule({}, std::nullopt)}, {Rule({}, Ranges{{1, 2}})}, "*|all"},
      {"every day comes first", {Rule({kMon}, Ranges{{1, 2}})}, {Rule({}, Ranges{{5, 6}})}, "*|5-6; 1|1-2"},
      {"into an empty list", {}, {Rule({kMon}, Ranges{{1, 2}})}, "1|1-2"},
      {"with an empty list", {Rule({kMon}, Ranges{{1, 2}})}, {}, "1|1-2"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    JobCreationTimes times = List(c.mine);
    // Only the left list receives the result; an empty list on either side leaves the other's
    // rules as they are.
    times.Merge(List(c.other));
    EXPECT_EQ(Show(times), c.expected);
  }
}

// Equality looks at what holds on which day, not at how the rules are cut: three rules in one list
// match two in the other, because Monday and Tuesday may share a rule or have one each.
TEST(JobCreationTimesTest, ListsWithTheSameRulesCompareEqual) {
  const JobCreationTimes a = List({Rule({kMon}, Ranges{{k9, k17}}), Rule({kTue}, Ranges{{k9, k17}}),
                                   Rule({kSat}, std::nullopt)});
  const JobCreationTimes b = List({Rule({kSat}, std::nullopt), Rule({kTue, kMon}, Ranges{{k9, k17}})});
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == List({Rule({kSat}, std::nullopt), Rule({kMon}, Ranges{{k9, k17}})}));
  // The repeated Monday counts once, and 0-2 with 3-5 covers the same seconds as 0-5.
  EXPECT_TRUE(*Rule({kMon, kTue}, Ranges{{0, 5}}).Get() == *Rule({kTue, kMon, kMon}, Ranges{{0, 2}, {3, 5}}).Get());
  // An explicit full day and a rule without times differ here, although both cover the whole of
  // Monday.
  EXPECT_FALSE(*Rule({kMon}, Ranges{{0, 86400}}).Get() == *Rule({kMon}, std::nullopt).Get());
  // Three rules were added, so 3 is the first index past the end.
  EXPECT_THROW(a.GetJobCreationTimeEntry(3), ExceptionIndexOutOfBounds);
}

// Both the weekday and the time must match. Wednesday's rule has no times and so holds at 0 as
// well as at 86399; Monday's includes 61200 but not 61201. The weekdays 7 and -1 match no rule and
// give false rather than an error.
TEST(JobCreationTimesTest, TheTimeTestAsksWeekdayAndTime) {
  const JobCreationTimes times = List({Rule({kMon}, Ranges{{k9, k17}}), Rule({kWed}, std::nullopt)});
  struct Case {
    int wday, seconds;
    bool restricted;
  } const cases[] = {{kMon, k9, true}, {kMon, k17, true}, {kMon, k17 + 1, false}, {kTue, k9, false},
                     {kWed, 0, true},  {kWed, 86399, true}, {7, k9, false},       {-1, k9, false}};
  for (Case const& c : cases) {
    std::tm time{};
    // The field is set by hand and never normalised by mktime, so the out-of-range weekdays reach
    // the time test unchanged.
    time.tm_wday = c.wday;
    time.tm_hour = c.seconds / 3600;
    time.tm_min = c.seconds / 60 % 60;
    time.tm_sec = c.seconds % 60;
    EXPECT_EQ(times.IsDayAndTimeRestricted(time), c.restricted) << c.wday << " " << c.seconds;
  }
}

TEST(JobCreationTimesTest, PopulationReadsTheRulesAndShiftsThem) {
  CbrSettings cbr;
  cbr.Import(OneContext(Element("job-creation-times", "1setOf",
                                TimeEntry({"monday"}, {}) + TimeEntry({}, {}) +
                                    TimeEntry({"tuesday"}, {{k9, k17}}) + TimeEntry({}, {{-5, 10}}) +
                                    TimeEntry({"sunday", "monday", "tuesday", "wednesday", "thursday", "friday",
                                               "saturday"},
                                              {{0, 60}}))));
  // The empty rule and the one whose only period lies outside the day restrict nothing.
  SharedPtr<JobCreationTimes> unshifted = JobCreationTimes::CreateFromSettings(FirstContext(), cbr.model.settings, 0);
  ASSERT_NE(unshifted.Get(), nullptr);
  // Without a shift the rules keep the order of the settings, and the entry that lists seven
  // weekdays turns into one rule for every day.
  EXPECT_EQ(Show(*unshifted.Get()), "1|all; 2|32400-61200; *|0-60");
  SharedPtr<JobCreationTimes> shifted = JobCreationTimes::CreateFromSettings(FirstContext(), cbr.model.settings, 3600);
  ASSERT_NE(shifted.Get(), nullptr);
  // An hour's shift also merges: Monday all day leaves 0-3600 on Tuesday, which joins Tuesday's
  // own 32400-61200, now 36000-64800, in one rule. The rule for every day moves to the front.
  EXPECT_EQ(Show(*shifted.Get()), "*|3600-3660; 1|3600-86400; 2|0-3600,36000-64800");

  CbrSettings none;
  none.Import(OneContext(Element("user-name", "name", "bob")));
  EXPECT_EQ(JobCreationTimes::CreateFromSettings(FirstContext(), none.model.settings, 0).Get(), nullptr);
  none.Import(OneContext(Element("job-creation-times", "1setOf", TimeEntry({}, {}))));
  // A list whose entries restrict nothing gives null, just like a missing setting, so callers have
  // to test the pointer before use.
  EXPECT_EQ(JobCreationTimes::CreateFromSettings(FirstContext(), none.model.settings, 0).Get(), nullptr);
}

// The user text folds neighbouring days into a span, so Monday to Wednesday plus Friday reads
// "Mon-Wed, Fri", while the dump names them singly. A lone rule without days and times has an
// empty user text, the same as an empty list, but still shows up in the dump.
TEST(JobCreationTimesTest, Descriptions) {
  std::setlocale(LC_TIME, "C");
  FakeStrings strings;
  struct Case {
    std::vector<Entry> rules;
    char const* description;
    char const* dump;
  } const cases[] = {
      {{Rule({kMon, kTue, kWed, kFri}, Ranges{{k9, k17}})}, "Restricted at: Mon-Wed, Fri/9AM-5PM",
       "monday, tuesday, wednesday, friday; (9:00:00am - 5:00:00pm)"},
      {{Rule({kSat}, std::nullopt), Rule({}, Ranges{{0, 86400}})}, "Restricted at: Sat/all day, every day/all day",
       "saturday; <all day, every day>"},
      {{Rule({}, std::nullopt)}, "", "<all day, every day>"},
      {{}, "", ""},
  };
  for (Case const& c : cases) {
    const JobCreationTimes times = List(c.rules);
    EXPECT_EQ(Utf8(times.GetDescription(strings)), c.description);
    EXPECT_EQ(Utf8(times.GetDumpDisplayString()), c.dump);
  }
}

// Restricted at computer time t exactly when the shifted rule is restricted at device time
// t + difference. Midnight itself is left out on both clocks: a period ending at 86400 ends the
// day it names, and the same instant is 0 of the next day.
TEST(JobCreationTimesTest, ShiftedRulesAnswerAtDeviceTimeAsTheRulesAtComputerTime) {
  // A fixed seed repeats the same sequence, so a failing round can be run again.
  std::mt19937 random(38);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto utc = [](std::int64_t instant) {
    std::tm time{};
    const std::time_t t = static_cast<std::time_t>(instant);
    // Breaking the instant down in UTC gives days of exactly 86400 seconds. Local time with its
    // clock changes would upset the comparison of t with t + delta.
    gmtime_r(&t, &time);
    return time;
  };
  auto midnight = [](std::tm const& time) { return time.tm_hour == 0 && time.tm_min == 0 && time.tm_sec == 0; };
  // The outside check of the weekday is optional: without the tool it is skipped and the property
  // itself is still tested.
  const bool date = tlm::testing::RunTool({"date", "--version"}).has_value();
  int checkedWeekdays = 0, restricted = 0, samples = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<Entry> rules;
    for (int n = pick(1, 3); n > 0; --n) {
      std::vector<int> days;
      // One rule in four gets no days and so applies to every day; the same happens when the draw
      // below picks none of the seven.
      if (pick(0, 3) != 0)
        for (int day = 0; day < 7; ++day)
          if (pick(0, 2) == 0) days.push_back(day);
      std::optional<Ranges> periods;
      // About a third of the rules stay without times, so shifting an all-day rule is covered too.
      if (pick(0, 2) != 0) {
        periods.emplace();
        for (int p = pick(1, 3); p > 0; --p) {
          // The two draws are put in order so that lower never exceeds upper. Equal bounds and
          // overlapping periods can occur and are wanted as input.
          const int a = pick(0, 86400), b = pick(0, 86400);
          periods->emplace_back(std::min(a, b), std::max(a, b));
        }
      }
      rules.push_back(Rule(days, periods));
    }
    // Exactly a day either way, days and weeks on (a device clock left days behind), and within a day.
    const int delta = round % 10 == 0   ? (round % 20 == 0 ? 86400 : -86400)
                      : round % 10 == 5 ? pick(-9 * 86400, 9 * 86400)
                                        : pick(-86400, 86400);
    // Separate rule objects for both sides: the shift must not reach the unshifted list.
    std::vector<Entry> copies;
    for (Entry const& rule : rules) copies.emplace_back(new JobCreationTimeEntry(*rule.Get()));
    const JobCreationTimes computer = List(rules);
    JobCreationTimes device = List(copies);
    // Only the copies are shifted; `computer` keeps the original rules as the reference.
    device.AdjustForDeviceClock(delta);
    for (int s = 0; s < 40; ++s) {
      // 946684800 is 10957*86400, thus a midnight in UTC, and the last draw is directly the second
      // of the day. The start lies far enough from zero that nine days back still gives a positive
      // instant.
      const std::int64_t t = 946684800 + static_cast<std::int64_t>(pick(0, 30 * 365)) * 86400 + pick(0, 86399);
      const std::tm at = utc(t), atDevice = utc(t + delta);
      // Skipped before the counter goes up, so the shares checked at the end refer only to
      // compared samples.
      if (midnight(at) || midnight(atDevice)) continue;
      ++samples;
      const bool expected = computer.IsDayAndTimeRestricted(at);
      restricted += expected;
      // Stops at the first mismatch and prints the round, the shift, the instant and both lists,
      // enough to rebuild the case by hand.
      ASSERT_EQ(device.IsDayAndTimeRestricted(atDevice), expected)
          << "round " << round << " delta " << delta << " t " << t << "\n rules " << Show(computer)
          << "\n shifted " << Show(device);
      // Three rounds of four samples give at most 12 calls, which keeps the cost of starting a
      // process small.
      if (date && round < 3 && s < 4) {
        // "%w" counts from Sunday as 0, like tm_wday, and TZ=UTC makes the tool use the same day
        // boundary as gmtime_r.
        auto weekday = tlm::testing::RunTool({"date", "-d", "@" + std::to_string(t), "+%w"}, {"TZ=UTC"});
        ASSERT_TRUE(weekday.has_value());
        EXPECT_EQ(std::stoi(*weekday), at.tm_wday) << t;
        ++checkedWeekdays;
      }
    }
  }
  // The property would also hold if nothing or everything were restricted. Requiring more than a
  // tenth of the samples on either side shows that both answers really occurred.
  EXPECT_GT(restricted, samples / 10);
  EXPECT_LT(restricted, samples - samples / 10);
  if (date) {
    // Of the 12 possible checks, two may be lost to samples skipped at midnight.
    EXPECT_GE(checkedWeekdays, 10);
  }
}

}  // namespace
