// JobCreationTimes: population, the device-clock shift, merging into one rule per weekday,
// comparison and the texts for the user and the debug log.
#include "JobCreationTimes.h"

#include <algorithm>
#include <array>
#include <memory>

#include "DayTimePeriods.h"
#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "JobCreationTimeEntry.h"
#include "ListOfValuesItemId.h"
#include "ProductStringLoader.h"
#include "SettingIdWithContext.h"
#include "Settings.h"
#include "TalmoThrow.h"

namespace {

constexpr LONG kJobCreationTimesFeature = 614;  // "job-creation-times"
constexpr UINT kRestrictedTimesText = 41003;
constexpr int kSecondsPerDay = 86400;
// The weekday buckets of a merge, by order index: Saturday first, then Sunday to Friday.
constexpr std::array<int, 7> kBucketOrder = {6, 0, 1, 2, 3, 4, 5};

using SharedEntry = SharedPtr<JobCreationTimeEntry>;

// A new rule for one bucket that holds what `first` holds on that day (every day for `day` < 0).
SharedEntry NewBucket(JobCreationTimeEntry const& first, int day) {
  std::vector<ValueId> days;
  if (day >= 0) days.push_back(JobCreationTimeEntry::GetDayOfWeekValueFromOrderIndex(day));
  if (first.HasTimes()) return SharedEntry(new JobCreationTimeEntry(days, first.GetPeriods()));
  SharedEntry bucket(new JobCreationTimeEntry());
  if (day >= 0) bucket->SetDayOfWeek(days.front());
  return bucket;
}

// Merges `entry` into `bucket`, making the bucket from it when there is none yet.
void AddToBucket(SharedEntry& bucket, JobCreationTimeEntry const& entry, int day) {
  if (!bucket.Get()) {
    bucket = NewBucket(entry, day);
    return;
  }
  bucket->MergeTimes(entry);
}

}  // namespace

SharedPtr<JobCreationTimes> JobCreationTimes::CreateFromSettings(SettingIdWithContext const& contextPath,
                                                                Settings const& settings,
                                                                int deviceClockDeltaSeconds) {
  auto times = std::make_unique<JobCreationTimes>();
  if (!times->PopulateFromSettings(contextPath, settings, deviceClockDeltaSeconds)) return SharedPtr<JobCreationTimes>();
  return SharedPtr<JobCreationTimes>(times.release());
}

JobCreationTimes::JobCreationTimes() = default;
JobCreationTimes::JobCreationTimes(JobCreationTimes const& other) = default;
JobCreationTimes& JobCreationTimes::operator=(JobCreationTimes const& other) = default;
JobCreationTimes::~JobCreationTimes() = default;

bool JobCreationTimes::PopulateFromSettings(SettingIdWithContext const& contextPath, Settings const& settings,
                                            int deltaSeconds) {
  std::unique_ptr<SettingIdWithContext> listPath = settings.GetSettingIdWithContextForCapability(
      contextPath, FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kJobCreationTimesFeature)), true, false);
  if (!listPath) return false;
  const unsigned int count = settings.GetListValueCount(*listPath);
  for (unsigned int i = 0; i < count; ++i) {
    std::unique_ptr<SettingIdWithContext> itemPath = listPath->Clone();
    itemPath->PushListOfValuesItemId(ListOfValuesItemId(i));
    SharedEntry entry = JobCreationTimeEntry::CreateFromSettings(*itemPath, settings);
    if (entry.Get()) m_entries.push_back(entry);
  }
  if (count > 0) AdjustForDeviceClock(deltaSeconds);
  return !m_entries.empty();
}

void JobCreationTimes::AddJobCreationTimeEntry(SharedEntry const& entry) {
  if (entry.Get()) m_entries.push_back(entry);
}

JobCreationTimeEntry const& JobCreationTimes::GetJobCreationTimeEntry(std::uint32_t index) const {
  if (index >= m_entries.size())
    TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"JobCreationTimes::GetJobCreationTimeEntry", u"");
  return *m_entries[index].Get();
}

bool JobCreationTimes::IsDayAndTimeRestricted(std::tm const& time) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&time](SharedEntry const& entry) { return entry->IsDayAndTimeRestricted(time); });
}

void JobCreationTimes::AdjustForDeviceClock(int deltaSeconds) {
  if (deltaSeconds == 0 || m_entries.empty()) return;
  // A shift of a day or more moves the weekdays by its whole days and the times by the rest:
  // the periods alone only ever move into a neighbouring day.
  const int wholeDays = deltaSeconds / kSecondsPerDay, rest = deltaSeconds % kSecondsPerDay;
  std::vector<SharedEntry> added;
  for (SharedEntry& entry : m_entries) {
    // The shift changes the rule: a rule shared with a copy of this list is copied first.
    entry = SharedEntry(new JobCreationTimeEntry(*entry.Get()));
    if (rest != 0) entry->AdjustForDeviceClock(rest, added);
  }
  m_entries.insert(m_entries.end(), added.begin(), added.end());
  if (wholeDays % 7 != 0)
    for (SharedEntry& entry : m_entries) entry->MoveDaysOfWeek(wholeDays);
  // Merging with itself changes nothing: a copy merged with the list it came from normalises.
  JobCreationTimes copy(*this);
  copy.Merge(*this);
  m_entries = copy.m_entries;
}

JobCreationTimes& JobCreationTimes::Merge(JobCreationTimes const& other) {
  if (&other == this || other.m_entries.empty()) return *this;
  if (m_entries.empty()) {
    m_entries = other.m_entries;
    return *this;
  }
  SharedEntry everyDay;
  std::array<SharedEntry, 7> weekdays;  // by order index
  auto file = [&](std::vector<SharedEntry> const& entries) {
    for (SharedEntry const& entry : entries) {
      if (entry->AppliesToAllDays()) {
        AddToBucket(everyDay, *entry.Get(), -1);
        continue;
      }
      for (int day : kBucketOrder)
        if (entry->ContainsExplicitWeekdayValue(JobCreationTimeEntry::GetDayOfWeekValueFromOrderIndex(day)))
          AddToBucket(weekdays[static_cast<std::size_t>(day)], *entry.Get(), day);
    }
  };
  const std::vector<SharedEntry> mine = m_entries;  // other may share this list's entries
  file(mine);
  file(other.m_entries);
  m_entries.clear();
  if (everyDay.Get()) m_entries.push_back(everyDay);
  for (int day : kBucketOrder)
    if (weekdays[static_cast<std::size_t>(day)].Get()) m_entries.push_back(weekdays[static_cast<std::size_t>(day)]);
  std::size_t first = 0;
  while (first + 1 < m_entries.size()) {
    bool otherComesFirst = false;
    JobCreationTimeEntry& a = *m_entries[first].Get();
    if (a.AdjacentWeekDaysAndSameTimes(*m_entries[first + 1].Get(), otherComesFirst)) {
      a.MergeDays(*m_entries[first + 1].Get(), otherComesFirst);
      m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    } else {
      ++first;
    }
  }
  return *this;
}

bool JobCreationTimes::operator==(JobCreationTimes const& other) const {
  JobCreationTimes mine(*this), theirs(other);
  mine.Merge(*this);
  theirs.Merge(other);
  if (mine.m_entries.size() != theirs.m_entries.size()) return false;
  for (std::size_t i = 0; i < mine.m_entries.size(); ++i)
    if (!(*mine.m_entries[i].Get() == *theirs.m_entries[i].Get())) return false;
  return true;
}

CXString JobCreationTimes::GetDescription(ProductStringLoader const& loader) const {
  CXString joined;
  for (SharedEntry const& entry : m_entries) {
    const CXString text = entry->GetDescription(loader);
    if (!joined.IsEmpty()) joined += u", ";
    joined += text;
  }
  if (joined.IsEmpty()) return CXString();
  return loader.LoadStringW(kRestrictedTimesText) + u" " + joined;
}

CXString JobCreationTimes::GetDumpDisplayString() const {
  CXString text;
  for (SharedEntry const& entry : m_entries) {
    if (!text.IsEmpty()) text += u"; ";
    text += entry->GetDumpDisplayString();
  }
  return text;
}
