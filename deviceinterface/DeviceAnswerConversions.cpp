// DeviceAnswerConversions: row numbers, job states and SNMP dates of device answers.
#include "DeviceAnswerConversions.h"

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <string>

namespace DeviceAnswerConversions {

namespace {

// A DateAndTime is 8 octets (year in two, month, day, hour, minutes, seconds, tenths) or 11 (and
// the zone's direction, hours and minutes).
constexpr std::size_t kDateAndTimeShort = 8, kDateAndTimeLong = 11;
// The years an ISO text of four digits can show; a zone is at most 14 hours from UTC.
constexpr int kFirstYear = 1, kLastYear = 9999, kLastZoneHour = 14;

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool const leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

struct JobStateRow {
  std::int32_t deviceCode;
  std::int32_t value;
};
constexpr JobStateRow kJobStates[] = {
    {3, 8355}, {7, 8355}, {6, 10100}, {8, 8354}, {11, 8354}, {12, 8354}, {13, 8356}, {17, 8359}, {99, 8357},
};

}  // namespace

std::int32_t GetRowNumberFromOid(char const* oid, std::size_t length) {
  if (!oid || length < 2) return -1;
  std::size_t dot = std::string::npos;
  for (std::size_t i = length - 1; i >= 1; --i) {
    if (oid[i] == '.') {
      dot = i;
      break;
    }
  }
  if (dot == std::string::npos) return -1;
  // The text need not end where its length does: the number is read from a copy.
  std::string number(oid + dot + 1, length - dot - 1);
  long value = std::strtol(number.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

std::int32_t GetJobStateValueFromDeviceCode(std::int32_t deviceCode) {
  for (JobStateRow const& row : kJobStates)
    if (row.deviceCode == deviceCode) return row.value;
  return 0;
}

CXString GetDateTextFromDateAndTime(WCHAR const* units, std::size_t count) {
  if (!units || (count != kDateAndTimeShort && count != kDateAndTimeLong)) return CXString();
  auto low = [&](std::size_t i) { return static_cast<int>(units[i] & 0xFF); };
  int const year = low(0) * 256 + low(1), month = low(2), day = low(3), hour = low(4), minutes = low(5),
            seconds = low(6), tenths = low(7);
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour > 23 || minutes > 59 || seconds > 60 || tenths > 9)
    return CXString();
  if (count == kDateAndTimeLong) {
    int const direction = low(8), zoneHours = low(9), zoneMinutes = low(10);
    if ((direction != '+' && direction != '-') || zoneHours > kLastZoneHour || zoneMinutes > 59) return CXString();
  }
  // The device's own fields as it gave them, a leap second included; nothing is normalised.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minutes, seconds);
  return CXString(text);
}

}  // namespace DeviceAnswerConversions
