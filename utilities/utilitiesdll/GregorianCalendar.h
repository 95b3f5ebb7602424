// GregorianCalendar: day arithmetic of the proleptic Gregorian calendar for the time classes.
#pragma once

#include <cstdint>
#include <ctime>

/// Days and seconds since 1970-01-01 for civil dates, and back; valid far beyond the range of
/// the C run time's conversions, without overflow.
class GregorianCalendar {
 public:
  /// 1 for a leap year (divisible by 4, centuries only when divisible by 400), else 0.
  static int IsLeapYear(std::int64_t year);
  /// 28 to 31 for months 1 to 12; -1 for any other month.
  static int DaysInMonth(std::int64_t year, int month);
  /// Days from 1970-01-01 to the date (month 1 to 12, day 1 to 31; other values are carried).
  static std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
  /// The date of a day count from 1970-01-01.
  static void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day);
  /// Seconds since 1970-01-01T00:00:00 of the fields of a tm, taken as UTC (fields are carried).
  static std::int64_t SecondsFromFields(std::tm const& fields);
  /// The fields (derived fields included) of seconds since 1970-01-01T00:00:00 UTC; false when
  /// the year does not fit a tm.
  static bool FieldsFromSeconds(std::int64_t seconds, std::tm& fields);
};
