// CbrServices: a restrictions document through the import into the constraints it adds (a table
// of definitions over the recording integrator), a second import while the engine holds the first
// one's requests, the rounding of the device clock's difference, and the texts of messages and
// reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../../../utilities/utilitiesdll/tests/OutsideTool.h"

#include "../../../constraintengine/tests/RecordingConstraintsIntegrator.h"
#include "CbrContext.h"
#include "CbrDataSource.h"
#include "CbrInstance.h"
#include "CbrList.h"
#include "../../datamodeldll/manager/tests/ManagerFixture.h"
#include "CbrModel.h"
#include "CpssSyntax.h"
#include "FeatureServices.h"
#include "StringFeatureRef.h"
#include "CbrServices.h"
#include "DataModelObserverInterfaces.h"
#include "EventNotification.h"
#include "JobCreationTimes.h"
#include "SettableClock.h"

namespace {

using namespace cbr_model;
using recording_integrator::RecordingConstraintsIntegrator;

// 2027-01-04 10:00 UTC, a Monday.
constexpr std::int64_t kMondayMorning = 1799056800;

/// Keeps the events processed; registrations are not kept.
class RecordingObservers : public DataModelObserverInterfaces {
 public:
  std::vector<LONG> events;
  void RegisterObserver(IObserver&, EventId, unsigned int) override {}
  void RegisterObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, FeatureChangeId,
                        unsigned int) override {}
  void RegisterObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void UnregisterObserver(IObserver&, EventId, unsigned int) override {}
  void UnregisterObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, FeatureChangeId,
                          unsigned int) override {}
  void UnregisterObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void ProcessEvent(EventNotification const& event) override { events.push_back(event.GetEventId().GetEventEnum()); }
  void RegisterUpgradeObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void UnregisterUpgradeObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void RegisterForUpgradeEvent(IObserver&, unsigned int) override {}
  void UnregisterForUpgradeEvent(IObserver&, unsigned int) override {}
  void RegisterFeatureChangeDebugger(SettingsInstanceId, SettingIdWithContext const&) override {}
  void UnregisterFeatureChangeDebugger(SettingsInstanceId, SettingIdWithContext const&) override {}
  void BeginMassSet() override {}
  void EndMassSet() override {}
  void DumpEventsObserverManager() override {}
  void DumpFeaturesObserverManager() override {}
};

std::string Capability(std::string const& feature, std::string const& type, std::initializer_list<std::string> values) {
  std::string items;
  for (std::string const& value : values) items += Element("value", "keyword", value);
  return "<" + feature + " syntax=\"1setOf\" type=\"" + type + "\">" + items + "</" + feature + ">";
}
std::string List(std::string const& name, std::initializer_list<std::string> values) {
  std::string items;
  for (std::string const& value : values) items += Element("value", "keyword", value);
  return Element(name, "1setOf", items);
}
std::string Context(std::string const& user, std::string const& apps, std::string const& exempt,
                    std::string const& times = {}) {
  return Element("context", "collection",
                 Element("user-name", "name", user) + Element("user-domain", "name", "office") + apps + exempt + times);
}
std::string Item(std::string const& context, std::string const& restricted, std::string const& extra = {},
                 std::string const& allBut = {}) {
  return Element("value", "collection",
                 context + Element("restricted", "collection", restricted) +
                     Element("restricted-all-but", "collection", allBut) + extra);
}
std::string Document(std::vector<std::string> const& items, std::string const& extra = {}) {
  std::string body;
  for (std::string const& item : items) body += item;
  return Head() + Element("context-based-restrictions", "1setOf", body) + extra + Tail();
}
ByteBuffer Bytes(std::string const& text) {
  ByteBuffer bytes;
  bytes.assign(text.begin(), text.end());
  return bytes;
}

// The clock of the import's moment, in a time zone (UTC unless named).
struct MondayMorning {
  explicit MondayMorning(std::int64_t moment = kMondayMorning, char const* zone = "UTC") : clock(moment) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ScopedSettableClock clock;
};

struct Services {
  explicit Services(std::int64_t moment = kMondayMorning, char const* zone = "UTC")
      : now(moment, zone),
        services(source, constraints, model.events, model.creator, model.policies, observers, model.upgrades,
                 strings) {}
  MondayMorning now;
  Model model{SETTINGS_CBRS};
  CbrDataSource source;
  RecordingConstraintsIntegrator constraints;
  RecordingObservers observers;
  FakeStrings strings;
  CbrServices services;
};


const std::string kUser = Context("bob", List("applications", {}), List("applications-all-but", {}));
const std::string kColour = Capability("color-effects-type", "values", {"color"});
const std::string kTrays = Capability("media", "values", {"tray-1"});

TEST(CbrServicesTest, ARestrictionsDocumentBecomesConstraints) {
  const std::string weekdayMornings =
      Element("job-creation-times", "1setOf",
              TimeEntry({"monday", "tuesday", "wednesday", "thursday", "friday"}, {{8 * 3600, 12 * 3600}}));
  const std::string sundays = Element("job-creation-times", "1setOf", TimeEntry({"sunday"}, {}));
  Services cbr;
  cbr.services.ImportCbrXmlData(
      Bytes(Document({
          Item(kUser, kColour),
          Item(Context("", List("applications", {"unknown-application"}), List("applications-all-but", {})), kTrays),
          Item(Context("", List("applications", {}), List("applications-all-but", {"notepad"})),
               Capability("tlmd-job", "features", {"job-password"})),
          Item(Context("", List("applications", {}), List("applications-all-but", {}), weekdayMornings),
               Capability("save-disposition", "values", {"none"})),
          Item(kUser, Capability("sides", "values", {"two-sided-long-edge"}), Element("sides", "keyword", "one-sided")),
          Item(kUser, Capability("save-disposition", "values", {"save-only"})),
          Item(kUser, kColour, "", Capability("media", "values", {"tray-2"})),
          Item(Context("bob", List("applications", {}), List("applications-all-but", {}), sundays), kTrays),
      })),
      0);
  const std::string notepad =
      std::to_string(ValueId::GetValueIdForStringValue(F(628), CXString(u"notepad")).GetValueEnum());
  // A user name of its own, even an empty one, makes the restriction one of users ("*625=true").
  const std::vector<std::string> expected = {
      // Colour: colour effects, then the colour adjustment set; one colour-restricted event.
      "*625=true -> *115 !in {5970} [request] [keeps capabilities]",
      "*625=true -> *673 in {6018} [request] [keeps capabilities]",
      // Trays without the private tray feature: the job's tray and the separator's.
      "*625=true & *628 in {8835} -> *193 !in {7153} [request] [keeps capabilities]",
      "*625=true & *628 in {8835} -> 420/193 !in {7153} [request] [keeps capabilities]",
      // Every application but notepad (a value made for it); a job feature as its job type.
      "*625=true & *628 !in {" + notepad + "} -> *36 !in {7891} [request] [keeps capabilities]",
      // Times that hold now; no saving means personal print instead of normal print.
      "*625=true & *626=true -> *36 !in {7890} <- 7897 [request] [keeps capabilities]",
      // Sides, with the one-sided media types and the item's own sides as rollback.
      "*625=true & *175 !in {6801,6805,6806} -> *46 !in {5421} <- 5420 [request] [keeps capabilities]",
      // Saving, and the saved-job types the saved-job rule adds at the end of the list.
      "*625=true -> *36 !in {7895} [request] [keeps capabilities]",
      "*625=true -> *36 !in {7898} [request] [keeps capabilities]",
      "*625=true -> *36 !in {7900} [request] [keeps capabilities]",
  };
  EXPECT_EQ(cbr.constraints.Lines(), expected);
  EXPECT_EQ(cbr.observers.events, std::vector<LONG>({21122}));
  EXPECT_EQ(cbr.constraints.generators.size(), 1U);
  // The restricted-all-but item is dropped; the Sunday one is kept, inactive, for reports.
  CbrList const& list = cbr.services.GetCbrList();
  ASSERT_EQ(list.GetNumberOfCbrInstances(), 9U);
  EXPECT_FALSE(list.GetCbrInstance(6).IsActive());
  EXPECT_EQ(list.GetCbrInstance(6).GetTargetFeature().GetFeatureEnum(), 193);
}

TEST(CbrServicesTest, TraysMakeSixConstraintsWithThePrivateTrayFeature) {
  Services cbr;
  FeatureId::CreateNewFeature(CXString(u"tlmd-private-ui-tray"), AttributeValue::AVTE_OPTION, DM_MODE_DOCUMENT,
                              E_CAPSOURCE_OTHER, RE_NEVER_REQUIRED, ME_ALWAYS_MUTABLE, SE_NOT_STATUS, JCE_JOTF_NONE,
                              CDE_NOT_CODE_DRIVEN, SIDE_OMIT_FROM_DEVMODE, LDE_LOAD_DEVMODE_IGNORES,
                              SSSE_OMIT_FROM_SAVED_SETTINGS, LSSE_LOAD_SETTINGS_IGNORES, SDSE_OMIT_FROM_DEFAULT_SETTINGS,
                              LDSE_LOAD_DEFAULT_SETTINGS_IGNORES, DDSE_DRIVER_DEFAULTS_IGNORES, SLPE_NOT_IN_STOCK_LIST,
                              VCE_NOT_VALIDATED, KFE_NORMAL, PFE_NOT_A_PARENT, MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME,
                              FeatureIdList(), CpssSyntax(CpssSyntax::ECPSS_KEYWORD), static_cast<tagFeatureEnum>(2087));
  cbr.services.ImportCbrXmlData(Bytes(Document({Item(kUser, Capability("media", "values", {"tray-1", "bypass-tray"}))})),
                                0);
  const std::vector<std::string> expected = {
      "*625=true -> *193 !in {7151,7153} [request] [keeps capabilities]",
      "*625=true -> 420/193 !in {7151,7153} [request] [keeps capabilities]",
      "*625=true -> *2087 !in {20214,20223,20232,20233,20234,20235} [request] [keeps capabilities]",
      "*625=true -> 420/2087 !in {20214,20223,20232,20233,20234,20235} [request] [keeps capabilities]",
      "*625=true -> 197/2087 !in {20214,20223,20232,20233,20234,20235} [request] [keeps capabilities]",
      "*625=true -> 198/2087 !in {20214,20223,20232,20233,20234,20235} [request] [keeps capabilities]",
  };
  EXPECT_EQ(cbr.constraints.Lines(), expected);
}

TEST(CbrServicesTest, AnImportWithoutRestrictionsStillSetsTheWebLink) {
  CbrDataSource source;
  ManagerFixture model;
  std::vector<DataSource*> sources{&source};
  model.manager->PopulateFromSourceData(sources, false);
  Services cbr;
  CbrServices services(source, cbr.constraints, cbr.model.events, cbr.model.creator, cbr.model.policies,
                       cbr.observers, cbr.model.upgrades, cbr.strings);
  services.ImportCbrXmlData(
      Bytes(Head() + Element("web-link-user-restrictions", "uri", "http://printer/why") + Tail()), 0);
  CXString link;
  EXPECT_EQ(model.manager->GetFeatureServices()
                .GetStringFeature(FeatureIdWithContext(F(915)))
                .GetValue(link, FeatureRef::UFAE_IGNORE_UNSUPPORTED),
            true);
  EXPECT_EQ(link, CXString(u"http://printer/why"));
  EXPECT_EQ(services.GetCbrList().GetNumberOfCbrInstances(), 0U);
  EXPECT_TRUE(cbr.constraints.definitions.empty());
}

// Every import replaces the list; the engine keeps the constraints of the earlier ones, and with
// them the restrictions they name as their requests.
TEST(CbrServicesTest, ASecondImportLeavesTheEarlierRequestsAlive) {
  Services cbr;
  cbr.strings.texts.insert({{41002, "Restricted:"}});
  cbr.services.ImportCbrXmlData(Bytes(Document({Item(kUser, kColour), Item(kUser, kTrays)})), 0);
  const std::size_t first = cbr.constraints.definitions.size();
  ASSERT_EQ(first, 4U);
  cbr.services.ImportCbrXmlData(Bytes(Document({Item(kUser, Capability("sides", "values", {"two-sided-long-edge"}))})),
                                0);
  ASSERT_EQ(cbr.services.GetCbrList().GetNumberOfCbrInstances(), 1U);
  ASSERT_EQ(cbr.constraints.definitions.size(), first + 1);
  for (std::size_t i = 0; i < first; ++i) {
    SharedPtr<IConstraintMsgRequest> request =
        cbr.constraints.definitions[i]->GetConstraintOptions().GetConstraintMsgRequest();
    ASSERT_NE(request.Get(), nullptr);
    EXPECT_EQ(request->GetConstraintMsgTypeEnum(), IConstraintMsgGenerator::CMTE_CBR_MESSAGE);
    EXPECT_EQ(Utf8(cbr.services.GenerateMessage({request})), i < 2 ? "Restricted: color" : "Restricted: tray-1");
  }
}

TEST(CbrServicesTest, ReportsAndMessagesExplainTheRestrictions) {
  std::setlocale(LC_TIME, "C");
  const std::string weekdays = Element(
      "job-creation-times", "1setOf",
      TimeEntry({"monday", "tuesday", "wednesday", "thursday", "friday"}, {{9 * 3600, 17 * 3600}}));
  const std::string sundays = Element("job-creation-times", "1setOf", TimeEntry({"sunday"}, {}));
  const std::string noApps = List("applications", {}), noExempt = List("applications-all-but", {});
  Services cbr;
  cbr.strings.texts.insert({{41002, "Restricted:"}, {41004, "Only in:"}, {41005, "Except in:"}, {10457, "Private"},
                            {10458, "Public"}});
  cbr.strings.features = {{115, "Colour"}, {673, "Colour"}, {635, "Saving"}, {36, "Job Type"}};
  const std::string inPublic = Capability("save-disposition", "values", {"save-only"}) +
                               Capability("save-context", "values", {"public"});
  cbr.services.ImportCbrXmlData(
      Bytes(Document({
          Item(kUser, kColour),
          Item(Context("", List("applications", {"unknown-application"}), noExempt, weekdays), kColour),
          Item(kUser, inPublic),
          Item(Context("", noApps, List("applications-all-but", {"notepad"}), sundays), kColour),
      })),
      0);
  std::vector<std::pair<CXString, CXString>> report;
  cbr.services.GetCbrReportForUi(report);
  std::vector<std::string> lines;
  for (auto const& [feature, text] : report) lines.push_back(Utf8(feature) + ": " + Utf8(text));
  // Values in value order without "unspecified"; exempt applications win over restricted ones;
  // the times of every context with times; in a report the applications follow the times after
  // "\r\r\n".
  EXPECT_EQ(lines, std::vector<std::string>({
                       "Colour: Restricted: color\r\nRestricted at: Sun/all day, Mon-Fri/9AM-5PM\r\r\nExcept in: notepad",
                       "Saving: Restricted: Public",
                   }));

  // A message: the restriction asked about and the same restriction of the other contexts; its
  // times and applications only as far as an active restriction applies now.
  CbrList const& list = cbr.services.GetCbrList();
  auto request = [&list](std::uint32_t index) {
    CbrInstance const& instance = list.GetCbrInstance(index);
    return SharedPtr<IConstraintMsgRequest>(const_cast<CbrInstance*>(&instance), false);
  };
  EXPECT_EQ(Utf8(cbr.services.GenerateMessage({request(0)})),
            "Restricted: color\r\nRestricted at: Sun/all day, Mon-Fri/9AM-5PM\r\nExcept in: notepad");
  EXPECT_EQ(Utf8(cbr.services.GenerateMessage({request(2)})), "Restricted: Public");
  EXPECT_EQ(cbr.services.GenerateMessage({}), CXString(u"Restricted: "));

  // Without exempt applications the restricted ones are named.
  Services only;
  only.strings.texts.insert({{41002, "Restricted:"}, {41004, "Only in:"}, {41005, "Except in:"}});
  only.services.ImportCbrXmlData(
      Bytes(Document({Item(Context("", List("applications", {"unknown-application", "winword"}), noExempt), kColour)})),
      0);
  std::vector<std::pair<CXString, CXString>> onlyReport;
  only.services.GetCbrReportForUi(onlyReport);
  ASSERT_EQ(onlyReport.size(), 1U);
  EXPECT_EQ(Utf8(onlyReport[0].second), "Restricted: color\r\nOnly in: unknown-application, winword");
}

TEST(CbrServicesTest, TheDeviceClockDifferenceIsRoundedToHoursNearOne) {
  struct Case {
    int delta, rounded;
  } const cases[] = {
      {3599, 3600},       {3391, 3600},          {3390, 3390},       {7200 + 209, 7200},
      {-3600 - 100, -3600}, {-3599, -3600},      {0, 0},             {210, 210},
      {7200, 7200},       {std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
      {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
  };
  for (Case const& c : cases) EXPECT_EQ(CbrServices::GetRoundedDeviceTimeDelta(c.delta), c.rounded) << c.delta;
}

// A day-and-time rule as the device writes it: weekdays (none: every day) and periods of the day
// in seconds, bounds included (none: all day).
struct TimeRule {
  std::vector<int> days;
  std::vector<std::pair<int, int>> periods;
  bool Holds(std::tm const& at) const {
    if (!days.empty() && std::find(days.begin(), days.end(), at.tm_wday) == days.end()) return false;
    if (periods.empty()) return true;
    const int seconds = (at.tm_hour * 60 + at.tm_min) * 60 + at.tm_sec;
    return std::any_of(periods.begin(), periods.end(),
                       [seconds](auto const& p) { return p.first <= seconds && seconds <= p.second; });
  }
};

// Keeps the process's time zone and gives it back.
class ScopedZone {
 public:
  ScopedZone() {
    if (char const* zone = std::getenv("TZ")) m_zone = zone;
  }
  ScopedZone(ScopedZone const&) = delete;
  ScopedZone& operator=(ScopedZone const&) = delete;
  ~ScopedZone() {
    if (m_zone)
      ::setenv("TZ", m_zone->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> m_zone;
};

// A job is restricted at computer time t exactly when a rule, its windows shifted by the device
// clock's difference, holds at the computer's local time of t: the rule as written holds at that
// wall-clock time less the difference. The instants lie around the daylight changes of 2026 and
// 2027 in Berlin and New York, the device minutes, hours and two days ahead or behind; the import
// goes through the restriction services with the clock set to t, and the rules the user reads
// are the shifted ones. `date` confirms a few of the computer's local times.
TEST(CbrServicesTest, ShiftedTimeRulesHoldAtTheComputersLocalTime) {
  static char const* const kNames[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
  struct Zone {
    char const* name;
    std::vector<std::int64_t> changes;  // the daylight changes of 2026 and 2027, in UTC
    long winterOffset;
  } const zones[] = {
      {"Europe/Berlin", {1774746000, 1792890000, 1806195600, 1824944400}, 3600},
      {"America/New_York", {1772953200, 1793512800, 1805007600, 1825567200}, -5 * 3600},
  };
  const int deltas[] = {300, -300, 2700, -2700, 3600, -3600, 9000, -9000, 10800, -10800, 172800, -172800,
                        172800 + 2700, -172800 - 2700};
  ScopedZone keep;
  Services shared;
  std::mt19937 random(56);
  auto pick = [&random](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  const bool date = tlm::testing::RunTool({"date", "--version"}).has_value();
  int samples = 0, restricted = 0, confirmed = 0;
  for (Zone const& zone : zones) {
    SCOPED_TRACE(zone.name);
    {
      // Without the zone's data the C library falls back to UTC without a word.
      ::setenv("TZ", zone.name, 1);
      ::tzset();
      std::tm january{};
      const std::time_t t = 1767268800;  // 2026-01-01 12:00 UTC
      localtime_r(&t, &january);
      ASSERT_EQ(january.tm_gmtoff, zone.winterOffset) << "the time zone data (tzdata) is not installed";
    }
    for (int delta : deltas) {
      for (int s = 0; s < 16; ++s) {
        // Near a change: on the day, or within two days of it either way (the device's time across it).
        const std::int64_t change = zone.changes[static_cast<std::size_t>(s) % zone.changes.size()];
        const std::int64_t t = change + (s % 2 ? pick(-3 * 3600, 3 * 3600) : pick(-2 * 86400 - 3600, 2 * 86400 + 3600));
        // One to three rules: weekdays around the change, periods at its hours and anywhere.
        std::vector<TimeRule> rules;
        std::string entries;
        for (std::int64_t n = pick(1, 3); n > 0; --n) {
          TimeRule rule;
          if (pick(0, 4) != 0)
            for (int day = 0; day < 7; ++day)
              if (pick(0, 2) == 0) rule.days.push_back(day);
          if (pick(0, 5) != 0) {
            for (std::int64_t p = pick(1, 2); p > 0; --p) {
              const int a = static_cast<int>(pick(0, 86400)), b = static_cast<int>(pick(0, 86400));
              rule.periods.emplace_back(std::min(a, b), std::max(a, b));
            }
            if (pick(0, 2) == 0) rule.periods.emplace_back(2 * 3600, 3 * 3600);  // the hour that is skipped or repeated
          }
          if (rule.days.empty() && rule.periods.empty()) rule.periods.emplace_back(0, 3600);
          std::string days, ranges;
          for (int day : rule.days) days += Element("value", "keyword", kNames[day]);
          for (auto const& [lower, upper] : rule.periods) ranges += Range(lower, upper);
          entries += Element("value", "collection",
                             (days.empty() ? "" : Element("days-of-week", "1setOf", days)) +
                                 (ranges.empty() ? "" : Element("day-time-periods", "1setOf", ranges)));
          rules.push_back(rule);
        }
        // The model's dictionaries are built once; the services take the clock's moment when made.
        MondayMorning now(t, zone.name);
        RecordingConstraintsIntegrator constraints;
        RecordingObservers observers;
        CbrServices services(shared.source, constraints, shared.model.events, shared.model.creator,
                             shared.model.policies, observers, shared.model.upgrades, shared.strings);
        services.ImportCbrXmlData(
            Bytes(Document({Item(Context("bob", List("applications", {}), List("applications-all-but", {}),
                                         Element("job-creation-times", "1setOf", entries)),
                                 kColour)})),
            delta);
        const std::time_t computerInstant = static_cast<std::time_t>(t);
        std::tm computer{};
        localtime_r(&computerInstant, &computer);
        // The computer's wall clock less the difference, on the wall clock alone (no zone).
        std::tm wall = computer;
        const std::time_t wallBack = timegm(&wall) - delta;
        std::tm written{};
        gmtime_r(&wallBack, &written);
        if (date && s == 0 && (delta == 3600 || delta == -172800)) {
          auto shown = tlm::testing::RunTool({"date", "-d", "@" + std::to_string(t), "+%w %H %M %S"},
                                             {std::string("TZ=") + zone.name});
          ASSERT_TRUE(shown.has_value());
          char line[32];
          std::snprintf(line, sizeof line, "%d %02d %02d %02d\n", computer.tm_wday, computer.tm_hour,
                        computer.tm_min, computer.tm_sec);
          EXPECT_EQ(*shown, line) << t;
          ++confirmed;
        }
        // At midnight a window cut at the day's end and one starting the next day meet.
        if ((computer.tm_hour | computer.tm_min | computer.tm_sec) == 0 ||
            (written.tm_hour | written.tm_min | written.tm_sec) == 0)
          continue;
        const bool expected =
            std::any_of(rules.begin(), rules.end(), [&written](TimeRule const& rule) { return rule.Holds(written); });
        ++samples;
        restricted += expected;
        CbrList const& list = services.GetCbrList();
        ASSERT_EQ(list.GetNumberOfCbrInstances(), 1U);
        ASSERT_EQ(list.GetCbrInstance(0).IsActive(), expected)
            << "t " << t << " delta " << delta << " computer " << std::asctime(&computer) << " rules "
            << Utf8(list.GetCbrInstance(0).GetCbrContext().GetRestrictionTimes().GetDumpDisplayString());
        EXPECT_EQ(list.GetCbrInstance(0).GetCbrContext().DoesTimeRestrictionApply(), expected);
        EXPECT_EQ(constraints.definitions.empty(), !expected);
        // The rules the user reads are the ones the moment was held against.
        EXPECT_EQ(list.GetCbrInstance(0).GetCbrContext().GetRestrictionTimes().IsDayAndTimeRestricted(computer), expected)
            << "t " << t << " delta " << delta;
      }
    }
  }
  EXPECT_GT(restricted, samples / 10);
  EXPECT_LT(restricted, samples - samples / 10);
  if (date) {
    EXPECT_EQ(confirmed, 4);
  }
}

// Monday 03:55 to 21:19:36 and Tuesday, Thursday and Saturday 00:47:46 to 21:02:22, imported on
// Saturday 2027-03-27 at 22:37:29 UTC (the night before Berlin's daylight change) with the device
// clock 22854 s behind or ahead: behind, Saturday's window ends at 14:41:28, so nothing is
// restricted; ahead, it runs from 07:08:40 into Sunday.
TEST(CbrServicesTest, AWindowShiftedBehindNoLongerReachesTheEvening) {
  ScopedZone keep;
  Services shared;
  const std::string times =
      Element("job-creation-times", "1setOf",
              TimeEntry({"monday"}, {{3 * 3600 + 55 * 60, 21 * 3600 + 19 * 60 + 36}}) +
                  TimeEntry({"tuesday", "thursday", "saturday"}, {{47 * 60 + 46, 21 * 3600 + 2 * 60 + 22}}));
  struct Case {
    char const* zone;
    int delta;
    bool restricted;
  } const cases[] = {
      {"UTC", -22854, false}, {"UTC", 22854, true}, {"UTC", 0, false},
      {"Europe/Berlin", -22854, false}, {"Europe/Berlin", 22854, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.delta));
    MondayMorning now(1806187049, c.zone);
    RecordingConstraintsIntegrator constraints;
    RecordingObservers observers;
    CbrServices services(shared.source, constraints, shared.model.events, shared.model.creator, shared.model.policies,
                         observers, shared.model.upgrades, shared.strings);
    services.ImportCbrXmlData(
        Bytes(Document({Item(Context("bob", List("applications", {}), List("applications-all-but", {}), times),
                             kColour)})),
        c.delta);
    CbrList const& list = services.GetCbrList();
    ASSERT_EQ(list.GetNumberOfCbrInstances(), 1U);
    EXPECT_EQ(list.GetCbrInstance(0).IsActive(), c.restricted)
        << Utf8(list.GetCbrInstance(0).GetCbrContext().GetRestrictionTimes().GetDumpDisplayString());
    EXPECT_EQ(constraints.definitions.empty(), !c.restricted);
  }
}

}  // namespace
