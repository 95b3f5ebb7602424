// XDateTime: local calendar times, Gregorian day arithmetic and formatting.
#include "XDateTime.h"

#include "GregorianCalendar.h"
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
  std::int64_t now = std::time(nullptr);
  std::tm fields{};
  UtcTime::ThreadSafe_localtime64(&now, &fields);
  return fields;
}

int XDateTime::XIsLeapYear(int year) { return GregorianCalendar::IsLeapYear(year); }

int XDateTime::XDaysInMonth(int year, int month) { return GregorianCalendar::DaysInMonth(year, month); }

int XDateTime::AddOneDay() {
  int year = m_tm.tm_year + 1900;
  int month = m_tm.tm_mon + 1;
  int length = XDaysInMonth(year, month);
  if (++m_tm.tm_mday > length) {
    m_tm.tm_mday = 1;
    if (++m_tm.tm_mon > 11) {
      m_tm.tm_mon = 0;
      ++m_tm.tm_year;
    }
  }
  // Keep the derived fields in step with the date.
  std::int64_t days = GregorianCalendar::DaysFromCivil(m_tm.tm_year + 1900LL, m_tm.tm_mon + 1, m_tm.tm_mday);
  m_tm.tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);
  m_tm.tm_yday = static_cast<int>(days - GregorianCalendar::DaysFromCivil(m_tm.tm_year + 1900LL, 1, 1));
  return 1;
}

CXString XDateTime::FormatTime(CXString const& format) const { return UtcTime::FormatTmStruct(m_tm, format); }
