// Single-value and feature-relation conditions over real records: evaluation through the option
// and integer records, the treatment of unsupported values and features, what Specialize fills in
// for "unspecified", rectification through the engine and the capability branch, the side a
// relation changes by the change flags and the relation choice, and its priorities.
#include <gtest/gtest.h>

#include <set>

#include "ConditionWorld.h"
#include "FeatureRelationCondition.h"
#include "IntegerValue.h"
#include "SingleValueCondition.h"

namespace {

using namespace condition_test;
using O = ConstraintMkIIOptions;
using C = ConditionOptions;

// The number goes in as a ValueId, so the condition compares options. Number below wraps an
// IntegerValue instead, and the two kinds stay unequal even when they carry the same number, which
// CopiesAndEquality checks.
SingleValueCondition Single(LONG feature, tagComparisonEnum comparison, LONG value, C const& options = C()) {
  return SingleValueCondition(Feat(feature), comparison, ValueId(static_cast<tagValueEnum>(value)), options);
}
SingleValueCondition Number(LONG feature, tagComparisonEnum comparison, int value, C const& options = C()) {
  return SingleValueCondition(Feat(feature), comparison, IntegerValue(value), options);
}
// Media is fixed as the left feature and media-alt as the right one, so "first" in the relation
// tests below means media and "second" means media-alt.
FeatureRelationCondition Relation(tagComparisonEnum comparison, C const& options = C()) {
  return FeatureRelationCondition(Feat(kMedia), comparison, Feat(kMediaAlt), options);
}

// Bases are constructed in the order listed, so the ModelHolder is there before the fixture's own
// ConditionWorld and outlives it. The table-driven tests build further local worlds while it is
// alive.
class SingleValueConditionTest : public ::testing::Test, protected ModelHolder, protected ConditionWorld {};
class RelationConditionTest : public ::testing::Test, protected ModelHolder, protected ConditionWorld {
 protected:
  // The cast is to a reference, so a live target of another class throws std::bad_cast and fails
  // the test instead of giving a null pointer to check.
  FeatureRelationCondition& LiveRelation(C const& options = C(), tagComparisonEnum comparison = EQUAL_TO) {
    return dynamic_cast<FeatureRelationCondition&>(LiveTarget(Condition(Relation(comparison, options))));
  }
};

TEST_F(SingleValueConditionTest, EvaluatesThroughTheRecord) {
  // Media holds A, copies 1.
  struct Case {
    SingleValueCondition condition;
    // With A as the only option and a value required, "equals A" cannot stop holding, hence
    // CSE_TRUE_AND_FIXED. The opposite comparison, "not equal to A", is expected as plain
    // CSE_FALSE, without the fixed form.
    bool fixed;  // media is required with A its only value
    ConditionStateEnum expected;
  } const cases[] = {
      {Single(kMedia, EQUAL_TO, kA), false, CSE_TRUE},      {Single(kMedia, EQUAL_TO, kB), false, CSE_FALSE},
      {Single(kMedia, NOT_EQUAL_TO, kB), false, CSE_TRUE},  {Single(kMedia, EQUAL_TO, kA), true, CSE_TRUE_AND_FIXED},
      {Single(kMedia, NOT_EQUAL_TO, kA), true, CSE_FALSE},  {Number(kCopies, EQUAL_TO, 1), false, CSE_TRUE},
      {Number(kCopies, EQUAL_TO, 2), false, CSE_FALSE},     {Number(kCopies, LESS_THAN, 5), false, CSE_TRUE},
      {Number(kCopies, GREATER_THAN, 5), false, CSE_FALSE},
  };
  for (Case const& c : cases) {
    // A new world for each case keeps the rows changed by one case from reaching the next.
    ConditionWorld world;
    if (c.fixed) {
      world.m_host->Row(world.m_media).options = {kA};
      world.m_host->Row(world.m_media).required = true;
    }
    IConditionMkII& live = world.LiveTrigger(Condition(c.condition));
    EXPECT_EQ(live.GetDerivedClassEnum(), IConditionMkII::DCE_SIMPLE_CONDITION);
    // The pointer difference prints the index of the failing case in the table.
    EXPECT_EQ(live.EvaluateCondition(), c.expected) << &c - cases;
  }
}

TEST_F(SingleValueConditionTest, UnsupportedValuesMakeTheConditionInvalidUnlessTreatedOtherwise) {
  struct Case {
    SingleValueCondition condition;
    bool required;
    IConditionMkII::ConditionExecutableStateEnum state;
    ConditionStateEnum evaluated;  // CSE_INVALID: not evaluated
  } const cases[] = {
      {Single(kMedia, EQUAL_TO, kMissing), false, IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES, CSE_INVALID},
      // "Or unspecified": the condition still has "unspecified" to be, unless a value is required.
      {Single(kMedia, EQUAL_TO, kMissing, C(C::OR_VALUE_IS_UNSPECIFIED)), false, IConditionMkII::CESE_EXECUTABLE,
       CSE_FALSE},
      {Single(kMedia, EQUAL_TO, kMissing, C(C::OR_VALUE_IS_UNSPECIFIED)), true,
       IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES, CSE_INVALID},
      // A forced result leaves the condition executable (60), unlike a multi-value condition (62).
      {Single(kMedia, EQUAL_TO, kMissing, C(C::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED)), false,
       IConditionMkII::CESE_EXECUTABLE, CSE_TRUE_AND_FIXED},
      {Single(kMedia, EQUAL_TO, kMissing, C(C::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED)), false,
       IConditionMkII::CESE_EXECUTABLE, CSE_FALSE_AND_FIXED},
      {Single(kMedia, NOT_EQUAL_TO, kMissing), false, IConditionMkII::CESE_EXECUTABLE, CSE_TRUE},
      // Excluding the only value of a required feature leaves nothing.
      {Single(kMedia, NOT_EQUAL_TO, kA), true, IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES, CSE_INVALID},
  };
  for (Case const& c : cases) {
    ConditionWorld world;
    // Required cases also narrow the options to A. That takes away "unspecified" as a way to
    // satisfy the condition, and for "not equal to A" it removes the last value that could.
    if (c.required) {
      world.m_host->Row(world.m_media).options = {kA};
      world.m_host->Row(world.m_media).required = true;
    }
    IConditionMkII& live = world.LiveTrigger(Condition(c.condition));
    EXPECT_EQ(live.GetConditionExecutableState(), c.state) << &c - cases;
    // CSE_INVALID in the table only marks cases that stop at the state check; it is not a result
    // expected from EvaluateCondition.
    if (c.evaluated != CSE_INVALID) {
      EXPECT_EQ(live.EvaluateCondition(), c.evaluated) << &c - cases;
    }
  }
}

// The conditions are built with default options, so the treatment read back is the one filled in
// on the way to the live condition. It follows whether "unspecified" would itself satisfy the
// comparison: "not equal to A" accepts it and gets OR_VALUE_IS_UNSPECIFIED, while "equal to A" and
// "contains A" do not and get AND_VALUE_IS_NOT_UNSPECIFIED. With kNone as the value the two
// outcomes swap.
TEST_F(SingleValueConditionTest, SpecializeFillsInTheTreatmentOfUnspecified) {
  struct Case {
    LONG value;
    tagComparisonEnum comparison;
    C::TreatmentOfUnspecifiedEnum expected;
  } const cases[] = {
      {kNone, NOT_EQUAL_TO, C::AND_VALUE_IS_NOT_UNSPECIFIED}, {kNone, EQUAL_TO, C::OR_VALUE_IS_UNSPECIFIED},
      {kA, EQUAL_TO, C::AND_VALUE_IS_NOT_UNSPECIFIED},        {kA, NOT_EQUAL_TO, C::OR_VALUE_IS_UNSPECIFIED},
      {kA, CONTAINS, C::AND_VALUE_IS_NOT_UNSPECIFIED},
  };
  for (Case const& c : cases) {
    ConditionWorld world;
    auto& live = dynamic_cast<SimpleCondition&>(world.LiveTrigger(Condition(Single(kMedia, c.comparison, c.value))));
    // This has to be an ASSERT because the next statement dereferences the pointer; a failure
    // leaves the whole test, so the remaining cases do not run.
    ASSERT_TRUE(live.GetConditionOptions().GetTreatmentOfUnspecified().Get());
    EXPECT_EQ(*live.GetConditionOptions().GetTreatmentOfUnspecified().Get(), c.expected)
        << c.value << " " << c.comparison;
  }
}

// Media starts at A, so the trigger does not hold until the user picks B. The target then moves to
// C, and the last check makes sure that the conflict was not settled by undoing the user's choice
// in media.
TEST_F(SingleValueConditionTest, ARestrictionSetsTheTargetsValue) {
  Define(Condition(Single(kMedia, EQUAL_TO, kB)), Condition(Single(kMediaAlt, EQUAL_TO, kC)));
  Live();
  m_host->UserSets(m_media, kB);
  EXPECT_EQ(Value(m_alt), kC);
  EXPECT_EQ(Value(m_media), kB);
}

TEST_F(SingleValueConditionTest, AFixedTriggerTakesTheOtherValuesOutOfTheCapabilities) {
  // An unsupported trigger feature together with CONDITION_TRUE_IF_FEATURE_UNSUPPORTED gives a
  // result that no later value change can turn. Because the trigger is fixed, the target's other
  // values can be removed and not just replaced when chosen.
  m_host->Row(m_media).supported = false;
  Define(Condition(Single(kMedia, EQUAL_TO, kA, C(C::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED))),
         Condition(Single(kMediaAlt, EQUAL_TO, kC)));
  Live();
  m_host->UserSets(m_alt, kD);
  std::vector<std::string> const lines = Logged("take out ");
  // Collecting the lines in a set ignores their order and repeats, so the test does not depend on
  // how often the same removal is logged. C is the value absent from the expected line, and the D
  // set by the user ends up replaced by it.
  std::set<std::string> const removed(lines.begin(), lines.end());
  EXPECT_EQ(removed, (std::set<std::string>{"take out [7] 6001 6002 6004"}));
  EXPECT_EQ(Value(m_alt), kC);
}

// The clone each constraint makes before specialising shares the interned feature and has options
// of its own: filling in the clone's treatment of unspecified leaves the definition's as it was.
TEST_F(SingleValueConditionTest, APreSpecialisedCloneSharesTheFeatureButNotTheOptions) {
  SingleValueCondition const condition = Single(kMedia, EQUAL_TO, kA);
  SharedPtr<IConditionMkII> const fresh = condition.CloneToPreSpecializeState();
  auto& clone = static_cast<SingleValueCondition&>(*fresh.Get());
  // Addresses are compared, not contents: equal contents would not tell a shared object from a
  // copy.
  EXPECT_EQ(&clone.GetConstrainableFeature(), &condition.GetConstrainableFeature());
  EXPECT_NE(&clone.GetConditionOptions(), &condition.GetConditionOptions());
  auto const before = condition.GetConditionOptions().GetInterpretedTreatmentOfUnspecified();
  // The clone is given the opposite of the present treatment, so the write is sure to change
  // something. Writing the same value again would let the check on the definition pass even if
  // both used one options object.
  clone.SetTreatmentOfUnspecified(before == ConditionOptions::OR_VALUE_IS_UNSPECIFIED
                                      ? ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED
                                      : ConditionOptions::OR_VALUE_IS_UNSPECIFIED);
  EXPECT_EQ(condition.GetConditionOptions().GetInterpretedTreatmentOfUnspecified(), before);
  EXPECT_NE(clone.GetConditionOptions().GetInterpretedTreatmentOfUnspecified(), before);
}

// Clone hands on the same value object, while CloneToPreSpecializeState makes a new one. IsEqual
// must therefore go by content: the fresh copy equals its source although their values live at
// different addresses.
TEST_F(SingleValueConditionTest, CopiesAndEquality) {
  SingleValueCondition const condition = Single(kMedia, EQUAL_TO, kA);
  SharedPtr<IConditionMkII> const clone = condition.Clone();
  EXPECT_EQ(&static_cast<SingleValueCondition&>(*clone.Get()).GetValue(), &condition.GetValue());
  SharedPtr<IConditionMkII> const fresh = condition.CloneToPreSpecializeState();
  EXPECT_NE(&static_cast<SingleValueCondition&>(*fresh.Get()).GetValue(), &condition.GetValue());
  EXPECT_TRUE(fresh->IsEqual(condition));
  EXPECT_FALSE(condition.IsEqual(Single(kMedia, EQUAL_TO, kB)));
  EXPECT_FALSE(condition.IsEqual(Single(kMedia, NOT_EQUAL_TO, kA)));
  EXPECT_FALSE(condition.IsEqual(Number(kMedia, EQUAL_TO, 6001)));  // an integer is not the option
  // A condition of another class is a permitted argument and compares as unequal.
  EXPECT_FALSE(condition.IsEqual(Relation(EQUAL_TO)));
}

TEST_F(RelationConditionTest, ComparesTheFirstValueWithTheSecond) {
  struct Case {
    LONG alt;
    tagComparisonEnum comparison;
    ConditionStateEnum expected;
  } const cases[] = {
      {kA, EQUAL_TO, CSE_TRUE},
      {kB, EQUAL_TO, CSE_FALSE},
      {kB, NOT_EQUAL_TO, CSE_TRUE},
      {kA, NOT_EQUAL_TO, CSE_FALSE},
  };
  for (Case const& c : cases) {
    ConditionWorld world;
    // Media keeps its A, so this row alone decides the outcome: A in media-alt makes "equal" true,
    // B makes it false, and "not equal" the other way round.
    world.m_host->Row(world.m_alt).value = c.alt;
    IConditionMkII& live = world.LiveTarget(Condition(Relation(c.comparison)));
    EXPECT_EQ(live.GetDerivedClassEnum(), IConditionMkII::DCE_FEATURE_RELATION_CONDITION);
    EXPECT_EQ(live.EvaluateCondition(), c.expected) << c.alt << " " << c.comparison;
  }
}

TEST_F(RelationConditionTest, AnUnsupportedSecondFeatureForcesOrStopsTheCondition) {
  struct Case {
    C options;
    IConditionMkII::ConditionExecutableStateEnum state;
    ConditionStateEnum evaluated;
  } const cases[] = {
      {C(), IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE, CSE_INVALID},
      {C(C::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED), IConditionMkII::CESE_UNSUPPORTED_FEATURE_FORCES_RESULT,
       CSE_FALSE_AND_FIXED},
      {C(C::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED), IConditionMkII::CESE_UNSUPPORTED_FEATURE_FORCES_RESULT,
       CSE_TRUE_AND_FIXED},
  };
  for (Case const& c : cases) {
    ConditionWorld world;
    world.m_host->Row(world.m_alt).supported = false;
    // With B here the forced true cannot come from comparing the values. In the forced false case
    // the comparison would agree, so there it is the fixed form of the result that shows the
    // difference.
    world.m_host->Row(world.m_alt).value = kB;  // compared, the relation would be false
    IConditionMkII& live = world.LiveTarget(Condition(Relation(EQUAL_TO, c.options)));
    EXPECT_EQ(live.GetConditionExecutableState(), c.state);
    if (c.evaluated != CSE_INVALID) {
      EXPECT_EQ(live.EvaluateCondition(), c.evaluated);
    }
    // The condition counts as invalid only where the options force no result; a forced true or
    // false keeps it usable despite the missing feature.
    EXPECT_EQ(live.IsConditionInvalidDueToUnsupportedFeatures(), c.evaluated == CSE_INVALID);
  }
}

TEST_F(RelationConditionTest, RectificationChangesTheSideTheChoiceAndTheChangeFlagsSingleOut) {
  // Media (A) ranks above media-alt (B); the relation asks for equal values.
  struct Case {
    // Unset and 0 protect a side that alone has changed. 1 makes media give way when neither has
    // changed, but a change to media alone still moves the adjustment to media-alt. 2 adjusts
    // media even when media is the side that changed.
    int choice;  // -1 unset
    bool firstChanged;
    bool secondChanged;
    LONG adjusted;  // the feature set by the rectification
  } const cases[] = {
      {-1, false, false, kMediaAlt},  // the lower priority gives way
      {-1, true, false, kMediaAlt},   // the unchanged side gives way
      {-1, false, true, kMedia},     {-1, true, true, kMediaAlt}, {0, false, true, kMedia},
      {1, false, false, kMedia},                                                             // prefer the left feature
      {1, true, false, kMediaAlt},   {1, false, true, kMedia},    {2, true, false, kMedia},  // only the left feature
      {2, false, true, kMedia},
  };
  for (Case const& c : cases) {
    ConditionWorld world;
    world.m_host->Row(world.m_alt).value = kB;
    // The -1 is kept out of the cast, so an unset choice is tested with real default options and
    // not with an invented enum value.
    C const options = c.choice < 0 ? C() : C(static_cast<C::FeatureRelationBehaviorEnum>(c.choice));
    world.Define(ConditionWorld::Partner(), Condition(Relation(EQUAL_TO, options)));
    ConstraintMkII& constraint = world.Live();
    auto& live = dynamic_cast<FeatureRelationCondition&>(constraint.GetTargetCondition());
    // This marks the record as changed without giving it a new value, so A and B still differ and
    // there is something to rectify.
    if (c.firstChanged) live.GetFeatureInfo()->ProcessValueChange();
    if (c.secondChanged) live.GetSecondFeatureInfo()->ProcessValueChange();
    FeaturePriority blocking;
    SharedPtr<IConditionMkII> refusal;
    // Clearing the log just before the call leaves only the settings made by this rectification to
    // be counted.
    world.m_host->log.clear();
    EXPECT_EQ(live.AttemptToRectifyCondition(CSE_TRUE, constraint, false, IConditionMkII::RCE_FORCE, blocking, refusal),
              IConditionMkII::RCRE_DONE);
    std::vector<std::string> const sets = world.Logged("set ");
    ASSERT_EQ(sets.size(), 1u) << &c - cases;
    // The adjusted side takes the value of the other one: when media is adjusted, the log must
    // show media, [6], set to B; when media-alt is adjusted, it must show [7] set to A.
    LONG const kept = c.adjusted == kMedia ? kB : kA;
    EXPECT_EQ(sets[0], "set [" + std::to_string(c.adjusted) + "] by " + std::to_string(constraint.GetConstraintId()) +
                           " = " + std::to_string(kept))
        << &c - cases;
  }
}

TEST_F(RelationConditionTest, ValueChangesAndPrioritiesFollowTheRecords) {
  struct Case {
    int choice;
    bool firstChanged;
    bool secondChanged;
    // One changed side out of two gives VCE_SOME_CHANGED, and both give VCE_CHANGED. Under choice
    // 2 a change to either side still counts, although only media may be adjusted.
    IConditionMkII::ValueChangeEnum changed;
    bool lowestIsFirst;
  } const cases[] = {
      {0, false, false, IConditionMkII::VCE_UNCHANGED, false},  // media-alt ranks lower
      {0, true, false, IConditionMkII::VCE_SOME_CHANGED, false},
      {0, true, true, IConditionMkII::VCE_CHANGED, false},
      {1, false, false, IConditionMkII::VCE_UNCHANGED, true},
      {1, true, false, IConditionMkII::VCE_SOME_CHANGED, false},
      {2, false, true, IConditionMkII::VCE_SOME_CHANGED, true},
      {2, true, false, IConditionMkII::VCE_SOME_CHANGED, true},
  };
  for (Case const& c : cases) {
    ConditionWorld world;
    auto& live = dynamic_cast<FeatureRelationCondition&>(
        world.LiveTarget(Condition(Relation(EQUAL_TO, C(static_cast<C::FeatureRelationBehaviorEnum>(c.choice))))));
    FeatureInfo& first = *live.GetFeatureInfo().Get();
    FeatureInfo& second = *live.GetSecondFeatureInfo().Get();
    if (c.firstChanged) first.ProcessValueChange();
    if (c.secondChanged) second.ProcessValueChange();
    EXPECT_EQ(live.IsValueChanged(), c.changed) << &c - cases;
    // The lowest priority belongs to the side that would give way, so it moves with the choice and
    // the change flags. Under choice 1 it is media's while nothing has changed, and media-alt's
    // once media has.
    EXPECT_EQ(live.GetLowestPriority(), c.lowestIsFirst ? first.GetPriority() : second.GetPriority()) << &c - cases;
    // The natural priority ignores the change flags and the mere preference of choice 1; only
    // choice 2, which rules media-alt out, makes it media's.
    EXPECT_EQ(live.GetLowestNaturalPriority(),
              c.choice == 2 ? first.GetNaturalPriority() : second.GetNaturalPriority());
  }
}

TEST_F(RelationConditionTest, ParticipationBookkeepingAndEquality) {
  FeatureRelationCondition const relation = Relation(EQUAL_TO);
  std::vector<FeatureId> ids;
  // The order matters to callers that pair ids with records: the left feature comes first, then
  // the right one, matching the two records of the live relation below.
  relation.GetParticipatingFeatureIds(ids);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].GetFeatureEnum(), kMedia);
  EXPECT_EQ(ids[1].GetFeatureEnum(), kMediaAlt);
  EXPECT_TRUE(relation.DoesFeatureParticipate(m_alt));
  EXPECT_FALSE(relation.DoesFeatureParticipate(m_copies));
  EXPECT_TRUE(relation.IsEqual(*relation.CloneToPreSpecializeState().Get()));
  EXPECT_FALSE(relation.IsEqual(FeatureRelationCondition(Feat(kMedia), EQUAL_TO, Feat(kCopies), C())));
  EXPECT_FALSE(relation.IsEqual(Relation(NOT_EQUAL_TO)));
  // A live relation takes two consecutive records and both know the constraint.
  FeatureRelationCondition& live = LiveRelation();
  EXPECT_TRUE(live.GetFeatureInfo()->GetFeatureIdWithContext().IsEqual(m_media));
  EXPECT_TRUE(live.GetSecondFeatureInfo()->GetFeatureIdWithContext().IsEqual(m_alt));
  EXPECT_EQ(live.GetSecondFeatureInfo()->GetParticipatingConstraints().size(), 2u);  // the partner's too
  EXPECT_TRUE(live.DoesFeatureParticipate(m_media));
  EXPECT_TRUE(live.AreFeaturesApplicable());
}

TEST_F(SingleValueConditionTest, AJoinedTriggerHoldsOnlyWhenAllItsPartsHold) {
  // Copies ranks below both media features, so the target gives way.
  Define(Condition(Feat(kMedia), EQUAL_TO, model_fixture::Value(kB), C()) |
             Condition(Feat(kMediaAlt), EQUAL_TO, model_fixture::Value(kB), C()),
         Condition(Feat(kCopies), EQUAL_TO, 5, C()));
  Live();
  // Only one of the two joined parts holds after this step (media B, media-alt A), so copies must
  // stay at 1. The second change completes the trigger and copies goes to 5.
  m_host->UserSets(m_media, kB);
  EXPECT_EQ(Value(m_copies), 1);  // media-alt is still A
  m_host->UserSets(m_alt, kB);
  EXPECT_EQ(Value(m_copies), 5);
  // Media still holding B shows that the constraint was met by changing the target, not by
  // breaking one part of the trigger.
  EXPECT_EQ(Value(m_media), kB);
}

}  // namespace
