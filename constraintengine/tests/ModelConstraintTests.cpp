// Constraints over a real data model: a user change of an option feature runs the MkII engine
// through its host, priority by priority, and the settings end up satisfying the restriction.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "Condition.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintEngineMkIIHost.h"
#include "ConstraintMkII.h"
#include "OptionValue.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "IStateInfoManager.h"
#include "InterpretedState.h"
#include "ListOfFeaturesRef.h"
#include "MultiValueCondition.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValSet.h"

namespace {

using namespace DataModelIds;

constexpr LONG kSides = 46;
constexpr LONG kOneSided = 5420, kLongEdge = 5421, kShortEdge = 5422;
constexpr LONG kOutputBin = 139;
constexpr LONG kAutomatic = 6380, kTop = 6381, kBottom = 6415;
constexpr LONG kCollate = 45;
constexpr LONG kCollated = 5410, kUncollated = 5411;

FeatureId F(LONG n) { return FeatureId(static_cast<tagFeatureEnum>(n)); }
ValueId V(LONG n) { return ValueId(static_cast<tagValueEnum>(n)); }

ValSet Set(std::initializer_list<LONG> values) {
  ValSet set;
  for (LONG value : values) set.Add(V(value));
  return set;
}

Condition Is(LONG feature, tagComparisonEnum comparison, std::initializer_list<LONG> values) {
  return Condition(MultiValueCondition(ConstrainableFeature(F(feature)), comparison, Set(values), ConditionOptions()));
}

/// A model with sides and output-bin, and the restrictions the test names, added while the model
/// integrates its data as a device's constraint set would.
struct ConstrainedModel : ManagerFixture {
  using Restriction = std::pair<Condition, Condition>;
  explicit ConstrainedModel(std::vector<Restriction> restrictions,
                            ConstraintMkIIOptions::ConstraintType type = ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION,
                            std::vector<LONG> order = {kCollate, kOutputBin, kSides}) {
    TracingDataSource source("source", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kSides), true);
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kOutputBin), true);
      caps.SetSupportedValues(FeatureIdWithContext(F(kSides)), {V(kOneSided), V(kLongEdge), V(kShortEdge)}, false);
      caps.SetSupportedValues(FeatureIdWithContext(F(kOutputBin)), {V(kAutomatic), V(kTop), V(kBottom)}, false);
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kCollate), true);
      caps.SetSupportedValues(FeatureIdWithContext(F(kCollate)), {V(kCollated), V(kUncollated)}, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(kCollate)).SetValue(V(kCollated), true, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(kSides)).SetValue(V(kOneSided), true, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(kOutputBin)).SetValue(V(kBottom), true, false);
      // The feature order, which the driver's first-generation host will provide (the first ranks highest).
      IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
      ConstraintEngineMkII& engine = *manager->GetConstraintEngineMkII();
      for (LONG feature : order) engine.AssignOrderNumber(FeatureIdWithContext(F(feature)));
      for (Restriction const& restriction : restrictions) {
        constraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
            new ConstraintMkIIDefinition(restriction.first, restriction.second, ConstraintMkIIOptions(type))));
      }
    };
    std::vector<DataSource*> sources{&source};
    manager->PopulateFromSourceData(sources, false);
    Host().SetTraceSink([this](ConstraintEngineMkIIHost::TraceStep const& step) { steps.push_back(Text(step)); });
  }
  ~ConstrainedModel() { Host().SetTraceSink({}); }
  ConstraintEngineMkIIHost& Host() {
    return static_cast<ConstraintEngineMkIIHost&>(manager->GetConstraintEngineMkII()->GetHost());
  }
  static std::string Text(ConstraintEngineMkIIHost::TraceStep const& step) {
    std::string text = step.what;
    if (step.feature) {
      text += " #" + std::to_string(step.constraintId) + " " +
              std::to_string(step.feature->GetFeatureId().GetFeatureEnum());
      if (auto const* option = dynamic_cast<OptionValue const*>(step.value))
        text += "=" + std::to_string(option->GetValueIdValueIncludeUnspecified().GetValueEnum());
      return text;
    }
    return text + " " + std::to_string(step.priority);
  }
  std::uint32_t FirstConstraintId() { return manager->GetConstraintEngineMkII()->GetConstraints().front()->GetConstraintId(); }
  std::vector<std::string> steps;
  LONG Value(LONG feature) { return manager->GetFeatures().GetOptionFeature(F(feature)).GetValue().GetValueEnum(); }
  void UserSets(LONG feature, LONG value) {
    manager->GetFeatures().GetOptionFeature(F(feature)).SetValue(V(value), true, false);
  }
  std::vector<std::string> trace;
};

}  // namespace

// Bottom output bin allows one-sided only: choosing two-sided moves the bin, the user's choice stands.
TEST(ModelConstraints, AUserChangeStandsAndTheOtherFeatureGivesWay) {
  ConstrainedModel model({{Is(kOutputBin, EQUAL_TO, {kBottom}), Is(kSides, EQUAL_TO, {kOneSided})}});
  ASSERT_EQ(model.Value(kOutputBin), kBottom);
  EXPECT_EQ(model.manager->GetConstraintEngineMkII()->GetConstraints().size(), 1u);
  model.UserSets(kSides, kLongEdge);
  EXPECT_EQ(model.Value(kSides), kLongEdge);
  EXPECT_NE(model.Value(kOutputBin), kBottom);
  // The host wakes once at 0; the constraint's own change comes back at 26005 but not at 0.
  EXPECT_EQ(model.steps, (std::vector<std::string>{"change 0", "gather 26005", "start 26009", "run 26012",
                                                   "set #" + std::to_string(model.FirstConstraintId()) + " 139=5001",
                                                   "ran 26012", "gather 26005", "run 26012", "ran 26012",
                                                   "end 26020"}));
  // Choosing the bottom bin again makes sides one-sided.
  model.UserSets(kOutputBin, kBottom);
  EXPECT_EQ(model.Value(kOutputBin), kBottom);
  EXPECT_EQ(model.Value(kSides), kOneSided);
}

TEST(ModelConstraints, TheStateInformationIsTheMkIIEngines) {
  ConstrainedModel model({{Is(kOutputBin, EQUAL_TO, {kBottom}), Is(kSides, EQUAL_TO, {kOneSided})}});
  IStateInfoManager* states = model.manager->GetStateInfoManagerPtr();
  ASSERT_NE(states, nullptr);
  EXPECT_EQ(states, model.manager->GetConstraintEngineMkII()->GetStateInfoManager());
  // The bottom bin allows one-sided only: the other sides are disabled, one-sided is not.
  std::vector<ValueId> const values{V(kOneSided), V(kLongEdge), V(kShortEdge)};
  std::vector<InterpretedState> valueStates;
  states->GetValueStates(FeatureIdWithContext(F(kSides)), values, valueStates, false, nullptr, nullptr);
  ASSERT_EQ(valueStates.size(), 3u);
  EXPECT_FALSE(valueStates[0].IsDisabled());
  EXPECT_TRUE(valueStates[1].IsDisabled());
  EXPECT_TRUE(valueStates[2].IsDisabled());
}

// Preferences that chase each other round a cycle, started by a change of a third feature: the
// priorities they respect end the chase, and the change comes to its end.
TEST(ModelConstraints, CyclicPreferencesEndWithTheChange) {
  ConstrainedModel model({{Is(kCollate, EQUAL_TO, {kUncollated}), Is(kSides, EQUAL_TO, {kLongEdge})},
                          {Is(kSides, EQUAL_TO, {kLongEdge}), Is(kOutputBin, EQUAL_TO, {kTop})},
                          {Is(kOutputBin, EQUAL_TO, {kTop}), Is(kSides, EQUAL_TO, {kOneSided})},
                          {Is(kSides, EQUAL_TO, {kOneSided}), Is(kOutputBin, EQUAL_TO, {kBottom})},
                          {Is(kOutputBin, EQUAL_TO, {kBottom}), Is(kSides, EQUAL_TO, {kLongEdge})}},
                         ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE);
  model.steps.clear();
  model.UserSets(kCollate, kUncollated);
  std::size_t sets = 0;
  for (std::string const& step : model.steps) sets += step.rfind("set", 0) == 0 ? 1 : 0;
  EXPECT_GT(sets, 0u);
  EXPECT_EQ(model.steps.back(), "end 26020");  // the change came to its end
  EXPECT_EQ(model.Value(kCollate), kUncollated);
  for (ConstraintMkII* constraint : model.manager->GetConstraintEngineMkII()->GetConstraints())
    EXPECT_EQ(constraint->GetTotalExecutionsForUserInitiatedChange(), 0u);  // cleared at the end
}

// Restrictions that undo each other: the user's collation makes the bin leave automatic, which the
// sides force back, again and again; each constraint stops at its run limit of 50 runs, the change
// ends and the user's value stands.
TEST(ModelConstraints, CyclicRestrictionsStopAtTheRunLimit) {
  ConstrainedModel model({{Is(kSides, EQUAL_TO, {kOneSided}), Is(kOutputBin, EQUAL_TO, {kAutomatic})},
                          {Is(kOutputBin, EQUAL_TO, {kAutomatic}), Is(kCollate, EQUAL_TO, {kCollated})}},
                         ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION, {kSides, kOutputBin, kCollate});
  ASSERT_EQ(model.Value(kOutputBin), kAutomatic);
  model.steps.clear();
  model.UserSets(kCollate, kUncollated);
  std::size_t sets = 0;
  for (std::string const& step : model.steps) sets += step.rfind("set", 0) == 0 ? 1 : 0;
  EXPECT_EQ(sets, 2 * ConstraintMkII::kMaxRunsPerChange);  // each of the two, fifty times
  EXPECT_EQ(model.steps.back(), "end 26020");
  EXPECT_EQ(model.Value(kCollate), kUncollated);
  // The next change starts from zero runs: the cycle runs its fifty rounds again.
  model.steps.clear();
  model.UserSets(kCollate, kCollated);
  model.UserSets(kCollate, kUncollated);
  sets = 0;
  for (std::string const& step : model.steps) sets += step.rfind("set", 0) == 0 ? 1 : 0;
  EXPECT_GE(sets, 2 * ConstraintMkII::kMaxRunsPerChange);
}
