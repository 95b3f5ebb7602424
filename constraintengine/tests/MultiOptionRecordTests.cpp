// Multi-option records over the test host: set comparisons, the direct and the searched choice
// of a set, making the feature unspecified, the restrictions and preferences per constraint, and
// capability removal.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ConstraintMkIIOptions.h"
#include "EngineTestHost.h"
#include "MultiOptionFeatureInfo.h"
#include "ValSet.h"

namespace {

using namespace engine_test;
using namespace model_fixture;
using O = ConstraintMkIIOptions;
using C = ConditionOptions;
using namespace DataModelIds;

// The values the trays row offers, and kNone, which stands for "unspecified" inside a set. kNone
// is not among the row's options, yet the record counts it as supported.
constexpr LONG kA = 6001, kB = 6002, kC = 6003, kD = 6004, kNone = 5001;

ValSet Set(std::initializer_list<LONG> values) {
  ValSet set;
  for (LONG value : values) set.Add(ValueId(static_cast<tagValueEnum>(value)));
  return set;
}

/// A list of options over four values holding {B, C}; constraints as for the option records.
class MultiWorld {
 public:
  // Members are built in this order, and the order matters: the host first, then the pointer that
  // shares it, then the engine that works on it. The raw pointer lets tests reach the rows and the
  // log.
  EngineTestHost* m_host = new EngineTestHost;
  SharedPtr<IConstraintEngineMkIIHost> m_sharedHost{m_host};
  ConstraintEngineMkII m_engine{m_sharedHost};
  FeatureIdWithContext const m_trays = Path({kMediaAlt});
  // Declared after the engine, so the constraints are destroyed before the engine they were made
  // with. Holding them by pointer keeps the references handed out by Constraint() valid when the
  // vector grows.
  std::vector<std::unique_ptr<ConstraintMkII>> m_constraints;

  MultiWorld() {
    m_engine.Initialize();
    StoreRow& row = m_host->Row(m_trays);
    row.multi = true;
    row.options = {kA, kB, kC, kD};
    row.list = {kB, kC};
    // The job holds a value: rollback is allowed below it.
    SharedPtr<FeatureInfo> job = Trays().GetParentFeatureInfo();
    if (job.Get()) m_host->Row(job->GetFeatureIdWithContext()).value = 1;
  }
  StoreRow& TraysRow() { return m_host->Row(m_trays); }
  // The cast throws std::bad_cast if the host made a record of another class. Tests call this anew
  // for each step and rely on getting the same record, for instance when a restriction added
  // through one call is read through the next.
  MultiOptionFeatureInfo& Trays() {
    SharedPtr<FeatureInfo> record = m_host->GetOrCreateFeatureInfo(m_trays, true);
    return dynamic_cast<MultiOptionFeatureInfo&>(*record.Get());
  }
  ConstraintMkII& Constraint(O const& options = O(), std::uint32_t priority = 20) {
    m_constraints.push_back(ScriptedConstraint(m_engine, kMediaType, kMediaAlt, options, priority));
    return *m_constraints.back();
  }
  // Each call makes a constraint of its own at priority 20, so a refusal that reports another
  // number comes from a restriction planted earlier. With these flags a successful call also
  // writes the new choice to the store, unlike the calls that pass true, false, false.
  bool Satisfy(ConditionStateEnum state, tagComparisonEnum comparison, ValSet const& values, FeaturePriority& blocking,
               bool force = false, C const& options = C(), O const& constraint = O()) {
    return Trays().AttemptToSatisfyValueSetCondition(state, comparison, values, options, Constraint(constraint), false,
                                                     force, true, blocking);
  }
  // Searches from the newest line back; rfind with position 0 tests for a prefix. An empty result
  // means that no such line was logged since the world was built, which is how tests assert that a
  // call did not happen.
  std::string Last(std::string const& prefix) const {
    for (auto it = m_host->log.rbegin(); it != m_host->log.rend(); ++it) {
      if (it->rfind(prefix, 0) == 0) return *it;
    }
    return "";
  }
};

struct ModelHolder {
  ModelFixture m_model;
};

// Bases are built from left to right, so the model exists before the MultiWorld constructor asks
// for a path, and is still there while that world is torn down. As a member of this class it would
// come too late.
class MultiOptionRecordTest : public ::testing::Test, protected ModelHolder, protected MultiWorld {};

TEST_F(MultiOptionRecordTest, SetComparisons) {
  struct Case {
    tagComparisonEnum comparison;
    ValSet values;
    LONG verdict;
  } const cases[] = {
      {CONTAINS, Set({kB}), 1},         {CONTAINS, Set({kB, kC}), 1},  {CONTAINS, Set({kA, kB}), 0},
      {DOES_NOT_CONTAIN, Set({kA}), 1}, {DOES_NOT_CONTAIN, Set({kB}), 0}, {EQUAL_TO, Set({kC, kB}), 1},
      {EQUAL_TO, Set({kB}), 0},         {NOT_EQUAL_TO, Set({kB}), 1},  {LESS_THAN, Set({kA}), 1},
  };
  // Against the held {B, C}, CONTAINS {A, B} gives 0 because A is missing although B is there,
  // while EQUAL_TO {C, B} gives 1 because order does not count. LESS_THAN has no meaning for sets
  // and counts as holding.
  for (Case const& c : cases) {
    EXPECT_EQ(Trays().EvaluateValueSetComparison(c.comparison, c.values, C()), c.verdict)
        << c.comparison << " " << c.verdict;
  }
  EXPECT_EQ(Trays().EvaluateValueCondition(CONTAINS, SharedPtr<AttributeValue>(), C()), 1);
  EXPECT_EQ(Trays().EvaluateValueCondition(CONTAINS, EngineTestHost::Option(kC), C()), 1);
  // All values have to be supported here: 6009 is not an option of the row and spoils its set. A
  // list cannot be made to contain 6009, but not containing it can be satisfied.
  EXPECT_TRUE(Trays().AreAllValuesSupported(Set({kA, kNone})));
  EXPECT_FALSE(Trays().AreAllValuesSupported(Set({kA, 6009})));
  EXPECT_FALSE(Trays().IsConditionSatisfiable(CONTAINS, EngineTestHost::Option(6009), C()));
  EXPECT_TRUE(Trays().IsConditionSatisfiable(DOES_NOT_CONTAIN, EngineTestHost::Option(6009), C()));

  // Only CONTAINS and DOES_NOT_CONTAIN are chosen for a single value; the priority stays.
  FeaturePriority blocking(false, {7});
  EXPECT_FALSE(Trays().AttemptToSatisfyCondition(CSE_TRUE, EQUAL_TO, EngineTestHost::Option(kA), C(), Constraint(),
                                                 false, false, true, blocking));
  EXPECT_EQ(blocking, FeaturePriority(false, {7}));
  EXPECT_EQ(TraysRow().list, (std::vector<LONG>{kB, kC}));
}

TEST_F(MultiOptionRecordTest, DirectChoices) {
  struct Case {
    char const* name;
    std::vector<LONG> holding;
    ConditionStateEnum state;
    tagComparisonEnum comparison;
    ValSet values;
    std::vector<LONG> after;  // empty: unspecified
  } const cases[] = {
      {"contains a on {b, unspecified}", {kB, kNone}, CSE_TRUE, CONTAINS, Set({kA}), {kA, kB}},
      {"contains {a, b}", {kC}, CSE_TRUE, CONTAINS, Set({kA, kB}), {kA, kB, kC}},
      {"equal to {a, d}", {kC}, CSE_TRUE_THROUGH_JOB_LEVEL, EQUAL_TO, Set({kA, kD}), {kA, kD}},
      {"not equal to made false", {kC}, CSE_FALSE, NOT_EQUAL_TO, Set({kB}), {kB}},
      {"equal to unspecified", {kC}, CSE_TRUE, EQUAL_TO, Set({kNone}), {}},
  };
  // Asked to contain A while holding {B, unspecified}, the record drops "unspecified" and adds A,
  // giving {A, B}. NOT_EQUAL_TO {B} made false is the same demand as EQUAL_TO {B}, so {C} gives
  // way to {B}.
  for (Case const& c : cases) {
    MultiWorld t;
    t.TraysRow().list = c.holding;
    FeaturePriority blocking;
    EXPECT_TRUE(t.Satisfy(c.state, c.comparison, c.values, blocking)) << c.name;
    if (c.after.empty()) {
      EXPECT_FALSE(t.TraysRow().specified) << c.name;
      EXPECT_NE(t.Last("specified [7] 0"), "") << c.name;  // unspecified, no list written
      EXPECT_EQ(t.Last("list"), "") << c.name;
    } else {
      EXPECT_EQ(t.TraysRow().list, c.after) << c.name;
    }
  }
}

TEST_F(MultiOptionRecordTest, SearchedChoicesAndFallback) {
  FeaturePriority blocking;
  // "Contains B" made false: the current set without B.
  EXPECT_TRUE(Satisfy(CSE_FALSE, CONTAINS, Set({kB}), blocking));
  EXPECT_EQ(TraysRow().list, (std::vector<LONG>{kC}));
  EXPECT_EQ(Trays().GetCurrentValueSet(), Set({kC}));

  // A restriction that wants D, "or unspecified": {C} is disabled; the default {A} is not allowed
  // either; the unspecified set is free.
  MultiWorld t;
  t.TraysRow().defaultValue = kA;
  ConstraintMkII& wantsD = t.Constraint(O(), 30);
  EXPECT_TRUE(t.Trays().AttemptToSatisfyValueSetCondition(CSE_TRUE, CONTAINS, Set({kD}), C(C::OR_VALUE_IS_UNSPECIFIED),
                                                          wantsD, true, false, false, blocking));
  // OR_VALUE_IS_UNSPECIFIED keeps the restriction out of the set that disables "unspecified"; this
  // leaves the last candidate free for the search below.
  EXPECT_TRUE(t.Trays().GetUnspecifiedDisableSet().empty());
  EXPECT_EQ(t.Trays().GetRestrictions().count(&wantsD), 1u);
  EXPECT_TRUE(t.Satisfy(CSE_FALSE, CONTAINS, Set({kB}), blocking));
  EXPECT_FALSE(t.TraysRow().specified);

  // Required: no unspecified set; every candidate disabled by the restriction gives its priority.
  MultiWorld u;
  u.TraysRow().required = true;
  ConstraintMkII& wantsDToo = u.Constraint(O(), 30);
  u.Trays().AttemptToSatisfyValueSetCondition(CSE_TRUE, CONTAINS, Set({kD}), C(), wantsDToo, true, false, false,
                                              blocking);
  FeaturePriority refused;
  EXPECT_FALSE(u.Satisfy(CSE_FALSE, CONTAINS, Set({kB}), refused));
  // 30 is the priority of the restriction that wants D, not the 20 of the constraint making the
  // request. The candidate {C} lacks D, and a required feature cannot fall back on being
  // unspecified.
  EXPECT_EQ(refused, FeaturePriority(false, {30}));
  EXPECT_EQ(u.TraysRow().list, (std::vector<LONG>{kB, kC}));
  EXPECT_TRUE(u.Satisfy(CSE_FALSE, CONTAINS, Set({kB}), refused, true));
  EXPECT_EQ(u.TraysRow().list, (std::vector<LONG>{kC}));  // the fallback
}

TEST_F(MultiOptionRecordTest, RestrictionsAndPreferencesPerConstraint) {
  FeaturePriority blocking;
  ConstraintMkII& absent = Constraint();
  Trays().AttemptToSatisfyValueSetCondition(CSE_TRUE, EQUAL_TO, Set({kNone}), C(), absent, true, false, false,
                                            blocking);
  EXPECT_EQ(Trays().GetFeatureDisableSet().count(&absent), 1u);
  EXPECT_EQ(m_host->Count("post [7] 22004"), 1u);
  ConstraintMkII& unrelated = Constraint();
  Trays().RemoveConstraint(unrelated, false);
  EXPECT_EQ(m_host->Count("post [7] 22004"), 1u);  // no entry: no notification
  Trays().RemoveConstraint(absent, false);
  EXPECT_EQ(m_host->Count("post [7] 22004"), 2u);
  EXPECT_TRUE(Trays().GetRestrictions().empty());

  // The preference option files the set under the preferences instead of the restrictions, where
  // it guides a later search.
  ConstraintMkII& preference = Constraint(O(O::CT_INTERATTRIBUTE_PREFERENCE));
  Trays().AttemptToSatisfyValueSetCondition(CSE_TRUE_AND_FIXED, CONTAINS, Set({kA, kB}), C(), preference, true, false,
                                            false, blocking);
  ASSERT_EQ(Trays().GetPreferences().count(&preference), 1u);
  ConstraintMkII& other = Constraint();
  EXPECT_TRUE(Trays().IsSetPreferredByOtherConstraint(other, Set({kA})));
  EXPECT_FALSE(Trays().IsSetPreferredByOtherConstraint(other, Set({kA, kC})));
  EXPECT_FALSE(Trays().IsSetPreferredByOtherConstraint(preference, Set({kA})));  // its own entry does not count
  // A preference is the first candidate of a search.
  EXPECT_TRUE(Satisfy(CSE_FALSE, CONTAINS, Set({kC}), blocking));
  // Dropping C from {B, C} would leave {B}. The A in the result shows that the preferred set was
  // taken whole, which is possible because it does not contain C.
  EXPECT_EQ(TraysRow().list, (std::vector<LONG>{kA, kB}));
}

TEST_F(MultiOptionRecordTest, RollbackRestoresThePreviousSet) {
  FeaturePriority blocking;
  // CSE_INVALID withdraws a request, so the same call both makes and takes back a restriction. It
  // has to be given the same constraint object both times, as entries are kept per constraint.
  auto run = [&](ConditionStateEnum state, ConstraintMkII& constraint) {
    return Trays().AttemptToSatisfyValueSetCondition(state, EQUAL_TO, Set({kD}), C(), constraint, false, false, true,
                                                     blocking);
  };
  ConstraintMkII& constraint = Constraint();
  ASSERT_TRUE(run(CSE_TRUE, constraint));
  EXPECT_EQ(TraysRow().list, (std::vector<LONG>{kD}));
  ConstraintMkII& other = Constraint();
  ASSERT_TRUE(run(CSE_TRUE, other));
  EXPECT_TRUE(run(CSE_INVALID, constraint));  // the other restriction still holds {D}
  EXPECT_EQ(TraysRow().list, (std::vector<LONG>{kD}));
  EXPECT_TRUE(run(CSE_INVALID, other));  // withdrawn: its own entry goes, the set comes back
  EXPECT_EQ(TraysRow().list, (std::vector<LONG>{kB, kC}));

  MultiWorld t;
  ConstraintMkII& again = t.Constraint();
  ASSERT_TRUE(t.Trays().AttemptToSatisfyValueSetCondition(CSE_TRUE, EQUAL_TO, Set({kD}), C(), again, false, false,
                                                          true, blocking));
  t.Trays().ProcessValueChange();  // the user's change blocks a rollback
  t.Trays().AttemptToSatisfyValueSetCondition(CSE_INVALID, EQUAL_TO, Set({kD}), C(), again, false, false, true,
                                              blocking);
  EXPECT_EQ(t.TraysRow().list, (std::vector<LONG>{kD}));
}

TEST_F(MultiOptionRecordTest, CapabilityRemovalOnlyForTheUnspecifiedSet) {
  Trays().ApplyCapabilityRemovalForSet(EQUAL_TO, Set({kA}), C(), Constraint());
  Trays().ApplyCapabilityRemovalForSet(NOT_EQUAL_TO, Set({kNone}), C(), Constraint(O(O::CRE_PREVENT_CAPABILITY_REMOVAL)));
  // These checks stand before the calls that do act, because Last looks through the whole log.
  // EQUAL_TO {A} leads to no removal here, and the second call is held back by its option.
  EXPECT_EQ(Last("make required"), "");
  EXPECT_EQ(Last("remove feature"), "");
  // Excluding "unspecified" means that the feature must hold something, so it is made required.
  // Demanding "unspecified", as the next call does, removes the feature instead.
  Trays().ApplyCapabilityRemovalForSet(DOES_NOT_CONTAIN, Set({kNone}), C(), Constraint());
  EXPECT_EQ(Last("make required"), "make required [7]");
  Trays().ApplyCapabilityRemovalForSet(CONTAINS, Set({kNone}), C(), Constraint());
  EXPECT_EQ(Last("remove feature"), "remove feature [7]");
}

}  // namespace
