// Time: clocks, FILETIME/SYSTEMTIME conversions, local time and time zones checked against GNU date.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KernelTestSupport.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"

using tlm::testing::RunCapture;
using tlm::testing::ScopedTz;
using tlm::testing::TempRoot;

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;

FILETIME Ft(std::uint64_t ticks) { return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }
std::uint64_t Ticks(const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

SYSTEMTIME UtcOfUnix(std::int64_t seconds) {
  SYSTEMTIME t{};
  FILETIME ft = Ft(static_cast<std::uint64_t>(kUnixEpochTicks + seconds * kTicksPerSecond));
  FileTimeToSystemTime(&ft, &t);
  return t;
}

std::string Format(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) { return Format(a) == Format(b) && a.wMilliseconds == b.wMilliseconds; }

// GNU date's local time of each Unix time under a zone, "YYYY-MM-DD hh:mm:ss" a line.
std::vector<std::string> DateLocalTimes(const char* zone, const std::vector<std::int64_t>& instants,
                                        const std::filesystem::path& folder) {
  std::filesystem::path input = folder / "instants";
  {
    std::ofstream out(input);
    for (auto t : instants) out << '@' << t << '\n';
  }
  std::istringstream lines(RunCapture({"date", "-f", input.string(), "+%Y-%m-%d %H:%M:%S"}, {std::string("TZ=") + zone}));
  std::vector<std::string> out;
  for (std::string line; std::getline(lines, line);) out.push_back(line);
  return out;
}

bool ZoneInstalled(const char* zone) {
  return std::string(zone) == "UTC" || std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / zone);
}

const char* const kZones[] = {"UTC", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe"};

}  // namespace

TEST(Time, FileTimeAndSystemTimeConvertExactly) {
  TempRoot root;
  struct Case {
    SYSTEMTIME time;  // with its day of the week
    std::uint64_t ticks;
  } cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000},  // a leap day (divisible by 400)
      {{2100, 2, 0, 28, 23, 59, 59, 999}, 157520159999990000},  // 2100 is no leap year ...
      {{2100, 3, 1, 1, 0, 0, 0, 0}, 157520160000000000},        // ... so March follows February 28
      {{9999, 12, 5, 31, 23, 59, 59, 999}, 2650467743999990000},
  };
  for (const auto& c : cases) {
    SYSTEMTIME time{};
    FILETIME ft = Ft(c.ticks);
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &time)) << c.ticks;
    EXPECT_TRUE(SameTime(time, c.time)) << Format(time) << " for " << c.ticks;
    EXPECT_EQ(time.wDayOfWeek, c.time.wDayOfWeek) << Format(time);
    SYSTEMTIME anyWeekday = c.time;
    anyWeekday.wDayOfWeek = 6;  // ignored on the way in
    ASSERT_TRUE(SystemTimeToFileTime(&anyWeekday, &ft)) << Format(c.time);
    EXPECT_EQ(Ticks(ft), c.ticks) << Format(c.time);
  }
  // 100 ns below a millisecond are dropped by SYSTEMTIME, not rounded.
  SYSTEMTIME time{};
  FILETIME ft = Ft(125963012967899999);
  FileTimeToSystemTime(&ft, &time);
  EXPECT_EQ(time.wMilliseconds, 789);
  // The largest FILETIME Windows converts, and the first it refuses.
  ft = Ft(0x7FFFFFFFFFFFFFFF);
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &time));
  EXPECT_TRUE(SameTime(time, SYSTEMTIME{30828, 9, 4, 14, 2, 48, 5, 477})) << Format(time);
  EXPECT_EQ(time.wDayOfWeek, 4);
  ft = Ft(0x8000000000000000);
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&ft, &time));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Time, SystemTimeToFileTimeRefusesInvalidFields) {
  TempRoot root;
  struct Case {
    const char* what;
    SYSTEMTIME time;
  } cases[] = {
      {"year 1600", {1600, 12, 0, 31, 0, 0, 0, 0}},  {"year 30828", {30828, 1, 0, 1, 0, 0, 0, 0}},
      {"month 0", {2024, 0, 0, 1, 0, 0, 0, 0}},      {"month 13", {2024, 13, 0, 1, 0, 0, 0, 0}},
      {"day 0", {2024, 5, 0, 0, 0, 0, 0, 0}},        {"April 31", {2024, 4, 0, 31, 0, 0, 0, 0}},
      {"2100-02-29", {2100, 2, 0, 29, 0, 0, 0, 0}},  {"2000-02-30", {2000, 2, 0, 30, 0, 0, 0, 0}},
      {"hour 24", {2024, 5, 0, 1, 24, 0, 0, 0}},     {"minute 60", {2024, 5, 0, 1, 0, 60, 0, 0}},
      {"second 60", {2024, 5, 0, 1, 0, 0, 60, 0}},   {"1000 ms", {2024, 5, 0, 1, 0, 0, 0, 1000}},
  };
  for (const auto& c : cases) {
    FILETIME ft{1, 1};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&c.time, &ft)) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
    SYSTEMTIME out{};
    EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(nullptr, &c.time, &out)) << c.what;
  }
  SYSTEMTIME leap{2024, 2, 0, 29, 0, 0, 0, 0};
  FILETIME ft{};
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
}

TEST(Time, CompareFileTime) {
  TempRoot root;
  struct Case {
    std::uint64_t a, b;
    LONG answer;
  } cases[] = {{1, 2, -1}, {2, 1, 1}, {5, 5, 0}, {0x100000000, 0xFFFFFFFF, 1}, {0xFFFFFFFF, 0x100000000, -1}};
  for (const auto& c : cases) {
    FILETIME a = Ft(c.a), b = Ft(c.b);
    EXPECT_EQ(CompareFileTime(&a, &b), c.answer) << c.a << " vs " << c.b;
  }
}

TEST(Time, ClocksAgreeWithTheSystemAndAdvance) {
  TempRoot root;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  std::int64_t seconds = (static_cast<std::int64_t>(Ticks(now)) - kUnixEpochTicks) / kTicksPerSecond;
  EXPECT_LE(std::llabs(seconds - static_cast<std::int64_t>(std::time(nullptr))), 2);
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  std::time_t t = std::time(nullptr);
  std::tm gm{};
  gmtime_r(&t, &gm);
  EXPECT_EQ(utc.wYear, gm.tm_year + 1900);
  EXPECT_EQ(utc.wDayOfWeek, gm.tm_wday);

  LARGE_INTEGER frequency{}, before{}, after{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 10'000'000);
  ULONGLONG tick = GetTickCount64();
  DWORD tick32 = GetTickCount();
  QueryPerformanceCounter(&before);
  Sleep(50);
  QueryPerformanceCounter(&after);
  EXPECT_GE(after.QuadPart - before.QuadPart, 50 * 10'000);
  EXPECT_GE(GetTickCount64() - tick, 49u);
  EXPECT_GE(static_cast<DWORD>(GetTickCount() - tick32), 49u);
  EXPECT_EQ(SleepEx(1, TRUE), 0u);
}

TEST(Time, LocalTimeOfEveryZoneMatchesGnuDate) {
  TempRoot root;
  const std::vector<std::int64_t> instants = {
      0,          951827696,  1710053999, 1710054000, 1730613599, 1730613600,  1712415599,
      1712415600, 1728142199, 1728142200, 4107542400, -1000000000, std::time(nullptr)};
  for (const char* zone : kZones) {
    if (!ZoneInstalled(zone)) continue;
    auto expected = DateLocalTimes(zone, instants, root.Path());
    ASSERT_EQ(expected.size(), instants.size()) << zone;
    ScopedTz tz(zone);
    for (std::size_t i = 0; i < instants.size(); ++i) {
      SYSTEMTIME utc = UtcOfUnix(instants[i]), local{}, back{};
      ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
      EXPECT_EQ(Format(local), expected[i]) << zone << " @" << instants[i];
      // Back to UTC, except for the second reading of a repeated hour (it answers the first).
      ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &back));
      bool repeated = (std::string(zone) == "America/New_York" && instants[i] == 1730613600) ||
                      (std::string(zone) == "Australia/Lord_Howe" && instants[i] == 1712415600);
      if (!repeated) {
        EXPECT_EQ(Format(back), Format(utc)) << zone << " @" << instants[i];
      }
    }
  }
}

TEST(Time, RepeatedAndSkippedWallTimes) {
  TempRoot root;
  if (!ZoneInstalled("America/New_York")) GTEST_SKIP();
  ScopedTz tz("America/New_York");
  struct Case {
    SYSTEMTIME local;
    std::string utc;
  } cases[] = {
      {{2024, 11, 0, 3, 1, 30, 0, 0}, "2024-11-03 05:30:00"},  // twice that night: the first, daylight reading
      {{2024, 3, 0, 10, 2, 30, 0, 0}, "2024-03-10 07:30:00"},  // skipped that night: read as standard time
  };
  for (const auto& c : cases) {
    SYSTEMTIME utc{};
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &c.local, &utc));
    EXPECT_EQ(Format(utc), c.utc);
  }
}

TEST(Time, TimeZoneInformationDescribesTheZone) {
  TempRoot root;
  struct Case {
    const char* zone;
    LONG bias;
    LONG daylightBias;
    SYSTEMTIME daylightDate;  // month, weekday, week (5 = last), hour, minute
    SYSTEMTIME standardDate;
    const char16_t* standardName;
    const char16_t* daylightName;
  } cases[] = {
      {"UTC", 0, 0, {}, {}, u"UTC", u"UTC"},
      {"Asia/Kolkata", -330, 0, {}, {}, u"IST", u"IST"},
      {"America/New_York", 300, -60, {0, 3, 0, 2, 2, 0, 0, 0}, {0, 11, 0, 1, 2, 0, 0, 0}, u"EST", u"EDT"},
      {"Australia/Lord_Howe", -630, -30, {0, 10, 0, 1, 2, 0, 0, 0}, {0, 4, 0, 1, 2, 0, 0, 0}, u"+1030", u"+11"},
  };
  for (const auto& c : cases) {
    if (!ZoneInstalled(c.zone)) continue;
    ScopedTz tz(c.zone);
    TIME_ZONE_INFORMATION info{};
    DWORD answer = GetTimeZoneInformation(&info);
    EXPECT_EQ(info.Bias, c.bias) << c.zone;
    EXPECT_EQ(info.StandardBias, 0) << c.zone;
    EXPECT_EQ(info.DaylightBias, c.daylightBias) << c.zone;
    EXPECT_EQ(std::u16string(info.StandardName), c.standardName) << c.zone;
    EXPECT_EQ(std::u16string(info.DaylightName), c.daylightName) << c.zone;
    for (auto [got, want] : {std::pair{info.DaylightDate, c.daylightDate}, std::pair{info.StandardDate, c.standardDate}}) {
      EXPECT_EQ(got.wYear, 0) << c.zone;
      EXPECT_EQ(got.wMonth, want.wMonth) << c.zone;
      EXPECT_EQ(got.wDayOfWeek, want.wDayOfWeek) << c.zone;
      EXPECT_EQ(got.wDay, want.wDay) << c.zone;
      EXPECT_EQ(got.wHour, want.wHour) << c.zone;
      EXPECT_EQ(got.wMinute, want.wMinute) << c.zone;
    }
    // Standard or daylight now, as GNU date sees the current offset.
    std::string offset = RunCapture({"date", "+%z"}, {std::string("TZ=") + c.zone});
    int minutes = (offset[0] == '-' ? -1 : 1) * (std::stoi(offset.substr(1, 2)) * 60 + std::stoi(offset.substr(3, 2)));
    DWORD expected = c.daylightBias == 0                           ? TIME_ZONE_ID_UNKNOWN
                     : minutes == -(c.bias + c.daylightBias) ? TIME_ZONE_ID_DAYLIGHT
                                                                 : TIME_ZONE_ID_STANDARD;
    EXPECT_EQ(answer, expected) << c.zone;
  }
  EXPECT_EQ(GetTimeZoneInformation(nullptr), TIME_ZONE_ID_INVALID);
}

TEST(Time, RulesOfTimeZoneInformationAgreeWithTheZoneThroughTheYear) {
  TempRoot root;
  for (const char* zone : kZones) {
    if (!ZoneInstalled(zone)) continue;
    ScopedTz tz(zone);
    TIME_ZONE_INFORMATION info{};
    GetTimeZoneInformation(&info);
    SYSTEMTIME today{};
    GetSystemTime(&today);
    SYSTEMTIME january{today.wYear, 1, 0, 2, 0, 0, 0, 0};
    FILETIME start{};
    SystemTimeToFileTime(&january, &start);
    std::int64_t first = (static_cast<std::int64_t>(Ticks(start)) - kUnixEpochTicks) / kTicksPerSecond;
    int mismatches = 0;
    // Every half hour and the second before it, through the year (transitions fall on them).
    for (std::int64_t t = first; t < first + 362 * 86400 && mismatches < 5; t += 1800) {
      for (std::int64_t instant : {t - 1, t}) {
        SYSTEMTIME utc = UtcOfUnix(instant), byZone{}, byRules{}, back{}, backByRules{};
        SystemTimeToTzSpecificLocalTime(nullptr, &utc, &byZone);
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&info, &utc, &byRules));
        if (!SameTime(byZone, byRules)) {
          ++mismatches;
          ADD_FAILURE() << zone << " @" << instant << ": " << Format(byRules) << " instead of " << Format(byZone);
        }
        // Where the wall time is unique, the rules lead back to the same instant.
        TzSpecificLocalTimeToSystemTime(nullptr, &byZone, &back);
        ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&info, &byZone, &backByRules));
        if (SameTime(back, utc) && !SameTime(backByRules, utc)) {
          ++mismatches;
          ADD_FAILURE() << zone << " @" << instant << ": back to " << Format(backByRules);
        }
      }
    }
  }
}

TEST(Time, LocalFileTimeUsesTheCurrentBias) {
  TempRoot root;
  if (!ZoneInstalled("Asia/Kolkata")) GTEST_SKIP();
  ScopedTz tz("Asia/Kolkata");
  FILETIME utc = Ft(133'000'000'000'000'000), local{}, back{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(Ticks(local) - Ticks(utc), 19800ull * kTicksPerSecond);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(Ticks(back), Ticks(utc));
  FILETIME early = Ft(1000);
  EXPECT_FALSE(LocalFileTimeToFileTime(&early, &back));  // before 1601
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  SYSTEMTIME systemTime{}, localTime{};
  GetSystemTime(&systemTime);
  GetLocalTime(&localTime);
  FILETIME a{}, b{};
  SystemTimeToFileTime(&systemTime, &a);
  SystemTimeToFileTime(&localTime, &b);
  std::int64_t difference = static_cast<std::int64_t>(Ticks(b) - Ticks(a)) / kTicksPerSecond;
  EXPECT_NEAR(static_cast<double>(difference), 19800.0, 2.0);
}
