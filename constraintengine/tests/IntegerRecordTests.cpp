// Integer records over the test host: range narrowing and picking, comparisons, satisfiability,
// the five jobs of the scalar procedure (preferences, rollback, choosing, restrictions, posting)
// and capability narrowing.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ConstraintMkIIOptions.h"
#include "EngineTestHost.h"
#include "IntegerFeatureInfo.h"
#include "RangeOfIntegerValue.h"

namespace {

using namespace engine_test;
using namespace model_fixture;
using O = ConstraintMkIIOptions;
using C = ConditionOptions;
using namespace DataModelIds;
using Ranges = IntegerFeatureInfo::Ranges;

SharedPtr<AttributeValue> Int(LONG v) { return SharedPtr<AttributeValue>(new IntegerValue(v)); }
SharedPtr<AttributeValue> Span(LONG lo, LONG hi) { return SharedPtr<AttributeValue>(new RangeOfIntegerValue(lo, hi)); }
SharedPtr<AttributeValue> Unspecified() { return EngineTestHost::Option(5001); }

std::string Text(Ranges const& ranges) {
  std::string text;
  for (auto const& r : ranges) text += "[" + std::to_string(r.lo) + "," + std::to_string(r.hi) + "]";
  return text;
}

TEST(IntegerRangesTest, RestrictRanges) {
  struct Case {
    Ranges ranges;
    std::vector<std::pair<tagComparisonEnum, SharedPtr<AttributeValue>>> cuts;
    std::string after;
  } const cases[] = {
      {{{1, 100}}, {{NOT_EQUAL_TO, Int(50)}}, "[51,100][1,49]"},
      {{{1, 100}}, {{NOT_EQUAL_TO, Int(50)}, {GREATER_THAN, Int(40)}}, "[51,100][41,49]"},
      {{{1, 100}}, {{NOT_EQUAL_TO, Int(1)}, {NOT_EQUAL_TO, Int(100)}}, "[2,99]"},
      {{{1, 5}, {10, 20}}, {{EQUAL_TO, Span(12, 15)}}, "[12,15]"},
      {{{10, 20}}, {{NOT_EQUAL_TO, Span(12, 15)}}, "[16,20][10,11]"},
      {{{10, 20}}, {{NOT_EQUAL_TO, Span(5, 30)}}, ""},
      {{{10, 20}}, {{NOT_EQUAL_TO, Span(5, 12)}, {NOT_EQUAL_TO, Span(18, 40)}}, "[13,17]"},
      {{{1, 10}}, {{LESS_THAN, Int(5)}}, "[1,4]"},
      {{{1, 10}}, {{GREATER_THAN_OR_EQUAL_TO, Int(5)}}, "[5,10]"},
      {{{1, 10}}, {{LESS_THAN_OR_EQUAL_TO, Int(0)}}, ""},
      {{{1, 10}}, {{GREATER_THAN, Int(10)}}, ""},
      {{{1, 10}, {20, 30}}, {{EQUAL_TO, Int(25)}}, "[25,25]"},
      {{{1, 10}}, {{EQUAL_TO, Unspecified()}}, ""},
      {{{1, 10}}, {{NOT_EQUAL_TO, Unspecified()}}, "[1,10]"},
      {{{1, 10}}, {{CONTAINS, Int(3)}}, "[1,10]"},
      {{{INT_MIN, INT_MAX}}, {{NOT_EQUAL_TO, Int(INT_MAX)}, {NOT_EQUAL_TO, Int(INT_MIN)}},
       "[" + std::to_string(INT_MIN + 1) + "," + std::to_string(INT_MAX - 1) + "]"},
      {{{INT_MIN, INT_MAX}}, {{GREATER_THAN, Int(INT_MAX - 1)}}, "[" + std::to_string(INT_MAX) + "," + std::to_string(INT_MAX) + "]"},
  };
  for (Case const& c : cases) {
    Ranges ranges = c.ranges;
    for (auto const& [comparison, operand] : c.cuts) IntegerFeatureInfo::RestrictRanges(ranges, comparison, operand);
    EXPECT_EQ(Text(ranges), c.after) << Text(c.ranges);
  }
  EXPECT_EQ(IntegerFeatureInfo::PickValueFromRanges({{-5, 5}}), 0);
  EXPECT_EQ(IntegerFeatureInfo::PickValueFromRanges({{INT_MIN, -7}}), -7);
  EXPECT_EQ(IntegerFeatureInfo::PickValueFromRanges({{3, 9}, {-1, 1}}), 3);
}

/// Copies: allowed [1, 100], value 10; constraints as for the option records.
class IntegerRecordTest : public ::testing::Test, protected EngineOverTestHost {
 protected:
  FeatureIdWithContext const m_copies = Path({kCopies});
  std::vector<std::unique_ptr<ConstraintMkII>> m_constraints;

  void SetUp() override {
    m_engine.Initialize();
    StoreRow& row = m_host->Row(m_copies);
    row.integer = true;
    row.ranges = {{1, 100}};
    row.value = 10;
    SharedPtr<FeatureInfo> job = Copies().GetParentFeatureInfo();
    if (job.Get()) m_host->Row(job->GetFeatureIdWithContext()).value = 1;
  }
  StoreRow& Row() { return m_host->Row(m_copies); }
  IntegerFeatureInfo& Copies() {
    return dynamic_cast<IntegerFeatureInfo&>(*m_host->GetOrCreateFeatureInfo(m_copies, true).Get());
  }
  ConstraintMkII& Constraint(O const& options = O(), std::uint32_t priority = 20) {
    m_constraints.push_back(ScriptedConstraint(m_engine, kMediaType, kCopies, options, priority));
    return *m_constraints.back();
  }
  /// A constraint in whose first condition the copies are: it changes them but restricts nothing.
  ConstraintMkII& Chooser() {
    m_constraints.push_back(ScriptedConstraint(m_engine, kCopies, kMediaType, O(), 20));
    return *m_constraints.back();
  }
  bool Satisfy(ConditionStateEnum state, tagComparisonEnum comparison, SharedPtr<AttributeValue> const& value,
               ConstraintMkII& constraint, FeaturePriority& blocking, C const& options = C(), bool force = false,
               bool skipChoice = false) {
    return Copies().AttemptToSatisfyCondition(state, comparison, value, options, constraint, skipChoice, force,
                                              !skipChoice, blocking);
  }
  /// Restricts through the procedure's fourth job alone.
  ConstraintMkII& Restrict(tagComparisonEnum comparison, SharedPtr<AttributeValue> const& value,
                           std::uint32_t priority = 20, C const& options = C()) {
    ConstraintMkII& constraint = Constraint(O(), priority);
    FeaturePriority ignored;
    Satisfy(CSE_TRUE, comparison, value, constraint, ignored, options, false, true);
    return constraint;
  }
};

TEST_F(IntegerRecordTest, ComparisonsAndTheJobLevel) {
  struct Case {
    tagComparisonEnum comparison;
    SharedPtr<AttributeValue> operand;
    LONG verdict;
  } const cases[] = {
      {EQUAL_TO, Int(10), 1},       {EQUAL_TO, Int(11), 0},          {NOT_EQUAL_TO, Int(11), 1},
      {LESS_THAN, Int(11), 1},      {GREATER_THAN, Int(10), 0},      {LESS_THAN_OR_EQUAL_TO, Int(10), 1},
      {EQUAL_TO, Span(5, 15), 1},   {NOT_EQUAL_TO, Span(5, 15), 0},  {LESS_THAN, Span(5, 15), 1},
      {EQUAL_TO_INVERSE_OF, Int(-10), 1}, {NOT_EQUAL_TO_INVERSE_OF, Int(-10), 0}, {CONTAINS, Int(3), 1},
  };
  for (Case const& c : cases) EXPECT_EQ(Copies().EvaluateValueCondition(c.comparison, c.operand, C()), c.verdict) << c.comparison;
  Row().ranges = {{10, 10}};
  Copies().ResetCachedStates();
  EXPECT_EQ(Copies().EvaluateValueCondition(LESS_THAN, Int(11), C()), 2);  // the only possible value

  FeatureIdWithContext const page = Path({kCovers, -1, kCopies});
  m_host->jobLevelOf.emplace_back(page, m_copies);
  m_host->Row(page).integer = true;
  m_host->Row(page).specified = false;
  SharedPtr<FeatureInfo> item = m_host->GetOrCreateFeatureInfo(page, true);
  EXPECT_EQ(item->EvaluateValueCondition(EQUAL_TO, Int(10), C()), 4);
  EXPECT_EQ(item->EvaluateValueCondition(LESS_THAN, Int(11), C()), 1);  // never 4
  EXPECT_EQ(item->EvaluateValueCondition(EQUAL_TO, Int(10), C(C::USE_UNSPECIFIED)), 0);
}

TEST_F(IntegerRecordTest, SupportAndSatisfiability) {
  EXPECT_TRUE(Copies().IsValueSupported(Int(100)));
  EXPECT_FALSE(Copies().IsValueSupported(Int(101)));
  EXPECT_TRUE(Copies().IsValueSupported(Span(90, 200)));
  EXPECT_FALSE(Copies().IsValueSupported(Span(101, 200)));
  EXPECT_TRUE(Copies().IsValueSupported(Unspecified()));
  EXPECT_FALSE(Copies().IsValueSupported(EngineTestHost::Option(6001)));
  struct Case {
    std::vector<std::pair<LONG, LONG>> ranges;
    bool required;
    tagComparisonEnum comparison;
    SharedPtr<AttributeValue> operand;
    bool satisfiable;
  } const cases[] = {
      {{{7, 7}}, true, NOT_EQUAL_TO, Int(7), false},
      {{{7, 8}}, true, NOT_EQUAL_TO, Int(7), true},
      {{{7, 7}}, false, NOT_EQUAL_TO, Int(7), true},
      {{{2000000, 3000000}}, false, LESS_THAN, Int(1500000), true},  // lows start at 1,000,000
      {{{5, 10}}, false, LESS_THAN, Int(5), false},
      {{{5, 10}}, false, GREATER_THAN_OR_EQUAL_TO, Int(10), true},
      {{{-3000000, -2000000}}, false, GREATER_THAN, Int(-1500000), true},  // highs start at -1,000,000
      {{{5, 10}}, false, EQUAL_TO, Int(11), false},
      {{{1, 5}, {10, 20}}, false, NOT_EQUAL_TO, Span(3, 12), false},
      {{{1, 20}}, false, NOT_EQUAL_TO, Span(3, 12), true},
      {{{5, 10}}, true, EQUAL_TO, Unspecified(), false},
      {{}, true, EQUAL_TO, Int(-9), true},  // no ranges: every value
  };
  for (Case const& c : cases) {
    Row().ranges = c.ranges;
    Row().required = c.required;
    Copies().ResetCachedStates();
    EXPECT_EQ(Copies().IsConditionSatisfiable(c.comparison, c.operand, C()), c.satisfiable) << c.comparison;
  }
  EXPECT_FALSE(Copies().IsValueSupported(Int(3)));  // no ranges: a specified value is not supported
}

TEST_F(IntegerRecordTest, ChoosingAValueAgainstRestrictions) {
  Restrict(NOT_EQUAL_TO, Int(50));
  FeaturePriority blocking;
  EXPECT_TRUE(Satisfy(CSE_TRUE, GREATER_THAN, Int(40), Chooser(), blocking));
  EXPECT_EQ(Row().value, 51);

  // The direct case sets the operand even when the candidate test rejects it.
  EXPECT_TRUE(Satisfy(CSE_FALSE, NOT_EQUAL_TO, Int(500), Chooser(), blocking));
  EXPECT_EQ(Row().value, 500);

  // A restricted direct value is refused with the restriction's priority, unless forced.
  Restrict(GREATER_THAN, Int(60), 30);
  EXPECT_FALSE(Satisfy(CSE_TRUE, EQUAL_TO, Int(20), Chooser(), blocking));
  EXPECT_EQ(blocking, FeaturePriority(false, {30}));
  EXPECT_TRUE(Satisfy(CSE_TRUE, EQUAL_TO, Int(20), Chooser(), blocking, C(), true));
  EXPECT_EQ(Row().value, 20);

  // Searched: "below 30" made false with the restrictions > 60 and != 50: 61 from the ranges.
  EXPECT_TRUE(Satisfy(CSE_FALSE, LESS_THAN, Int(30), Chooser(), blocking));
  EXPECT_EQ(Row().value, 61);
  // The preferred alternate comes first.
  EXPECT_TRUE(Satisfy(CSE_FALSE, LESS_THAN, Int(30), Chooser(), blocking, C(70)));
  EXPECT_EQ(Row().value, 70);
}

TEST_F(IntegerRecordTest, NoFreeCandidateAndForce) {
  Row().required = true;
  Restrict(LESS_THAN, Int(5), 30);
  Restrict(GREATER_THAN, Int(95), 40);  // with < 5 nothing is free
  FeaturePriority blocking;
  EXPECT_FALSE(Satisfy(CSE_TRUE, GREATER_THAN, Int(50), Constraint(), blocking));
  EXPECT_EQ(blocking, FeaturePriority(false, {30}));  // the lower of the two blocks
  EXPECT_EQ(Row().value, 10);
  EXPECT_TRUE(Satisfy(CSE_TRUE, GREATER_THAN, Int(50), Constraint(), blocking, C(), true));
  EXPECT_EQ(Row().value, 51);  // the only blocked candidate, from the condition alone
}

TEST_F(IntegerRecordTest, RestrictionAndPreferenceTables) {
  ConstraintMkII& unspecified = Restrict(EQUAL_TO, Unspecified());
  EXPECT_EQ(Copies().GetFeatureDisableSet().count(&unspecified), 1u);
  EXPECT_EQ(m_host->Count("post [5] 22004"), 1u);
  FeaturePriority ignored;
  Satisfy(CSE_TRUE, EQUAL_TO, Unspecified(), unspecified, ignored, C(), false, true);
  EXPECT_EQ(m_host->Count("post [5] 22004"), 1u);  // only the first time

  ConstraintMkII& notFive = Restrict(NOT_EQUAL_TO, Int(5));
  ConstraintMkII& belowFive = Restrict(LESS_THAN, Int(5));
  EXPECT_EQ(Copies().GetUnspecifiedDisableSet().count(&notFive), 0u);
  EXPECT_EQ(Copies().GetUnspecifiedDisableSet().count(&belowFive), 1u);
  EXPECT_EQ(Copies().GetRestrictions().size(), 3u);

  ConstraintMkII& prefersNone = Constraint(O(O::CT_INTERATTRIBUTE_PREFERENCE));
  ConstraintMkII& prefersSome = Constraint(O(O::CT_INTERATTRIBUTE_PREFERENCE));
  Satisfy(CSE_TRUE_AND_FIXED, EQUAL_TO, Unspecified(), prefersNone, ignored, C(), false, true);
  Satisfy(CSE_TRUE, NOT_EQUAL_TO, Unspecified(), prefersSome, ignored, C(), false, true);
  EXPECT_EQ(Copies().GetPreferredUnspecifiedSet().count(&prefersNone), 1u);
  EXPECT_EQ(Copies().GetPreferences().count(&prefersNone), 0u);
  EXPECT_EQ(Copies().GetPreferences().count(&prefersSome), 1u);

  Copies().RemoveConstraint(belowFive, false);
  EXPECT_EQ(Copies().GetRestrictions().count(&belowFive), 0u);
  EXPECT_EQ(Copies().GetUnspecifiedDisableSet().count(&belowFive), 0u);
}

TEST_F(IntegerRecordTest, RollbackAndWhatBlocksIt) {
  m_host->RunConstraintsAtPriority(OBSERVER_PRIORITY_CONSTRAINTS);  // prior values are kept
  FeaturePriority blocking;
  ConstraintMkII& prevented = Constraint(O(O::RB_PREVENT_ROLLBACK));
  ASSERT_TRUE(Satisfy(CSE_TRUE, EQUAL_TO, Int(30), prevented, blocking));
  EXPECT_EQ(Row().value, 30);
  EXPECT_EQ(Copies().GetRestrictions().count(&prevented), 1u);
  EXPECT_TRUE(Satisfy(CSE_INVALID, EQUAL_TO, Int(30), prevented, blocking));
  EXPECT_EQ(Row().value, 30);  // kept, but the entry is gone
  EXPECT_EQ(Copies().GetRestrictions().count(&prevented), 0u);

  ConstraintMkII& allowed = Constraint();
  Copies().ProcessValueChange();  // a change of the user's blocks the rollback
  EXPECT_TRUE(Satisfy(CSE_INVALID, EQUAL_TO, Int(30), allowed, blocking));
  EXPECT_EQ(Row().value, 30);
  Copies().ClearUserChange();
  EXPECT_TRUE(Satisfy(CSE_INVALID, EQUAL_TO, Int(30), allowed, blocking));
  EXPECT_EQ(Row().value, 10);
}

TEST_F(IntegerRecordTest, CapabilityNarrowing) {
  struct Case {
    tagComparisonEnum comparison;
    SharedPtr<AttributeValue> operand;
    std::string call;  // empty: none
  } const cases[] = {
      {EQUAL_TO, Int(5), "range [5] 5 5"},
      {EQUAL_TO, Int(500), ""},
      {EQUAL_TO, Span(0, 50), "range [5] 1 50"},
      {EQUAL_TO, Span(1, 100), ""},
      {EQUAL_TO, Span(200, 300), ""},  // no common value: no empty range is stored
      {NOT_EQUAL_TO, Unspecified(), "make required [5]"},
      {EQUAL_TO, Unspecified(), "remove feature [5]"},
  };
  for (Case const& c : cases) {
    std::size_t const before = m_host->log.size();
    Copies().ApplyCapabilityRemoval(c.comparison, c.operand, C(), Constraint());
    std::string call;
    for (std::size_t i = before; i < m_host->log.size(); ++i) {
      std::string const& line = m_host->log[i];
      if (line.rfind("range", 0) == 0 || line.rfind("make required", 0) == 0 || line.rfind("remove feature", 0) == 0)
        call = line;
    }
    EXPECT_EQ(call, c.call) << c.comparison;
    Copies().ResetCachedStatesAndPriority();
  }
}

}  // namespace
