// XDateTime: a local calendar time for day arithmetic and formatting.
#pragma once

#include <cstdint>
#include <ctime>

#include "CXString.h"

/// A tm holding a local time.
class XDateTime {
 public:
  enum TLM_MONTH_ENUM {
    TLM_JANUARY = 1,
    TLM_FEBRUARY,
    TLM_MARCH,
    TLM_APRIL,
    TLM_MAY,
    TLM_JUNE,
    TLM_JULY,
    TLM_AUGUST,
    TLM_SEPTEMBER,
    TLM_OCTOBER,
    TLM_NOVEMBER,
    TLM_DECEMBER,
  };

  /// The current local time.
  XDateTime();
  explicit XDateTime(std::tm const& fields) : m_tm(fields) {}
  /// The local time of a 64-bit time value; the current local time when that fails.
  explicit XDateTime(std::int64_t value);
  virtual ~XDateTime();

  /// The current local time.
  void SetCurrentTime();
  /// The UTC fields of a time value; false for 0 or a value without fields.
  bool SetTime(std::int64_t value);
  /// The local fields of a time value; false for 0 or a value without fields.
  bool SetTimeAsLocalTime(std::int64_t value);
  std::tm const& GetTimeStruct() const { return m_tm; }
  /// The 64-bit time value of the fields taken as local time.
  std::int64_t GetTimeInUTC() const;
  /// The current local time.
  static std::tm GetTickCount();

  /// 1 for a leap year of the Gregorian calendar (2000 is one, 2100 is not), else 0.
  static int XIsLeapYear(int year);
  /// The days of a month (1 to 12) of a year; -1 for any other month.
  static int XDaysInMonth(int year, int month);
  /// Moves to the next day, across month and year ends; answers 1. The last day of the last
  /// year a tm can hold has no next day: 0, and the date stays.
  int AddOneDay();

  /// Formats the local fields as UtcTime::FormatTmStruct does.
  CXString FormatTime(CXString const& format) const;

 private:
  std::tm m_tm{};
};
