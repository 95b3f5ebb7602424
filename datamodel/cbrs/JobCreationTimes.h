// JobCreationTimes: the day-and-time rules of one restriction context, shifted between the device's
// clock and the computer's and kept normalised (one rule per weekday, neighbouring weekdays with equal times joined).
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "CXString.h"
#include "SharedPtr.h"

class JobCreationTimeEntry;
class ProductStringLoader;
class SettingIdWithContext;
class Settings;

class JobCreationTimes {
 public:
  /// The rules below `contextPath` shifted by `deviceClockDeltaSeconds`; null when it has none.
  static SharedPtr<JobCreationTimes> CreateFromSettings(SettingIdWithContext const& contextPath,
                                                       Settings const& settings, int deviceClockDeltaSeconds);

  JobCreationTimes();
  JobCreationTimes(JobCreationTimes const& other);
  JobCreationTimes& operator=(JobCreationTimes const& other);
  ~JobCreationTimes();

  /// Appends a rule (shared).
  void AddJobCreationTimeEntry(SharedPtr<JobCreationTimeEntry> const& entry);
  std::uint32_t GetNumberOfJobCreationTimeEntries() const { return static_cast<std::uint32_t>(m_entries.size()); }
  /// The rule at `index`; ExceptionIndexOutOfBounds at or beyond the count.
  JobCreationTimeEntry const& GetJobCreationTimeEntry(std::uint32_t index) const;

  /// Whether any rule restricts `time`.
  bool IsDayAndTimeRestricted(std::tm const& time) const;
  /// Joins the rules of `other` into these: one rule for every day and one per weekday, then
  /// neighbouring weekdays with equal times joined.
  JobCreationTimes& Merge(JobCreationTimes const& other);
  /// Equal as normalised rule lists.
  bool operator==(JobCreationTimes const& other) const;
  CXString GetDescription(ProductStringLoader const& loader) const;
  CXString GetDumpDisplayString() const;

  /// Shifts every rule onto a clock `deltaSeconds` ahead (a rule that held at x holds at
  /// x + delta), whole days included, then normalises.
  void AdjustForDeviceClock(int deltaSeconds);

 private:
  bool PopulateFromSettings(SettingIdWithContext const& contextPath, Settings const& settings, int deltaSeconds);

  std::vector<SharedPtr<JobCreationTimeEntry>> m_entries;
};
