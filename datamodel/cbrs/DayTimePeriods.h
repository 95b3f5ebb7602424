// DayTimePeriods: the periods within one day during which a context-based restriction applies,
// read from the restriction settings, shifted to the device's clock, merged and described.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "CXString.h"
#include "RangeOfInteger.h"
#include "SharedPtr.h"

class ProductStringLoader;
class SettingIdWithContext;
class Settings;

/// Ranges of seconds since midnight (0 to 86400, both bounds included), kept ordered by lower
/// then upper bound after population, merging and comparison.
class DayTimePeriods {
 public:
  static constexpr int kSecondsPerDay = 86400;

  /// The periods below `entryPath` (its "day-time-periods"); null when none can be read.
  static SharedPtr<DayTimePeriods> CreateFromSettings(SettingIdWithContext const& entryPath, Settings const& settings);
  /// One range {0, 86400}.
  static std::unique_ptr<DayTimePeriods> CreateDayTimePeriodsExplicitlyCoveringAllDay();

  DayTimePeriods() = default;
  explicit DayTimePeriods(RangeOfInteger const& range) : m_ranges{range} {}
  explicit DayTimePeriods(std::vector<RangeOfInteger> ranges) : m_ranges(std::move(ranges)) {}
  DayTimePeriods(DayTimePeriods const& other) = default;
  DayTimePeriods& operator=(DayTimePeriods const& other) = default;

  /// Exactly one range, and it is {0, 86400}.
  bool IsOneTimePeriodRepresentingAllDay() const;
  /// Whether the time of day of `time` lies in some range (both bounds included).
  bool IsTimeInRange(std::tm const& time) const;
  std::uint32_t GetNumberOfTimePeriods() const { return static_cast<std::uint32_t>(m_ranges.size()); }
  /// The range at `index`; ExceptionIndexOutOfBounds at or beyond the count.
  RangeOfInteger GetTimePeriod(std::uint32_t index) const;
  /// The text shown to the user: each range as start-end, "all day" for {0, 86400}.
  CXString GetDescription(ProductStringLoader const& loader) const;

  static void GetTimeComponentsFromSeconds(int seconds, int& hours, int& minutes, int& secs);

  /// Equal as sets of seconds: both sides sorted with overlapping ranges merged.
  bool operator==(DayTimePeriods const& other) const;
  /// Joins the ranges of `other` into these.
  void Merge(DayTimePeriods const& other);
  /// Shifts the periods by the device clock's difference (reduced to at most a day). Periods that
  /// leave the day go to `movedPeriods` (a new object) for the neighbouring day; when all of them
  /// leave, this object takes them and `allMoved` is true instead.
  void AdjustForDeviceClock(int deltaSeconds, SharedPtr<DayTimePeriods>& movedPeriods, bool& allMoved);

  /// "midnight", "noon" or "h:mm:ss" with "am"/"pm", for the debug log.
  static CXString GetDumpDisplayStringForTime(int seconds);
  CXString GetDumpDisplayString() const;

 private:
  bool PopulateFromSettings(SettingIdWithContext const& entryPath, Settings const& settings);
  /// Merges overlapping, equal and touching neighbours of the sorted `ranges`.
  static void ElminateDuplicateRangesAndMergeOverlappingRanges(std::vector<RangeOfInteger>& ranges);
  static CXString GetDescriptionForTime(ProductStringLoader const& loader, std::uint32_t seconds);

  std::vector<RangeOfInteger> m_ranges;
};
