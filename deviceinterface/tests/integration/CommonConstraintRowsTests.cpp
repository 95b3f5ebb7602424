// The common constraint set acting in a real data model with the real engine: a booklet forces
// two-sided printing on the short edge, the job-ticket switch Off disables and clears the job
// features, a job type the device removed cannot stay the job's,
// and a booklet disables only the page layout's other values; two models populated at once on two
// threads get the same rows.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ConstraintDefinitionText.h"
#include "ConstraintEngineMkII.h"
#include "DeviceModel.h"
#include "DeviceRowGuards.h"
#include "IStateInfoManager.h"
#include "InterpretedState.h"
#include "OptionFeatureRef.h"
#include "tlmwin/unicode.h"

namespace {

using namespace devicemodel;

// Raw feature numbers, wrapped by F() wherever the model is asked about them. Booklet and
// kRemoveDelayPrint are handled as booleans below, the other four as options with a value list.
constexpr LONG kJobType = 36, kSides = 46, kSendJobTicket = 58, kPageLayout = 215, kBooklet = 216,
               kRemoveDelayPrint = 664;
constexpr LONG kUnspecified = 5001, kOneSided = 5420, kLongEdge = 5421, kShortEdge = 5422, kOn = 5500, kOff = 5501;
constexpr LONG kNormalPrint = 7890, kDelayedPrint = 7893, kOneUp = 7240, kTwoUp = 7241;

/// What the device declares: the features of the rows under test, with the job ticket supported.
struct Offer {
  // Becomes the default of feature 664. Declare lists kDelayedPrint as a supported value either
  // way, so a disabled state for it comes from a constraint and not from a missing capability.
  bool removeDelayPrint = false;
};

void Declare(SourceDataIntegratorInterfaces& integrator, Offer const& offer) {
  ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
  // The default-constructed id is the context under which all six features are added.
  FeatureIdWithContext const job;
  for (LONG feature : {kJobType, kSides, kSendJobTicket, kPageLayout, kBooklet, kRemoveDelayPrint})
    caps.AddSupportedFeature(job, F(feature), true);
  caps.SetSupportedValues(FeatureIdWithContext(F(kJobType)), {V(kNormalPrint), V(kDelayedPrint)}, false);
  caps.SetSupportedValues(FeatureIdWithContext(F(kSides)), {V(kOneSided), V(kLongEdge), V(kShortEdge)}, false);
  caps.SetSupportedValues(FeatureIdWithContext(F(kSendJobTicket)), {V(kOn), V(kOff)}, false);
  caps.SetSupportedValues(FeatureIdWithContext(F(kPageLayout)), {V(kUnspecified), V(kOneUp), V(kTwoUp)}, false);
  ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
  // The starting state keeps the tested rules quiet: ticket On, booklet false, one-sided, one-up.
  // A test then changes one setting and reads what follows from it.
  defaults.GetOptionFeature(F(kJobType)).SetValue(V(kNormalPrint), true, false);
  defaults.GetOptionFeature(F(kSides)).SetValue(V(kOneSided), true, false);
  defaults.GetOptionFeature(F(kSendJobTicket)).SetValue(V(kOn), true, false);
  defaults.GetOptionFeature(F(kPageLayout)).SetValue(V(kOneUp), true, false);
  defaults.GetBooleanFeature(F(kBooklet)).SetValue(false);
  defaults.GetBooleanFeature(F(kRemoveDelayPrint)).SetValue(offer.removeDelayPrint);
}

/// A model of a declaring source and a device interface without product data.
struct CommonRowsModel : ManagerFixture {
  // The source and the device interface are locals, gone once the constructor returns, so tests
  // may work only through the manager. Capturing offer by reference is fine because the callback
  // runs inside PopulateFromSourceData, while the argument still lives.
  explicit CommonRowsModel(Offer const& offer = {}) {
    TracingDataSource source("device", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) { Declare(integrator, offer); };
    DeviceInterface device(u"Fixture", u"", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr, nullptr, u"", u"");
    std::vector<DataSource*> sources{&source, &device};
    manager->PopulateFromSourceData(sources, false);
  }
  LONG Option(LONG feature) { return manager->GetFeatures().GetOptionFeature(F(feature)).GetValue().GetValueEnum(); }
  // Writes to the live features, not the defaults. Tests read other features straight afterwards,
  // so they rely on the constraints having acted by the time the setter returns.
  void SetOption(LONG feature, LONG value) {
    manager->GetFeatures().GetOptionFeature(F(feature)).SetValue(V(value), true, false);
  }
  void SetBoolean(LONG feature, bool value) { manager->GetFeatures().GetBooleanFeature(F(feature)).SetValue(value); }
  // The pointer may be empty, so callers check Get() before they dereference it.
  SharedPtr<InterpretedState> State(LONG feature) {
    return manager->GetStateInfoManagerPtr()->GetInterpretedState(FeatureIdWithContext(F(feature)));
  }
  // Tests index the result by the position of the value they passed in, so they check the size
  // first.
  std::vector<InterpretedState> ValueStates(LONG feature, std::vector<ValueId> const& values) {
    std::vector<InterpretedState> states;
    manager->GetStateInfoManagerPtr()->GetValueStates(FeatureIdWithContext(F(feature)), values, states, true, nullptr,
                                                      nullptr);
    return states;
  }
  std::vector<std::string> trace;
};

TEST(CommonConstraintRowsAct, ABookletForcesTwoSidedOnTheShortEdge) {
  CommonRowsModel model;
  EXPECT_EQ(model.Option(kSides), kOneSided);
  model.SetBoolean(kBooklet, true);
  // Nothing here sets the sides: the move from 5420 to 5422 comes from the booklet alone.
  EXPECT_EQ(model.Option(kSides), kShortEdge);
}

TEST(CommonConstraintRowsAct, TheJobTicketSwitchOffDisablesAndClearsTheJobFeatures) {
  CommonRowsModel model;
  SharedPtr<InterpretedState> before = model.State(kSides);
  // An empty pointer counts as enabled, so this passes with no state or with one that is not
  // disabled.
  EXPECT_FALSE(before.Get() && before->IsDisabled());
  model.SetOption(kSendJobTicket, kOff);
  for (LONG feature : {kJobType, kSides}) {
    SCOPED_TRACE(feature);
    SharedPtr<InterpretedState> const state = model.State(feature);
    // Here a state must exist; the fatal assertion stops the test before the dereferences below.
    ASSERT_TRUE(state.Get());
    EXPECT_TRUE(state->IsDisabled());
    EXPECT_TRUE(state->IsCleared());
  }
  // Back On, the features are enabled again.
  model.SetOption(kSendJobTicket, kOn);
  SharedPtr<InterpretedState> const after = model.State(kSides);
  EXPECT_FALSE(after.Get() && after->IsDisabled());
}

TEST(CommonConstraintRowsAct, AJobTypeTheDeviceRemovedCannotStayTheJobsType) {
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed);
    // A fresh model for each case, because the flag enters as a default while the model populates.
    // With false both job types stay enabled; with true only 7893 is disabled.
    CommonRowsModel model(Offer{removed});
    std::vector<InterpretedState> const values = model.ValueStates(kJobType, {V(kNormalPrint), V(kDelayedPrint)});
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FALSE(values[0].IsDisabled());
    EXPECT_EQ(values[1].IsDisabled(), removed);
  }
}

TEST(CommonConstraintRowsAct, ABookletDisablesOnlyThePageLayoutsOtherValues) {
  CommonRowsModel model;
  model.SetBoolean(kBooklet, true);
  // The layout started at 7240, so the booklet has also moved the current value to 5001, the one
  // value left enabled below.
  EXPECT_EQ(model.Option(kPageLayout), kUnspecified);
  // Values only: the other values are disabled, none is cleared.
  std::vector<InterpretedState> const values = model.ValueStates(kPageLayout, {V(kUnspecified), V(kOneUp), V(kTwoUp)});
  ASSERT_EQ(values.size(), 3u);
  EXPECT_FALSE(values[0].IsDisabled());
  EXPECT_TRUE(values[1].IsDisabled());
  EXPECT_TRUE(values[2].IsDisabled());
  for (InterpretedState const& value : values) EXPECT_FALSE(value.IsCleared());
}

TEST(CommonConstraintRowsModel, TwoModelsPopulatedAtOnceGetTheSameRows) {
  // Each call builds its own model and writes to its own vector, so the threads share nothing
  // through the test itself.
  auto dump = [](std::vector<std::string>& lines) {
    CommonRowsModel model;
    ConstraintEngineMkII* engine = model.manager->GetConstraintEngineMkII();
    // Leaves the vector empty. Three empty vectors would compare equal, which is why the test
    // first asserts that the reference is not empty.
    if (!engine) return;
    for (auto const& definition : engine->GetDefinitions()) {
      ConstraintDefinitionFieldTexts const fields = ConstraintDefinitionFields(*definition.Get());
      lines.push_back(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(definition->GetDebugOriginLocationString())) +
                      "\t" + fields.trigger + "\t" + fields.target + "\t" + fields.options);
    }
  };
  std::vector<std::string> first, second, alone;
  std::thread one(dump, std::ref(first)), two(dump, std::ref(second));
  one.join();
  two.join();
  // The reference is built after both joins, with no other model populating. Comparing whole
  // vectors checks the order of the rows as well as their origin, trigger, target and options.
  dump(alone);
  ASSERT_FALSE(alone.empty());
  EXPECT_EQ(first, alone);
  EXPECT_EQ(second, alone);
}

}  // namespace
