// Local time and time zones: FileTimeToLocalFileTime and back, SystemTimeToTzSpecificLocalTime
// and back, GetTimeZoneInformation, all from the TZ of the process.
#include "kernel/TimeZone.h"

#include <time.h>

#include <algorithm>
#include <optional>

#include "kernel/Calendar.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {

std::int64_t LocalOffsetSeconds(std::int64_t unixSeconds, bool* daylight, std::string* abbreviation) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm fields {};
  if (!localtime_r(&t, &fields)) return 0;
  if (daylight) *daylight = fields.tm_isdst > 0;
  if (abbreviation) *abbreviation = fields.tm_zone ? fields.tm_zone : "";
  return fields.tm_gmtoff;
}

namespace {

constexpr std::int64_t kMaxTicks = INT64_MAX;

// Ticks shifted by a number of seconds or minutes; false when the result leaves the FILETIME range.
bool Shift(std::uint64_t ticks, std::int64_t delta, std::uint64_t& out) {
  std::int64_t base = static_cast<std::int64_t>(ticks);
  if ((delta > 0 && base > kMaxTicks - delta) || base + delta < 0) return false;
  out = static_cast<std::uint64_t>(base + delta);
  return true;
}

int YearOf(std::uint64_t ticks) {
  SYSTEMTIME t{};
  TicksToSystemTime(ticks, t);
  return t.wYear;
}

// The local ticks at which a TIME_ZONE_INFORMATION transition happens in `year`: the day-in-month
// form (wYear 0: wDay is the week 1-5, 5 meaning the last) or a fixed date.
bool RuleTicks(const SYSTEMTIME& rule, int year, std::uint64_t& ticks) {
  if (rule.wMonth < 1 || rule.wMonth > 12) return false;
  SYSTEMTIME t = rule;
  t.wYear = static_cast<WORD>(year);
  if (rule.wYear == 0) {
    if (rule.wDay < 1 || rule.wDay > 5 || rule.wDayOfWeek > 6) return false;
    int day = 1 + (rule.wDayOfWeek - DayOfWeek(year, rule.wMonth, 1) + 7) % 7 + (rule.wDay - 1) * 7;
    while (day > DaysInMonth(year, rule.wMonth)) day -= 7;
    t.wDay = static_cast<WORD>(day);
  }
  return SystemTimeToTicks(t, ticks);
}

bool HasDaylight(const TIME_ZONE_INFORMATION& zone) {
  return zone.DaylightDate.wMonth != 0 && zone.StandardDate.wMonth != 0;
}

// Whether daylight time is in effect at `ticks` (UTC when `utc`, else local standard/daylight
// wall time as the rules are written); false with `valid` cleared for malformed rules.
bool InDaylight(const TIME_ZONE_INFORMATION& zone, std::uint64_t ticks, bool utc, bool& valid) {
  valid = true;
  if (!HasDaylight(zone)) return false;
  std::uint64_t guess = ticks;
  if (utc) Shift(ticks, -std::int64_t{zone.Bias} * kTicksPerMinute, guess);
  int year = YearOf(guess);
  std::uint64_t start = 0, end = 0;
  if (!RuleTicks(zone.DaylightDate, year, start) || !RuleTicks(zone.StandardDate, year, end)) {
    valid = false;
    return false;
  }
  if (utc) {
    // The daylight date is written in standard time, the standard date in daylight time.
    Shift(start, std::int64_t{zone.Bias + zone.StandardBias} * kTicksPerMinute, start);
    Shift(end, std::int64_t{zone.Bias + zone.DaylightBias} * kTicksPerMinute, end);
  }
  return start < end ? (ticks >= start && ticks < end) : (ticks >= start || ticks < end);
}

// Local ticks of UTC ticks under the process's zone, with the zone's rules of that instant.
bool ProcessUtcToLocal(std::uint64_t utc, std::uint64_t& local) {
  std::int64_t offset = LocalOffsetSeconds(TicksToUnixSeconds(utc));
  return Shift(utc, offset * kTicksPerSecond, local);
}

// UTC ticks of local ticks under the process's zone. A wall time that occurs twice (daylight
// time ending) is read as its first occurrence; one that is skipped (daylight time starting) is
// read with the standard offset.
bool ProcessLocalToUtc(std::uint64_t local, std::uint64_t& utc) {
  const std::int64_t wall = TicksToUnixSeconds(local);
  // The offsets in force within a day of the instant: at most the two around one transition.
  const std::int64_t guess = wall - LocalOffsetSeconds(wall);
  const std::int64_t candidates[] = {LocalOffsetSeconds(guess - 86'400), LocalOffsetSeconds(guess),
                                     LocalOffsetSeconds(guess + 86'400)};
  std::optional<std::int64_t> fitting;
  std::int64_t smallest = candidates[0];
  for (std::int64_t offset : candidates) {
    smallest = std::min(smallest, offset);
    if (LocalOffsetSeconds(wall - offset) == offset && (!fitting || offset > *fitting)) fitting = offset;
  }
  return Shift(local, -fitting.value_or(smallest) * kTicksPerSecond, utc);
}

// One reading of the zone: offset, daylight flag and abbreviation at a Unix time.
struct Reading {
  std::int64_t offset = 0;
  bool daylight = false;
  std::string abbreviation;
};

Reading ReadZone(std::int64_t unixSeconds) {
  Reading r;
  r.offset = LocalOffsetSeconds(unixSeconds, &r.daylight, &r.abbreviation);
  return r;
}

// The first second in (before, after] whose offset differs from the one at `before`.
std::int64_t FindChange(std::int64_t before, std::int64_t after) {
  std::int64_t offset = LocalOffsetSeconds(before);
  while (after - before > 1) {
    std::int64_t middle = before + (after - before) / 2;
    if (LocalOffsetSeconds(middle) == offset)
      before = middle;
    else
      after = middle;
  }
  return after;
}

// A transition as TIME_ZONE_INFORMATION writes it: the local wall time just before it, in the
// recurring day-in-month form (week 5 when the day is the month's last such weekday).
SYSTEMTIME RuleOf(std::int64_t transition, std::int64_t offsetBefore) {
  SYSTEMTIME t{};
  TicksToSystemTime(UnixSecondsToTicks(transition + offsetBefore), t);
  int year = t.wYear;
  WORD week = static_cast<WORD>((t.wDay - 1) / 7 + 1);
  if (t.wDay + 7 > DaysInMonth(year, t.wMonth)) week = 5;
  t.wYear = 0;
  t.wDay = week;
  t.wMilliseconds = 0;
  return t;
}

void CopyName(WCHAR (&target)[32], const std::string& name) {
  std::u16string text = Utf8ToUtf16(name);
  std::size_t n = std::min<std::size_t>(text.size(), 31);
  text.copy(target, n);
  target[n] = 0;
}

// The year's transitions of the process's zone, found by sampling each day and narrowing to the second.
struct YearRules {
  std::optional<Reading> standard, daylight;
  std::optional<std::int64_t> toDaylight, toStandard;
};

YearRules ScanYear(int year) {
  SYSTEMTIME first{static_cast<WORD>(year), 1, 0, 1, 0, 0, 0, 0};
  std::uint64_t ticks = 0;
  SystemTimeToTicks(first, ticks);
  const std::int64_t start = TicksToUnixSeconds(ticks) - 86'400;
  const std::int64_t end = start + 368 * 86'400;
  YearRules rules;
  Reading previous = ReadZone(start);
  for (std::int64_t t = start + 86'400; t <= end; t += 86'400) {
    Reading now = ReadZone(t);
    (now.daylight ? rules.daylight : rules.standard).emplace(now);
    if (now.offset != previous.offset) {
      std::int64_t at = FindChange(t - 86'400, t);
      if (now.daylight && !previous.daylight && !rules.toDaylight) rules.toDaylight = at;
      if (!now.daylight && previous.daylight && !rules.toStandard) rules.toStandard = at;
    }
    previous = now;
  }
  return rules;
}

}  // namespace
}  // namespace tlm::platform

using namespace tlm::platform;

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  // Windows applies the bias in effect now, not the one of the converted instant.
  tzset();
  std::uint64_t local = 0;
  if (!lpFileTime || !lpLocalFileTime ||
      !Shift(FileTimeToTicks(*lpFileTime), LocalOffsetSeconds(time(nullptr)) * kTicksPerSecond, local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpLocalFileTime = TicksToFileTime(local);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  tzset();
  std::uint64_t utc = 0;
  if (!lpLocalFileTime || !lpFileTime ||
      !Shift(FileTimeToTicks(*lpLocalFileTime), -LocalOffsetSeconds(time(nullptr)) * kTicksPerSecond, utc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFileTime = TicksToFileTime(utc);
  return TRUE;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                     const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime) {
  std::uint64_t utc = 0, local = 0;
  bool ok = lpUniversalTime && lpLocalTime && SystemTimeToTicks(*lpUniversalTime, utc);
  if (ok && !lpTimeZoneInformation) {
    tzset();
    ok = ProcessUtcToLocal(utc, local);
  } else if (ok) {
    const TIME_ZONE_INFORMATION& zone = *lpTimeZoneInformation;
    bool valid = true;
    bool daylight = InDaylight(zone, utc, true, valid);
    LONG bias = zone.Bias + (daylight ? zone.DaylightBias : zone.StandardBias);
    ok = valid && Shift(utc, -std::int64_t{bias} * kTicksPerMinute, local);
  }
  if (!ok || !TicksToSystemTime(local, *lpLocalTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                     const SYSTEMTIME* lpLocalTime, LPSYSTEMTIME lpUniversalTime) {
  std::uint64_t local = 0, utc = 0;
  bool ok = lpLocalTime && lpUniversalTime && SystemTimeToTicks(*lpLocalTime, local);
  if (ok && !lpTimeZoneInformation) {
    tzset();
    ok = ProcessLocalToUtc(local, utc);
  } else if (ok) {
    const TIME_ZONE_INFORMATION& zone = *lpTimeZoneInformation;
    bool valid = true;
    bool daylight = InDaylight(zone, local, false, valid);
    LONG bias = zone.Bias + (daylight ? zone.DaylightBias : zone.StandardBias);
    ok = valid && Shift(local, std::int64_t{bias} * kTicksPerMinute, utc);
  }
  if (!ok || !TicksToSystemTime(utc, *lpUniversalTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation) {
  if (!lpTimeZoneInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  tzset();
  TIME_ZONE_INFORMATION& zone = *lpTimeZoneInformation;
  zone = TIME_ZONE_INFORMATION{};
  const std::int64_t now = time(nullptr);
  const Reading current = ReadZone(now);
  SYSTEMTIME today{};
  TicksToSystemTime(UnixSecondsToTicks(now + current.offset), today);
  YearRules rules = ScanYear(today.wYear);
  if (!rules.standard || !rules.daylight || !rules.toDaylight || !rules.toStandard) {
    zone.Bias = static_cast<LONG>(-current.offset / 60);
    CopyName(zone.StandardName, current.abbreviation);
    CopyName(zone.DaylightName, current.abbreviation);
    return TIME_ZONE_ID_UNKNOWN;
  }
  zone.Bias = static_cast<LONG>(-rules.standard->offset / 60);
  zone.StandardBias = 0;
  zone.DaylightBias = static_cast<LONG>(-(rules.daylight->offset - rules.standard->offset) / 60);
  CopyName(zone.StandardName, rules.standard->abbreviation);
  CopyName(zone.DaylightName, rules.daylight->abbreviation);
  zone.DaylightDate = RuleOf(*rules.toDaylight, rules.standard->offset);
  zone.StandardDate = RuleOf(*rules.toStandard, rules.daylight->offset);
  return current.daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}
