// Conversions between tick counts and calendar fields in the proleptic Gregorian calendar.
#include "kernel/Calendar.h"

namespace tlm::platform {
namespace {

// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochDays = 134'774;
constexpr int kMaxYear = 30827;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days since 1970-01-01 of a civil date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The civil date of days since 1970-01-01 (civil_from_days).
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

}  // namespace

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeap(year)) return 29;
  return kDays[month - 1];
}

int DayOfWeek(int year, int month, int day) {
  // 1970-01-01 was a Thursday.
  std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

bool TicksToSystemTime(std::uint64_t ticks, SYSTEMTIME& time) {
  if (ticks >= (std::uint64_t{1} << 63)) return false;
  const std::uint64_t days = ticks / kTicksPerDay;
  std::uint64_t rest = ticks % kTicksPerDay;
  int year = 0, month = 0, day = 0;
  CivilFromDays(static_cast<std::int64_t>(days) - kUnixEpochDays, year, month, day);
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  time.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  rest %= 3600 * kTicksPerSecond;
  time.wMinute = static_cast<WORD>(rest / kTicksPerMinute);
  rest %= kTicksPerMinute;
  time.wSecond = static_cast<WORD>(rest / kTicksPerSecond);
  time.wMilliseconds = static_cast<WORD>(rest % kTicksPerSecond / 10'000);
  return true;
}

bool SystemTimeToTicks(const SYSTEMTIME& time, std::uint64_t& ticks) {
  if (time.wYear < 1601 || time.wYear > kMaxYear || time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 ||
      time.wDay > DaysInMonth(time.wYear, time.wMonth) || time.wHour > 23 || time.wMinute > 59 ||
      time.wSecond > 59 || time.wMilliseconds > 999)
    return false;
  const std::int64_t days = DaysFromCivil(time.wYear, time.wMonth, time.wDay) + kUnixEpochDays;
  const std::int64_t seconds = time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
  ticks = static_cast<std::uint64_t>(days * kTicksPerDay + seconds * kTicksPerSecond +
                                     std::int64_t{time.wMilliseconds} * 10'000);
  return true;
}

std::uint64_t FileTimeToTicks(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

FILETIME TicksToFileTime(std::uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

std::int64_t TicksToUnixSeconds(std::uint64_t ticks) {
  return static_cast<std::int64_t>(ticks / kTicksPerSecond) - kUnixEpochSeconds;
}

std::uint64_t UnixSecondsToTicks(std::int64_t seconds) {
  return static_cast<std::uint64_t>((seconds + kUnixEpochSeconds) * kTicksPerSecond);
}

}  // namespace tlm::platform
