// Option records over the test host: the value table, comparisons, the order in which a
// replacement value is chosen, rollback, the restriction and preference bookkeeping, capability
// removal, the interpreted states of values, and the record class the factory picks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "BooleanValue.h"
#include "ConstraintMkIIOptions.h"
#include "EngineTestHost.h"
#include "IConstraintMsgGenerator.h"
#include "IConstraintMsgRequest.h"
#include "InterpretedState.h"
#include "OptionFeatureInfo.h"
#include "StateInfoManagerMkII.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "ValSet.h"
#include "tlmwin/paths.h"

namespace {

using namespace engine_test;
using namespace model_fixture;
using O = ConstraintMkIIOptions;
using C = ConditionOptions;
using namespace DataModelIds;

// kNone stands for "unspecified". kMissing is offered by no row and stays unsupported even when
// the row accepts dynamic values; kDynamic becomes supported only then.
constexpr LONG kA = 6001, kB = 6002, kC = 6003, kD = 6004, kNone = 5001, kMissing = 6009, kDynamic = 10300;

ValueId Id(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
SharedPtr<AttributeValue> Opt(LONG value) { return EngineTestHost::Option(value); }
ValSet Set(std::initializer_list<LONG> values) {
  ValSet set;
  for (LONG value : values) set.Add(Id(value));
  return set;
}
std::u16string Str(CXString const& s) { return std::u16string(static_cast<LPCWSTR>(s), s.GetLength()); }

/// A media feature with four values, current value A, and constraints whose trigger is a
/// scripted condition on media-type with a scripted priority and whose target is the media. A
/// case of a table builds a world of its own.
class World {
 public:
  using CS = ConditionStateEnum;

  World() {
    m_engine.Initialize();
    StoreRow& row = m_host->Row(m_media);
    row.option = true;
    row.options = {kA, kB, kC, kD};
    row.value = kA;
    // The job holds a value: rollback is allowed below it.
    SharedPtr<FeatureInfo> job = Media().GetParentFeatureInfo();
    if (job.Get()) m_host->Row(job->GetFeatureIdWithContext()).value = 1;
  }

  // The host must exist before the pointer that shares it, and that pointer before the engine
  // built on it. The constraints come last in the class, so on destruction they go first, while
  // the engine they were made with is still alive.
  EngineTestHost* m_host = new EngineTestHost;
  SharedPtr<IConstraintEngineMkIIHost> m_sharedHost{m_host};
  ConstraintEngineMkII m_engine{m_sharedHost};
  FeatureIdWithContext const m_media = Path({kMedia});
  std::vector<std::unique_ptr<ConstraintMkII>> m_constraints;

  StoreRow& MediaRow() { return m_host->Row(m_media); }
  OptionFeatureInfo& Media() {
    SharedPtr<FeatureInfo> record = m_host->GetOrCreateFeatureInfo(m_media, true);
    auto* option = dynamic_cast<OptionFeatureInfo*>(record.Get());
    // Ends the test with a message, instead of a null dereference, when the host made a record of
    // another class.
    if (!option) throw std::runtime_error("no option record");
    return *option;
  }
  /// A constraint whose trigger holds with the priority given; the media is in its target.
  ConstraintMkII& Constraint(O const& options = O(), std::uint32_t priority = 20) {
    // The world owns the constraint until it is destroyed. The records file their entries by the
    // constraint's address, so it must neither move nor go away while a test still asks for it.
    m_constraints.push_back(ScriptedConstraint(m_engine, kMediaType, kMedia, options, priority));
    return *m_constraints.back();
  }
  /// Disables the value through a restriction of that priority.
  ConstraintMkII& Disable(LONG value, std::uint32_t priority = 20, O const& options = O()) {
    ConstraintMkII& constraint = Constraint(options, priority);
    // NOT_EQUAL_TO {value} held true disables just that value. The entry goes into the value
    // table, and the value the media holds is not changed.
    Media().UpdateValueRestrictions(CSE_TRUE, NOT_EQUAL_TO, Set({value}), constraint);
    return constraint;
  }
  /// Asks for EQUAL_TO {values} to reach the state.
  bool Satisfy(CS state, std::initializer_list<LONG> values, FeaturePriority& blocking, bool force = false,
               C const& options = C()) {
    // Each call leaves one more constraint on the record. A later call in the same world can
    // therefore be refused by an earlier one, for instance when C was demanded first and D is
    // demanded next.
    return Media().AttemptToSatisfyValueSetCondition(state, EQUAL_TO, Set(values), options, Constraint(), false, force,
                                                     true, blocking);
  }
  // Returns the numbers in the order of the table, so comparing the result also checks the order
  // in which a search meets the values.
  std::vector<LONG> Table() {
    std::vector<LONG> values;
    for (auto const& entry : Media().GetValueTable()) values.push_back(entry.first.GetValueEnum());
    return values;
  }
};

struct ModelHolder {
  ModelFixture m_model;
};

class OptionRecordTest : public ::testing::Test, protected ModelHolder, protected World {};

TEST_F(OptionRecordTest, TheValueTableAndWhichValuesMayBeSet) {
  // "Unspecified" has an entry of its own and stands first, 5001 before 6001. This place decides
  // what a search picks when nothing else guides it.
  EXPECT_EQ(Table(), (std::vector<LONG>{kNone, kA, kB, kC, kD}));
  EXPECT_TRUE(Media().IsValueSupported(SharedPtr<AttributeValue>()));
  EXPECT_TRUE(Media().IsValueSupported(Opt(kNone)));
  EXPECT_TRUE(Media().IsValueSupported(Opt(kB)));
  EXPECT_FALSE(Media().IsValueSupported(Opt(kMissing)));
  EXPECT_FALSE(Media().IsValueSupported(Opt(kDynamic)));
  EXPECT_FALSE(Media().IsValueSupported(SharedPtr<AttributeValue>(new BooleanValue(true))));
  MediaRow().required = true;
  MediaRow().dynamic = true;
  // The record caches its table, so the changed row is not seen until the caches are reset. Being
  // required then removes the entry for "unspecified", and a null value, which was accepted
  // before, is refused as well.
  Media().ResetCachedStates();
  EXPECT_EQ(Table(), (std::vector<LONG>{kA, kB, kC, kD}));
  EXPECT_FALSE(Media().IsValueSupported(SharedPtr<AttributeValue>()));
  EXPECT_FALSE(Media().IsValueSupported(Opt(kNone)));
  EXPECT_FALSE(Media().IsValueSupported(Opt(kMissing)));
  EXPECT_TRUE(Media().IsValueSupported(Opt(kDynamic)));
}

TEST_F(OptionRecordTest, ComparisonsAndSatisfiability) {
  struct Case {
    tagComparisonEnum comparison;
    LONG value;
    LONG verdict;
  } const cases[] = {{EQUAL_TO, kA, 1}, {EQUAL_TO, kB, 0}, {NOT_EQUAL_TO, kB, 1}, {NOT_EQUAL_TO, kA, 0},
                     {LESS_THAN, kB, 1}, {EQUAL_TO, kNone, 0}};
  // The media holds A, so EQUAL_TO A gives 1 and EQUAL_TO B gives 0. An ordering such as LESS_THAN
  // has no meaning for options and counts as holding.
  for (Case const& c : cases) EXPECT_EQ(Media().EvaluateValueCondition(c.comparison, Opt(c.value), C()), c.verdict);
  // A value of another type gives 0 even for NOT_EQUAL_TO, so a verdict of 0 there does not prove
  // that the values are the same.
  EXPECT_EQ(Media().EvaluateValueCondition(NOT_EQUAL_TO, SharedPtr<AttributeValue>(new BooleanValue(true)), C()), 0);
  EXPECT_EQ(Media().GetCurrentValueId().GetValueEnum(), kA);

  EXPECT_TRUE(Media().IsConditionSatisfiable(EQUAL_TO, Opt(kNone), C()));
  EXPECT_FALSE(Media().IsConditionSatisfiable(EQUAL_TO, Opt(kMissing), C()));
  EXPECT_TRUE(Media().IsConditionSatisfiable(NOT_EQUAL_TO, Opt(kA), C()));
  EXPECT_TRUE(Media().IsSetConditionSatisfiable(NOT_EQUAL_TO, Set({kA, kB, kC, kD})));  // unspecified is left
  EXPECT_FALSE(Media().IsSetConditionSatisfiable(NOT_EQUAL_TO, Set({kNone, kA, kB, kC, kD})));
  // One supported member is enough for EQUAL_TO, here C beside 6009. CONTAINS cannot be satisfied
  // on a record that holds a single value, even though A is supported.
  EXPECT_TRUE(Media().IsSetConditionSatisfiable(EQUAL_TO, Set({kMissing, kC})));
  EXPECT_FALSE(Media().IsSetConditionSatisfiable(EQUAL_TO, Set({kMissing})));
  EXPECT_FALSE(Media().IsSetConditionSatisfiable(CONTAINS, Set({kA})));
  EXPECT_TRUE(Media().IsAnyValueSupported(Set({kMissing, kB})));
  EXPECT_FALSE(Media().IsAnyValueSupported(Set({kMissing})));
  EXPECT_TRUE(Media().DoesSetCoverAllValues(Set({kNone, kA, kB, kC, kD})));
  EXPECT_FALSE(Media().DoesSetCoverAllValues(Set({kA, kB, kC, kD})));

  // One value left that the feature must hold: the choice is fixed.
  MediaRow().options = {kA};
  // With A as the only choice the match gives 2 instead of 1. Unless the feature were required,
  // "unspecified" would still be a choice, and without the reset below the cached table of five
  // entries would remain.
  MediaRow().required = true;
  Media().ResetCachedStates();
  EXPECT_EQ(Media().EvaluateValueCondition(EQUAL_TO, Opt(kA), C()), 2);
  EXPECT_FALSE(Media().IsConditionSatisfiable(NOT_EQUAL_TO, Opt(kA), C()));
}

TEST_F(OptionRecordTest, AValueOfTheJobLevelStandsInForAnUnspecifiedPage) {
  FeatureIdWithContext const page = Path({kCovers, -1, kMedia});
  // Ties the page to the media row of the job, which holds A, so that the host can answer with it
  // for the page.
  m_host->jobLevelOf.emplace_back(page, m_media);
  StoreRow& row = m_host->Row(page);
  row.option = true;
  row.options = {kA, kB};
  row.specified = false;
  SharedPtr<FeatureInfo> record = m_host->GetOrCreateFeatureInfo(page, true);
  // The page itself is unspecified, so the job's A is compared, and verdict 4 marks a match that
  // came from there; NOT_EQUAL_TO B gives 4 for the same reason. With USE_UNSPECIFIED the page's
  // own state is compared, which is not A, so the verdict is 0.
  EXPECT_EQ(record->EvaluateValueCondition(EQUAL_TO, Opt(kA), C()), 4);
  EXPECT_EQ(record->EvaluateValueCondition(EQUAL_TO, Opt(kA), C(C::USE_UNSPECIFIED)), 0);
  EXPECT_EQ(record->EvaluateValueCondition(NOT_EQUAL_TO, Opt(kB), C()), 4);
}

// Making EQUAL_TO {A} false: the first free candidate outside {A} in the order of the options'
// alternate, the preferred values, the rollback value, the default, the specified default and
// the value table.
TEST_F(OptionRecordTest, TheOrderOfCandidates) {
  struct Case {
    char const* name;
    // Prepares the fresh world just before the request. Several cases also set up a rival of lower
    // rank, so the result proves the order of the candidates and not only that a source is used.
    std::function<void(World&)> arrange;
    C options;
    LONG chosen;
  } const cases[] = {
      {"value table: unspecified first", [](World&) {}, C(), kNone},
      {"value table of a required feature",
       [](World& t) { t.MediaRow().required = true; }, C(), kB},
      {"specified default", [](World& t) { t.MediaRow().specifiedDefault = kD; }, C(), kD},
      {"default before specified default",
       [](World& t) {
         t.MediaRow().specifiedDefault = kD;
         t.MediaRow().defaultValue = kC;
       },
       C(), kC},
      {"a default inside the set is passed over",
       [](World& t) {
         // The request is to move away from {A}, so a default of A is no answer and the search
         // goes on to the specified default D.
         t.MediaRow().defaultValue = kA;
         t.MediaRow().specifiedDefault = kD;
       },
       C(), kD},
      {"rollback value before default",
       [](World& t) {
         t.MediaRow().defaultValue = kC;
         t.m_host->RunConstraintsAtPriority(OBSERVER_PRIORITY_CONSTRAINTS);
         // Plants B as the rollback value directly, without a change of value that would leave a
         // restriction of its own behind. The default C competes with it and loses.
         t.Media().RecordPriorValue(Opt(kB));
       },
       C(), kB},
      {"preferred values before rollback",
       [](World& t) {
         t.m_host->RunConstraintsAtPriority(OBSERVER_PRIORITY_CONSTRAINTS);
         t.Media().RecordPriorValue(Opt(kB));
         t.Media().UpdatePreferredValues(CSE_TRUE, EQUAL_TO, Set({kD}),
                                         t.Constraint(O(O::CT_INTERATTRIBUTE_PREFERENCE)));
       },
       C(), kD},
      {"the options' alternate first",
       [](World& t) {
         t.Media().UpdatePreferredValues(CSE_TRUE, EQUAL_TO, Set({kD}),
                                         t.Constraint(O(O::CT_INTERATTRIBUTE_PREFERENCE)));
       },
       C(Value(kC)), kC},
      {"a disabled alternate is passed over",
       [](World& t) {
         // Being required keeps "unspecified" out of the table; otherwise that entry, and not B,
         // would be the first free one after the disabled C is passed over.
         t.MediaRow().required = true;
         t.Disable(kC);
       },
       C(Value(kC)), kB},
  };
  for (Case const& c : cases) {
    World t;
    c.arrange(t);
    FeaturePriority blocking;
    EXPECT_TRUE(t.Satisfy(CSE_FALSE, {kA}, blocking, false, c.options)) << c.name;
    EXPECT_EQ(t.MediaRow().value, c.chosen) << c.name;
    EXPECT_EQ(t.Media().GetCurrentValueId().GetValueEnum(), c.chosen) << c.name;
  }
}

TEST_F(OptionRecordTest, SettingKeepsThePreviousValueForRollbackAndDefers) {
  FeaturePriority blocking;
  ASSERT_TRUE(Satisfy(CSE_TRUE, {kC}, blocking));
  EXPECT_EQ(MediaRow().value, kC);
  EXPECT_EQ(m_host->Count("defer"), 1u);
  EXPECT_EQ(m_host->OpenDeferrals(), 0u);
  ASSERT_NE(Media().GetPriorValue().Get(), nullptr);
  ValueId prior;
  ASSERT_TRUE(OptionBaseFeatureInfo::ValueIdOf(Media().GetPriorValue(), prior));
  EXPECT_EQ(prior.GetValueEnum(), kA);
  EXPECT_FALSE(Satisfy(CSE_TRUE, {kD}, blocking));  // the first constraint holds C alone
  ASSERT_TRUE(Satisfy(CSE_TRUE, {kD}, blocking, true));
  ASSERT_TRUE(OptionBaseFeatureInfo::ValueIdOf(Media().GetPriorValue(), prior));
  EXPECT_EQ(prior.GetValueEnum(), kA);  // once held, the rollback value stays

  // Nothing held before: an unspecified value becomes the rollback value.
  World t;
  t.MediaRow().specified = false;
  ASSERT_TRUE(t.Satisfy(CSE_TRUE, {kB}, blocking));
  ASSERT_TRUE(OptionBaseFeatureInfo::ValueIdOf(t.Media().GetPriorValue(), prior));
  EXPECT_EQ(prior.GetValueEnum(), kNone);
}

TEST_F(OptionRecordTest, DisabledCandidatesFallBackOnTheStrictlyLowerPriority) {
  // Takes "unspecified" out of the candidates. It would be free, and the search would settle on it
  // before a disabled value could matter.
  MediaRow().required = true;
  // A larger number is a lower priority.
  Disable(kB, 10);
  Disable(kC, 30);
  Disable(kD, 30);  // equal to C's: C, met first, stays the fallback
  FeaturePriority blocking;
  EXPECT_FALSE(Satisfy(CSE_FALSE, {kA}, blocking));
  // B is met first and noted at 10. C at 30 has a strictly lower priority and replaces it; D at 30
  // is only equal and does not. The refusal therefore reports 30, and the forced call below sets
  // the value that this number belongs to, C.
  EXPECT_EQ(blocking, FeaturePriority(false, {30}));
  EXPECT_EQ(MediaRow().value, kA);
  EXPECT_TRUE(Satisfy(CSE_FALSE, {kA}, blocking, true));
  EXPECT_EQ(MediaRow().value, kC);

  // No free and no disabled candidate: the priority stays uninitialised; forced, unspecified.
  World t;
  // The only option is the very value to avoid, so the search ends with neither a free nor a
  // disabled candidate. The uninitialised priority tells the caller that no constraint can be
  // named as the obstacle.
  t.MediaRow().options = {kA};
  t.MediaRow().required = true;
  FeaturePriority none;
  EXPECT_FALSE(t.Satisfy(CSE_FALSE, {kA}, none));
  EXPECT_FALSE(none.IsInitialized());
  EXPECT_TRUE(t.Satisfy(CSE_FALSE, {kA}, none, true));
  EXPECT_FALSE(t.MediaRow().specified);
}

TEST_F(OptionRecordTest, ASingleValueToHoldIsNeverSearchedFurther) {
  FeaturePriority blocking;
  EXPECT_TRUE(Satisfy(CSE_TRUE, {kMissing}, blocking));  // not in the table: set all the same
  EXPECT_EQ(MediaRow().value, kMissing);
  Disable(kB, 10);  // with the first constraint (20): the higher one blocks
  EXPECT_FALSE(Satisfy(CSE_TRUE_THROUGH_JOB_LEVEL, {kB}, blocking));
  // Two restrictions hold B back, the first constraint at 20 and the new one at 10, and the higher
  // priority is reported. This is the opposite of a search among several values, which reports the
  // lowest-ranked of the blocked candidates.
  EXPECT_EQ(blocking, FeaturePriority(false, {10}));
  EXPECT_EQ(MediaRow().value, kMissing);
  EXPECT_TRUE(Satisfy(CSE_TRUE, {kB}, blocking, true));
  EXPECT_EQ(MediaRow().value, kB);
}

TEST_F(OptionRecordTest, RollbackAndWhatBlocksIt) {
  struct Case {
    char const* name;
    std::function<void(World&)> arrange;
    O options;
    LONG after;
  } const cases[] = {
      {"rolled back", [](World&) {}, O(), kB},
      {"prevented by the constraint", [](World&) {}, O(O::RB_PREVENT_ROLLBACK), kA},
      {"the user changed the feature", [](World& t) { t.Media().ProcessValueChange(); }, O(), kA},
      {"the current value is preferred",
       [](World& t) {
         t.Media().UpdatePreferredValues(CSE_TRUE, EQUAL_TO, Set({kA}),
                                         t.Constraint(O(O::CT_INTERATTRIBUTE_PREFERENCE)));
       },
       O(), kA},
      {"the rollback value is disabled", [](World& t) { t.Disable(kB); }, O(), kA},
  };
  for (Case const& c : cases) {
    World t;
    t.m_host->RunConstraintsAtPriority(OBSERVER_PRIORITY_CONSTRAINTS);
    t.Media().RecordPriorValue(Opt(kB));
    c.arrange(t);
    FeaturePriority blocking;
    // CSE_INVALID withdraws a constraint that asked for C. The media holds A and the rollback
    // value is B, so finding A afterwards means that the rollback was blocked. The call returns
    // true either way: a blocked rollback does not count as a failure.
    EXPECT_TRUE(t.Media().AttemptToSatisfyValueSetCondition(CSE_INVALID, EQUAL_TO, Set({kC}), C(),
                                                            t.Constraint(c.options), false, false, true, blocking))
        << c.name;
    EXPECT_EQ(t.MediaRow().value, c.after) << c.name;
  }
}

TEST_F(OptionRecordTest, RestrictionsDisableValuesAndPost22004) {
  ConstraintMkII& restriction = Constraint();
  FeaturePriority blocking;
  // EQUAL_TO {A, B} held: the values outside are disabled, "unspecified" among them.
  EXPECT_TRUE(Media().AttemptToSatisfyValueSetCondition(CSE_TRUE, EQUAL_TO, Set({kA, kB}), C(), restriction, true,
                                                        false, false, blocking));
  auto const& table = Media().GetValueTable();
  for (LONG value : {kNone, kC, kD}) EXPECT_EQ(table.at(Id(value)).count(&restriction), 1u) << value;
  for (LONG value : {kA, kB}) EXPECT_TRUE(table.at(Id(value)).empty()) << value;
  EXPECT_EQ(Media().GetUnspecifiedDisableSet().count(&restriction), 1u);
  EXPECT_EQ(m_host->Count("post [6] 22004"), 1u);
  EXPECT_EQ(m_host->Count("post [6] 22005"), 1u);
  // SET_INCLUDE asks whether all the listed values are disabled, so the free B makes it false. A
  // value outside the table counts as not disabled, and an empty list holds trivially. SET_EXCLUDE
  // asks the same about the values that are not listed.
  EXPECT_TRUE(Media().AreValuesDisabled(Set({kC, kD}), SET_INCLUDE));
  EXPECT_FALSE(Media().AreValuesDisabled(Set({kB, kC}), SET_INCLUDE));
  EXPECT_FALSE(Media().AreValuesDisabled(Set({kMissing}), SET_INCLUDE));
  EXPECT_TRUE(Media().AreValuesDisabled(ValSet(), SET_INCLUDE));
  EXPECT_TRUE(Media().AreValuesDisabled(Set({kA, kB}), SET_EXCLUDE));
  // The trigger no longer holds: the values are free again.
  Media().UpdateValueRestrictions(CSE_FALSE, EQUAL_TO, Set({kA, kB}), restriction);
  for (auto const& entry : Media().GetValueTable()) EXPECT_TRUE(entry.second.empty());
  EXPECT_EQ(m_host->Count("post [6] 22004"), 2u);

  // A single value to hold disables the whole feature too.
  ConstraintMkII& single = Constraint();
  // With one value to hold there is nothing left to choose, so the constraint also enters the
  // feature's own disable set.
  Media().UpdateValueRestrictions(CSE_TRUE, EQUAL_TO, Set({kA}), single);
  EXPECT_EQ(Media().GetFeatureDisableSet().count(&single), 1u);
}

TEST_F(OptionRecordTest, AddingTheSameConstraintAgainPostsOnlyWithAMessageRequest) {
  SharedPtr<IConstraintMsgRequest> request(new Request(u"r"));
  ConstraintMkII& plain = Constraint();
  ConstraintMkII& asking = Constraint(O(request));
  // The second round changes nothing in the table. The plain constraint therefore posts once,
  // while the one with a message request posts in both rounds, which takes the count from 1 to 3.
  for (int i = 0; i < 2; ++i) Media().UpdateDisableState(CSE_TRUE, plain, Set({kB}), SET_INCLUDE);
  EXPECT_EQ(m_host->Count("post [6] 22004"), 1u);
  for (int i = 0; i < 2; ++i) Media().UpdateDisableState(CSE_TRUE, asking, Set({kB}), SET_INCLUDE);
  EXPECT_EQ(m_host->Count("post [6] 22004"), 3u);
  // 28002: every value but the listed ones; state 0 re-enables.
  Media().UpdateDisableState(CSE_TRUE, plain, Set({kB}), SET_EXCLUDE);
  EXPECT_EQ(Media().GetValueTable().at(Id(kC)).count(&plain), 1u);
  Media().UpdateDisableState(CSE_FALSE, plain, Set({}), SET_EXCLUDE);
  EXPECT_TRUE(Media().GetValueTable().at(Id(kC)).empty());
  // A constraint that disables the feature goes to the feature's set.
  ConstraintMkII& controls = Constraint(O(O::DBE_DISABLE_CONTROLS));
  Media().UpdateDisableState(CSE_TRUE, controls, Set({kB}), SET_INCLUDE);
  EXPECT_EQ(Media().GetFeatureDisableSet().count(&controls), 1u);
  // Removing a constraint: from every value and the feature; after a check of its trigger.
  Media().RemoveConstraint(asking, false);
  EXPECT_TRUE(Media().GetValueTable().at(Id(kB)).count(&asking) == 0);
}

TEST_F(OptionRecordTest, PreferredValuesComeAndGo) {
  ConstraintMkII& preference = Constraint(O(O::CT_INTERATTRIBUTE_PREFERENCE));
  Media().UpdatePreferredValues(CSE_TRUE_AND_FIXED, NOT_EQUAL_TO, Set({kA, kB}), preference);
  std::vector<LONG> preferred;
  for (auto const& entry : Media().GetPreferredValues()) preferred.push_back(entry.first.GetValueEnum());
  // NOT_EQUAL_TO turns the preference into the rest of the table: all entries but A and B, with
  // "unspecified" among them.
  EXPECT_EQ(preferred, (std::vector<LONG>{kNone, kC, kD}));
  Media().UpdatePreferredValues(CSE_FALSE, NOT_EQUAL_TO, Set({kA, kB}), preference);
  EXPECT_TRUE(Media().GetPreferredValues().empty());
}

TEST_F(OptionRecordTest, CapabilityRemovalByComparison) {
  struct Case {
    char const* name;
    tagComparisonEnum comparison;
    std::vector<LONG> values;  // one value: the single-value form; more: the set form
    O options;
    std::vector<std::string> calls;
  } const cases[] = {
      {"equal to B", EQUAL_TO, {kB}, O(), {"take out [6] 6001 6003 6004", "make required [6]"}},
      {"equal to unspecified", EQUAL_TO, {kNone}, O(), {"remove feature [6]"}},
      {"not equal to unspecified", NOT_EQUAL_TO, {kNone}, O(), {"make required [6]"}},
      {"not equal to B", NOT_EQUAL_TO, {kB}, O(), {"take out [6] 6002"}},
      {"prevented", EQUAL_TO, {kB}, O(O::CRE_PREVENT_CAPABILITY_REMOVAL), {}},
      {"set equal to", EQUAL_TO, {kA, kB}, O(), {"take out [6] 6003 6004", "make required [6]"}},
      {"set with unspecified", EQUAL_TO, {kNone, kA, kB, kC, kD}, O(), {}},
      {"set not equal to", NOT_EQUAL_TO, {kNone, kA}, O(), {"take out [6] 6001", "make required [6]"}},
      {"set not equal to, unspecified allowed", NOT_EQUAL_TO, {kC, kD}, O(), {"take out [6] 6003 6004"}},
  };
  for (Case const& c : cases) {
    World t;
    // Builds the table now, so that anything logged while doing so lies before the position noted
    // below and is not taken for an effect of the removal.
    t.Media().GetValueTable();
    ConstraintMkII& constraint = t.Constraint(c.options);
    std::size_t const before = t.m_host->log.size();
    // The single-value and the set form are separate methods that keep the same rules: options
    // that are not allowed are taken out, and the feature is made required if "unspecified" is not
    // allowed. For EQUAL_TO {A, B} that takes out 6003 and 6004 first. A set that allows the whole
    // table leads to no call.
    if (c.values.size() == 1) {
      t.Media().ApplyCapabilityRemoval(c.comparison, Opt(c.values.front()), C(), constraint);
    } else {
      ValSet set;
      for (LONG value : c.values) set.Add(Id(value));
      t.Media().ApplyCapabilityRemovalForSet(c.comparison, set, constraint);
    }
    std::vector<std::string> calls;
    for (std::size_t i = before; i < t.m_host->log.size(); ++i) {
      std::string const& line = t.m_host->log[i];
      if (line.rfind("take out", 0) == 0 || line.rfind("make required", 0) == 0 || line.rfind("remove feature", 0) == 0)
        calls.push_back(line);
    }
    EXPECT_EQ(calls, c.calls) << c.name;
  }
}

// States of values, one per value asked for, with and without messages; texts are data.
TEST_F(OptionRecordTest, OneStatePerValueWithAndWithoutMessages) {
  tlm::testing::TempRoot root;
  std::filesystem::path const folder = root.Path() / "c" / "texts";
  std::filesystem::create_directories(folder);
  char const* bin = std::getenv("TLM_BIN_DIR");
  ASSERT_NE(bin, nullptr) << "the tests run under ctest, which names the folder of the text library";
  // The shared library is copied under the file name that the loader is given below, into a folder
  // that belongs to this test.
  std::filesystem::copy_file(std::filesystem::path(bin) / "libtlmtxtKq.so",
                             folder / "tlmtxtKq.dll");
  ASSERT_TRUE(TextResourceLoader::Initialize(
      CXString(tlm::platform::UnmapPath(folder).c_str()) + u"\\tlmtxtKq.dll", true));
  m_engine.AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator>(new Generator));
  // The percent signs are there on purpose: the text has to arrive as it stands, so a formatting
  // step along the way would show in the comparison at the end.
  SharedPtr<IConstraintMsgRequest> request(new Request(u"limited %s%n"));
  Disable(kB, 20, O(std::uint32_t{49901}));
  Disable(kB, 20, O(std::uint32_t{49903}));  // no such text: nothing appended
  Disable(kC, 20, O(request) | O(std::uint32_t{49902}));
  // This constraint disables nothing, so D stays enabled. It carries the same text number as the
  // first constraint on B, and that text must still appear only once.
  Disable(kD, 20, O(O::DBE_DISABLE_NOTHING) | O(std::uint32_t{49901}));
  // The order differs from that of the table, and 6009 has no entry there. The states must come
  // back by position in this list, with a neutral state for the unknown value.
  std::vector<ValueId> const asked{Id(kD), Id(kA), Id(kB), Id(kMissing), Id(kC)};
  std::vector<bool> const disabled{false, false, true, false, true};

  for (bool withMessages : {false, true}) {
    std::vector<InterpretedState> states;
    CXString restriction, information;
    Media().GetOptionValueStates(asked, states, withMessages, restriction, information);
    ASSERT_EQ(states.size(), asked.size()) << withMessages;
    for (std::size_t i = 0; i < asked.size(); ++i) {
      EXPECT_EQ(states[i].IsDisabled(), disabled[i]) << i << " " << withMessages;
    }
    if (!withMessages) {
      for (InterpretedState const& state : states) EXPECT_FALSE(state.HasInfoBtnMsg() || state.HasCbrBtnMsg());
      EXPECT_TRUE(restriction.IsEmpty() && information.IsEmpty());
      continue;
    }
    EXPECT_EQ(Str(states[2].GetInfoBtnMsg()), u"TESTING: INFO BTN MSG");
    EXPECT_FALSE(states[2].HasCbrBtnMsg());
    EXPECT_EQ(Str(states[4].GetCbrBtnMsg()), u"TESTING: CBR MSG");
    EXPECT_FALSE(states[0].HasInfoBtnMsg());  // disables nothing: no texts
    // The constraints are met in the order of their identity: either text may come first.
    std::u16string const first = u"Duplex needs the tray of heavier paper.";
    std::u16string const second = u"Stapling is off for transparencies: 100% %s %n.";
    std::u16string const text = Str(information);
    EXPECT_TRUE(text == first + u"\n\n" + second || text == second + u"\n\n" + first) << std::string(text.begin(), text.end());
    // The restriction text is the information text followed directly by the text of the message
    // request, with no blank line between them.
    EXPECT_EQ(Str(restriction), text + u"limited %s%n");
  }
}

TEST_F(OptionRecordTest, AFixedFeatureKeepsOnlyItsValue) {
  MediaRow().immutable = true;
  // Lets the record notice the changed row. The table then shrinks to the value held, A, and the
  // choice counts as fixed although the feature is not required and its row lists four options.
  Media().ResetCurrentValueCache();
  EXPECT_EQ(Table(), (std::vector<LONG>{kA}));
  EXPECT_TRUE(Media().IsValueChoiceFixed());
  // The row is still immutable here, yet all five entries are back: this reset undoes the
  // narrowing of the table.
  Media().ResetCachedStates();
  EXPECT_EQ(Table(), (std::vector<LONG>{kNone, kA, kB, kC, kD}));
}

// The state information answers from the records, without creating any.
TEST_F(OptionRecordTest, StateInformationFromTheRecords) {
  IStateInfoManager& info = *m_engine.GetStateInfoManager();
  // Asking about a feature that has no record must not create one; the count is compared again
  // after the queries below.
  int const records = m_host->recordsCreated;
  EXPECT_EQ(m_engine.GetStateInfoManager(), &info);  // built once
  // No record: neutral answers, one per candidate.
  FeatureIdWithContext const other = Path({kMediaAlt});
  EXPECT_FALSE(info.GetInterpretedState(other)->IsDisabled());
  EXPECT_FALSE(info.GetUnspecifiedInterpretedState(other)->IsDisabled());
  std::vector<InterpretedState> states;
  // Null pointers for the texts are accepted even when messages are asked for.
  EXPECT_EQ(info.GetValueStates(other, {Id(kA), Id(kB)}, states, true, nullptr, nullptr), 0);
  EXPECT_EQ(states.size(), 2u);
  EXPECT_EQ(m_host->recordsCreated, records);

  // The option record: one state per candidate, with or without message texts to fill.
  Disable(kB);
  states.clear();
  CXString information;
  EXPECT_EQ(info.GetValueStates(m_media, {Id(kA), Id(kB), Id(kMissing)}, states, false, &information, nullptr), 0);
  ASSERT_EQ(states.size(), 3u);
  EXPECT_TRUE(!states[0].IsDisabled() && states[1].IsDisabled() && !states[2].IsDisabled());
  ConstraintMkII& controls = Constraint(O(O::DBE_DISABLE_CONTROLS));
  // The primary table decides the state of the feature and the secondary table that of its
  // "unspecified" choice, so each check follows the call that fills its table.
  Media().AddConstraintToPrimaryTable(controls);
  EXPECT_TRUE(info.GetInterpretedState(m_media)->IsDisabled());
  Media().AddConstraintToSecondaryTable(controls);
  EXPECT_TRUE(info.GetUnspecifiedInterpretedState(m_media)->IsDisabled());

  // A record of another kind leaves the states as they were.
  m_host->Row(Path({kCopies})).integer = true;
  // The record has to exist for this check. Without it the query would be answered as for a
  // feature with no record, with one neutral state per candidate.
  m_host->GetOrCreateFeatureInfo(Path({kCopies}), true);
  states.clear();
  info.GetValueStates(Path({kCopies}), {Id(kA)}, states, true, nullptr, nullptr);
  EXPECT_TRUE(states.empty());

  // Item 0 of a list of collections is answered by the list's record; item 1 by its own.
  SharedPtr<FeatureInfo> covers = m_host->GetOrCreateFeatureInfo(Path({kCovers}), true);
  // Only the list's record receives the constraint. The query with -1 is led to that record and
  // reports it as disabled; the one with -2 is not, and stays neutral.
  covers->AddConstraintToPrimaryTable(controls);
  EXPECT_TRUE(info.GetInterpretedState(Path({kCovers, -1}))->IsDisabled());
  EXPECT_FALSE(info.GetInterpretedState(Path({kCovers, -2}))->IsDisabled());

  // Aliases keep the first pair registered for an alias setting.
  auto& mkII = static_cast<StateInfoManagerMkII&>(info);
  info.AddOptionConstrAlias(m_media, Id(kA), other, Id(kD));
  // This is a second pair for the same alias, D on the other feature. It does not replace the
  // first, so the lookup below finds A and not B.
  info.AddOptionConstrAlias(m_media, Id(kB), other, Id(kD));
  ASSERT_NE(mkII.FindAlias(Id(kD), other), nullptr);
  EXPECT_EQ(mkII.FindAlias(Id(kD), other)->second.GetValueEnum(), kA);
  EXPECT_EQ(mkII.FindAlias(Id(kC), other), nullptr);
}

TEST(FeatureRecordFactoryTest, TheRecordClassBySyntax) {
  // There is no fixture here, so the order of the locals does what the order of the bases does
  // elsewhere: the model is built before the first path and destroyed last.
  ModelFixture model;
  EngineTestHost* host = new EngineTestHost;
  SharedPtr<IConstraintEngineMkIIHost> shared{host};
  ConstraintEngineMkII engine{shared};
  struct Case {
    FeatureIdWithContext path;
    int kind;
  } const cases[] = {
      {Path({kMedia}), FeatureInfo::FIKE_OPTION},
      {Path({kCovers, -1, kMediaType}), FeatureInfo::FIKE_OPTION},
      {Path({kCovers}), FeatureInfo::FIKE_CONTEXT},
      {Path({kFinishing}), FeatureInfo::FIKE_CONTEXT},
      {Path({kCopies}), FeatureInfo::FIKE_INTEGER},
      {Path({kCovers, -2, kCopies}), FeatureInfo::FIKE_INTEGER},
  };
  // The last step of a path to a setting decides the class: covers alone gives a context record,
  // while media-type and copies inside one of its items give an option and an integer record. The
  // factory is called directly, without any rows filled in the host.
  for (Case const& c : cases) {
    SharedPtr<FeatureInfo> record = FeatureInfo::CreateFeatureInfo(c.path, &engine);
    ASSERT_NE(record.Get(), nullptr) << EngineTestHost::Text(c.path);
    EXPECT_EQ(record->GetKind(), c.kind) << EngineTestHost::Text(c.path);
  }
}

}  // namespace
