// The job-ticket data source's definitions run by the MkII engine of a real data model: a listed
// feature set by the user turns "tlmd-print-jotf" on, all of them unspecified turn it off, and what
// a job setting only a feature of a later, longer list gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../datamodeldll/manager/tests/ManagerFixture.h"
#include "BooleanFeatureRef.h"
#include "BooleanValue.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintEngineMkIIHost.h"
#include "ConstraintMkII.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "NotificationBundle.h"
#include "OptionFeatureRef.h"
#include "OptionValue.h"
#include "PrintJotfDataSource.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;

constexpr LONG kJob = 2, kSides = 46, kOutputBin = 139, kPrintJotf = 286;
constexpr LONG kOneSided = 5420, kLongEdge = 5421, kAutomatic = 6380, kTop = 6381;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
FeatureIdWithContext Top(LONG feature) { return FeatureIdWithContext(F(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

/// The device's top-level features (sides, output bin, the job ticket) with their values; no
/// default of sides or output bin is specified.
void ReportDevice(ICapabilitiesIntegrator& caps) {
  caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kSides), F(kOutputBin), F(kPrintJotf)}, true);
  caps.SetSupportedValues(Top(kSides), {V(kOneSided), V(kLongEdge)}, false);
  caps.SetSupportedValues(Top(kOutputBin), {V(kAutomatic), V(kTop)}, false);
}

/// A model populated from one device source whose integration `integrate` completes; every step of
/// the MkII host after population goes to `steps`. `order` is the feature order the first-generation
/// host provides (the first ranks highest).
struct EngineModel : ManagerFixture {
  template <typename Integrate>
  EngineModel(bool addOwnSources, Integrate integrate,
              std::vector<LONG> const& order = {kSides, kOutputBin, kPrintJotf}) {
    TracingDataSource device("device", trace);
    device.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ReportDevice(integrator.GetCapabilitiesIntegrator());
      // By default the job ticket follows the features that call for it.
      integrator.GetConstraintsIntegrator();  // creates the engines
      ConstraintEngineMkII& engine = *manager->GetConstraintEngineMkII();
      for (LONG feature : order) engine.AssignOrderNumber(Top(feature));
      integrate(integrator);
    };
    std::vector<DataSource*> sources{&device};
    manager->PopulateFromSourceData(sources, addOwnSources);
    Host().SetTraceSink([this](ConstraintEngineMkIIHost::TraceStep const& step) { steps.push_back(Text(step)); });
  }
  ~EngineModel() { Host().SetTraceSink({}); }

  ConstraintEngineMkIIHost& Host() {
    return static_cast<ConstraintEngineMkIIHost&>(manager->GetConstraintEngineMkII()->GetHost());
  }
  static std::string Text(ConstraintEngineMkIIHost::TraceStep const& step) {
    std::string text = step.what;
    if (!step.feature) return text + " " + std::to_string(step.priority);
    text += " " + std::to_string(step.feature->GetFeatureId().GetFeatureEnum());
    if (auto const* option = dynamic_cast<OptionValue const*>(step.value))
      text += "=" + std::to_string(option->GetValueIdValueIncludeUnspecified().GetValueEnum());
    if (auto const* boolean = dynamic_cast<BooleanValue const*>(step.value))
      text += boolean->GetBoolean() ? "=true" : "=false";
    return text;
  }
  /// "unspecified", "true" or "false": the job ticket in the current settings.
  std::string Ticket() {
    bool value = false;
    if (!manager->GetFeatures().GetBooleanFeature(F(kPrintJotf)).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
      return "unspecified";
    return value ? "true" : "false";
  }
  OptionFeatureRef Option(LONG feature) { return manager->GetFeatures().GetOptionFeature(F(feature)); }
  bool Specified(LONG feature) { return Option(feature).IsSpecified(); }
  std::vector<std::string> steps;
  std::vector<std::string> trace;
};

/// The data source hears that the supported-feature list of `feature` changed.
void Deliver(PrintJotfDataSource& source, LONG feature) {
  NotificationBundle bundle;
  bundle.AddNotification(FeatureChangeNotification(
      SETTINGS_CAPABILITIES, FeatureChangeObserverSubject::SharedPath(new FeatureIdWithContext(Top(feature))),
      FeatureChangeId(FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED)));
  source.ProcessNotification(bundle, PrintJotfDataSource::kPriority);
}

/// The job-ticket features become `features` and the data source hears of it.
void ReportFeatureList(PrintJotfDataSource& source, ICapabilitiesIntegrator& caps, std::vector<LONG> const& features) {
  std::vector<FeatureId> ids;
  for (LONG f : features) ids.push_back(F(f));
  caps.AddSupportedFeatures(Top(kPrintJotf), ids, false);
  Deliver(source, kPrintJotf);
}

std::size_t Count(std::vector<std::string> const& steps, std::string const& prefix) {
  std::size_t n = 0;
  for (std::string const& step : steps) n += step.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// The model's own job-ticket source over a device that lists sides and output bin for the ticket.
TEST(PrintJotfEngineTest, AListedFeatureTurnsTheTicketOnAndAllUnspecifiedTurnItOff) {
  EngineModel model(true, [](SourceDataIntegratorInterfaces& integrator) {
    integrator.GetCapabilitiesIntegrator().AddSupportedFeatures(Top(kPrintJotf), {F(kSides), F(kOutputBin)}, true);
  });
  ASSERT_TRUE(model.manager->GetConstraintEngineMkII()->IsMkIIEngineInUse());
  ASSERT_FALSE(model.Specified(kSides));
  ASSERT_FALSE(model.Specified(kOutputBin));
  EXPECT_EQ(model.Ticket(), "false");

  model.Option(kSides).SetValue(V(kLongEdge), true, false);
  EXPECT_EQ(model.Option(kSides).GetValue().GetValueEnum(), kLongEdge);
  EXPECT_EQ(model.Ticket(), "true");
  ASSERT_FALSE(model.steps.empty());
  EXPECT_EQ(model.steps.back(), "end 26020");
  // One off rule over both features: the one the job left alone stays unspecified.
  EXPECT_FALSE(model.Specified(kOutputBin));

  model.Option(kSides).SetIsSpecified(false);
  EXPECT_FALSE(model.Specified(kSides));
  EXPECT_EQ(model.Ticket(), "false");
}

// Without an order of its own the model takes the engines' fixed order, which ranks the ticket
// below the features it lists: the on rule turns the ticket on. Where the ticket ranks first
// instead, each on rule's target leads its trigger, and a restriction whose target leads does
// nothing of its own: the ticket stays off although a listed feature is set.
TEST(PrintJotfEngineTest, TheFixedOrderTurnsTheTicketOnATicketRankedFirstStaysOff) {
  struct Case {
    char const* name;
    std::vector<LONG> order;
    char const* ticket;
    std::size_t sets;
  } const cases[] = {
      {"the fixed order", {}, "true", 1},
      {"the ticket first", {kPrintJotf, kSides, kOutputBin}, "false", 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EngineModel model(
        true,
        [](SourceDataIntegratorInterfaces& integrator) {
          integrator.GetCapabilitiesIntegrator().AddSupportedFeatures(Top(kPrintJotf), {F(kSides), F(kOutputBin)},
                                                                      true);
        },
        c.order);
    model.Option(kSides).SetValue(V(kLongEdge), true, false);
    EXPECT_EQ(model.Option(kSides).GetValue().GetValueEnum(), kLongEdge);
    EXPECT_EQ(model.Ticket(), c.ticket);
    EXPECT_EQ(Count(model.steps, "set"), c.sets);
  }
}

// The feature list grows between two reports while the model integrates (the only time the engine
// takes definitions: it freezes them once initialised). The source keeps the first report's off
// rule "46=5001 -> 286=false" beside the second's "139!=5001 -> 286=true" and "139=5001 -> 286=false".
// What the engine makes of a job that sets one feature only: the ticket turns on, no run limit is
// reached, but each off rule whose features the job left unspecified now conflicts with the ticket,
// and the engine settles it by specifying the untouched feature of the other report (its first
// supported value), since that feature ranks above the ticket. This is how the rule that keeps
// every earlier definition behaves over the real engine; the test pins it.
TEST(PrintJotfEngineTest, AJobSettingOneFeatureOfTwoReportsSpecifiesTheOtherReportsFeatures) {
  struct Case {
    char const* what;
    LONG set, value;        // the user's change
    LONG other, forced;     // the feature of the other report, and the value the engine gives it
  } const cases[] = {
      {"only the later-listed output bin", kOutputBin, kTop, kSides, kOneSided},
      {"only the first-listed sides", kSides, kLongEdge, kOutputBin, kAutomatic},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    PrintJotfDataSource source;
    EngineModel model(false, [&source](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      source.IntegrateSourceData(integrator);
      Deliver(source, kJob);  // the job lists the ticket
      ReportFeatureList(source, caps, {kSides});
      ReportFeatureList(source, caps, {kSides, kOutputBin});
    });
    // Each report's on rules and its off rule.
    EXPECT_EQ(model.manager->GetConstraintEngineMkII()->GetConstraints().size(), 4u);
    ASSERT_FALSE(model.Specified(kSides));
    ASSERT_FALSE(model.Specified(kOutputBin));
    EXPECT_EQ(model.Ticket(), "false");

    model.Option(c.set).SetValue(V(c.value), true, false);
    EXPECT_EQ(model.Ticket(), "true");
    EXPECT_EQ(model.Option(c.set).GetValue().GetValueEnum(), c.value);
    EXPECT_TRUE(model.Specified(c.other));
    EXPECT_EQ(model.Option(c.other).GetValue().GetValueEnum(), c.forced);
    // The change ends well before any constraint reaches its run limit.
    ASSERT_FALSE(model.steps.empty());
    EXPECT_EQ(model.steps.back(), "end 26020");
    EXPECT_LT(Count(model.steps, "ran"), ConstraintMkII::kMaxRunsPerChange);
    // The user's feature's on rule sets the ticket, then the other report's off rule specifies
    // the other feature in the same round; the next round finds nothing to do.
    const std::string forced = "set " + std::to_string(c.other) + "=" + std::to_string(c.forced);
    EXPECT_EQ(model.steps, (std::vector<std::string>{"change 0", "gather 26005", "start 26009", "run 26012",
                                                     "set 286=true", "gather 26005", forced, "ran 26012", "ran 26012",
                                                     "ran 26012", "ran 26012", "run 26012", "gather 26005",
                                                     "run 26012", "ran 26012", "ran 26012", "end 26020"}));
  }
}

}  // namespace
