// UtcTime: a point in time held in UTC with the offset of the zone it was first given in, read
// from and written as ISO 8601 text; and the locked wrappers of the C run time's time conversions.
#pragma once

#include <cstdint>
#include <ctime>

#include "CXString.h"
#include "StaticLibCriticalResource.h"
#include "tlmwin/types.h"

/// A calendar time in UTC, the original zone's offset in minutes east of UTC, and whether that
/// zone is known. The computer's zone is that of the process (TZ); where a time is shown in it or
/// read as local, the offset in force at that time is taken, as the zone's rules give it.
class UtcTime {
 public:
  /// The current time.
  UtcTime();
  /// Parses ISO 8601 text as SetWithIso8601String(text, true); text that does not parse gives
  /// the current time.
  explicit UtcTime(CXString const& text);
  UtcTime(UtcTime const& other) = default;
  UtcTime& operator=(UtcTime const& other) = default;

  /// The current time; the original zone becomes the computer's zone (known).
  void SetToCurrentTime();
  /// The UTC time of a 64-bit time value; offset 0, zone not known.
  void SetWithTime64(std::int64_t value);
  /// Takes the fields as the computer's local time; the original zone becomes the computer's (known).
  void SetWithTmStructInCurrentTimeZone(std::tm const& local);
  /// Reads ISO 8601 text (see ConvertIso8601StringToTmStructInUtc); the object is unchanged when
  /// the text does not parse.
  bool SetWithIso8601String(CXString const& text, bool convert);
  /// Makes `minutes` the original zone's offset, keeping the wall time in that zone: the UTC time
  /// moves by (old - new) minutes. Answers whether anything changed.
  bool SetOriginalTimeZoneOffset(LONG minutes);

  /// Moves the time by n seconds, minutes, hours or days (n * 86,400 seconds). A move whose
  /// result lies beyond the 64-bit seconds or the years a tm can hold leaves the time as it was.
  void ModifyTimeInSeconds(std::int64_t n);
  void ModifyTimeInMinutes(std::int64_t n);
  void ModifyTimeInHours(std::int64_t n);
  void ModifyTimeInDays(std::int64_t n);

  /// Leaves a time from now to one day ahead alone (false); otherwise moves its local hour and
  /// minute to today, or to the same wall time one calendar day later when that has passed, and
  /// answers true.
  bool EnsureTimeIsWithinOneDayAfterCurrentTime();

  /// The 64-bit time value (seconds since 1970-01-01 UTC).
  std::int64_t GetAsTime64() const;
  /// The time as fields in UTC, in the computer's zone, or in the original zone (with its offset).
  std::tm GetTimeInUtc() const;
  std::tm GetTimeInCurrentTimeZone() const;
  std::tm GetTimeInOriginalTimeZone(bool& known, LONG& offsetMinutes) const;

  /// "2007-03-04T05:06:07-05:00": the time in the computer's zone with its offset.
  CXString GetAsIso8601String() const;
  /// "2007-03-04T10:06:07Z".
  CXString GetAsIso8601StringInUTC() const;
  /// The time in the original zone with its offset.
  CXString GetAsIso8601StringInOriginalTimeZone(bool& known, LONG& offsetMinutes) const;

  /// FormatTmStruct of the time in the computer's zone, in UTC or in the original zone.
  CXString FormatTimeInCurrentTimeZone(CXString const& format) const;
  CXString FormatTimeInUtc(CXString const& format) const;
  CXString FormatTimeInOriginalTimeZone(CXString const& format) const;
  /// Formats with the wide strftime in the user's default locale, at most 260 characters; the
  /// "#" flag of the Windows run time ("%#I": no leading zero) is understood. The locale is
  /// taken for this call only; the process's locale is left as it is.
  static CXString FormatTmStruct(std::tm const& fields, CXString const& format);

  /// "<ISO text> [time zone minutes: <offset> (known|unknown)]"; the flag does not change the text.
  CXString GetDumpDisplayString(bool flag = false) const;

  /// Equal UTC date and time fields.
  bool operator==(UtcTime const& other) const;
  bool operator!=(UtcTime const& other) const { return !(*this == other); }
  /// Compares the 64-bit time values.
  bool operator<(UtcTime const& other) const;

  /// The computer's zone now: hours = -bias / 60, minutes = |bias % 60|, with the standard or
  /// daylight bias in force; `daylight` tells whether daylight time is in force.
  static void GetCurrentTimeZoneInformation(LONG& hours, LONG& minutes, bool& daylight);
  /// The 64-bit time value of UTC fields. The zone (hours, minutes) and the flag name the zone
  /// the caller came from; UTC fields have one value whatever they say.
  static std::int64_t GetTime64FromUtcTmStruct(std::tm const& fields, LONG hours, LONG minutes, bool flag);

  /// Reads ISO 8601 text: year (1900 or later) "-" month "-" day, "T" or a space, hour ":"
  /// minute, optionally ":" seconds, then nothing (the computer's zone, not known), "Z" (UTC,
  /// known) or a signed offset hour (-23 to 23) with optional ":" minutes (known when not zero).
  /// "24:00" (or "24:00:00") is midnight at the end of the day, 00:00 of the next day. With
  /// `convert` the fields are turned from wall time at the offset into UTC. The whole text must
  /// be used, and the resulting year must not pass the largest year read (INT_MAX); false (and
  /// nothing written) otherwise.
  static bool ConvertIso8601StringToTmStructInUtc(CXString const& text, std::tm& fields, bool& known,
                                                  LONG& offsetMinutes, bool convert);
  /// "%4d-%02d-%02dT%02d:%02d:%02d" and "Z" for a zero offset, else "+hh:mm" or "-hh:mm";
  /// minutes take the sign of the hours (a negative offset below one hour has negative minutes).
  static CXString BuildIso8601String(std::tm const& fields, LONG hours, LONG minutes);

  /// The C run time's conversions, serialised under one process-wide lock, the result copied out.
  static bool ThreadSafe_gmtime(std::time_t const* value, std::tm* out);
  static bool ThreadSafe_gmtime64(std::int64_t const* value, std::tm* out);
  static bool ThreadSafe_localtime(std::time_t const* value, std::tm* out);
  static bool ThreadSafe_localtime64(std::int64_t const* value, std::tm* out);
  /// The conversion of local fields (normalised in place); -1 on failure.
  static std::time_t ThreadSafe_mktime(std::tm* value);
  static std::int64_t ThreadSafe_mktime64(std::tm* value);

  using StaticLibCriticalResource = ::StaticLibCriticalResource;
  /// The lock of every C run-time time conversion of the process.
  static StaticLibCriticalResource m_StaticLibCriticalResource;

 private:
  /// Stores the UTC fields of a time value; a value whose year a tm cannot hold changes nothing.
  void SetUtcSeconds(std::int64_t seconds);
  void ModifyTimeInUnits(std::int64_t n, std::int64_t secondsPerUnit);
  /// The offset of the computer's zone in force at a time, in minutes east of UTC.
  static LONG CurrentZoneOffsetAt(std::int64_t seconds);

  std::tm m_tmUtc{};
  LONG m_originalOffsetMinutes = 0;
  bool m_originalZoneKnown = false;
};

/// The locked conversions for other deliverables; a null argument gives false (0 for mktime).
TLM_API bool C_ThreadSafe_gmtime(std::time_t const* value, std::tm* out);
TLM_API bool C_ThreadSafe_gmtime64(std::int64_t const* value, std::tm* out);
TLM_API bool C_ThreadSafe_localtime(std::time_t const* value, std::tm* out);
TLM_API bool C_ThreadSafe_localtime64(std::int64_t const* value, std::tm* out);
TLM_API std::time_t C_ThreadSafe_mktime(std::tm* value);
TLM_API std::int64_t C_ThreadSafe_mktime64(std::tm* value);
