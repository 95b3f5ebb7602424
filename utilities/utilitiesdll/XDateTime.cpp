// XDateTime: local calendar times, Gregorian day arithmetic and formatting.
#include "XDateTime.h"

#include <climits>

#include "GregorianCalendar.h"
#include "SettableClock.h"
#include "UtcTime.h"

XDateTime::XDateTime() { SetCurrentTime(); }

XDateTime::XDateTime(std::int64_t value) {
  if (!SetTimeAsLocalTime(value)) SetCurrentTime();
}

XDateTime::~XDateTime() = default;

void XDateTime::SetCurrentTime() { m_tm = GetTickCount(); }

bool XDateTime::SetTime(std::int64_t value) {
  std::tm fields{};
  if (value == 0 || !UtcTime::ThreadSafe_gmtime64(&value, &fields)) return false;
  m_tm = fields;
  return true;
}

bool XDateTime::SetTimeAsLocalTime(std::int64_t value) {
  std::tm fields{};
  if (value == 0 || !UtcTime::ThreadSafe_localtime64(&value, &fields)) return false;
  m_tm = fields;
  return true;
}

std::int64_t XDateTime::GetTimeInUTC() const {
  std::tm copy = m_tm;
  return UtcTime::ThreadSafe_mktime64(&copy);
}

std::tm XDateTime::GetTickCount() {
  std::int64_t now = SettableClock::Now();
  std::tm fields{};
  UtcTime::ThreadSafe_localtime64(&now, &fields);
  return fields;
}

int XDateTime::XIsLeapYear(int year) { return GregorianCalendar::IsLeapYear(year); }

int XDateTime::XDaysInMonth(int year, int month) { return GregorianCalendar::DaysInMonth(year, month); }

int XDateTime::AddOneDay() {
  // Counted in 64 bits: the fields may hold any year a tm can, and any day of the month.
  std::int64_t year = static_cast<std::int64_t>(m_tm.tm_year) + 1900;
  std::int64_t month = static_cast<std::int64_t>(m_tm.tm_mon) + 1;
  int day = m_tm.tm_mday;
  const int length = month >= 1 && month <= 12 ? GregorianCalendar::DaysInMonth(year, static_cast<int>(month)) : -1;
  if (day < length) {
    ++day;
  } else {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  if (year - 1900 > INT_MAX) return 0;  // the next day's year does not fit the fields
  m_tm.tm_year = static_cast<int>(year - 1900);
  m_tm.tm_mon = static_cast<int>(month - 1);
  m_tm.tm_mday = day;
  // Keep the derived fields in step with the date.
  std::int64_t days = GregorianCalendar::DaysFromCivil(year, static_cast<int>(month), day);
  m_tm.tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);
  m_tm.tm_yday = static_cast<int>(days - GregorianCalendar::DaysFromCivil(year, 1, 1));
  return 1;
}

CXString XDateTime::FormatTime(CXString const& format) const { return UtcTime::FormatTmStruct(m_tm, format); }
