// DayTimePeriods: population from the restriction settings, merging, the device-clock shift and
// the texts for the user and the debug log.
#include "DayTimePeriods.h"

#include <algorithm>
#include <limits>

#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "ProductStringLoader.h"
#include "SettingIdWithContext.h"
#include "Settings.h"
#include "TalmoThrow.h"
#include "XDateTime.h"

namespace {

constexpr LONG kDayTimePeriodsFeature = 616;  // "day-time-periods"
constexpr UINT kAllDayText = 41006;

// A bound computed in 64 bits, brought back into the 32 bits a range holds.
int ToBound(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

// Null stands for every reason to have no periods: no such setting, a setting that is not
// specified, or no usable range in it. An object that is returned therefore holds at least one
// range.
SharedPtr<DayTimePeriods> DayTimePeriods::CreateFromSettings(SettingIdWithContext const& entryPath,
                                                            Settings const& settings) {
  auto periods = std::make_unique<DayTimePeriods>();
  if (!periods->PopulateFromSettings(entryPath, settings)) return SharedPtr<DayTimePeriods>();
  return SharedPtr<DayTimePeriods>(periods.release());
}

// One explicit range from 0 to 86400 is not the same as an empty list, which contains no time at
// all.
std::unique_ptr<DayTimePeriods> DayTimePeriods::CreateDayTimePeriodsExplicitlyCoveringAllDay() {
  return std::make_unique<DayTimePeriods>(RangeOfInteger(0, kSecondsPerDay));
}

bool DayTimePeriods::PopulateFromSettings(SettingIdWithContext const& entryPath, Settings const& settings) {
  std::unique_ptr<SettingIdWithContext> path = settings.GetSettingIdWithContextForCapability(
      entryPath, FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kDayTimePeriodsFeature)), true, false);
  if (!path) return false;
  // Reads straight into m_ranges, so after a false result the object may hold leftovers;
  // CreateFromSettings discards it then.
  if (settings.GetRangeOfIntegerList(*path, m_ranges) != Settings::SETTING_SPECIFIED) return false;
  if (m_ranges.empty()) return false;
  // Taken as unsigned, a negative bound is above a day too.
  std::erase_if(m_ranges, [](RangeOfInteger const& range) {
    // A range with one bad bound is dropped whole, not clipped: 80000 to 86401 goes, while 0 to
    // 86400 stays because the end of the day is a valid bound.
    return static_cast<std::uint32_t>(range.GetLowerBound()) > kSecondsPerDay ||
           static_cast<std::uint32_t>(range.GetUpperBound()) > kSecondsPerDay;
  });
  std::sort(m_ranges.begin(), m_ranges.end());
  return !m_ranges.empty();
}

// Looks for the single exact range. Two ranges 0 to 43200 and 43200 to 86400 cover the day as well
// but do not count unless they have been merged.
bool DayTimePeriods::IsOneTimePeriodRepresentingAllDay() const {
  return m_ranges.size() == 1 && m_ranges[0] == RangeOfInteger(0, kSecondsPerDay);
}

bool DayTimePeriods::IsTimeInRange(std::tm const& time) const {
  // Seconds since midnight, the unit of the ranges: 13:30:05 gives 48605.
  const int seconds = (time.tm_hour * 60 + time.tm_min) * 60 + time.tm_sec;
  return std::any_of(m_ranges.begin(), m_ranges.end(),
                     [seconds](RangeOfInteger const& range) { return range.IsInRange(seconds); });
}

RangeOfInteger DayTimePeriods::GetTimePeriod(std::uint32_t index) const {
  if (index >= m_ranges.size()) TLM_THROW_EXCEPTION(ExceptionIndexOutOfBounds, u"DayTimePeriods::GetTimePeriod", u"");
  return m_ranges[index];
}

void DayTimePeriods::GetTimeComponentsFromSeconds(int seconds, int& hours, int& minutes, int& secs) {
  hours = seconds / (60 * 60);
  minutes = (seconds % (60 * 60)) / 60;
  secs = seconds % 60;
}

// The ranges must already be sorted by lower bound, since each one is compared only with the last
// range kept.
void DayTimePeriods::ElminateDuplicateRangesAndMergeOverlappingRanges(std::vector<RangeOfInteger>& ranges) {
  if (ranges.size() < 2) return;
  // One pass that keeps the merged ranges in place: a document of many overlapping periods costs
  // linear time, not a removal per range.
  std::size_t kept = 0;
  for (std::size_t next = 1; next < ranges.size(); ++next) {
    RangeOfInteger const& a = ranges[kept];
    RangeOfInteger const& b = ranges[next];
    // Bounds are whole seconds, so ranges that merely touch are joined: 0 to 99 and 100 to 200
    // become 0 to 200, while 0 to 98 stays apart. The sum is taken in 64 bits so that adding 1
    // cannot overflow.
    if (static_cast<std::int64_t>(a.GetUpperBound()) + 1 < b.GetLowerBound()) {
      // The write position never passes the read position, so no range is overwritten before it
      // has been looked at.
      ranges[++kept] = b;
      continue;
    }
    // A first range that contains the second keeps its own end.
    ranges[kept] = RangeOfInteger(a.GetLowerBound(), std::max(a.GetUpperBound(), b.GetUpperBound()));
  }
  ranges.resize(kept + 1);
}

// Compares sorted and merged copies, so order and splitting do not matter and neither object
// changes: 0 to 10 with 5 to 20 equals 0 to 20.
bool DayTimePeriods::operator==(DayTimePeriods const& other) const {
  std::vector<RangeOfInteger> mine = m_ranges, theirs = other.m_ranges;
  std::sort(mine.begin(), mine.end());
  std::sort(theirs.begin(), theirs.end());
  ElminateDuplicateRangesAndMergeOverlappingRanges(mine);
  ElminateDuplicateRangesAndMergeOverlappingRanges(theirs);
  return mine == theirs;
}

void DayTimePeriods::Merge(DayTimePeriods const& other) {
  // The test for the same object also protects the insert below, because a vector may not insert a
  // range of its own elements.
  if (&other == this || other.m_ranges.empty()) return;
  if (m_ranges.empty()) {
    m_ranges = other.m_ranges;
    return;
  }
  if (m_ranges == other.m_ranges) return;
  m_ranges.insert(m_ranges.end(), other.m_ranges.begin(), other.m_ranges.end());
  // The appended ranges break the order that the merging pass depends on.
  std::sort(m_ranges.begin(), m_ranges.end());
  ElminateDuplicateRangesAndMergeOverlappingRanges(m_ranges);
}

// Shifts the periods and separates those that land on the neighbouring day. A shift of 0 returns
// at once and leaves both output arguments untouched, so the caller has to set them beforehand.
void DayTimePeriods::AdjustForDeviceClock(int deltaSeconds, SharedPtr<DayTimePeriods>& movedPeriods, bool& allMoved) {
  if (deltaSeconds == 0) return;
  // In 64 bits: the magnitude of the smallest 32-bit difference does not fit in 32.
  std::int64_t shift = deltaSeconds;
  // The remainder keeps its sign: 90000 becomes 3600 and -90000 becomes -3600. Exactly one day in
  // either direction is not reduced.
  if (shift < -kSecondsPerDay || shift > kSecondsPerDay) shift %= kSecondsPerDay;
  std::vector<RangeOfInteger> moved, stayed;
  for (RangeOfInteger const& range : m_ranges) {
    const std::int64_t n = range.GetLowerBound() + shift;
    const std::int64_t c = range.GetUpperBound() + shift;
    // The whole period falls before midnight: 3600 to 5400 shifted by -7200 gives -3600 to -1800,
    // stored as 82800 to 84600 of the day before.
    if (n < 0 && c < 0) {
      moved.emplace_back(ToBound(n + kSecondsPerDay), ToBound(c + kSecondsPerDay));
    } else if (n > kSecondsPerDay && c > kSecondsPerDay) {
      moved.emplace_back(ToBound(n - kSecondsPerDay), ToBound(c - kSecondsPerDay));
    } else if (n < 0) {
      moved.emplace_back(ToBound(n + kSecondsPerDay), kSecondsPerDay);
      stayed.emplace_back(0, ToBound(c));
    } else if (c > kSecondsPerDay) {
      moved.emplace_back(0, ToBound(c - kSecondsPerDay));
      stayed.emplace_back(ToBound(n), kSecondsPerDay);
    } else {
      stayed.emplace_back(ToBound(n), ToBound(c));
    }
  }
  if (moved.empty()) {
    m_ranges = std::move(stayed);
    allMoved = false;
  } else if (stayed.empty()) {
    m_ranges = std::move(moved);
    // This object now holds the neighbouring day's periods itself, and movedPeriods is not set.
    // Only the mixed case below creates a second object.
    allMoved = true;
  } else {
    m_ranges = std::move(stayed);
    movedPeriods.Reset(new DayTimePeriods(std::move(moved)));
    allMoved = false;
  }
}

CXString DayTimePeriods::GetDescription(ProductStringLoader const& loader) const {
  CXString text;
  for (RangeOfInteger const& range : m_ranges) {
    // Ranges of zero length, such as the 86400 to 86400 that a shift can leave behind, would read
    // as a period from a time to itself.
    if (range.GetLowerBound() == range.GetUpperBound()) continue;
    if (!text.IsEmpty()) text += u", ";
    if (range == RangeOfInteger(0, kSecondsPerDay)) {
      text += loader.LoadStringW(kAllDayText);
    } else {
      text += GetDescriptionForTime(loader, static_cast<std::uint32_t>(range.GetLowerBound()));
      text += u"-";
      text += GetDescriptionForTime(loader, static_cast<std::uint32_t>(range.GetUpperBound()));
    }
  }
  return text;
}

CXString DayTimePeriods::GetDescriptionForTime(ProductStringLoader const&, std::uint32_t seconds) {
  // Seconds are cut off, and the modulus brings the end of the day, 86400, back to hour 0 instead
  // of 24.
  const std::uint32_t minutes = (seconds / 60) % (24 * 60);
  // Today's date only fills the remaining fields of the structure; the format prints none of them.
  std::tm now = XDateTime::GetTickCount();
  now.tm_hour = static_cast<int>(minutes / 60);
  now.tm_min = static_cast<int>(minutes % 60);
  now.tm_sec = 0;
  // Minutes appear only when they are not zero: 48600 is written with 1:30, 46800 with just 1.
  return XDateTime(now).FormatTime(now.tm_min != 0 ? CXString(u"%#I:%M%p") : CXString(u"%#I%p"));
}

CXString DayTimePeriods::GetDumpDisplayStringForTime(int seconds) {
  // Both ends of the day, and noon below, are named before any arithmetic; other times are spelled
  // out, such as 48605 as 1:30:05pm.
  if (seconds == 0 || seconds == kSecondsPerDay) return CXString(u"midnight");
  if (seconds == kSecondsPerDay / 2) return CXString(u"noon");
  int hours = 0, minutes = 0, secs = 0;
  GetTimeComponentsFromSeconds(seconds, hours, minutes, secs);
  CXString text;
  text.Format(u"%d:%02d:%02d%s", hours % 12, minutes, secs, hours < 12 ? u"am" : u"pm");
  return text;
}

// Unlike GetDescription, this keeps ranges of zero length, so the log shows what is really stored.
CXString DayTimePeriods::GetDumpDisplayString() const {
  CXString text;
  for (RangeOfInteger const& range : m_ranges) {
    if (!text.IsEmpty()) text += u", ";
    if (range == RangeOfInteger(0, kSecondsPerDay)) {
      text += u"<All Day>";
    } else {
      text += u"(" + GetDumpDisplayStringForTime(range.GetLowerBound()) + u" - " +
              GetDumpDisplayStringForTime(range.GetUpperBound()) + u")";
    }
  }
  return text;
}
