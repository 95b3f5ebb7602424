// Gregorian calendar arithmetic on FILETIME ticks (100 ns since 1601-01-01 00:00 UTC).
#pragma once

#include <cstdint>

#include "tlmwin/types.h"

namespace tlm::platform {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
/// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;

/// The calendar fields of a tick count; false for counts of 2^63 and above, as Windows refuses them.
bool TicksToSystemTime(std::uint64_t ticks, SYSTEMTIME& time);
/// The tick count of calendar fields (wDayOfWeek ignored); false when a field is out of range.
bool SystemTimeToTicks(const SYSTEMTIME& time, std::uint64_t& ticks);
/// Days in a month of a Gregorian year.
int DaysInMonth(int year, int month);
/// Day of the week (0 = Sunday) of a date.
int DayOfWeek(int year, int month, int day);

std::uint64_t FileTimeToTicks(const FILETIME& time);
FILETIME TicksToFileTime(std::uint64_t ticks);
/// Unix seconds (rounded down) of a tick count, and the ticks of Unix seconds.
std::int64_t TicksToUnixSeconds(std::uint64_t ticks);
std::uint64_t UnixSecondsToTicks(std::int64_t seconds);

}  // namespace tlm::platform
