// Constraints over a real data model: a user change of an option feature runs the MkII engine
// through its host, priority by priority, and the settings end up satisfying the restriction.
#include <gtest/gtest.h>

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
#include "ListOfFeaturesRef.h"
#include "MultiValueCondition.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValSet.h"

namespace {

using namespace DataModelIds;

// Plain numbers, turned into the model's id types by F and V below; the trace text prints the same
// numbers, so 139 in an expected step is kOutputBin.
constexpr LONG kSides = 46;
constexpr LONG kOneSided = 5420, kLongEdge = 5421, kShortEdge = 5422;
constexpr LONG kOutputBin = 139;
constexpr LONG kAutomatic = 6380, kTop = 6381, kBottom = 6415;

FeatureId F(LONG n) { return FeatureId(static_cast<tagFeatureEnum>(n)); }
ValueId V(LONG n) { return ValueId(static_cast<tagValueEnum>(n)); }

ValSet Set(std::initializer_list<LONG> values) {
  ValSet set;
  for (LONG value : values) set.Add(V(value));
  return set;
}

// Builds a one-feature condition; several values go into the same set, so one call can name a
// group of options. Two of these make up a Restriction.
Condition Is(LONG feature, tagComparisonEnum comparison, std::initializer_list<LONG> values) {
  return Condition(MultiValueCondition(ConstrainableFeature(F(feature)), comparison, Set(values), ConditionOptions()));
}

/// A model with sides and output-bin, and the restrictions the test names, added while the model
/// integrates its data as a device's constraint set would.
struct ConstrainedModel : ManagerFixture {
  using Restriction = std::pair<Condition, Condition>;
  explicit ConstrainedModel(std::vector<Restriction> restrictions) {
    TracingDataSource source("source", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kSides), true);
      caps.AddSupportedFeature(FeatureIdWithContext(), F(kOutputBin), true);
      caps.SetSupportedValues(FeatureIdWithContext(F(kSides)), {V(kOneSided), V(kLongEdge), V(kShortEdge)}, false);
      caps.SetSupportedValues(FeatureIdWithContext(F(kOutputBin)), {V(kAutomatic), V(kTop), V(kBottom)}, false);
      // The defaults already satisfy the restriction used below (bottom bin with one-sided), so a
      // test starts from a settled state and its first conflict comes from its own change.
      integrator.GetDefaultSettings().GetOptionFeature(F(kSides)).SetValue(V(kOneSided), true, false);
      integrator.GetDefaultSettings().GetOptionFeature(F(kOutputBin)).SetValue(V(kBottom), true, false);
      // The feature order, which the driver's first-generation host will provide: the bin ranks first.
      IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();
      ConstraintEngineMkII& engine = *manager->GetConstraintEngineMkII();
      // Rank follows the order of this list, so swapping the two entries changes which feature
      // ranks first.
      for (LONG feature : {kOutputBin, kSides}) engine.AssignOrderNumber(FeatureIdWithContext(F(feature)));
      for (Restriction const& restriction : restrictions) {
        constraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
            new ConstraintMkIIDefinition(restriction.first, restriction.second, ConstraintMkIIOptions())));
      }
    };
    // The source, this list and the restrictions the lambda refers to are all local to the
    // constructor, so integration has to be finished when the call below returns.
    std::vector<DataSource*> sources{&source};
    manager->PopulateFromSourceData(sources, false);
    // Attached only after populating, so steps holds nothing from the model's own set-up and
    // starts with the test's first change.
    Host().SetTraceSink([this](ConstraintEngineMkIIHost::TraceStep const& step) { steps.push_back(Text(step)); });
  }
  // The sink captures this and writes to steps. The manager belongs to the base and outlives the
  // members of this struct, so a step reported during its teardown would otherwise reach a
  // destroyed vector.
  ~ConstrainedModel() { Host().SetTraceSink({}); }
  ConstraintEngineMkIIHost& Host() {
    return static_cast<ConstraintEngineMkIIHost&>(manager->GetConstraintEngineMkII()->GetHost());
  }
  // Gives a step one of two shapes: with a feature, "set #<constraint id> 139=5001"; without one,
  // the step and its priority, as in "gather 26005".
  static std::string Text(ConstraintEngineMkIIHost::TraceStep const& step) {
    std::string text = step.what;
    if (step.feature) {
      text += " #" + std::to_string(step.constraintId) + " " +
              std::to_string(step.feature->GetFeatureId().GetFeatureEnum());
      // A missing value or one of another kind fails the cast, and the text then ends at the
      // feature number.
      if (auto const* option = dynamic_cast<OptionValue const*>(step.value))
        text += "=" + std::to_string(option->GetValueIdValueIncludeUnspecified().GetValueEnum());
      return text;
    }
    return text + " " + std::to_string(step.priority);
  }
  // Needs at least one constraint in the engine, since front() on an empty list is undefined.
  // Reading the id keeps the expected trace independent of how ids are handed out.
  std::uint32_t FirstConstraintId() { return manager->GetConstraintEngineMkII()->GetConstraints().front()->GetConstraintId(); }
  // Grows over the whole life of the model and is never cleared, so compare it before making a
  // further change.
  std::vector<std::string> steps;
  LONG Value(LONG feature) { return manager->GetFeatures().GetOptionFeature(F(feature)).GetValue().GetValueEnum(); }
  // The tests read the other feature straight afterwards without calling NotifyObservers, so they
  // rely on the engine having run by the time SetValue returns.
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
  // Long edge (5421) conflicts with the bottom bin (6415), so the bin has to leave 6415; the trace
  // below shows it set to 5001.
  EXPECT_NE(model.Value(kOutputBin), kBottom);
  // The host wakes once at 0; the constraint's own change comes back at 26005 but not at 0.
  EXPECT_EQ(model.steps, (std::vector<std::string>{"change 0", "gather 26005", "start 26009", "run 26012",
                                                   "set #" + std::to_string(model.FirstConstraintId()) + " 139=5001",
                                                   "ran 26012", "gather 26005", "run 26012", "ran 26012",
                                                   "end 26020"}));
  // Choosing the bottom bin again makes sides one-sided.
  model.UserSets(kOutputBin, kBottom);
  // The same restriction now works the other way: the bin is the user's choice and stays at 6415,
  // while sides goes from 5421 back to 5420.
  EXPECT_EQ(model.Value(kOutputBin), kBottom);
  EXPECT_EQ(model.Value(kSides), kOneSided);
}

TEST(ModelConstraints, TheStateInformationIsTheMkIIEngines) {
  ConstrainedModel model({{Is(kOutputBin, EQUAL_TO, {kBottom}), Is(kSides, EQUAL_TO, {kOneSided})}});
  IStateInfoManager* states = model.manager->GetStateInfoManagerPtr();
  ASSERT_NE(states, nullptr);
  // Compares addresses: a second request must return the same object, not a newly built one.
  EXPECT_EQ(states, model.manager->GetStateInfoManagerPtr());
}
