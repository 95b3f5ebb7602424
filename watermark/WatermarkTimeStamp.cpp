// FormatWatermarkTimeStamp: the print time in local time, its parts in the user's locale forms
// (short date, time, abbreviated weekday) and the zone's standard or daylight name.
#include "WatermarkTimeStamp.h"

#include <locale.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// The parts of each format, in order: D date, T time, W weekday, Z zone.
constexpr char const* kLayouts[] = {"DT", "D", "T", "WDT", "WD", "DTZ", "TZ", "WDTZ"};
// A part is at most this many characters.
constexpr std::size_t kPartLimit = 260;

// One locale form of a local time; empty when the system gives nothing.
CXString Part(char const* form, std::tm const& local, locale_t locale) {
  char buffer[kPartLimit * 4] = {};
  std::size_t const n = locale ? strftime_l(buffer, sizeof buffer, form, &local, locale)
                               : std::strftime(buffer, sizeof buffer, form, &local);
  return CXString(CXString(buffer, static_cast<int>(n))).Left(static_cast<int>(kPartLimit));
}

}  // namespace

CXString FormatWatermarkTimeStamp(FILETIME const* printTime, int format) {
  if (format < 0 || format > 7) format = 0;
  TIME_ZONE_INFORMATION zone{};
  DWORD const which = GetTimeZoneInformation(&zone);
  CXString const zoneName(which == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightName : zone.StandardName);
  SYSTEMTIME utc{};
  if (!printTime || !FileTimeToSystemTime(printTime, &utc)) GetSystemTime(&utc);
  SYSTEMTIME local{};
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  std::tm tm{};
  tm.tm_year = local.wYear - 1900;
  tm.tm_mon = local.wMonth - 1;
  tm.tm_mday = local.wDay;
  tm.tm_hour = local.wHour;
  tm.tm_min = local.wMinute;
  tm.tm_sec = local.wSecond;
  tm.tm_wday = local.wDayOfWeek;
  tm.tm_isdst = -1;
  // The user's locale forms, as the environment names them (the process's own locale stays).
  locale_t const locale = newlocale(LC_TIME_MASK, "", nullptr);
  CXString text;
  std::string const layout = kLayouts[format];
  for (std::size_t i = 0; i < layout.size(); ++i) {
    CXString part;
    switch (layout[i]) {
      case 'D': part = Part("%x", tm, locale); break;
      case 'T': part = Part("%X", tm, locale); break;
      case 'W': part = Part("%a", tm, locale); break;
      default: part = zoneName.Left(static_cast<int>(kPartLimit)); break;
    }
    if (part.IsEmpty()) continue;
    text += part;
    if (i + 1 < layout.size()) text += CXString(u" ");
  }
  if (locale) freelocale(locale);
  return text;
}
