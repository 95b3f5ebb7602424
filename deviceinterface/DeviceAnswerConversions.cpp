// DeviceAnswerConversions: row numbers, job states and SNMP dates of device answers.
#include "DeviceAnswerConversions.h"

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "XDateTime.h"

namespace DeviceAnswerConversions {

namespace {

constexpr std::size_t kDateAndTimeUnits = 7;  // year (two), month, day, hour, minutes, seconds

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
  if (!units || count < kDateAndTimeUnits) return CXString();
  auto low = [&](std::size_t i) { return static_cast<int>(units[i] & 0xFF); };
  std::tm fields{};
  fields.tm_year = low(0) * 256 + low(1) - 1900;
  fields.tm_mon = low(2) - 1;
  fields.tm_mday = low(3);
  fields.tm_hour = low(4);
  fields.tm_min = low(5);
  fields.tm_sec = low(6);
  fields.tm_isdst = -1;
  return XDateTime(fields).FormatTime(CXString(u"%Y-%m-%dT%H:%M:%S"));
}

}  // namespace DeviceAnswerConversions
