// UtcTime: ISO 8601 reading and writing, zone handling and the locked C run-time conversions.
#include "UtcTime.h"

#include <climits>
#include <clocale>
#include <cwchar>
#include <locale.h>
#include <string>

#include "GregorianCalendar.h"
#include "SettableClock.h"
#include "TalmoUtilities.h"

// Keeps an instant as broken-down UTC fields, together with an offset in minutes and a flag saying
// whether that zone is known. Arithmetic and ordering turn the fields into 64-bit seconds, and
// moved results are split back into fields by SetUtcSeconds. ISO 8601 text is parsed to wall-clock
// seconds first, then shifted by its offset; output takes the opposite path through
// BuildIso8601String or FormatTmStruct. Conversions through gmtime, localtime and mktime share the
// lock defined here, because the C library keeps their results in static storage.
UtcTime::StaticLibCriticalResource UtcTime::m_StaticLibCriticalResource;

namespace {

// Counts the terminator as well; wcsftime answers 0 when the formatted text and its terminator do
// not fit.
constexpr std::size_t kFormatLimit = 260;

// Runs one of the C run time's time-to-fields conversions under the conversion lock and copies
// its static result out before another thread can overwrite it.
template <typename Convert>
bool LockedFieldsConversion(std::time_t const* value, std::tm* out, Convert convert) {
  // Both pointers are checked before the lock is taken, so a null argument costs no waiting.
  if (!value || !out) return false;
  // The guard lives until the function returns, which keeps the copy of the static result under
  // the same lock as the conversion. Releasing it earlier would let another locked conversion
  // overwrite the fields in between.
  StaticLibCriticalResource::Hold guard(UtcTime::m_StaticLibCriticalResource);
  std::tm const* result = convert(value);
  if (result) *out = *result;
  return result != nullptr;
}

// The user's default locale for one formatting call; the process's locale is not touched.
class ScopedUserLocale {
 public:
  ScopedUserLocale() {
    // The empty name selects the locale from the environment. If that cannot be loaded, "C" is
    // tried; if both fail, m_locale stays null and the thread's locale is not switched.
    m_locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (!m_locale) m_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // uselocale affects the calling thread alone and returns the locale it replaces, which the
    // destructor needs in order to put it back.
    if (m_locale) m_previous = uselocale(m_locale);
  }
  ~ScopedUserLocale() {
    if (!m_locale) return;
    // The previous locale must be back in force before freelocale, since freeing a locale that a
    // thread still uses is undefined.
    uselocale(m_previous);
    freelocale(m_locale);
  }
  // A copy would restore and free the same locale a second time.
  ScopedUserLocale(ScopedUserLocale const&) = delete;
  ScopedUserLocale& operator=(ScopedUserLocale const&) = delete;

 private:
  locale_t m_locale = static_cast<locale_t>(0);
  locale_t m_previous = static_cast<locale_t>(0);
};

// UTF-16 to the C library's wide characters (UTF-32), turning the Windows run time's "#" flag
// into glibc's "-" for numbers (no leading zero) and dropping it elsewhere.
std::wstring ToStrftimeFormat(CXString const& format) {
  std::wstring out;
  int n = format.GetLength();
  for (int i = 0; i < n; ++i) {
    char32_t c = format[i];
    // A high surrogate followed by a low one becomes one character: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is passed on as it is.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && format[i + 1] >= 0xDC00 && format[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (format[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(static_cast<wchar_t>(c));
    if (c != U'%' || i + 1 >= n) continue;
    WCHAR next = format[i + 1];
    // "%%" is consumed as a pair; otherwise its second sign would be taken as the start of a new
    // conversion.
    if (next == u'%') {
      out.push_back(L'%');
      ++i;
    } else if (next == u'#') {
      // Steps onto the "#" so that the loop's own increment moves past it; the conversion letter
      // is then copied by the next pass. "%#I" becomes "%-I", and "%#x" becomes "%x".
      ++i;
      WCHAR conversion = i + 1 < n ? format[i + 1] : 0;
      // The test for a non-zero conversion comes first because wcschr also finds the terminating
      // zero, which would add a "-" when the format ends after "%#".
      if (conversion && std::wcschr(L"dHIjmMSUwWyY", static_cast<wchar_t>(conversion))) out.push_back(L'-');
    }
  }
  return out;
}

// The reverse of the decoding in ToStrftimeFormat: characters above 0xFFFF are split into a
// surrogate pair, so 0x1F600 gives D83D DE00. Values beyond 0x10FFFF become the replacement
// character FFFD.
CXString FromWide(const wchar_t* text, std::size_t length) {
  CXString out;
  for (std::size_t i = 0; i < length; ++i) {
    auto c = static_cast<char32_t>(text[i]);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out += static_cast<WCHAR>(0xD800 + (c >> 10));
      out += static_cast<WCHAR>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<WCHAR>(c <= 0xFFFF ? c : 0xFFFD);
    }
  }
  return out;
}

// Reads one character when it is `expected`.
bool Take(WCHAR const*& cursor, int& remaining, WCHAR expected) {
  // A mismatch leaves cursor and count alone, so callers can try alternatives in turn, such as "T"
  // and then a space.
  if (remaining <= 0 || *cursor != expected) return false;
  ++cursor;
  --remaining;
  return true;
}

bool Number(WCHAR const*& cursor, int& remaining, int& value) {
  return TalmoUtilities::WalkBufferToParseWholeDecimalNumber(cursor, remaining, TalmoUtilities::NegativeNumNotAllowed,
                                                            value);
}

// Division truncates toward zero, so both parts carry the sign: -90 gives -1 and -30, and -30
// gives 0 and -30. BuildIso8601String relies on this to find the sign when the hours are zero.
void OffsetToHoursAndMinutes(LONG offset, LONG& hours, LONG& minutes) {
  hours = offset / 60;
  minutes = offset % 60;
}

}  // namespace

// ---- Construction and setting ---------------------------------------------------------------

UtcTime::UtcTime() { SetToCurrentTime(); }

UtcTime::UtcTime(CXString const& text) {
  // A failed parse leaves the members at their initial values, so the current time is set
  // explicitly.
  if (!SetWithIso8601String(text, true)) SetToCurrentTime();
}

void UtcTime::SetUtcSeconds(std::int64_t seconds) {
  std::tm fields{};
  // Goes through a temporary so that a failed conversion leaves the stored fields intact.
  if (ThreadSafe_gmtime64(&seconds, &fields)) m_tmUtc = fields;
}

LONG UtcTime::CurrentZoneOffsetAt(std::int64_t seconds) {
  std::tm local{};
  // tm_gmtoff is in seconds east of UTC and already includes daylight time for that instant:
  // -18000 gives -300.
  if (ThreadSafe_localtime64(&seconds, &local)) return static_cast<LONG>(local.tm_gmtoff / 60);
  LONG hours = 0, minutes = 0;
  bool daylight = false;
  GetCurrentTimeZoneInformation(hours, minutes, daylight);
  // The fallback's minutes are a magnitude without sign, so they are subtracted when the hours are
  // negative: -5 and 30 give -330.
  return hours < 0 ? hours * 60 - minutes : hours * 60 + minutes;
}

void UtcTime::SetToCurrentTime() {
  // The clock is read once so that the stored time and the zone offset describe the same instant.
  std::int64_t now = SettableClock::Now();
  SetUtcSeconds(now);
  m_originalOffsetMinutes = CurrentZoneOffsetAt(now);
  m_originalZoneKnown = true;
}

void UtcTime::SetWithTime64(std::int64_t value) {
  SetUtcSeconds(value);
  m_originalOffsetMinutes = 0;
  m_originalZoneKnown = false;
}

void UtcTime::SetWithTmStructInCurrentTimeZone(std::tm const& local) {
  std::tm copy = local;
  copy.tm_isdst = -1;  // the zone's rules say whether daylight time applies to these fields
  std::int64_t seconds = ThreadSafe_mktime64(&copy);
  // mktime answers -1 for a failure but also for the last second before 1970. The value is
  // accepted when the fields read 31 December 1969; otherwise the object stays unchanged.
  if (seconds == -1 && !(copy.tm_year == 69 && copy.tm_mon == 11 && copy.tm_mday == 31)) return;
  SetUtcSeconds(seconds);
  m_originalOffsetMinutes = CurrentZoneOffsetAt(seconds);
  m_originalZoneKnown = true;
}

bool UtcTime::SetWithIso8601String(CXString const& text, bool convert) {
  std::tm fields{};
  bool known = false;
  LONG offset = 0;
  if (!ConvertIso8601StringToTmStructInUtc(text, fields, known, offset, convert)) return false;
  m_tmUtc = fields;
  m_originalZoneKnown = known;
  m_originalOffsetMinutes = offset;
  return true;
}

bool UtcTime::SetOriginalTimeZoneOffset(LONG minutes) {
  // With an equal offset no time moves, but an unknown zone still becomes known, and that counts
  // as a change.
  if (m_originalOffsetMinutes == minutes) {
    bool wasUnknown = !m_originalZoneKnown;
    m_originalZoneKnown = true;
    return wasUnknown;
  }
  // Wall time is UTC plus offset, so the instant moves the other way: going from 0 to 60 moves UTC
  // back by 60 minutes, and 12:00 in the zone stays 12:00. This must run before the old offset is
  // overwritten.
  ModifyTimeInMinutes(static_cast<std::int64_t>(m_originalOffsetMinutes) - minutes);
  m_originalOffsetMinutes = minutes;
  m_originalZoneKnown = true;
  return true;
}

void UtcTime::ModifyTimeInSeconds(std::int64_t n) {
  std::int64_t moved = 0;
  // The builtin reports overflow as true, so a sum outside 64 bits is dropped before it can reach
  // SetUtcSeconds.
  if (n != 0 && !__builtin_add_overflow(GetAsTime64(), n, &moved)) SetUtcSeconds(moved);
}
void UtcTime::ModifyTimeInMinutes(std::int64_t n) { ModifyTimeInUnits(n, 60); }
void UtcTime::ModifyTimeInHours(std::int64_t n) { ModifyTimeInUnits(n, 3600); }
void UtcTime::ModifyTimeInDays(std::int64_t n) { ModifyTimeInUnits(n, 86400); }

void UtcTime::ModifyTimeInUnits(std::int64_t n, std::int64_t secondsPerUnit) {
  std::int64_t seconds = 0;
  if (!__builtin_mul_overflow(n, secondsPerUnit, &seconds)) ModifyTimeInSeconds(seconds);
}

bool UtcTime::EnsureTimeIsWithinOneDayAfterCurrentTime() {
  std::int64_t now = SettableClock::Now();
  std::int64_t at = GetAsTime64();
  // Both ends of the range count as inside it, so a time exactly 86400 seconds ahead is left
  // alone.
  if (at >= now && at <= now + 86400) return false;
  std::tm local = GetTimeInCurrentTimeZone();
  std::tm today{};
  if (!ThreadSafe_localtime64(&now, &today)) return false;
  today.tm_hour = local.tm_hour;
  today.tm_min = local.tm_min;
  // With the seconds cleared, a time in the current minute can already have passed: at 10:30:20 a
  // wall time of 10:30 yields 10:30:00, which moves on to tomorrow.
  today.tm_sec = 0;
  today.tm_isdst = -1;
  // mktime normalises its argument in place, including tm_isdst. Converting a copy keeps today's
  // fields with tm_isdst at -1 for a possible second conversion.
  std::tm fields = today;
  std::int64_t moved = ThreadSafe_mktime64(&fields);
  if (moved == -1) return false;
  if (moved < now) {
    // Tomorrow at the same wall time: one calendar day on, which a daylight change makes 23 or 25 hours.
    ++today.tm_mday;
    // mktime also carries a day past the end of the month, so 32 January becomes 1 February.
    moved = ThreadSafe_mktime64(&today);
    if (moved == -1) return false;
  }
  SetUtcSeconds(moved);
  return true;
}

// ---- Reading the time -----------------------------------------------------------------------

std::int64_t UtcTime::GetAsTime64() const { return GregorianCalendar::SecondsFromFields(m_tmUtc); }

std::tm UtcTime::GetTimeInUtc() const { return m_tmUtc; }

std::tm UtcTime::GetTimeInCurrentTimeZone() const {
  std::int64_t seconds = GetAsTime64();
  std::tm local{};
  if (!ThreadSafe_localtime64(&seconds, &local)) return m_tmUtc;
  return local;
}

std::tm UtcTime::GetTimeInOriginalTimeZone(bool& known, LONG& offsetMinutes) const {
  known = m_originalZoneKnown;
  offsetMinutes = m_originalOffsetMinutes;
  std::tm fields{};
  // Adds the offset to the instant and splits the sum as if it were UTC, which gives wall time in
  // the original zone without consulting any zone rules.
  if (!GregorianCalendar::FieldsFromSeconds(GetAsTime64() + static_cast<std::int64_t>(m_originalOffsetMinutes) * 60,
                                            fields))
    return m_tmUtc;
  return fields;
}

CXString UtcTime::GetAsIso8601String() const {
  std::int64_t seconds = GetAsTime64();
  std::tm local{};
  if (!ThreadSafe_localtime64(&seconds, &local)) return GetAsIso8601StringInUTC();
  LONG hours = 0, minutes = 0;
  // The offset comes from the same conversion as the fields, so the text names exactly the offset
  // used for its wall time.
  OffsetToHoursAndMinutes(static_cast<LONG>(local.tm_gmtoff / 60), hours, minutes);
  return BuildIso8601String(local, hours, minutes);
}

CXString UtcTime::GetAsIso8601StringInUTC() const { return BuildIso8601String(m_tmUtc, 0, 0); }

CXString UtcTime::GetAsIso8601StringInOriginalTimeZone(bool& known, LONG& offsetMinutes) const {
  std::tm fields = GetTimeInOriginalTimeZone(known, offsetMinutes);
  LONG hours = 0, minutes = 0;
  OffsetToHoursAndMinutes(offsetMinutes, hours, minutes);
  return BuildIso8601String(fields, hours, minutes);
}

CXString UtcTime::FormatTimeInCurrentTimeZone(CXString const& format) const {
  return FormatTmStruct(GetTimeInCurrentTimeZone(), format);
}

CXString UtcTime::FormatTimeInUtc(CXString const& format) const { return FormatTmStruct(m_tmUtc, format); }

CXString UtcTime::FormatTimeInOriginalTimeZone(CXString const& format) const {
  bool known = false;
  LONG offset = 0;
  return FormatTmStruct(GetTimeInOriginalTimeZone(known, offset), format);
}

CXString UtcTime::FormatTmStruct(std::tm const& fields, CXString const& format) {
  std::wstring wideFormat = ToStrftimeFormat(format);
  wchar_t buffer[kFormatLimit];
  // Must be in place before wcsftime, which takes month and day names from the calling thread's
  // locale.
  ScopedUserLocale locale;
  std::size_t n = std::wcsftime(buffer, kFormatLimit, wideFormat.c_str(), &fields);
  return FromWide(buffer, n);
}

CXString UtcTime::GetDumpDisplayString(bool flag) const {
  // The temporary string behind the pointer lives until the end of this full expression, so it
  // outlasts the formatting call.
  return TalmoUtilities::SafeFormatString(u"%s [time zone minutes: %ld (%s)]",
                                          static_cast<LPCWSTR>(GetAsIso8601String()), m_originalOffsetMinutes,
                                          m_originalZoneKnown ? u"known" : u"unknown");
}

bool UtcTime::operator==(UtcTime const& other) const {
  std::tm const& a = m_tmUtc;
  std::tm const& b = other.m_tmUtc;
  // Compared field by field because a tm also holds the weekday, the day of the year and zone
  // details, which are not part of equality here.
  return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday &&
         a.tm_mon == b.tm_mon && a.tm_year == b.tm_year;
}

bool UtcTime::operator<(UtcTime const& other) const { return GetAsTime64() < other.GetAsTime64(); }

void UtcTime::GetCurrentTimeZoneInformation(LONG& hours, LONG& minutes, bool& daylight) {
  TIME_ZONE_INFORMATION zone{};
  DWORD id = GetTimeZoneInformation(&zone);
  // Bias is counted as UTC minus local time, so it is positive west of Greenwich: 300 gives hours
  // -5, and -330 gives hours 5 and minutes 30.
  LONG bias = zone.Bias;
  if (id == TIME_ZONE_ID_DAYLIGHT)
    bias += zone.DaylightBias;
  else if (id == TIME_ZONE_ID_STANDARD)
    bias += zone.StandardBias;
  hours = -bias / 60;
  minutes = bias % 60 < 0 ? -(bias % 60) : bias % 60;
  daylight = id == TIME_ZONE_ID_DAYLIGHT;
}

std::int64_t UtcTime::GetTime64FromUtcTmStruct(std::tm const& fields, LONG hours, LONG minutes, bool flag) {
  return GregorianCalendar::SecondsFromFields(fields);
}

// ---- ISO 8601 -------------------------------------------------------------------------------

bool UtcTime::ConvertIso8601StringToTmStructInUtc(CXString const& text, std::tm& fields, bool& known,
                                                   LONG& offsetMinutes, bool convert) {
  // The cursor and the remaining length advance together through Number and Take; each step below
  // starts where the last successful one stopped.
  WCHAR const* p = text;
  int rest = text.GetLength();
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!Number(p, rest, year) || year < 1900) return false;
  if (!Take(p, rest, u'-') || !Number(p, rest, month) || month < 1 || month > 12) return false;
  if (!Take(p, rest, u'-') || !Number(p, rest, day) || day < 1 || day > 31) return false;
  if (!Take(p, rest, u'T') && !Take(p, rest, u' ')) return false;
  if (!Number(p, rest, hour) || hour > 24) return false;
  if (!Take(p, rest, u':') || !Number(p, rest, minute) || minute > 59) return false;

  enum class Zone { Computer, Utc, Offset } zone = Zone::Computer;
  LONG zoneMinutes = 0;
  if (Take(p, rest, u'Z')) {
    zone = Zone::Utc;
  } else if (rest > 0) {
    // Seconds are optional, but a colon commits to them: "12:30+01:00" passes, while "12:30:"
    // fails.
    if (Take(p, rest, u':') && (!Number(p, rest, second) || second > 59)) return false;
    if (Take(p, rest, u'Z')) {
      zone = Zone::Utc;
    } else if (rest > 0) {
      // A signed hour with optional minutes; the sign is kept apart so that "-00:30" stays negative.
      bool negative = *p == u'-';
      // The sign was looked at just above, since Take moves the cursor past it.
      if (!Take(p, rest, u'-') && !Take(p, rest, u'+')) return false;
      int zoneHour = 0, zoneMinute = 0;
      // Requires a digit directly after the sign, before Number is asked to read the hour.
      if (rest <= 0 || *p < u'0' || *p > u'9' || !Number(p, rest, zoneHour) || zoneHour > 23) return false;
      if (Take(p, rest, u':') && (!Number(p, rest, zoneMinute) || zoneMinute > 59)) return false;
      zoneMinutes = (zoneHour * 60 + zoneMinute) * (negative ? -1 : 1);
      zone = Zone::Offset;
    }
  }
  // Leftover characters, for example after "Z", reject the whole text.
  if (rest != 0) return false;
  // 24:00 is the end of the day: midnight of the next one. Later times of hour 24 do not exist.
  int extraDay = 0;
  if (hour == 24) {
    if (minute != 0 || second != 0) return false;
    hour = 0;
    extraDay = 1;
  }
  // Counts the wall time as if it were UTC; the zone's offset is taken off later, and only when
  // converting.
  std::int64_t wall = (GregorianCalendar::DaysFromCivil(year, month, day) + extraDay) * 86400 +
                      static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second;

  LONG offset = 0;
  bool zoneKnown = false;
  switch (zone) {
    case Zone::Utc:
      zoneKnown = true;
      break;
    case Zone::Offset:
      offset = zoneMinutes;
      // "+00:00" therefore counts as not known, unlike "Z", although both have offset 0.
      zoneKnown = zoneMinutes != 0;
      break;
    case Zone::Computer: {
      // The computer's zone as it applies to this wall time.
      std::tm local{};
      if (!GregorianCalendar::FieldsFromSeconds(wall, local)) return false;
      local.tm_isdst = -1;
      std::int64_t instant = ThreadSafe_mktime64(&local);
      // The offset is the difference between the two readings: wall time 12:00 that mktime places
      // at 10:00 UTC gives 120. When mktime answers -1, the offset in force now is used.
      offset = instant != -1 ? static_cast<LONG>((wall - instant) / 60) : CurrentZoneOffsetAt(SettableClock::Now());
      break;
    }
  }
  std::tm result{};
  // For "05:06:07-05:00" the offset is -300, so subtracting it adds 18000 seconds and gives
  // 10:06:07. Without conversion the wall fields are returned unshifted, still with their offset.
  if (!GregorianCalendar::FieldsFromSeconds(convert ? wall - static_cast<std::int64_t>(offset) * 60 : wall, result))
    return false;
  // An instant whose year lies beyond the years this reader takes (the end of the last day, or a
  // zone west of UTC, can carry it over) could not be read back from its own text.
  if (result.tm_year > INT_MAX - 1900) return false;
  // Outputs are written after the last check, so a rejected text leaves the caller's variables
  // untouched.
  fields = result;
  known = zoneKnown;
  offsetMinutes = offset;
  return true;
}

CXString UtcTime::BuildIso8601String(std::tm const& fields, LONG hours, LONG minutes) {
  CXString suffix(u"Z");
  if (hours != 0 || minutes != 0) {
    // Either part may carry the sign: hours 0 and minutes -30 give "-00:30". Both are then printed
    // as magnitudes.
    bool negative = hours < 0 || minutes < 0;
    suffix = TalmoUtilities::SafeFormatString(u"%s%02d:%02d", negative ? u"-" : u"+", hours < 0 ? -hours : hours,
                                              minutes < 0 ? -minutes : minutes);
  }
  // The year and month are counted in 64 bits: a tm holds years up to INT_MAX past 1900.
  return TalmoUtilities::SafeFormatString(u"%4lld-%02lld-%02dT%02d:%02d:%02d%s",
                                          static_cast<long long>(fields.tm_year) + 1900,
                                          static_cast<long long>(fields.tm_mon) + 1,
                                          fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
                                          static_cast<LPCWSTR>(suffix));
}

// ---- Locked conversions ---------------------------------------------------------------------

bool UtcTime::ThreadSafe_gmtime(std::time_t const* value, std::tm* out) {
  return LockedFieldsConversion(value, out, [](std::time_t const* time) { return std::gmtime(time); });
}

bool UtcTime::ThreadSafe_gmtime64(std::int64_t const* value, std::tm* out) {
  // The null test has to happen here, because the value is dereferenced before the shared
  // conversion can check it.
  if (!value) return false;
  std::time_t t = static_cast<std::time_t>(*value);
  return ThreadSafe_gmtime(&t, out);
}

bool UtcTime::ThreadSafe_localtime(std::time_t const* value, std::tm* out) {
  return LockedFieldsConversion(value, out, [](std::time_t const* time) { return std::localtime(time); });
}

bool UtcTime::ThreadSafe_localtime64(std::int64_t const* value, std::tm* out) {
  if (!value) return false;
  std::time_t t = static_cast<std::time_t>(*value);
  return ThreadSafe_localtime(&t, out);
}

std::time_t UtcTime::ThreadSafe_mktime(std::tm* value) {
  if (!value) return -1;
  // mktime takes the same lock as the other conversions because it shares the C library's time
  // state with them.
  StaticLibCriticalResource::Hold guard(m_StaticLibCriticalResource);
  return std::mktime(value);
}

std::int64_t UtcTime::ThreadSafe_mktime64(std::tm* value) { return static_cast<std::int64_t>(ThreadSafe_mktime(value)); }

bool C_ThreadSafe_gmtime(std::time_t const* value, std::tm* out) { return UtcTime::ThreadSafe_gmtime(value, out); }
bool C_ThreadSafe_gmtime64(std::int64_t const* value, std::tm* out) { return UtcTime::ThreadSafe_gmtime64(value, out); }
bool C_ThreadSafe_localtime(std::time_t const* value, std::tm* out) { return UtcTime::ThreadSafe_localtime(value, out); }
bool C_ThreadSafe_localtime64(std::int64_t const* value, std::tm* out) {
  return UtcTime::ThreadSafe_localtime64(value, out);
}
// Null is answered here with 0, whereas the method itself would answer -1.
std::time_t C_ThreadSafe_mktime(std::tm* value) { return value ? UtcTime::ThreadSafe_mktime(value) : 0; }
std::int64_t C_ThreadSafe_mktime64(std::tm* value) { return value ? UtcTime::ThreadSafe_mktime64(value) : 0; }
