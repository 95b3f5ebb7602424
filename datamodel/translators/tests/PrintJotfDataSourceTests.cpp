// PrintJotfDataSource: the default of "tlmd-print-jotf" in each state of what the device
// reported, the constraints per reported feature list, and its registration surviving a failed
// write of the default.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../datamodeldll/manager/tests/ManagerFixture.h"
#include "../../datamodeldll/manager/tests/RecordingIntegrator.h"
#include "AttributeBytesListTranslator.h"
#include "BooleanFeatureRef.h"
#include "BooleanValue.h"
#include "ComplexCondition.h"
#include "ConstraintMkIIDefinition.h"
#include "DataModelObserverInterfaces.h"
#include "FeatureChangeNotification.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "OptionValue.h"
#include "PrintJotfDataSource.h"
#include "SingleValueCondition.h"
#include "SpecialPagesServices.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;

constexpr LONG kJob = 2, kCopies = 43, kSides = 46, kPageOverrides = 199, kInsertSheet = 200, kPrintJotf = 286,
               kExceptions = 416, kInserts = 417, kMediaColDatabase = 567;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
FeatureIdWithContext Top(LONG feature) { return FeatureIdWithContext(F(feature)); }

using Integrator = RecordingIntegrator;

/// Counts the feature-change registrations held per instance and path.
class CountingObservers : public DataModelObserverInterfaces {
 public:
  int held = 0;
  int defaultsHeld = 0;
  void RegisterObserver(IObserver&, EventId, unsigned int) override {}
  void RegisterObserver(IObserver&, SettingsInstanceId s, SettingIdWithContext const&, FeatureChangeId,
                        unsigned int) override {
    ++held;
    if (s.GetSettingsEnum() == SETTINGS_DEFAULT) ++defaultsHeld;
  }
  void RegisterObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void UnregisterObserver(IObserver&, EventId, unsigned int) override {}
  void UnregisterObserver(IObserver&, SettingsInstanceId s, SettingIdWithContext const&, FeatureChangeId,
                          unsigned int) override {
    --held;
    if (s.GetSettingsEnum() == SETTINGS_DEFAULT) --defaultsHeld;
  }
  void UnregisterObserver(IObserver&, SettingsInstanceId, SettingIdWithContext const&, unsigned int) override {}
  void ProcessEvent(EventNotification const&) override {}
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

/// A data source of its own over a populated data model; the test reports what the device
/// supports and delivers the notifications itself.
class JotfSource {
 public:
  JotfSource() : m_integrator(*m_fixture.manager) {
    std::vector<DataSource*> none;
    m_fixture.manager->PopulateFromSourceData(none, true);
    source.RegisterForIntegrateSourceDataChanges(observers);
    source.IntegrateSourceData(m_integrator);
  }
  ~JotfSource() { source.UnregisterForIntegrateSourceDataChanges(observers); }

  ICapabilitiesIntegrator& Caps() { return m_fixture.manager->GetCapabilitiesIntegrator(); }
  Integrator& Integration() { return m_integrator; }
  BooleanFeatureRef Default() { return m_fixture.manager->GetDefaultSettings().GetBooleanFeature(F(kPrintJotf)); }

  /// The job's list now holds (or lacks) "tlmd-print-jotf"; delivered.
  void ReportJobLevel(bool supported) {
    if (supported)
      Caps().AddSupportedFeature(FeatureIdWithContext(), F(kPrintJotf), true);
    else
      Caps().RemoveSupportedFeature(Top(kPrintJotf));
    Deliver(SETTINGS_CAPABILITIES, kJob, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED);
  }
  /// The job-ticket features become `features`; delivered.
  void ReportFeatureList(std::vector<LONG> const& features) {
    std::vector<FeatureId> ids;
    for (LONG f : features) ids.push_back(F(f));
    Caps().AddSupportedFeatures(Top(kPrintJotf), ids, false);
    Deliver(SETTINGS_CAPABILITIES, kPrintJotf, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED);
  }
  void Deliver(SettingsEnum instance, LONG feature, FeatureChangeEnum change) {
    NotificationBundle bundle;
    bundle.AddNotification(FeatureChangeNotification(
        instance, FeatureChangeObserverSubject::SharedPath(new FeatureIdWithContext(Top(feature))),
        FeatureChangeId(change)));
    source.ProcessNotification(bundle, PrintJotfDataSource::kPriority);
  }
  /// "unspecified", "true" or "false".
  std::string DefaultText() {
    bool value = false;
    if (!Default().GetDefaultValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) return "unspecified";
    return value ? "true" : "false";
  }
  std::vector<std::string> TakeDefinitions() {
    std::vector<std::string> lines = m_integrator.constraints.Lines();
    m_integrator.constraints.definitions.clear();
    return lines;
  }

  CountingObservers observers;
  PrintJotfDataSource source;

 private:
  ManagerFixture m_fixture;
  Integrator m_integrator;
};

std::string Ticket(LONG feature) { return std::to_string(feature) + "!=5001 -> 286=true"; }
/// The definition that switches the job ticket off while every one of the others holds.
std::string Off(std::string const& all) { return all + " -> 286=false"; }

TEST(PrintJotfDataSourceTest, TheDefaultFollowsTheStateOfWhatTheDeviceReported) {
  struct Case {
    char const* what;
    int jobLevel;  // -1 never reported, 0 not supported, 1 supported
    bool featureList;
    char const* now;   // after the reports; "-" for whatever the defaults held
    char const* kept;  // after a change by hand; "-" for the change
  } const cases[] = {
      {"nothing reported", -1, false, "-", "-"},
      {"only the feature list: nothing written until the default changes", -1, true, "-", "false"},
      {"not supported", 0, false, "unspecified", "unspecified"},
      {"not supported, with a list", 0, true, "unspecified", "unspecified"},
      {"supported, no list", 1, false, "true", "true"},
      {"supported, with a list", 1, true, "false", "false"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    JotfSource model;
    const std::string before = model.DefaultText();
    if (c.featureList) model.ReportFeatureList({kCopies});
    if (c.jobLevel >= 0) model.ReportJobLevel(c.jobLevel == 1);
    EXPECT_EQ(model.DefaultText(), std::string(c.now) == "-" ? before : c.now);
    // A default changed by hand is set back.
    model.Default().SetValue(true);
    model.Deliver(SETTINGS_DEFAULT, kPrintJotf, FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_EQ(model.DefaultText(), std::string(c.kept) == "-" ? "true" : c.kept);
    EXPECT_EQ(model.observers.held, 3);
  }
}

TEST(PrintJotfDataSourceTest, EachReportedListAddsTheDefinitionsOfItsNewFeaturesOnly) {
  JotfSource model;
  // Before support is known, a list adds nothing.
  model.ReportFeatureList({kCopies, kPageOverrides});
  EXPECT_TRUE(model.TakeDefinitions().empty());
  model.ReportJobLevel(true);
  EXPECT_EQ(model.TakeDefinitions(),
            (std::vector<std::string>{Ticket(kCopies), "416=true -> 286=true", Off("43=5001 & 416=false")}));
  EXPECT_EQ(model.DefaultText(), "false");
  // A second report adds the new features only; a set of collections gets no definition of its own.
  model.ReportFeatureList({kCopies, kPageOverrides, kSides, kInsertSheet, kMediaColDatabase});
  EXPECT_EQ(model.TakeDefinitions(),
            (std::vector<std::string>{Ticket(kSides), "417=true -> 286=true", Off("46=5001 & 417=false")}));
  // Support lost adds nothing and leaves the default unspecified; regained, the whole set again.
  model.ReportJobLevel(false);
  EXPECT_TRUE(model.TakeDefinitions().empty());
  EXPECT_EQ(model.DefaultText(), "unspecified");
  model.ReportJobLevel(true);
  EXPECT_EQ(model.TakeDefinitions(), (std::vector<std::string>{Ticket(kCopies), Ticket(kSides), "416=true -> 286=true",
                                                               "417=true -> 286=true",
                                                               Off("43=5001 & 46=5001 & 416=false & 417=false")}));
  EXPECT_EQ(model.DefaultText(), "false");
  // Supported again while supported: nothing happens.
  model.ReportJobLevel(true);
  EXPECT_TRUE(model.TakeDefinitions().empty());
}

TEST(PrintJotfDataSourceTest, AFailedWriteOfTheDefaultLeavesTheSourceRegistered) {
  JotfSource model;
  ASSERT_EQ(model.observers.defaultsHeld, 1);
  model.Integration().failDefaults = true;
  EXPECT_THROW(model.ReportJobLevel(true), std::runtime_error);
  EXPECT_EQ(model.observers.defaultsHeld, 1);
  EXPECT_EQ(model.observers.held, 3);
  // Still hearing: a default changed by hand is set back.
  model.Integration().failDefaults = false;
  model.Default().SetValue(false);
  model.Deliver(SETTINGS_DEFAULT, kPrintJotf, FEAT_CHANGE_VALUE_CHANGED);
  EXPECT_EQ(model.DefaultText(), "true");
}

}  // namespace

namespace {

// The data model's own data source, in a population whose device reports what the case says.
TEST(PrintJotfDataSourceTest, APopulatedModelKeepsTheDefaultThatTheDeviceCallsFor) {
  struct Case {
    char const* what;
    bool supported;
    bool featureList;
    char const* kept;
  } const cases[] = {
      {"supported, with a list", true, true, "false"},
      {"supported, no list", true, false, "true"},
      {"not supported", false, true, "unspecified"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> trace;
    TracingDataSource device("device", trace);
    device.integrate = [&c](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      std::vector<FeatureId> top{F(kCopies)};
      if (c.supported) top.push_back(F(kPrintJotf));
      caps.AddSupportedFeatures(FeatureIdWithContext(), top, true);
      if (c.featureList) caps.AddSupportedFeatures(Top(kPrintJotf), {F(kCopies)}, true);
    };
    ManagerFixture fixture;
    std::vector<DataSource*> sources{&device};
    fixture.manager->PopulateFromSourceData(sources, true);
    bool value = false;
    BooleanFeatureRef printJotf = fixture.manager->GetDefaultSettings().GetBooleanFeature(F(kPrintJotf));
    const bool specified = printJotf.GetDefaultValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    EXPECT_EQ(!specified ? "unspecified" : value ? "true" : "false", std::string(c.kept));
  }
}

}  // namespace
