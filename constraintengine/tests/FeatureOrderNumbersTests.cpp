// The engines' order numbers against a tree of paths ordered by LessThan: the same number for
// every path, whether added one by one or in bulk, short or longer than a key holds.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "../../datamodel/datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureOrderNumbers.h"
#include "ListOfValuesItemId.h"

namespace {

struct PathLess {
  bool operator()(FeatureIdWithContext const& a, FeatureIdWithContext const& b) const { return a.LessThan(b); }
};
using Reference = std::map<FeatureIdWithContext, LONG, PathLess>;

/// Paths of 0 to 6 elements over a few features and item ids, duplicates among them.
std::vector<FeatureIdWithContext> RandomPaths(std::mt19937& random, std::size_t count) {
  constexpr int kFeatures[] = {3, 4, 5, 6, 202, 610, 753};
  std::vector<FeatureIdWithContext> paths;
  for (std::size_t i = 0; i < count; ++i) {
    FeatureIdWithContext path;
    std::size_t const length = random() % 7;
    for (std::size_t e = 0; e < length; ++e) {
      if (e > 0 && random() % 4 == 0)
        path.PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(random() % 3)));
      else
        path.PushSetting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kFeatures[random() % 7])));
    }
    paths.push_back(path);
  }
  return paths;
}

void ExpectSame(FeatureOrderNumbers const& numbers, Reference const& reference,
                std::vector<FeatureIdWithContext> const& probes) {
  EXPECT_EQ(numbers.GetCount(), reference.size());
  for (FeatureIdWithContext const& probe : probes) {
    auto found = reference.find(probe);
    EXPECT_EQ(numbers.Find(probe), found == reference.end() ? 0 : found->second);
  }
}

TEST(FeatureOrderNumbers, NumbersMatchATreeOfPathsAddedOneByOneAndInBulk) {
  ThreadModelDictionaries dictionaries;
  std::mt19937 random(24);
  for (int round = 0; round < 20; ++round) {
    std::vector<FeatureIdWithContext> const first = RandomPaths(random, 60);
    std::vector<FeatureIdWithContext> const bulk = RandomPaths(random, 80);
    std::vector<FeatureIdWithContext> const probes = RandomPaths(random, 100);
    FeatureOrderNumbers numbers;
    Reference reference;
    LONG next = 11;
    for (FeatureIdWithContext const& path : first) {
      numbers.Add(path, next);
      reference.emplace(path, next);  // the older number stays
      ++next;
    }
    numbers.AddInOrder(bulk, next);
    for (FeatureIdWithContext const& path : bulk) reference.emplace(path, next++);
    ExpectSame(numbers, reference, probes);
    ExpectSame(numbers, reference, first);
    ExpectSame(numbers, reference, bulk);
  }
}

TEST(FeatureOrderNumbers, EmptyUntilTheFirstNumberAndTheJobPathHasItsOwn) {
  ThreadModelDictionaries dictionaries;
  FeatureOrderNumbers numbers;
  EXPECT_TRUE(numbers.IsEmpty());
  EXPECT_EQ(numbers.Find(FeatureIdWithContext()), 0);
  numbers.AddInOrder({}, 2);
  EXPECT_TRUE(numbers.IsEmpty());
  FeatureIdWithContext const feature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(610)));
  numbers.AddInOrder({feature, FeatureIdWithContext(), feature}, 5);
  EXPECT_FALSE(numbers.IsEmpty());
  EXPECT_EQ(numbers.Find(feature), 5);
  EXPECT_EQ(numbers.Find(FeatureIdWithContext()), 6);
  numbers.Add(feature, 9);
  EXPECT_EQ(numbers.Find(feature), 5);
}

// A path asked for as the run of its features finds what the path itself finds: a job feature
// adds nothing, and runs longer than a key holds are looked up as paths.
TEST(FeatureOrderNumbers, ARunOfFeaturesFindsWhatItsPathFinds) {
  ThreadModelDictionaries dictionaries;
  std::mt19937 random(25);
  constexpr int kFeatures[] = {2, 3, 4, 202, 610};  // 2 is the job feature
  for (int round = 0; round < 20; ++round) {
    std::vector<std::vector<FeatureId>> runs;
    std::vector<FeatureIdWithContext> paths;
    for (int i = 0; i < 60; ++i) {
      std::vector<FeatureId> run;
      FeatureIdWithContext path;
      for (std::size_t e = 0, length = random() % 7; e < length; ++e) {
        run.emplace_back(static_cast<DataModelIds::tagFeatureEnum>(kFeatures[random() % 5]));
        path.PushFeature(run.back());
      }
      runs.push_back(run);
      paths.push_back(path);
    }
    FeatureOrderNumbers numbers;
    numbers.AddInOrder(std::vector<FeatureIdWithContext>(paths.begin(), paths.begin() + 30), 11);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(numbers.Find(runs[i].data(), runs[i].data() + runs[i].size()), numbers.Find(paths[i])) << i;
      if (i < 30) {
        EXPECT_NE(numbers.Find(paths[i]), 0);
      }
    }
  }
}

// Numbers taken from another set built from the same paths are those AddInOrder gives from the
// new first number, long paths included; a set that holds numbers already takes nothing.
TEST(FeatureOrderNumbers, TakenInOrderAsAddedInOrderFromAnotherFirstNumber) {
  ThreadModelDictionaries dictionaries;
  std::mt19937 random(26);
  std::vector<FeatureIdWithContext> const paths = RandomPaths(random, 200);
  std::vector<FeatureIdWithContext> const probes = RandomPaths(random, 200);
  FeatureOrderNumbers built;
  built.AddInOrder(paths, 2);
  FeatureOrderNumbers added;
  added.AddInOrder(paths, 11);
  FeatureOrderNumbers taken;
  ASSERT_TRUE(taken.TakeInOrder(built, 2, 11));
  EXPECT_EQ(taken.GetCount(), added.GetCount());
  for (std::vector<FeatureIdWithContext> const* set : {&paths, &probes}) {
    for (FeatureIdWithContext const& path : *set) EXPECT_EQ(taken.Find(path), added.Find(path));
  }
  EXPECT_FALSE(taken.TakeInOrder(built, 2, 30));
  EXPECT_EQ(taken.Find(paths.front()), added.Find(paths.front()));
}

}  // namespace
