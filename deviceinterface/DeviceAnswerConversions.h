// DeviceAnswerConversions: the conversions of what a device answers over SNMP that the status
// helpers share: the row number at the end of an object identifier, the device's job-state code
// as a job-state value, and an SNMP DateAndTime as ISO 8601 text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CXString.h"

namespace DeviceAnswerConversions {

/// The number after the last "." of the first `length` characters of `oid` (atoi's reading:
/// spaces, a sign, digits; clamped to 32 bits); -1 when no "." follows the first character.
std::int32_t GetRowNumberFromOid(char const* oid, std::size_t length);

/// The value of the job-state feature for the device's job-state code; 0 when it has none.
std::int32_t GetJobStateValueFromDeviceCode(std::int32_t deviceCode);

/// "%Y-%m-%dT%H:%M:%S" of an SNMP DateAndTime given one unit per octet (low bytes: year in the
/// first two, then month, day, hour, minutes, seconds, tenths, and in the long form the zone's
/// direction, hours and minutes); empty ("unknown") unless exactly 8 or 11 units are given and
/// every field is in its range (the day within its month, seconds up to a leap second 60).
CXString GetDateTextFromDateAndTime(WCHAR const* units, std::size_t count);

}  // namespace DeviceAnswerConversions
