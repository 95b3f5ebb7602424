// JobCreationTimeEntry: population, the weekday table, merging, the device-clock shift,
// comparison and the texts for the user and the debug log.
#include "JobCreationTimeEntry.h"

#include <algorithm>
#include <set>

#include "DayTimePeriods.h"
#include "FeatureId.h"
#include "ListOfValuesSettingsReference.h"
#include "ProductStringLoader.h"
#include "SettingIdWithContext.h"
#include "Settings.h"

namespace {

// Numeric setting ids are cast to the data-model enums where they are used; the weekday arithmetic
// below relies on the seven day values being consecutive.
constexpr LONG kDaysOfWeekFeature = 615;  // "days-of-week"
constexpr LONG kSunday = 8775;            // 8775 to 8781: "sunday" to "saturday"
constexpr int kDaysPerWeek = 7;
// Lies at least two away from every real index, so the "+ 1" neighbour tests never join such a
// value to a weekday: 6 + 1 is 7, not 9, and 9 + 1 is 10.
constexpr int kNotAWeekday = 9;
constexpr UINT kEveryDayText = 41016;
constexpr UINT kAllDayText = 41006;

ValueId Value(LONG value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }

// The set of value enums of a day list: order and repeats do not matter.
std::set<LONG> DaySet(std::vector<ValueId> const& days) {
  std::set<LONG> set;
  for (ValueId const& day : days) set.insert(day.GetValueEnum());
  return set;
}

}  // namespace

SharedPtr<JobCreationTimeEntry> JobCreationTimeEntry::CreateFromSettings(SettingIdWithContext const& entryPath,
                                                                        Settings const& settings) {
  // Held by a unique_ptr until population succeeds, so a failed read frees the entry; release()
  // then hands ownership to the SharedPtr.
  auto entry = std::make_unique<JobCreationTimeEntry>();
  if (!entry->PopulateFromSettings(entryPath, settings)) return SharedPtr<JobCreationTimeEntry>();
  return SharedPtr<JobCreationTimeEntry>(entry.release());
}

// m_pPeriods is never null, even for a rule without times: GetPeriods(), copying and comparison
// dereference it unchecked. m_bHasTimes alone tells whether the periods count.
JobCreationTimeEntry::JobCreationTimeEntry() : m_pPeriods(std::make_unique<DayTimePeriods>()) {}

// The day list is kept as given, even when it is empty or names all seven days; the flag is what
// makes the rule hold every day.
JobCreationTimeEntry::JobCreationTimeEntry(std::vector<ValueId> const& days, DayTimePeriods const& periods)
    : m_bAllDays(days.empty() || AreAllDaysRepresented(days)),
      m_days(days),
      m_bHasTimes(true),
      m_pPeriods(std::make_unique<DayTimePeriods>(periods)) {}

// Copies the periods into an object of its own, so shifting or merging the copy leaves the source
// untouched.
JobCreationTimeEntry::JobCreationTimeEntry(JobCreationTimeEntry const& other)
    : m_bAllDays(other.m_bAllDays),
      m_days(other.m_days),
      m_bHasTimes(other.m_bHasTimes),
      m_pPeriods(std::make_unique<DayTimePeriods>(*other.m_pPeriods)) {}

JobCreationTimeEntry& JobCreationTimeEntry::operator=(JobCreationTimeEntry const& other) {
  if (this == &other) return *this;
  m_bAllDays = other.m_bAllDays;
  m_days = other.m_days;
  m_bHasTimes = other.m_bHasTimes;
  m_pPeriods = std::make_unique<DayTimePeriods>(*other.m_pPeriods);
  return *this;
}

// Defined here because the header only forward-declares DayTimePeriods, and unique_ptr needs the
// complete type to delete it.
JobCreationTimeEntry::~JobCreationTimeEntry() = default;

// Succeeds only if the days path exists and at least one of the two parts, days or times,
// restricts something. Days without times mean all day on those days; times without days mean
// every day.
bool JobCreationTimeEntry::PopulateFromSettings(SettingIdWithContext const& entryPath, Settings const& settings) {
  bool daysRead = false, daysPresent = false;
  std::unique_ptr<SettingIdWithContext> daysPath = settings.GetSettingIdWithContextForCapability(
      entryPath, FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kDaysOfWeekFeature)), true, false);
  if (daysPath) {
    int state = Settings::SETTING_NOT_FOUND;
    ListOfValuesSettingsReference list = settings.GetListOfValuesSettingsReference(*daysPath, state);
    list.GetVectorOfValues(m_days);
    // Values count only when the setting is specified. Otherwise the list is emptied and the rule
    // falls back to every day, so no leftover days remain beside a true m_bAllDays.
    daysPresent = state == Settings::SETTING_SPECIFIED && !m_days.empty();
    if (!daysPresent) m_days.clear();
    m_bAllDays = daysPresent ? AreAllDaysRepresented(m_days) : true;
    daysRead = true;
  }
  SharedPtr<DayTimePeriods> periods = DayTimePeriods::CreateFromSettings(entryPath, settings);
  if (periods.Get()) {
    m_pPeriods = std::make_unique<DayTimePeriods>(*periods.Get());
    m_bHasTimes = true;
  } else {
    m_pPeriods = std::make_unique<DayTimePeriods>();
    m_bHasTimes = false;
  }
  return daysRead && (daysPresent || m_bHasTimes);
}

bool JobCreationTimeEntry::IsDayAndTimeRestricted(std::tm const& time) const {
  // tm_wday counts from 0 for Sunday, the same as the order index, so no conversion is needed.
  // Anything outside 0 to 6 becomes the unspecified value.
  const ValueId day =
      time.tm_wday >= 0 && time.tm_wday < kDaysPerWeek ? GetDayOfWeekValueFromOrderIndex(time.tm_wday) : ValueId();
  if (!m_bAllDays && !ContainsExplicitWeekdayValue(day)) return false;
  if (!m_bHasTimes) return true;
  return m_pPeriods->IsTimeInRange(time);
}

bool JobCreationTimeEntry::ContainsExplicitWeekdayValue(ValueId const& day) const {
  return std::find(m_days.begin(), m_days.end(), day) != m_days.end();
}

void JobCreationTimeEntry::SetDayOfWeek(ValueId const& day) {
  m_bAllDays = false;
  m_days.assign(1, day);
}

// Expects both rules to list explicit days, as AdjacentWeekDaysAndSameTimes ensures, because the
// flag is recomputed from the list alone. Times are left as they are. With {Monday, Tuesday} here,
// adding {Sunday} at the front gives {Sunday, Monday, Tuesday}, which keeps a run in week order
// for GetDescription.
void JobCreationTimeEntry::MergeDays(JobCreationTimeEntry const& other, bool atFront) {
  std::vector<ValueId> added;
  for (ValueId const& day : other.m_days)
    if (!ContainsExplicitWeekdayValue(day) && std::find(added.begin(), added.end(), day) == added.end())
      added.push_back(day);
  m_days.insert(atFront ? m_days.begin() : m_days.end(), added.begin(), added.end());
  m_bAllDays = AreAllDaysRepresented(m_days);
}

void JobCreationTimeEntry::MergeTimes(JobCreationTimeEntry const& other) {
  if (&other == this) return;
  // Without times a rule holds all day: the union with it is all day too.
  if (!m_bHasTimes) return;
  if (!other.m_bHasTimes) {
    // The other rule holds all day, so the union does too: the flag is dropped and the periods are
    // reset to an empty, non-null object.
    m_bHasTimes = false;
    m_pPeriods = std::make_unique<DayTimePeriods>();
    return;
  }
  m_pPeriods->Merge(*other.m_pPeriods);
}

bool JobCreationTimeEntry::AdjacentWeekDaysAndSameTimes(JobCreationTimeEntry const& other,
                                                        bool& otherComesFirst) const {
  // Every-day rules have no run to extend, and front() and back() below need non-empty lists.
  if (m_bAllDays || other.m_bAllDays || m_days.empty() || other.m_days.empty()) return false;
  const std::vector<int> a = GetSortedOrderIndexForWeekdays();
  const std::vector<int> b = other.GetSortedOrderIndexForWeekdays();
  // Only the ends of the sorted lists are compared: {1, 2} and {3} are neighbours because 2 + 1 is
  // 3. otherComesFirst is set before the times are compared, so it means something only when the
  // result is true.
  if (b.back() + 1 == a.front()) {
    otherComesFirst = true;
  } else if (a.back() + 1 == b.front()) {
    otherComesFirst = false;
  } else {
    return false;
  }
  if (m_bHasTimes != other.m_bHasTimes) return false;
  if (m_bHasTimes && !(*m_pPeriods == *other.m_pPeriods)) return false;
  return true;
}

void JobCreationTimeEntry::AdjustForDeviceClock(int deltaSeconds,
                                                std::vector<SharedPtr<JobCreationTimeEntry>>& newEntries) {
  if (deltaSeconds == 0) return;
  // A rule for certain days without times gets the explicit range 0 to 86400, so that the part
  // pushed over midnight can be split off. Monday all day shifted by +3600 stays on Monday from
  // 01:00 and gains a new Tuesday rule up to 01:00.
  if (!m_bHasTimes && !m_bAllDays) {
    m_bHasTimes = true;
    m_pPeriods = DayTimePeriods::CreateDayTimePeriodsExplicitlyCoveringAllDay();
  }
  // Every day, all day: a shift changes nothing.
  if (!m_bHasTimes) return;
  SharedPtr<DayTimePeriods> moved;
  bool allMoved = false;
  m_pPeriods->AdjustForDeviceClock(deltaSeconds, moved, allMoved);
  const int step = deltaSeconds <= 0 ? -1 : +1;
  if (allMoved) {
    // Everything crossed midnight, so this rule changes its days and no second one is needed.
    if (!m_bAllDays) AdjustDaysOfWeek(m_days, step);
  } else if (moved.Get()) {
    // The days are copied because this rule keeps its own for the part that stayed. An every-day
    // rule yields an empty or full list here, which the constructor again turns into every day.
    std::vector<ValueId> days = m_days;
    AdjustDaysOfWeek(days, step);
    newEntries.emplace_back(new JobCreationTimeEntry(days, *moved.Get()));
  }
}

void JobCreationTimeEntry::MoveDaysOfWeek(int days) {
  // The remainder keeps its sign and lies within -6 to 6, the range AdjustDaysOfWeek can wrap: -8
  // becomes -1.
  if (!m_bAllDays) AdjustDaysOfWeek(m_days, days % kDaysPerWeek);
}

bool JobCreationTimeEntry::operator==(JobCreationTimeEntry const& other) const {
  if (m_bAllDays != other.m_bAllDays || m_bHasTimes != other.m_bHasTimes) return false;
  if (DaySet(m_days) != DaySet(other.m_days)) return false;
  // Periods are compared only when both rules have times, since they carry no meaning otherwise.
  return !m_bHasTimes || *m_pPeriods == *other.m_pPeriods;
}

CXString JobCreationTimeEntry::GetDescription(ProductStringLoader const& loader) const {
  CXString days;
  const bool everyDay = m_bAllDays || m_days.empty();
  if (everyDay) {
    days = loader.LoadStringW(kEveryDayText);
  } else {
    std::size_t start = 0;
    while (start < m_days.size()) {
      std::size_t end = start;
      // Extends the run while the next listed day directly follows. Monday, Tuesday, Wednesday,
      // Friday becomes one range and one single day. The list is read in stored order, not sorted.
      while (end + 1 < m_days.size() &&
             GetDayOfWeekOrderIndex(m_days[end + 1]) == GetDayOfWeekOrderIndex(m_days[end]) + 1)
        ++end;
      if (!days.IsEmpty()) days += u", ";
      days += loader.GetStringForValue(m_days[start].GetValueEnum());
      if (end > start) days += u"-" + loader.GetStringForValue(m_days[end].GetValueEnum());
      start = end + 1;
    }
  }
  const bool allDay = !m_bHasTimes;
  // A rule that covers every day, all day gives an empty text.
  if (everyDay && allDay) return CXString();
  return days + u"/" + (allDay ? loader.LoadStringW(kAllDayText) : m_pPeriods->GetDescription(loader));
}

CXString JobCreationTimeEntry::GetDumpDisplayString() const {
  CXString text;
  if (!m_bAllDays) text = ValueId::GetCpssDisplayStringForValueList(m_days);
  // An explicit 0 to 86400 range is left out like missing times, so only real limits are printed.
  if (m_bHasTimes && !m_pPeriods->IsOneTimePeriodRepresentingAllDay()) {
    if (!text.IsEmpty()) text += u"; ";
    text += m_pPeriods->GetDumpDisplayString();
  }
  return text.IsEmpty() ? CXString(u"<all day, every day>") : text;
}

int JobCreationTimeEntry::GetDayOfWeekOrderIndex(ValueId const& day) {
  const LONG value = day.GetValueEnum();
  return value >= kSunday && value < kSunday + kDaysPerWeek ? static_cast<int>(value - kSunday) : kNotAWeekday;
}

ValueId JobCreationTimeEntry::GetDayOfWeekValueFromOrderIndex(int index) {
  return index >= 0 && index < kDaysPerWeek ? Value(kSunday + index) : ValueId();
}

bool JobCreationTimeEntry::AreAllDaysRepresented(std::vector<ValueId> const& days) {
  if (days.size() < kDaysPerWeek) return false;
  // Each weekday is looked up because the size alone proves nothing: seven entries may contain
  // repeats.
  for (int index = 0; index < kDaysPerWeek; ++index)
    if (std::find(days.begin(), days.end(), GetDayOfWeekValueFromOrderIndex(index)) == days.end()) return false;
  return true;
}

void JobCreationTimeEntry::AdjustDaysOfWeek(std::vector<ValueId>& days, int step) {
  if (step == 0 || step == kDaysPerWeek || step == -kDaysPerWeek) return;
  for (ValueId& day : days) {
    int index = GetDayOfWeekOrderIndex(day);
    // A value that names no weekday names no day to move to: it stays as it is.
    if (index == kNotAWeekday) continue;
    index += step;
    // One correction is enough, as a step of -6 to 6 keeps the index within -6 to 12. Friday (5)
    // moved by 3 gives 8, then 1, Monday.
    if (index < 0) index += kDaysPerWeek;
    if (index >= kDaysPerWeek) index -= kDaysPerWeek;
    day = GetDayOfWeekValueFromOrderIndex(index);
  }
}

std::vector<int> JobCreationTimeEntry::GetSortedOrderIndexForWeekdays() const {
  std::vector<int> indexes;
  indexes.reserve(m_days.size());
  for (ValueId const& day : m_days) indexes.push_back(GetDayOfWeekOrderIndex(day));
  // Callers take front() and back() as the first and last day. Values that name no weekday sort to
  // the end as 9.
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}
