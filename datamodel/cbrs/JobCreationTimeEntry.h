// JobCreationTimeEntry: one day-and-time rule of a context-based restriction: on which weekdays
// and, on those days, at which times a job is restricted.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "CXString.h"
#include "SharedPtr.h"
#include "ValueId.h"

class DayTimePeriods;
class ProductStringLoader;
class SettingIdWithContext;
class Settings;

class JobCreationTimeEntry {
 public:
  /// The entry below `entryPath`; null when it restricts nothing or cannot be read.
  static SharedPtr<JobCreationTimeEntry> CreateFromSettings(SettingIdWithContext const& entryPath,
                                                           Settings const& settings);

  /// Every day, all day.
  JobCreationTimeEntry();
  /// The days (every day when empty or all seven) inside the periods.
  JobCreationTimeEntry(std::vector<ValueId> const& days, DayTimePeriods const& periods);
  JobCreationTimeEntry(JobCreationTimeEntry const& other);
  JobCreationTimeEntry& operator=(JobCreationTimeEntry const& other);
  ~JobCreationTimeEntry();

  bool AppliesToAllDays() const { return m_bAllDays; }
  std::vector<ValueId> const& GetDays() const { return m_days; }
  bool HasTimes() const { return m_bHasTimes; }
  DayTimePeriods const& GetPeriods() const { return *m_pPeriods; }

  /// Whether the weekday and time of day of `time` fall under this rule.
  bool IsDayAndTimeRestricted(std::tm const& time) const;
  bool ContainsExplicitWeekdayValue(ValueId const& day) const;
  /// Only `day`.
  void SetDayOfWeek(ValueId const& day);
  /// Adds the days of `other` not yet here, at the front or at the end.
  void MergeDays(JobCreationTimeEntry const& other, bool atFront);
  /// The union of both rules' times; an entry without times is all day.
  void MergeTimes(JobCreationTimeEntry const& other);
  /// Whether the two name neighbouring runs of weekdays with the same times; `otherComesFirst`
  /// tells which run is the earlier.
  bool AdjacentWeekDaysAndSameTimes(JobCreationTimeEntry const& other, bool& otherComesFirst) const;
  /// Shifts the rule from the computer's clock to the device's; the part that moves to a
  /// neighbouring day is appended to `newEntries` as a rule of its own.
  void AdjustForDeviceClock(int deltaSeconds, std::vector<SharedPtr<JobCreationTimeEntry>>& newEntries);
  /// Moves the rule's weekdays by whole days (a clock `days` days on); an every-day rule stays.
  void MoveDaysOfWeek(int days);

  bool operator==(JobCreationTimeEntry const& other) const;
  CXString GetDescription(ProductStringLoader const& loader) const;
  CXString GetDumpDisplayString() const;

  /// 0 (Sunday) to 6 (Saturday) for a weekday value, 9 for any other.
  static int GetDayOfWeekOrderIndex(ValueId const& day);
  /// The weekday of an order index; "unspecified" outside 0 to 6.
  static ValueId GetDayOfWeekValueFromOrderIndex(int index);

 private:
  bool PopulateFromSettings(SettingIdWithContext const& entryPath, Settings const& settings);
  static bool AreAllDaysRepresented(std::vector<ValueId> const& days);
  static void AdjustDaysOfWeek(std::vector<ValueId>& days, int step);
  std::vector<int> GetSortedOrderIndexForWeekdays() const;

  bool m_bAllDays = true;
  std::vector<ValueId> m_days;
  bool m_bHasTimes = false;
  std::unique_ptr<DayTimePeriods> m_pPeriods;
};
