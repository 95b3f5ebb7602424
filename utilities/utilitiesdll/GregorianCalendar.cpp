// GregorianCalendar: civil-date arithmetic (days from and to 1970-01-01).
#include "GregorianCalendar.h"

#include <climits>

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int GregorianCalendar::IsLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0;
}

int GregorianCalendar::DaysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return -1;
  return month == 2 ? 28 + IsLeapYear(year) : kDays[month - 1];
}

std::int64_t GregorianCalendar::DaysFromCivil(std::int64_t year, int month, int day) {
  // Carry months outside 1..12 into the year first.
  std::int64_t monthIndex = static_cast<std::int64_t>(month) - 1;
  year += FloorDiv(monthIndex, 12);
  monthIndex -= FloorDiv(monthIndex, 12) * 12;
  // Years counted from March, so that the leap day ends the year.
  std::int64_t y = monthIndex < 2 ? year - 1 : year;
  std::int64_t era = FloorDiv(y, 400);
  std::int64_t yearOfEra = y - era * 400;
  std::int64_t shiftedMonth = monthIndex < 2 ? monthIndex + 10 : monthIndex - 2;
  std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5;
  std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468 + (static_cast<std::int64_t>(day) - 1);
}

void GregorianCalendar::CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
  days += 719468;
  std::int64_t era = FloorDiv(days, 146097);
  std::int64_t dayOfEra = days - era * 146097;
  std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

std::int64_t GregorianCalendar::SecondsFromFields(std::tm const& fields) {
  std::int64_t days = DaysFromCivil(static_cast<std::int64_t>(fields.tm_year) + 1900, fields.tm_mon + 1, 1) +
                      fields.tm_mday - 1;
  return days * 86400 + static_cast<std::int64_t>(fields.tm_hour) * 3600 +
         static_cast<std::int64_t>(fields.tm_min) * 60 + fields.tm_sec;
}

bool GregorianCalendar::FieldsFromSeconds(std::int64_t seconds, std::tm& fields) {
  std::int64_t days = FloorDiv(seconds, 86400);
  std::int64_t secondOfDay = seconds - days * 86400;
  std::int64_t year = 0;
  int month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  if (year - 1900 > INT_MAX || year - 1900 < INT_MIN) return false;
  fields = std::tm{};
  fields.tm_year = static_cast<int>(year - 1900);
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = static_cast<int>(secondOfDay / 3600);
  fields.tm_min = static_cast<int>(secondOfDay / 60 % 60);
  fields.tm_sec = static_cast<int>(secondOfDay % 60);
  fields.tm_wday = static_cast<int>(FloorDiv(days + 4, 7) * -7 + days + 4);  // 1970-01-01 was a Thursday
  fields.tm_yday = static_cast<int>(days - DaysFromCivil(year, 1, 1));
  return true;
}
