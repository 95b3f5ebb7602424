// Two threads build their own data models' engines at once: the class-wide numbers of
// definitions and run-time constraints stay unique across threads.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "../EngineTestHost.h"
#include "Condition.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"

namespace {

using namespace engine_test;
using namespace model_fixture;

// Each thread fills its own instance and the test reads both only after joining, so the vectors
// need no lock.
struct Numbers {
  std::vector<std::uint32_t> definitions;
  std::vector<std::uint32_t> constraints;
};

// One thread's model: its dictionaries, host and engine, with constraints over the covers' items.
void BuildEngine(Numbers& numbers) {
  ModelFixture model;
  auto* host = new EngineTestHost;
  // Creates the rows for items -1 to -20 before the engine exists; each definition below is
  // expected to yield one constraint per item.
  for (LONG item = 0; item < 20; ++item) host->Row(Path({kCovers, -1 - item, kCopies}));
  // The shared pointer takes over the host, so the raw pointer must not be deleted here.
  ConstraintEngineMkII engine{SharedPtr<IConstraintEngineMkIIHost>(host)};
  ContextSet covers;
  covers.Add(Path({kCovers}));
  auto script = std::make_shared<Script>();
  for (int i = 0; i < 50; ++i) {
    SharedPtr<ConstraintMkIIDefinition> definition(new ConstraintMkIIDefinition(
        Condition(ScriptedCondition(ConstrainableFeature(FeatureId(Feature(kCopies)), covers, DataModelIds::SET_INCLUDE),
                                    script)),
        Condition(ScriptedCondition(ConstrainableFeature(Feature(kMedia)), script)), ConstraintMkIIOptions()));
    numbers.definitions.push_back(definition->GetConstraintDefinitionId());
    engine.AddConstraintDefinition(definition);
  }
  // Runs after all 50 definitions are added, so that the constraints collected next cover each of
  // them: 50 times 20 gives 1000.
  engine.Initialize();
  for (ConstraintMkII* constraint : engine.GetConstraints()) numbers.constraints.push_back(constraint->GetConstraintId());
}

TEST(EngineThreadTest, TwoThreadsBuildingEnginesDrawUniqueNumbers) {
  Numbers first, second;
  std::thread a(BuildEngine, std::ref(first));
  std::thread b(BuildEngine, std::ref(second));
  a.join();
  b.join();
  // Stops the test if no constraints were built, as the comparison below would also hold for empty
  // lists.
  ASSERT_EQ(first.constraints.size(), 50u * 20u);
  for (auto member : {&Numbers::definitions, &Numbers::constraints}) {
    std::set<std::uint32_t> all((first.*member).begin(), (first.*member).end());
    all.insert((second.*member).begin(), (second.*member).end());
    // A number drawn twice, within one thread or across both, makes the set smaller than the sum;
    // 1000 and 1000 constraints must leave 2000 entries.
    EXPECT_EQ(all.size(), (first.*member).size() + (second.*member).size());
  }
}

}  // namespace
