// Simple, multi-value and disable conditions over real records: the comparison table, what the
// constructor and Specialize add for "unspecified", evaluation value by value and as a set, the
// executable states and forced results, rectification through the engine, the capability
// constraint branch, and the disable condition's view of disabled values.
#include <gtest/gtest.h>

#include <set>

#include "ConditionWorld.h"
#include "DisableCondition.h"
#include "MultiValueCondition.h"
#include "OptionFeatureInfo.h"

namespace {

using namespace condition_test;
using O = ConstraintMkIIOptions;
using C = ConditionOptions;

// Taking the length from the string keeps characters that follow an embedded null.
std::u16string Str(CXString const& s) { return std::u16string(static_cast<LPCWSTR>(s), s.GetLength()); }

// The default options leave the treatment of "unspecified" unset, so the constructor adds nothing
// to the set and the decision is left to Specialize.
MultiValueCondition Multi(LONG feature, tagComparisonEnum comparison, ValSet const& values, C const& options = C()) {
  return MultiValueCondition(Feat(feature), comparison, values, options);
}

// ModelHolder stands before ConditionWorld so that the model is built first and destroyed last.
class MultiValueConditionTest : public ::testing::Test, protected ModelHolder, protected ConditionWorld {
 protected:
  MultiValueCondition& LiveMulti(Condition const& condition) {
    return dynamic_cast<MultiValueCondition&>(LiveTrigger(condition));
  }
};

TEST(SimpleConditionTest, ComparisonNamesAndInverses) {
  // The codes are kept as LONG so that the table can hold numbers outside the enumeration.
  // Inverses come in pairs that lead back to each other, such as 27003 and 27006: not less than is
  // greater than or equal. An unknown code gets 27002, NOT_EQUAL_TO, as its inverse.
  struct Case {
    LONG comparison;
    char16_t const* name;
    LONG inverse;
  } const cases[] = {
      {27001, u"EQUAL_TO", 27002},
      {27002, u"NOT_EQUAL_TO", 27001},
      {27003, u"LESS_THAN", 27006},
      {27004, u"GREATER_THAN", 27005},
      {27005, u"LESS_THAN_OR_EQUAL_TO", 27004},
      {27006, u"GREATER_THAN_OR_EQUAL_TO", 27003},
      {27007, u"EQUAL_TO_INVERSE_OF", 27008},
      {27008, u"NOT_EQUAL_TO_INVERSE_OF", 27007},
      {27009, u"CONTAINS", 27010},
      {27010, u"DOES_NOT_CONTAIN", 27009},
      {27011, u"[not cached]!", 27002},  // outside the table
      {0, u"[not cached]!", 27002},
  };
  for (Case const& c : cases) {
    auto const comparison = static_cast<tagComparisonEnum>(c.comparison);
    EXPECT_EQ(Str(SimpleCondition::GetDebugDisplayStringForComparisonEnum(comparison)), c.name) << c.comparison;
    EXPECT_EQ(SimpleCondition::GetInverseComparisonEnum(comparison), c.inverse) << c.comparison;
  }
}

TEST_F(MultiValueConditionTest, ConstructionAddsUnspecifiedOnlyForOptionFeaturesWithATreatment) {
  struct Case {
    LONG feature;
    tagComparisonEnum comparison;
    // 0 is a real treatment, the one named OR_VALUE_IS_UNSPECIFIED, so an unset treatment needs a
    // number of its own.
    int treatment;  // -1 unset
    bool adds;
  } const cases[] = {
      {kMedia, EQUAL_TO, 0, true},     {kMedia, EQUAL_TO, 1, false},
      {kMedia, NOT_EQUAL_TO, 1, true}, {kMedia, NOT_EQUAL_TO, 0, false},
      {kMedia, LESS_THAN, 0, false},   {kMedia, EQUAL_TO, -1, false},  // no treatment: Specialize decides
      {kCopies, EQUAL_TO, 0, false},                                   // not an option feature
  };
  // EQUAL_TO {A} with treatment 0 means "A or unspecified", so kNone joins the set. NOT_EQUAL_TO
  // excludes what its set lists, so there it is treatment 1 that adds kNone, while treatment 0
  // leaves it out and lets an unspecified feature pass.
  for (Case const& c : cases) {
    C const options = c.treatment < 0 ? C() : C(static_cast<C::TreatmentOfUnspecifiedEnum>(c.treatment));
    MultiValueCondition const condition = Multi(c.feature, c.comparison, Set({kA}), options);
    EXPECT_EQ(condition.GetValueSet().Contains(ValueId(static_cast<tagValueEnum>(kNone))), c.adds)
        << c.feature << " " << c.comparison << " " << c.treatment;
    EXPECT_TRUE(condition.GetValueSet().Contains(ValueId(static_cast<tagValueEnum>(kA))));
  }
}

TEST_F(MultiValueConditionTest, SpecializeFillsInTheTreatmentOfUnspecified) {
  struct Case {
    ValSet values;
    tagComparisonEnum comparison;
    int given;  // -1 unset
    C::TreatmentOfUnspecifiedEnum expected;
  } const cases[] = {
      {Set({kNone, kA}), EQUAL_TO, -1, C::OR_VALUE_IS_UNSPECIFIED},
      {Set({kA}), EQUAL_TO, -1, C::AND_VALUE_IS_NOT_UNSPECIFIED},
      {Set({kA}), NOT_EQUAL_TO, -1, C::OR_VALUE_IS_UNSPECIFIED},
      {Set({kNone}), NOT_EQUAL_TO, -1, C::AND_VALUE_IS_NOT_UNSPECIFIED},
      {Set({kA}), CONTAINS, -1, C::AND_VALUE_IS_NOT_UNSPECIFIED},
      {Set({kNone}), CONTAINS, -1, C::OR_VALUE_IS_UNSPECIFIED},
      {Set({kA}), EQUAL_TO, 0, C::OR_VALUE_IS_UNSPECIFIED},  // a given treatment stays
  };
  // For EQUAL_TO and CONTAINS, kNone in the set gives OR and its absence gives AND. For
  // NOT_EQUAL_TO it is the other way round, because a set of excluded values without kNone accepts
  // an unspecified feature.
  for (Case const& c : cases) {
    ConditionWorld world;
    C const options = c.given < 0 ? C() : C(static_cast<C::TreatmentOfUnspecifiedEnum>(c.given));
    auto& live = dynamic_cast<MultiValueCondition&>(
        world.LiveTrigger(Condition(Multi(kMedia, c.comparison, c.values, options))));
    // The treatment is held by a pointer that is null while unset, so this has to end the test
    // before the next line dereferences it.
    ASSERT_TRUE(live.GetConditionOptions().GetTreatmentOfUnspecified().Get());
    EXPECT_EQ(*live.GetConditionOptions().GetTreatmentOfUnspecified().Get(), c.expected)
        << c.values.GetSize() << " " << c.comparison;
  }
}

TEST_F(MultiValueConditionTest, EvaluatesValueByValueOnAnOptionRecord) {
  // Media holds A.
  struct Case {
    tagComparisonEnum comparison;
    ValSet values;
    ConditionStateEnum expected;
  } const cases[] = {
      {EQUAL_TO, Set({kA}), CSE_TRUE},
      {EQUAL_TO, Set({kA, kB}), CSE_TRUE},  // stops at the first match
      {EQUAL_TO, Set({kB, kC}), CSE_FALSE},
      {NOT_EQUAL_TO, Set({kB, kC}), CSE_TRUE},
      {NOT_EQUAL_TO, Set({kA, kB}), CSE_FALSE},  // stops at the first mismatch
      {EQUAL_TO, Set({}), CSE_FALSE_AND_FIXED},
      {CONTAINS, Set({}), CSE_FALSE_AND_FIXED},
      {NOT_EQUAL_TO, Set({}), CSE_TRUE_AND_FIXED},
      {DOES_NOT_CONTAIN, Set({}), CSE_TRUE_AND_FIXED},
  };
  // Empty sets are decided without a match: nothing equals a member of an empty set, and
  // everything differs from all of its members. No change of the media could alter that, hence the
  // "and fixed" states.
  for (Case const& c : cases) {
    ConditionWorld world;
    IConditionMkII& live = world.LiveTrigger(Condition(Multi(kMedia, c.comparison, c.values)));
    EXPECT_EQ(live.EvaluateCondition(), c.expected) << c.comparison << " " << c.values.GetSize();
  }
}

TEST_F(MultiValueConditionTest, AFixedOptionRecordGivesTheStrongStates) {
  // A required feature with one value has a fixed choice: its matches are "true and fixed".
  m_host->Row(m_media).options = {kA};
  // Both settings are needed. If A were the only option but the feature were not required,
  // "unspecified" would remain as a second choice and the choice would not be fixed.
  m_host->Row(m_media).required = true;
  IConditionMkII& live = LiveTrigger(Condition(Multi(kMedia, EQUAL_TO, Set({kA, kB}))));
  EXPECT_EQ(live.EvaluateCondition(), CSE_TRUE_AND_FIXED);
}

TEST_F(MultiValueConditionTest, EvaluatesAsASetOnAMultiOptionRecord) {
  // Page ranges hold {B, C}.
  struct Case {
    tagComparisonEnum comparison;
    ValSet values;
    ConditionStateEnum expected;
  } const cases[] = {
      {EQUAL_TO, Set({kB, kC}), CSE_TRUE}, {EQUAL_TO, Set({kB}), CSE_FALSE},    {CONTAINS, Set({kB}), CSE_TRUE},
      {CONTAINS, Set({kA}), CSE_FALSE},    {NOT_EQUAL_TO, Set({kB}), CSE_TRUE},
  };
  // EQUAL_TO {B} is the telling case: value by value, B would match something that is held, but as
  // a set {B} is not {B, C}.
  for (Case const& c : cases) {
    ConditionWorld world;
    IConditionMkII& live = world.LiveTrigger(Condition(Multi(kPageRanges, c.comparison, c.values)));
    EXPECT_EQ(live.EvaluateCondition(), c.expected) << c.comparison << " " << c.values.GetSize();
  }
}

TEST_F(MultiValueConditionTest, RecordsOfOtherKindsCountAsTrue) {
  // The copies feature has an integer record, which holds no option to compare with A. The
  // evaluation therefore answers true, and the request to make the condition false is reported as
  // done without a write to the store.
  IConditionMkII& live = LiveTrigger(Condition(Multi(kCopies, NOT_EQUAL_TO, Set({kA}))));
  EXPECT_EQ(live.EvaluateCondition(), CSE_TRUE);
  FeaturePriority blocking;
  SharedPtr<IConditionMkII> refusal;
  EXPECT_EQ(
      live.AttemptToRectifyCondition(CSE_FALSE, Live(), false, IConditionMkII::RCE_RESPECT_PRIORITY, blocking, refusal),
      IConditionMkII::RCRE_DONE);
  EXPECT_TRUE(Logged("set ").empty());
}

TEST_F(MultiValueConditionTest, UnsupportedFeaturesAndValuesForceOrStopTheCondition) {
  struct Case {
    bool supported;
    ValSet values;
    tagComparisonEnum comparison;
    C options;
    IConditionMkII::ConditionExecutableStateEnum state;
    ConditionStateEnum evaluated;  // CSE_INVALID: not evaluated
  } const cases[] = {
      {false, Set({kA}), EQUAL_TO, C(), IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE, CSE_INVALID},
      {false, Set({kA}), EQUAL_TO, C(C::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED),
       IConditionMkII::CESE_UNSUPPORTED_FEATURE_FORCES_RESULT, CSE_TRUE_AND_FIXED},
      {false, Set({kA}), EQUAL_TO, C(C::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED),
       IConditionMkII::CESE_UNSUPPORTED_FEATURE_FORCES_RESULT, CSE_FALSE_AND_FIXED},
      {true, Set({kMissing}), EQUAL_TO, C(), IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES, CSE_INVALID},
      {true, Set({kMissing}), EQUAL_TO, C(C::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED),
       IConditionMkII::CESE_UNSUPPORTED_VALUES_FORCE_RESULT, CSE_TRUE_AND_FIXED},
      {true, Set({kMissing}), EQUAL_TO, C(C::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED),
       IConditionMkII::CESE_UNSUPPORTED_VALUES_FORCE_RESULT, CSE_FALSE_AND_FIXED},
      {true, Set({kMissing, kB}), EQUAL_TO, C(), IConditionMkII::CESE_EXECUTABLE, CSE_FALSE},
      // Excluding every value (unspecified too) leaves nothing to be.
      {true, Set({kNone, kA, kB, kC, kD}), NOT_EQUAL_TO, C(), IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES,
       CSE_INVALID},
      {true, Set({kA, kB, kC, kD}), NOT_EQUAL_TO, C(), IConditionMkII::CESE_EXECUTABLE, CSE_FALSE},
  };
  // Differing from A, B, C and D is still executable because "unspecified" is left; adding kNone
  // to the set takes that way out. For EQUAL_TO one supported value is enough: {6009, B} is
  // evaluated, and is false because the media holds A.
  for (Case const& c : cases) {
    ConditionWorld world;
    // Support is taken away before LiveTrigger builds the live condition, so the condition meets
    // the unsupported feature from the start.
    world.m_host->Row(world.m_media).supported = c.supported;
    IConditionMkII& live = world.LiveTrigger(Condition(Multi(kMedia, c.comparison, c.values, c.options)));
    EXPECT_EQ(live.GetConditionExecutableState(), c.state) << c.values.GetSize() << " " << c.comparison;
    // CSE_INVALID in the table marks the cases whose condition cannot be executed, so there is no
    // result to compare.
    if (c.evaluated != CSE_INVALID) {
      EXPECT_EQ(live.EvaluateCondition(), c.evaluated) << c.values.GetSize();
    }
    // The unsupported-feature check sets the same forced result.
    EXPECT_EQ(live.IsConditionInvalidDueToUnsupportedFeatures(),
              c.state == IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE);
  }
}

TEST_F(MultiValueConditionTest, ARestrictionChangesTheTargetThroughItsRecord) {
  // Media B requires media-alt C or D.
  Define(Condition(Multi(kMedia, EQUAL_TO, Set({kB}))), Condition(Multi(kMediaAlt, EQUAL_TO, Set({kC, kD}))));
  // The media still holds A, so the trigger is false and media-alt keeps its value. The change to
  // B below is what makes the engine act.
  Live();
  m_host->UserSets(m_media, kB);
  EXPECT_EQ(Value(m_media), kB);
  // Media-alt held A, which is outside {C, D}; C is the first value that satisfies the target.
  EXPECT_EQ(Value(m_alt), kC);
  // Back to A: the constraint is withdrawn and media-alt rolls back to what it held.
  m_host->UserSets(m_media, kA);
  EXPECT_EQ(Value(m_alt), kA);
}

TEST_F(MultiValueConditionTest, TheUsersChangeOfTheTargetWinsOverTheTrigger) {
  Define(Condition(Multi(kMedia, EQUAL_TO, Set({kB}))), Condition(Multi(kMediaAlt, EQUAL_TO, Set({kC}))));
  Live();
  m_host->UserSets(m_media, kB);
  // D breaks the target, which allows only C while the media is B. The engine keeps the user's D
  // and moves the media off B instead. Which value the media takes is left open, so the last check
  // only excludes B.
  m_host->UserSets(m_alt, kD);
  EXPECT_EQ(Value(m_alt), kD);
  EXPECT_NE(Value(m_media), kB);
}

TEST_F(MultiValueConditionTest, CapabilityConstraintsAreFixedStatesOfRestrictionsThatMayRemoveCapabilities) {
  struct Case {
    O options;
    ConditionStateEnum state;
    bool expected;
  } const cases[] = {
      {O(), CSE_TRUE_AND_FIXED, true},
      {O(), CSE_FALSE_AND_FIXED, true},
      {O(), CSE_FALSE, false},
      {O(), CSE_TRUE, false},
      {O(), CSE_INVALID, false},
      {O(O::CRE_PREVENT_CAPABILITY_REMOVAL), CSE_TRUE_AND_FIXED, false},
      {O(O::CRE_ALLOW_CAPABILITY_REMOVAL), CSE_TRUE_AND_FIXED, true},
      {O(O::CT_INTERATTRIBUTE_PREFERENCE), CSE_TRUE_AND_FIXED, false},
  };
  // Three things have to come together: a state that is fixed, a constraint that is a restriction
  // and not a preference, and no option that prevents removal. Stating
  // CRE_ALLOW_CAPABILITY_REMOVAL gives the same answer as leaving it out.
  for (Case const& c : cases) {
    std::unique_ptr<ConstraintMkII> constraint = ScriptedConstraint(m_engine, kMediaType, kMedia, c.options, 20);
    EXPECT_EQ(SimpleCondition::IsCapabilityConstraint(c.state, *constraint), c.expected) << c.state;
  }
}

TEST_F(MultiValueConditionTest, AFixedTriggerRemovesCapabilitiesThenSetsWhatRemains) {
  struct Case {
    O options;
    // The target allows {B, C}, so the other two options of media-alt, A and D (6001 and 6004),
    // are taken out. "Unspecified" is not allowed by the target either, so the feature is made
    // required as well.
    std::set<std::string> removed;  // each run removes again: the test host keeps its capabilities
  } const cases[] = {
      {O(), {"take out [7] 6001 6004", "make required [7]"}},
      {O(O::CRE_PREVENT_CAPABILITY_REMOVAL), {}},  // the target is then only asked to hold
  };
  for (Case const& c : cases) {
    ConditionWorld world;
    // Media is unsupported and its options make the trigger "true and fixed".
    world.m_host->Row(world.m_media).supported = false;
    world.Define(Condition(Multi(kMedia, EQUAL_TO, Set({kA}), C(C::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED))),
                 Condition(Multi(kMediaAlt, EQUAL_TO, Set({kB, kC}))), c.options);
    world.Live();
    // D is outside the target, so in both cases the engine has a value to correct, whether or not
    // capabilities may be removed.
    world.m_host->UserSets(world.m_alt, kD);
    std::set<std::string> removed;
    for (std::string const& line : world.Logged("take out ")) removed.insert(line);
    for (std::string const& line : world.Logged("make required ")) removed.insert(line);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(world.Value(world.m_alt), kB);
  }
}

TEST_F(MultiValueConditionTest, ADisableConditionDisablesTheNamedValuesWhileItsTriggerHolds) {
  Define(Condition(Multi(kMedia, EQUAL_TO, Set({kB}))),
         Condition(DisableCondition(Feat(kMediaAlt), SET_INCLUDE, Set({kC}))));
  IConditionMkII& target = Live().GetTargetCondition();
  EXPECT_EQ(target.GetDerivedClassEnum(), IConditionMkII::DCE_DISABLE_CONDITION);
  EXPECT_FALSE(target.CanCapabilityConstraintIncludeThisCondition(m_engine));
  EXPECT_TRUE(target.AreFeaturesApplicable());  // a target is applicable
  // A disable condition is judged by the disable entries of the record and not by the value it
  // holds: this stays false until the trigger puts C among the disabled values.
  EXPECT_EQ(target.EvaluateCondition(), CSE_FALSE);
  m_host->UserSets(m_media, kB);
  EXPECT_TRUE(Record(m_alt)->AreValuesDisabled(Set({kC}), SET_INCLUDE));
  EXPECT_FALSE(Record(m_alt)->AreValuesDisabled(Set({kB}), SET_INCLUDE));
  EXPECT_EQ(target.EvaluateCondition(), CSE_TRUE);
  EXPECT_EQ(Value(m_alt), kA);  // disabling changes no value
  // When the media leaves B the trigger no longer holds, so C is freed again.
  m_host->UserSets(m_media, kA);
  EXPECT_EQ(target.EvaluateCondition(), CSE_FALSE);
}

TEST_F(MultiValueConditionTest, ADisableConditionWithoutValuesDisablesTheWholeFeature) {
  Define(Condition(Multi(kMedia, EQUAL_TO, Set({kB}))),
         Condition(DisableCondition(Feat(kMediaAlt), SET_INCLUDE, ValSet())), O(O::DBE_DISABLE_CONTROLS));
  IConditionMkII& target = Live().GetTargetCondition();
  // A check over the listed values would hold trivially for an empty set, as AreValuesDisabled
  // does for an option record. The false result shows that without values the condition depends on
  // whether the feature itself is disabled.
  EXPECT_EQ(target.EvaluateCondition(), CSE_FALSE);
  m_host->UserSets(m_media, kB);
  EXPECT_EQ(Record(m_alt)->GetFeatureDisableSet().size(), 1u);
  EXPECT_EQ(target.EvaluateCondition(), CSE_TRUE);
  m_host->UserSets(m_media, kC);
  EXPECT_TRUE(Record(m_alt)->GetFeatureDisableSet().empty());
  EXPECT_EQ(target.EvaluateCondition(), CSE_FALSE);
}

TEST_F(MultiValueConditionTest, CopiesShareTheirPartsAndCompareByFeatureComparisonSetAndOptions) {
  ValSet values = Set({kA, kB});
  MultiValueCondition const condition = Multi(kMedia, EQUAL_TO, values);
  values.Add(ValueId(static_cast<tagValueEnum>(kC)));  // the condition keeps its own copy
  EXPECT_EQ(condition.GetValueSet().GetSize(), 2u);
  SharedPtr<IConditionMkII> const clone = condition.Clone();
  // Addresses are compared here, not contents: a clone shares the set with its source, whereas the
  // caller's set was copied at construction.
  EXPECT_EQ(&static_cast<MultiValueCondition&>(*clone.Get()).GetValueSet(), &condition.GetValueSet());
  EXPECT_TRUE(clone->IsEqual(condition));
  // A subclass's own class code becomes 11 in the copy for a live constraint.
  MultiValueCondition const mediaSize(Feat(kMedia), EQUAL_TO, Set({kA}), C(),
                                      static_cast<IConditionMkII::DerivedClassEnum>(15));
  EXPECT_EQ(mediaSize.CloneToPreSpecializeState()->GetDerivedClassEnum(), IConditionMkII::DCE_MULTI_VALUE_CONDITION);
  // A plain clone keeps the code. IsEqual looks at the code too, which is why the next condition
  // is unequal despite having the same feature, comparison and set.
  EXPECT_EQ(mediaSize.Clone()->GetDerivedClassEnum(), 15);
  EXPECT_FALSE(mediaSize.IsEqual(Multi(kMedia, EQUAL_TO, Set({kA}))));  // class codes differ
  struct Case {
    MultiValueCondition other;
    bool equal;
  } const cases[] = {
      {Multi(kMedia, EQUAL_TO, Set({kA, kB})), true},
      {Multi(kMedia, EQUAL_TO, Set({kA})), false},
      {Multi(kMedia, NOT_EQUAL_TO, Set({kA, kB})), false},
      {Multi(kMediaAlt, EQUAL_TO, Set({kA, kB})), false},
      {Multi(kMedia, EQUAL_TO, Set({kA, kB}), C(C::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED)), false},
  };
  // Each unequal case differs from the condition in one part only, so a part that IsEqual ignored
  // would show up as a failure.
  for (Case const& c : cases) EXPECT_EQ(condition.IsEqual(c.other), c.equal);
  DisableCondition const disable(Feat(kMedia), SET_EXCLUDE, Set({kA}));
  EXPECT_TRUE(disable.IsEqual(*disable.CloneToPreSpecializeState().Get()));
  EXPECT_FALSE(disable.IsEqual(DisableCondition(Feat(kMedia), SET_INCLUDE, Set({kA}))));
  EXPECT_FALSE(disable.IsEqual(condition));
}

}  // namespace
