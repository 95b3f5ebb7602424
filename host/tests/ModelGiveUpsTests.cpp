// What a data model gave up on, as the model commands report it: constraints that undo each other
// stop at the run limit and are named, and a model that settles reports nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "Condition.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "ModelGiveUps.h"
#include "MultiValueCondition.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "ValSet.h"

namespace {

using namespace DataModelIds;

// The first value named after each feature is the one the model starts with, because the fixture
// makes the front of each value list the default.
constexpr LONG kSides = 46, kOneSided = 5420, kLongEdge = 5421;
constexpr LONG kOutputBin = 139, kAutomatic = 6380, kTop = 6381;
constexpr LONG kCollate = 45, kCollated = 5410, kUncollated = 5411;

FeatureId F(LONG n) { return FeatureId(static_cast<tagFeatureEnum>(n)); }
ValueId V(LONG n) { return ValueId(static_cast<tagValueEnum>(n)); }

// Builds a condition that holds when the feature has exactly this value: the set compared with
// EQUAL_TO has one member. The tests use it for both sides of a restriction, the trigger and the
// target.
Condition Is(LONG feature, LONG value) {
  ValSet set;
  set.Add(V(value));
  return Condition(MultiValueCondition(ConstrainableFeature(F(feature)), EQUAL_TO, set, ConditionOptions()));
}

/// A model with sides, output bin and collation and the restrictions given.
struct RestrictedModel : ManagerFixture {
  // The callback captures the restrictions and the manager by reference, and the source is a
  // local, so the model has to be filled before the constructor returns.
  explicit RestrictedModel(std::vector<std::pair<Condition, Condition>> const& restrictions) {
    std::vector<std::string> trace;
    TracingDataSource source("source", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      for (auto const& [feature, values] : std::vector<std::pair<LONG, std::vector<LONG>>>{
               {kSides, {kOneSided, kLongEdge}}, {kOutputBin, {kAutomatic, kTop}}, {kCollate, {kCollated, kUncollated}}}) {
        caps.AddSupportedFeature(FeatureIdWithContext(), F(feature), true);
        std::vector<ValueId> ids;
        for (LONG value : values) ids.push_back(V(value));
        caps.SetSupportedValues(FeatureIdWithContext(F(feature)), ids, false);
        // The front value becomes the default, so a model starts one-sided, automatic and
        // collated. That start meets both restrictions of the cyclic test, and nothing has to move
        // until the user sets something.
        integrator.GetDefaultSettings().GetOptionFeature(F(feature)).SetValue(V(values.front()), true, false);
      }
      IConstraintsIntegratorMkII& constraints = integrator.GetConstraintsIntegrator();  // makes the engine
      // The pointer is dereferenced unchecked, so this has to stay below the call that makes the
      // engine.
      ConstraintEngineMkII& engine = *manager->GetConstraintEngineMkII();
      for (LONG feature : {kSides, kOutputBin, kCollate}) engine.AssignOrderNumber(FeatureIdWithContext(F(feature)));
      for (auto const& [trigger, target] : restrictions)
        constraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
            new ConstraintMkIIDefinition(trigger, target, ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION))));
    };
    std::vector<DataSource*> sources{&source};
    manager->PopulateFromSourceData(sources, false);
  }
  // Makes the same SetValue call as the defaults above, but on the manager's own features once the
  // model is filled, so the constraints react to it as a change.
  void UserSets(LONG feature, LONG value) {
    manager->GetFeatures().GetOptionFeature(F(feature)).SetValue(V(value), true, false);
  }
};

// Handed to Read to turn a constraint's number into the text reported. Number 7 becomes "#7", or
// "first #7" for the first generation; the cyclic test expects the plain form.
std::string Named(std::uint32_t constraint, bool firstGeneration) {
  return (firstGeneration ? "first #" : "#") + std::to_string(constraint);
}

}  // namespace

TEST(ModelGiveUps, ConstraintsAtTheRunLimitAreNamedAndASettledModelReportsNothing) {
  // The sides hold the bin at automatic, which holds the collation: the user's collation moves the
  // bin, which the sides force back, round and round.
  RestrictedModel cyclic({{Is(kSides, kOneSided), Is(kOutputBin, kAutomatic)},
                          {Is(kOutputBin, kAutomatic), Is(kCollate, kCollated)}});
  // The order matters: clear, change the model, then read. Clearing first keeps anything noted
  // while the model was filled out of the reading, and the checks below look at what Read took in.
  tlm::host::ModelGiveUps gaveUp(*cyclic.manager);
  gaveUp.Clear();
  cyclic.UserSets(kCollate, kUncollated);
  gaveUp.Read(Named);
  EXPECT_TRUE(gaveUp.Any());
  EXPECT_TRUE(gaveUp.ConstraintsLimited());
  std::vector<std::string> ids;
  // The ids come from the engine rather than being written out here, so the expected message
  // doesn't depend on how constraints are numbered. It does expect them in the order of the
  // engine's list.
  for (ConstraintMkII const* constraint : cyclic.manager->GetConstraintEngineMkII()->GetConstraints())
    ids.push_back("#" + std::to_string(constraint->GetConstraintId()));
  // An ASSERT rather than an EXPECT, since ids[0] and ids[1] are indexed below and must exist.
  ASSERT_EQ(ids.size(), 2u);
  std::ostringstream err;
  gaveUp.Write(err, "model settings");
  EXPECT_EQ(err.str(), "tlmhost model settings: the constraints did not settle: " + ids[0] + ", " + ids[1] +
                           " reached the limit of 50 runs in one change\n");
  // Cleared, the next reading starts afresh.
  gaveUp.Clear();
  gaveUp.Read(Named);
  EXPECT_FALSE(gaveUp.Any());

  // Only the restriction from sides to bin is left. Collation is in neither of its conditions, so
  // setting it to uncollated gives the constraint nothing to undo.
  RestrictedModel settled({{Is(kSides, kOneSided), Is(kOutputBin, kAutomatic)}});
  tlm::host::ModelGiveUps none(*settled.manager);
  settled.UserSets(kCollate, kUncollated);
  none.Read(Named);
  EXPECT_FALSE(none.Any());
  std::ostringstream quiet;
  // With nothing given up, even the "tlmhost model settings:" prefix has to be missing.
  none.Write(quiet, "model settings");
  EXPECT_EQ(quiet.str(), "");
}
