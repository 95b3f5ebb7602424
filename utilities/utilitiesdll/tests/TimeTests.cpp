// UtcTime and XDateTime: ISO 8601 reading and writing against GNU date under several zones, day
// arithmetic across leap days and 2100, zone offsets, the locked conversions and formatting.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OutsideTool.h"
#include "ScopedZone.h"
#include "SettableClock.h"
#include "UtcTime.h"
#include "XDateTime.h"
#include "tlmwin/unicode.h"

namespace {

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }
CXString Text(std::string const& s) { return CXString(tlm::platform::Utf8ToUtf16(s).c_str()); }

// GNU date with TZ set in its environment only.
std::string Date(std::vector<std::string> args, std::string const& zone = "UTC") {
  args.insert(args.begin(), "date");
  auto out = tlm::testing::RunTool(args, {"TZ=" + zone, "LC_ALL=C"});
  return out ? tlm::testing::Chomp(*out) : std::string("<date failed>");
}

using tlm::testing::ScopedZone;

const char* const kZones[] = {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"};

}  // namespace

TEST(UtcTime, ReadsIso8601TextWithZonesAsGnuDateDoes) {
  struct Case {
    const char* text;
    LONG offset;
    bool known;
  } cases[] = {
      {"2007-03-04T05:06:07Z", 0, true},
      {"2007-03-04T05:06:07+01:30", 90, true},
      {"2007-03-04T05:06:07-05:00", -300, true},
      {"2007-03-04T05:06:07+00:00", 0, false},
      {"2007-03-04T05:06Z", 0, true},
      {"2007-03-04T05:06+05:45", 345, true},
      {"2008-02-29T23:59:59-12", -720, true},
      {"2100-02-28T22:00:00-03:00", -180, true},
      {"1999-12-31T23:30:00-01:00", -60, true},
  };
  for (auto const& c : cases) {
    UtcTime t;
    ASSERT_TRUE(t.SetWithIso8601String(Text(c.text), true)) << c.text;
    EXPECT_EQ(Utf8(t.GetAsIso8601StringInUTC()), Date({"-u", "-d", c.text, "+%Y-%m-%dT%H:%M:%SZ"})) << c.text;
    bool known = !c.known;
    LONG offset = 12345;
    t.GetTimeInOriginalTimeZone(known, offset);
    EXPECT_EQ(offset, c.offset) << c.text;
    EXPECT_EQ(known, c.known) << c.text;
  }
  // Read without conversion, the fields stay the wall time of the text.
  std::tm fields{};
  bool known = false;
  LONG offset = 0;
  ASSERT_TRUE(UtcTime::ConvertIso8601StringToTmStructInUtc(Text("2007-03-04T05:06:07+01:30"), fields, known, offset,
                                                            false));
  EXPECT_EQ(fields.tm_hour, 5);
  EXPECT_EQ(fields.tm_min, 6);
  EXPECT_EQ(offset, 90);
}

TEST(UtcTime, MidnightAtTheEndOfADayIsTheNextDay) {
  struct Case {
    const char* text;
    const char* utc;
  } cases[] = {
      {"2007-03-04T24:00:00Z", "2007-03-05T00:00:00Z"},
      {"2007-03-04T24:00Z", "2007-03-05T00:00:00Z"},
      {"2007-12-31T24:00:00Z", "2008-01-01T00:00:00Z"},
      {"2100-02-28T24:00:00Z", "2100-03-01T00:00:00Z"},
      {"2000-02-28T24:00:00+01:00", "2000-02-28T23:00:00Z"},
  };
  for (auto const& c : cases) {
    UtcTime t;
    ASSERT_TRUE(t.SetWithIso8601String(Text(c.text), true)) << c.text;
    EXPECT_EQ(Utf8(t.GetAsIso8601StringInUTC()), c.utc) << c.text;
  }
}

TEST(UtcTime, RefusesMalformedTextAndKeepsItsValue) {
  const char* const bad[] = {
      "1899-12-31T00:00:00Z",  "2007-13-01T00:00:00Z", "2007-00-01T00:00:00Z", "2007-03-00T00:00:00Z",
      "2007-03-32T00:00:00Z",  "2007-03-04T05:60:00Z", "2007-03-04T05:06:60Z", "2007-03-04T25:00:00Z",
      "2007-03-04T24:30:00Z",  "2007-03-04T24:00:01Z", "2007-03-04T05:06:07+24:00", "2007-03-04T05:06:07+01:60",
      "2007-03-04T05:06:07x",  "2007-03-04T05:06:07Zx", "2007-03-04T05:06:07+-01", "2007-03-04T05:06:07+",
      "2007-03-04T05:06:07+1x", "2007-03-04X05:06:07Z", "2007-03-04T05", "2007-03-04", "", "Z",
      "2007-03-04T05:06:07 +01:00", "99999999999-01-01T00:00:00Z", "2007-03-04T05:06:-7Z",
  };
  UtcTime t;
  t.SetWithTime64(1234567890);
  for (const char* text : bad) {
    EXPECT_FALSE(t.SetWithIso8601String(Text(text), true)) << text;
    EXPECT_EQ(t.GetAsTime64(), 1234567890) << text;
  }
  // The text constructor falls back to the current time.
  std::int64_t now = std::time(nullptr);
  UtcTime fallback(Text("2007-13-01T00:00:00Z"));
  EXPECT_LE(std::llabs(fallback.GetAsTime64() - now), 5);
}

TEST(UtcTime, WritesAndReadsLocalTimeUnderSeveralZonesAsGnuDateDoes) {
  // Instants in northern and southern summer and winter, and on leap days.
  const std::int64_t instants[] = {0, 951782400, 1173013567, 1183525567, 1204329599, 1719835200, 4107542400};
  for (const char* zone : kZones) {
    ScopedZone scoped(zone);
    for (std::int64_t at : instants) {
      UtcTime t;
      t.SetWithTime64(at);
      std::string expected = Date({"-d", "@" + std::to_string(at), "+%Y-%m-%dT%H:%M:%S%:z"}, zone);
      if (expected.size() > 6 && expected.compare(expected.size() - 6, 6, "+00:00") == 0)
        expected.replace(expected.size() - 6, 6, "Z");
      EXPECT_EQ(Utf8(t.GetAsIso8601String()), expected) << zone << " @" << at;
      // Reading the text back gives the same instant.
      UtcTime back;
      ASSERT_TRUE(back.SetWithIso8601String(t.GetAsIso8601String(), true)) << zone;
      EXPECT_EQ(back.GetAsTime64(), at) << zone;
    }
    // Text without a zone is the computer's wall time, with the offset in force at that time.
    for (const char* wall : {"2007-07-04 05:06", "2007-01-04 05:06", "2100-02-28 23:59"}) {
      UtcTime t;
      ASSERT_TRUE(t.SetWithIso8601String(Text(wall), true)) << wall;
      EXPECT_EQ(std::to_string(t.GetAsTime64()), Date({"-d", wall, "+%s"}, zone)) << zone << " " << wall;
      bool known = true;
      LONG offset = 0;
      t.GetTimeInOriginalTimeZone(known, offset);
      EXPECT_FALSE(known);
      std::string z = Date({"-d", wall, "+%z"}, zone);  // +hhmm
      LONG expectedOffset = (std::stol(z.substr(1, 2)) * 60 + std::stol(z.substr(3, 2))) * (z[0] == '-' ? -1 : 1);
      EXPECT_EQ(offset, expectedOffset) << zone << " " << wall;
    }
  }
}

TEST(UtcTime, CurrentZoneInformation) {
  struct Case {
    const char* zone;
    LONG hours, minutes;
  } cases[] = {{"UTC", 0, 0}, {"Asia/Kolkata", 5, 30}, {"America/St_Johns", -3, 30}};
  for (auto const& c : cases) {
    ScopedZone scoped(c.zone);
    LONG hours = 99, minutes = 99;
    bool daylight = true;
    UtcTime::GetCurrentTimeZoneInformation(hours, minutes, daylight);
    std::string z = Date({"+%z"}, c.zone);
    LONG expectedHours = std::stol(z.substr(1, 2)) * (z[0] == '-' ? -1 : 1);
    EXPECT_EQ(hours, expectedHours) << c.zone;
    EXPECT_EQ(minutes, std::stol(z.substr(3, 2))) << c.zone;
    EXPECT_EQ(daylight, Date({"+%Z"}, c.zone) == "NDT")
        << c.zone;
  }
}

TEST(UtcTime, DayArithmeticAcrossLeapDaysAnd2100) {
  struct Case {
    const char* start;
    int days;
  } cases[] = {
      {"2024-02-28T12:00:00Z", 1}, {"2024-02-28T12:00:00Z", 2}, {"2100-02-28T12:00:00Z", 1},
      {"2100-03-01T12:00:00Z", -1}, {"2000-02-28T12:00:00Z", 1}, {"1900-02-28T12:00:00Z", 1},
      {"2099-12-31T23:59:59Z", 1}, {"2100-01-01T00:00:00Z", 59}, {"2096-02-29T00:00:00Z", 1461},
  };
  for (auto const& c : cases) {
    UtcTime t;
    ASSERT_TRUE(t.SetWithIso8601String(Text(c.start), true));
    t.ModifyTimeInDays(c.days);
    std::string start = c.start;
    start.replace(start.find('T'), 1, " ");
    start.replace(start.size() - 1, 1, " UTC");
    EXPECT_EQ(Utf8(t.GetAsIso8601StringInUTC()),
              Date({"-u", "-d", start + " " + std::to_string(c.days) + " days", "+%Y-%m-%dT%H:%M:%SZ"}))
        << c.start << " + " << c.days;
  }
  UtcTime t;
  t.SetWithTime64(0);
  t.ModifyTimeInSeconds(59);
  t.ModifyTimeInMinutes(60);
  t.ModifyTimeInHours(-2);
  EXPECT_EQ(Utf8(t.GetAsIso8601StringInUTC()), "1969-12-31T23:00:59Z");
}

// The last second a tm can hold: 31 December of year INT_MAX + 1900.
constexpr std::int64_t kLastTmSecond = 67768036191676799;

// Years beyond the 32-bit range of a year count are written whole, in UTC, in the computer's zone
// and in the dump text, whether they came from a time value or from ISO text.
TEST(UtcTime, WritesTheLargestYearsWhole) {
  ScopedZone zone("UTC");
  UtcTime t;
  t.SetWithTime64(kLastTmSecond);
  EXPECT_EQ(Utf8(t.GetAsIso8601StringInUTC()), "2147485547-12-31T23:59:59Z");
  EXPECT_EQ(Utf8(t.GetAsIso8601String()), "2147485547-12-31T23:59:59Z");
  EXPECT_EQ(Utf8(t.GetDumpDisplayString()), "2147485547-12-31T23:59:59Z [time zone minutes: 0 (unknown)]");
  EXPECT_EQ(t.GetAsTime64(), kLastTmSecond);

  // The reader takes years up to INT_MAX, and no text whose instant the end of the last day or
  // a zone west of UTC carries past them: it could not read its own text back.
  ASSERT_TRUE(t.SetWithIso8601String(Text("2147483647-12-31T23:59:59Z"), true));
  EXPECT_EQ(Utf8(t.GetAsIso8601StringInUTC()), "2147483647-12-31T23:59:59Z");
  ASSERT_TRUE(t.SetWithIso8601String(Text("2147483647-12-31T23:00:00+05:00"), true));
  EXPECT_EQ(Utf8(t.GetAsIso8601StringInUTC()), "2147483647-12-31T18:00:00Z");
  for (const char* text : {"2147483647-12-31T24:00Z", "2147483647-12-31T23:00:00-05:00", "2147483647-12-31T24:00",
                           "2147483648-01-01T00:00Z"}) {
    EXPECT_FALSE(t.SetWithIso8601String(Text(text), true)) << text;
  }
  EXPECT_FALSE(t.SetWithIso8601String(Text("2147483647-12-31T24:00Z"), false));
  EXPECT_EQ(Utf8(t.GetAsIso8601StringInUTC()), "2147483647-12-31T18:00:00Z");
}

// A move beyond the 64-bit seconds or beyond the years of a tm leaves the time as it was.
TEST(UtcTime, MovesThatCannotBeHeldLeaveTheTime) {
  const struct {
    std::int64_t start;
    void (UtcTime::*modify)(std::int64_t);
    std::int64_t n;
    std::int64_t expected;
  } cases[] = {
      {0, &UtcTime::ModifyTimeInDays, INT64_MAX, 0},
      {0, &UtcTime::ModifyTimeInDays, INT64_MIN / 86400 - 1, 0},
      {0, &UtcTime::ModifyTimeInHours, INT64_MAX / 3600 + 1, 0},
      {0, &UtcTime::ModifyTimeInMinutes, INT64_MIN / 60 - 1, 0},
      {kLastTmSecond, &UtcTime::ModifyTimeInSeconds, INT64_MAX, kLastTmSecond},
      {kLastTmSecond, &UtcTime::ModifyTimeInSeconds, 1, kLastTmSecond},  // no year after it in a tm
      {kLastTmSecond, &UtcTime::ModifyTimeInDays, -1, kLastTmSecond - 86400},
      {0, &UtcTime::ModifyTimeInDays, 1000000, 86400000000},
  };
  for (auto const& c : cases) {
    UtcTime t;
    t.SetWithTime64(c.start);
    (t.*c.modify)(c.n);
    EXPECT_EQ(t.GetAsTime64(), c.expected) << c.start << " " << c.n;
  }
}

TEST(UtcTime, OriginalZoneOffsetKeepsTheWallTime) {
  UtcTime t;
  ASSERT_TRUE(t.SetWithIso8601String(Text("2007-03-04T05:06:07Z"), true));
  EXPECT_FALSE(t.SetOriginalTimeZoneOffset(0));  // same offset, already known
  EXPECT_TRUE(t.SetOriginalTimeZoneOffset(60));
  EXPECT_EQ(Utf8(t.GetAsIso8601StringInUTC()), "2007-03-04T04:06:07Z");
  bool known = false;
  LONG offset = 0;
  EXPECT_EQ(Utf8(t.GetAsIso8601StringInOriginalTimeZone(known, offset)), "2007-03-04T05:06:07+01:00");
  EXPECT_TRUE(known);
  EXPECT_EQ(offset, 60);

  UtcTime unknown;
  unknown.SetWithTime64(1000);
  EXPECT_TRUE(unknown.SetOriginalTimeZoneOffset(0));  // same offset, but the zone was unknown
  EXPECT_FALSE(unknown.SetOriginalTimeZoneOffset(0));

  // Offsets below an hour keep their sign in both directions.
  UtcTime small;
  ASSERT_TRUE(small.SetWithIso8601String(Text("2007-03-04T05:06:07-00:30"), true));
  EXPECT_EQ(Utf8(small.GetAsIso8601StringInUTC()), "2007-03-04T05:36:07Z");
  EXPECT_EQ(Utf8(small.GetAsIso8601StringInOriginalTimeZone(known, offset)), "2007-03-04T05:06:07-00:30");
  EXPECT_EQ(offset, -30);
}

TEST(UtcTime, BuildsIso8601Text) {
  std::tm fields{};
  fields.tm_year = 107;
  fields.tm_mon = 2;
  fields.tm_mday = 4;
  fields.tm_hour = 5;
  fields.tm_min = 6;
  fields.tm_sec = 7;
  struct Case {
    LONG hours, minutes;
    const char* expected;
  } cases[] = {{0, 0, "2007-03-04T05:06:07Z"},
               {1, 30, "2007-03-04T05:06:07+01:30"},
               {-5, 0, "2007-03-04T05:06:07-05:00"},
               {-9, -30, "2007-03-04T05:06:07-09:30"},
               {0, -30, "2007-03-04T05:06:07-00:30"}};
  for (auto const& c : cases) EXPECT_EQ(Utf8(UtcTime::BuildIso8601String(fields, c.hours, c.minutes)), c.expected);
}

TEST(UtcTime, ComparisonDumpAndTime64) {
  UtcTime a, b;
  a.SetWithTime64(100);
  b.SetWithTime64(101);
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_FALSE(a == b);
  b.ModifyTimeInSeconds(-1);
  EXPECT_TRUE(a == b);
  ScopedZone zone("UTC");
  EXPECT_EQ(Utf8(a.GetDumpDisplayString()), "1970-01-01T00:01:40Z [time zone minutes: 0 (unknown)]");
  std::tm fields = a.GetTimeInUtc();
  EXPECT_EQ(UtcTime::GetTime64FromUtcTmStruct(fields, 5, 30, true), 100);
}

TEST(UtcTime, KeepsATimeWithinOneDayAfterNow) {
  ScopedZone zone("America/New_York");
  std::int64_t now = std::time(nullptr);
  UtcTime soon;
  soon.SetWithTime64(now + 3600);
  EXPECT_FALSE(soon.EnsureTimeIsWithinOneDayAfterCurrentTime());
  EXPECT_EQ(soon.GetAsTime64(), now + 3600);

  for (std::int64_t shift : {-3 * 86400LL, -3600LL, 5 * 86400LL}) {
    UtcTime t;
    t.SetWithTime64(now + shift);
    std::tm before = t.GetTimeInCurrentTimeZone();
    EXPECT_TRUE(t.EnsureTimeIsWithinOneDayAfterCurrentTime());
    std::int64_t at = t.GetAsTime64();
    EXPECT_GE(at, now - 60);
    EXPECT_LE(at, now + 86400 + 3600);  // a daylight change may lengthen the day
    std::tm after = t.GetTimeInCurrentTimeZone();
    EXPECT_EQ(after.tm_hour, before.tm_hour);
    EXPECT_EQ(after.tm_min, before.tm_min);
    EXPECT_EQ(after.tm_sec, 0);
  }
}

// A time moved to tomorrow keeps its wall-clock hour and minute across a daylight-saving change:
// tomorrow is one calendar day later, not 86,400 seconds.
TEST(UtcTime, MovesToTomorrowByOneCalendarDayAcrossDaylightChanges) {
  struct Case {
    char const* zone;
    char const* now;       // the clock, local wall time
    char const* time;      // the time to keep within a day, local wall time
    char const* expected;  // where it ends, local wall time
  } cases[] = {
      {"Europe/Berlin", "2026-03-28 12:00", "2026-03-31 10:30", "2026-03-29 10:30"},     // 23-hour day
      {"Europe/Berlin", "2026-10-24 12:00", "2026-10-27 10:30", "2026-10-25 10:30"},     // 25-hour day
      {"America/New_York", "2026-03-07 12:00", "2026-03-10 10:30", "2026-03-08 10:30"},
      {"America/New_York", "2026-10-31 12:00", "2026-11-03 10:30", "2026-11-01 10:30"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.now);
    std::int64_t now = tlm::testing::InstantInZone(c.now, c.zone);
    std::int64_t at = tlm::testing::InstantInZone(c.time, c.zone);
    std::int64_t expected = tlm::testing::InstantInZone(c.expected, c.zone);
    ScopedZone zone(c.zone);
    ScopedSettableClock clock(now);
    UtcTime t;
    t.SetWithTime64(at);
    EXPECT_TRUE(t.EnsureTimeIsWithinOneDayAfterCurrentTime());
    EXPECT_EQ(t.GetAsTime64(), expected);
  }
}

TEST(UtcTime, LockedConversions) {
  std::tm out{};
  std::time_t t = 86400;
  std::int64_t t64 = 4107542400;
  EXPECT_FALSE(C_ThreadSafe_gmtime(nullptr, &out));
  EXPECT_FALSE(C_ThreadSafe_gmtime(&t, nullptr));
  EXPECT_FALSE(C_ThreadSafe_localtime64(nullptr, &out));
  EXPECT_EQ(C_ThreadSafe_mktime(nullptr), 0);
  EXPECT_EQ(C_ThreadSafe_mktime64(nullptr), 0);
  ASSERT_TRUE(C_ThreadSafe_gmtime(&t, &out));
  EXPECT_EQ(out.tm_mday, 2);
  ASSERT_TRUE(C_ThreadSafe_gmtime64(&t64, &out));
  EXPECT_EQ(out.tm_year, 200);
  EXPECT_EQ(out.tm_mon, 2);  // 2100-03-01: no 29 February in 2100
  EXPECT_EQ(out.tm_mday, 1);
  ScopedZone zone("Asia/Kolkata");
  ASSERT_TRUE(C_ThreadSafe_localtime(&t, &out));
  EXPECT_EQ(out.tm_hour, 5);
  EXPECT_EQ(out.tm_min, 30);
  EXPECT_EQ(C_ThreadSafe_mktime(&out), t);
  EXPECT_EQ(C_ThreadSafe_mktime64(&out), 86400);

  // Many threads at once each get their own value back.
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([i, &wrong] {
      for (int k = 0; k < 2000; ++k) {
        std::int64_t value = static_cast<std::int64_t>(i) * 86400 * 400 + k;
        std::tm fields{};
        if (!UtcTime::ThreadSafe_gmtime64(&value, &fields) || fields.tm_sec != k % 60) ++wrong[i];
        if (!UtcTime::ThreadSafe_localtime64(&value, &fields) || fields.tm_sec != k % 60) ++wrong[i];
      }
    });
  for (auto& th : threads) th.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}

TEST(UtcTime, FormatsWithStrftime) {
  UtcTime t;
  ASSERT_TRUE(t.SetWithIso8601String(Text("2007-03-04T05:06:07Z"), true));
  struct Case {
    const char16_t* format;
    const char* expected;
  } cases[] = {
      {u"%Y-%m-%dT%H:%M:%S", "2007-03-04T05:06:07"},
      {u"%#I%p", "5AM"},
      {u"%#I:%M%p", "5:06AM"},
      {u"%#d.%#m.%y", "4.3.07"},
      {u"100%% %#p", "100% AM"},
      {u"", ""},
  };
  for (auto const& c : cases) EXPECT_EQ(Utf8(t.FormatTimeInUtc(CXString(c.format))), c.expected) << c.expected;
  EXPECT_EQ(Utf8(t.FormatTimeInOriginalTimeZone(CXString(u"%H"))), "05");
  // More than fits in 260 characters gives the empty text.
  EXPECT_EQ(Utf8(t.FormatTimeInUtc(CXString(u'x', 300))), "");
}

TEST(XDateTime, LeapYearsFollowTheGregorianRule) {
  struct Case {
    int year, month, days;
  } cases[] = {
      {2100, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2400, 2, 29},
      {2023, 1, 31}, {2023, 4, 30}, {2023, 12, 31}, {2023, 0, -1}, {2023, 13, -1},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(XDateTime::XDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    if (c.month == 2) {
      EXPECT_EQ(XDateTime::XIsLeapYear(c.year), c.days == 29 ? 1 : 0) << c.year;
    }
  }
}

TEST(XDateTime, AddOneDayAcrossMonthsYearsAndLeapDays) {
  const char* const starts[] = {"2024-02-28", "2024-02-29", "2100-02-28", "2000-02-28",
                                "2023-12-31", "2023-04-30", "1900-02-28", "2023-06-15"};
  for (const char* start : starts) {
    std::tm fields{};
    fields.tm_year = std::atoi(start) - 1900;
    fields.tm_mon = std::atoi(start + 5) - 1;
    fields.tm_mday = std::atoi(start + 8);
    XDateTime d(fields);
    EXPECT_EQ(d.AddOneDay(), 1);
    std::tm const& r = d.GetTimeStruct();
    char got[64];
    std::snprintf(got, sizeof got, "%04d-%02d-%02d %d %03d", r.tm_year + 1900, r.tm_mon + 1, r.tm_mday, r.tm_wday,
                  r.tm_yday + 1);
    EXPECT_EQ(got, Date({"-u", "-d", std::string(start) + " +1 day", "+%Y-%m-%d %w %j"})) << start;
  }
}

// Fields at the ends of what a tm holds: the day after is computed without overflow, and the last
// day of the last year has none.
TEST(XDateTime, AddOneDayAtTheEndsOfTheFields) {
  const struct {
    int year, month, day;  // tm_year, tm_mon, tm_mday
    int answer;
    int nextYear, nextMonth, nextDay;
  } cases[] = {
      {INT_MAX, 11, 31, 0, INT_MAX, 11, 31},
      {INT_MAX, 11, 30, 1, INT_MAX, 11, 31},
      {INT_MAX - 1, 11, 31, 1, INT_MAX, 0, 1},
      {INT_MAX, 0, INT_MAX, 1, INT_MAX, 1, 1},  // a day beyond the month moves to the next month
      {INT_MIN, 0, 1, 1, INT_MIN, 0, 2},
  };
  for (auto const& c : cases) {
    std::tm fields{};
    fields.tm_year = c.year;
    fields.tm_mon = c.month;
    fields.tm_mday = c.day;
    XDateTime d(fields);
    EXPECT_EQ(d.AddOneDay(), c.answer) << c.year << "-" << c.month << "-" << c.day;
    std::tm const& r = d.GetTimeStruct();
    EXPECT_EQ(r.tm_year, c.nextYear);
    EXPECT_EQ(r.tm_mon, c.nextMonth);
    EXPECT_EQ(r.tm_mday, c.nextDay);
  }
}

TEST(XDateTime, TimeValues) {
  XDateTime d;
  EXPECT_FALSE(d.SetTime(0));
  EXPECT_FALSE(d.SetTimeAsLocalTime(0));
  ASSERT_TRUE(d.SetTime(86400 + 3661));
  EXPECT_EQ(d.GetTimeStruct().tm_mday, 2);
  EXPECT_EQ(d.GetTimeStruct().tm_hour, 1);
  ScopedZone zone("Pacific/Chatham");
  XDateTime local(static_cast<std::int64_t>(1183525567));
  EXPECT_EQ(local.GetTimeStruct().tm_hour, 17);
  EXPECT_EQ(local.GetTimeStruct().tm_min, 51);
  EXPECT_EQ(local.GetTimeInUTC(), 1183525567);
  EXPECT_EQ(Utf8(local.FormatTime(CXString(u"%H:%M"))), "17:51");
  std::tm now = XDateTime::GetTickCount();
  std::int64_t seconds = XDateTime(now).GetTimeInUTC();
  EXPECT_LE(std::llabs(seconds - std::time(nullptr)), 5);
}

// The time classes read the current time from one settable clock.
TEST(SettableClockTest, UtcTimeAndXDateTimeReadTheSetMoment) {
  std::int64_t const moment = 1700000000;  // 2023-11-14 22:13:20 UTC
  {
    ScopedSettableClock clock(moment);
    EXPECT_TRUE(SettableClock::IsSet());
    EXPECT_EQ(UtcTime().GetAsTime64(), moment);
    UtcTime later;
    later.SetToCurrentTime();
    EXPECT_EQ(later.GetAsTime64(), moment);
    std::tm expected{};
    std::int64_t copy = moment;
    ASSERT_TRUE(UtcTime::ThreadSafe_localtime64(&copy, &expected));
    std::tm const now = XDateTime::GetTickCount();
    EXPECT_EQ(now.tm_year, expected.tm_year);
    EXPECT_EQ(now.tm_yday, expected.tm_yday);
    EXPECT_EQ(now.tm_sec, expected.tm_sec);
  }
  EXPECT_FALSE(SettableClock::IsSet());
  std::int64_t const system = static_cast<std::int64_t>(std::time(nullptr));
  EXPECT_LE(std::llabs(SettableClock::Now() - system), 2);
  SettableClock::Set(std::numeric_limits<std::int64_t>::min());  // the earliest moment stays a set one
  EXPECT_TRUE(SettableClock::IsSet());
  SettableClock::Clear();
}
