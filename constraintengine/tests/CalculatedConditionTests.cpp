// Calculated conditions over integer records: the arithmetic of the expression (halves away from
// zero, a zero divisor and a result outside the int range giving no value), the operand that
// changes to reach a target and the refusal when no operand value can, the side that changes
// first by the change marks, the forced results, the priorities and equality.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "CalculatedCondition.h"
#include "ConditionWorld.h"
#include "IntegerFeatureInfo.h"
#include "IntegerValue.h"
#include "SingleValueCondition.h"

namespace {

using namespace condition_test;
using C = ConditionOptions;
using Op = Expression::OperatorEnum;

/// X is copies; A is media-alt and B media, both made integers here. Media ranks above media-alt
/// and both above copies, so A is the operand of lower priority.
class CalculatedWorld : public ConditionWorld {
 public:
  void MakeInteger(FeatureIdWithContext const& path, int value) {
    StoreRow& row = m_host->Row(path);
    row.option = false;
    row.make = [](FeatureIdWithContext const& address, ConstraintEngineMkII* engine) -> FeatureInfo* {
      return new IntegerFeatureInfo(address, engine);
    };
    row.held = SharedPtr<AttributeValue>(new IntegerValue(value));
    row.ranges = {{INT_MIN, INT_MAX}};
  }
  CalculatedWorld(int a, int b, int x = 1) {
    MakeInteger(m_alt, a);
    MakeInteger(m_media, b);
    m_host->Row(m_copies).value = x;
    m_host->Row(m_copies).ranges = {{INT_MIN, INT_MAX}};
  }
  /// The live calculated condition "copies <comparison> A op B" as a constraint's target.
  CalculatedCondition& LiveCalculated(Op op, C const& options = C(), tagComparisonEnum comparison = EQUAL_TO) {
    Expression const expression(Feat(kMediaAlt), op, Feat(kMedia));
    Define(Condition(Single()), Condition(CalculatedCondition(Feat(kCopies), comparison, expression, options)));
    return dynamic_cast<CalculatedCondition&>(Live().GetTargetCondition());
  }
  static SingleValueCondition Single() {
    return SingleValueCondition(Feat(kPageRanges), NOT_EQUAL_TO, ValueId(static_cast<tagValueEnum>(kD)), C());
  }
  /// The expression's value, or "none".
  static std::string Text(Expression::SharedValue const& value) {
    if (!value.Get()) return "none";
    return std::to_string(static_cast<IntegerValue const*>(value.Get())->GetInteger());
  }
  std::vector<std::string> Sets() const { return Logged("set "); }
};

class CalculatedConditionTest : public ::testing::Test, protected ModelHolder {};

TEST_F(CalculatedConditionTest, TheArithmeticOfTheExpression) {
  struct Case {
    int a;
    Op op;
    int b;
    char const* expected;
  } const cases[] = {
      {2, Expression::OPERATOR_ADD, 3, "5"},
      {2, Expression::OPERATOR_SUBTRACT, 3, "-1"},
      {4, Expression::OPERATOR_MULTIPLY, -3, "-12"},
      {7, Expression::OPERATOR_DIVIDE, 2, "4"},  // halves away from zero
      {-7, Expression::OPERATOR_DIVIDE, 2, "-4"},
      {1, Expression::OPERATOR_DIVIDE, 3, "0"},
      {1, Expression::OPERATOR_PERCENT, 3, "33"},
      {2, Expression::OPERATOR_PERCENT, 3, "67"},
      {2, static_cast<Op>(105), 3, "0"},  // not an operator: 0
      // No value: a zero divisor, or a result outside the int range.
      {7, Expression::OPERATOR_DIVIDE, 0, "none"},
      {0, Expression::OPERATOR_DIVIDE, 0, "none"},
      {7, Expression::OPERATOR_PERCENT, 0, "none"},
      {INT_MAX, Expression::OPERATOR_ADD, 1, "none"},
      {INT_MIN, Expression::OPERATOR_SUBTRACT, 1, "none"},
      {65536, Expression::OPERATOR_MULTIPLY, 65536, "none"},
      {INT_MIN, Expression::OPERATOR_DIVIDE, -1, "none"},
      {INT_MAX, Expression::OPERATOR_PERCENT, 1, "none"},
      {INT_MAX, Expression::OPERATOR_ADD, 0, "2147483647"},
      {INT_MIN, Expression::OPERATOR_SUBTRACT, 0, "-2147483648"},
  };
  for (Case const& c : cases) {
    CalculatedWorld world(c.a, c.b);
    CalculatedCondition& live = world.LiveCalculated(c.op);
    EXPECT_EQ(CalculatedWorld::Text(live.GetExpression().EvaluateExpression()), c.expected)
        << c.a << " " << c.op << " " << c.b;
  }
}

/// a ÷ b from the exact fraction: the magnitudes rounded half up, then the sign; no value for
/// a zero divisor or a result outside the int range.
std::string ExactQuotient(__int128 a, __int128 b) {
  if (b == 0) return "none";
  __int128 const magnitude = (2 * (a < 0 ? -a : a) + (b < 0 ? -b : b)) / (2 * (b < 0 ? -b : b));
  __int128 const quotient = (a < 0) != (b < 0) ? -magnitude : magnitude;
  if (quotient < INT_MIN || quotient > INT_MAX) return "none";
  return std::to_string(static_cast<long long>(quotient));
}

// A percentage is 100 * a divided once by b: exact halves go away from zero, whichever operand
// is negative, up to the limits of int.
TEST_F(CalculatedConditionTest, PercentagesRoundOnceFromTheExactFraction) {
  struct Case {
    int a;
    int b;
    char const* expected;
  } const cases[] = {
      {376837, 40, "942093"},  // 942092.5
      {-376837, 40, "-942093"},
      {376837, -40, "-942093"},
      {-376837, -40, "942093"},
      {1, 200, "1"},  // 0.5
      {-1, 200, "-1"},
      {3, 200, "2"},  // 1.5
      {-3, 200, "-2"},
      {1, 3, "33"},
      {2, 3, "67"},
      {-2, 3, "-67"},
      {1, 201, "0"},    // 0.4975...
      {199, 400, "50"},  // 49.75
      {0, -7, "0"},
      {INT_MAX, 100, "2147483647"},
      {INT_MIN, 100, "-2147483648"},
      {INT_MAX, INT_MAX, "100"},
      {INT_MIN, INT_MIN, "100"},
      {INT_MAX, INT_MIN, "-100"},  // -99.99999995
      {INT_MAX, 101, "2126221433"},
      {21474836, 1, "2147483600"},
      {21474837, 1, "none"},  // 2147483700
      {-21474837, 1, "none"},
      {INT_MIN, 99, "none"},
      {5, 0, "none"},
  };
  for (Case const& c : cases) {
    ASSERT_EQ(ExactQuotient(100 * static_cast<__int128>(c.a), c.b), c.expected) << c.a << " % " << c.b;
    CalculatedWorld world(c.a, c.b);
    EXPECT_EQ(CalculatedWorld::Text(world.LiveCalculated(Expression::OPERATOR_PERCENT).GetExpression().EvaluateExpression()),
              c.expected)
        << c.a << " % " << c.b;
  }
  // Random exact halves: 100 * a = (2k + 1) * b / 2 for an even b.
  std::mt19937 random(400);
  for (int i = 0; i < 400; ++i) {
    int const b = 2 * static_cast<int>(random() % 5000 + 1) * ((random() & 1) ? 1 : -1);
    int const a = static_cast<int>(random() % 2000000) - 1000000;
    CalculatedWorld world(a, b);
    EXPECT_EQ(CalculatedWorld::Text(world.LiveCalculated(Expression::OPERATOR_PERCENT).GetExpression().EvaluateExpression()),
              ExactQuotient(100 * static_cast<__int128>(a), b))
        << a << " % " << b;
  }
}

// The operand that moves to reach a percentage target is rounded once as well: the left one
// becomes target * right / 100, the right one 100 * left / target.
TEST_F(CalculatedConditionTest, AnOperandReachingAPercentageIsRoundedOnce) {
  struct Case {
    bool right;  // the right operand is the lower and moves
    int kept;
    int target;
    int moved;
  } const cases[] = {
      {false, 10, 5, 1},      // 0.5
      {false, 10, -5, -1},    // -0.5
      {false, -10, 15, -2},   // -1.5
      {false, 3, 50, 2},      // 1.5
      {false, 7, 33, 2},      // 2.31
      {true, 376837, 40, 942093},    // 942092.5
      {true, -376837, 40, -942093},
      {true, 376837, -40, -942093},
      {true, 1, 200, 1},      // 0.5
      {true, 2, 3, 67},       // 66.67
  };
  for (Case const& c : cases) {
    // Media-alt ranks below media and moves; media keeps its value.
    CalculatedWorld world(0, c.kept, c.target);
    Expression const expression = c.right ? Expression(Feat(kMedia), Expression::OPERATOR_PERCENT, Feat(kMediaAlt))
                                          : Expression(Feat(kMediaAlt), Expression::OPERATOR_PERCENT, Feat(kMedia));
    world.Define(Condition(CalculatedWorld::Single()),
                 Condition(CalculatedCondition(Feat(kCopies), EQUAL_TO, expression, C())));
    ConstraintMkII& constraint = world.Live();
    auto& live = dynamic_cast<CalculatedCondition&>(constraint.GetTargetCondition());
    live.GetFeatureInfo()->ProcessValueChange();
    FeaturePriority blocking;
    SharedPtr<IConditionMkII> refusal;
    EXPECT_EQ(live.AttemptToRectifyCondition(CSE_TRUE_AND_FIXED, constraint, false, IConditionMkII::RCE_FORCE,
                                             blocking, refusal),
              IConditionMkII::RCRE_DONE)
        << c.kept << " " << c.target;
    EXPECT_TRUE(world.m_host->Row(world.m_alt).held->IsEqual(IntegerValue(c.moved)))
        << c.kept << " " << c.target << ": " << CalculatedWorld::Text(world.m_host->Row(world.m_alt).held);
    EXPECT_TRUE(world.m_host->Row(world.m_media).held->IsEqual(IntegerValue(c.kept))) << c.kept << " " << c.target;
  }
}

TEST_F(CalculatedConditionTest, WithoutAValueXIsComparedWithUnspecified) {
  struct Case {
    int b;
    bool bSpecified;
    ConditionStateEnum expected;
  } const cases[] = {
      {3, true, CSE_TRUE},    // copies 5 = 2 + 3
      {4, true, CSE_FALSE},   // 5 = 2 + 4 does not hold
      {3, false, CSE_FALSE},  // B unspecified: 5 = unspecified does not hold
  };
  for (Case const& c : cases) {
    CalculatedWorld world(2, c.b, 5);
    world.m_host->Row(world.m_media).held->SetIsSpecified(c.bSpecified);
    CalculatedCondition& live = world.LiveCalculated(Expression::OPERATOR_ADD);
    EXPECT_EQ(live.GetConditionExecutableState(), IConditionMkII::CESE_EXECUTABLE);
    EXPECT_EQ(live.EvaluateCondition(), c.expected) << c.b;
  }
  // Copies 0 against a division by zero is not "0": the expression has no value.
  CalculatedWorld world(7, 0, 0);
  EXPECT_EQ(world.LiveCalculated(Expression::OPERATOR_DIVIDE).EvaluateCondition(), CSE_FALSE);
}

TEST_F(CalculatedConditionTest, OperatorNames) {
  struct Case {
    LONG op;
    char16_t const* name;
  } const cases[] = {{100, u"OPERATOR_ADD"},    {101, u"OPERATOR_SUBTRACT"}, {102, u"OPERATOR_MULTIPLY"},
                     {103, u"OPERATOR_DIVIDE"}, {104, u"OPERATOR_PERCENT"},  {105, u"[not cached]!"}};
  for (Case const& c : cases) {
    CXString const name = Expression::GetDebugDisplayStringForOperatorEnum(static_cast<Op>(c.op));
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(name), name.GetLength()), c.name);
  }
}

TEST_F(CalculatedConditionTest, TheOperandOfLowerPriorityChangesToReachTheTarget) {
  // The user has just set X (copies) to the target: the expression's operands change first; A
  // is the lower and changes, B keeps its value.
  struct Case {
    int a;
    Op op;
    int b;
    int target;
    int newA;  // 0: the condition refuses and nothing changes
  } const cases[] = {
      {1, Expression::OPERATOR_ADD, 4, 10, 6},         // 10 - 4
      {15, Expression::OPERATOR_SUBTRACT, 4, 10, 14},  // 10 + 4
      {1, Expression::OPERATOR_MULTIPLY, 4, 10, 3},    // 10 / 4, halves away from zero
      {1, Expression::OPERATOR_DIVIDE, 4, 10, 40},     // 10 * 4
      {1, Expression::OPERATOR_PERCENT, 4, 50, 2},     // 50 * 4 / 100
      // No value of A gives the target: nothing changes and the condition refuses.
      {1, Expression::OPERATOR_MULTIPLY, 0, 10, 0},
      {1, Expression::OPERATOR_ADD, -1, INT_MAX, 0},  // A would be INT_MAX + 1
      {1, Expression::OPERATOR_SUBTRACT, 1, INT_MAX, 0},
      {1, Expression::OPERATOR_DIVIDE, 65536, 65536, 0},
  };
  for (Case const& c : cases) {
    CalculatedWorld world(c.a, c.b, c.target);
    CalculatedCondition& live = world.LiveCalculated(c.op);
    ConstraintMkII& constraint = *world.m_engine.GetConstraints().front();
    live.GetFeatureInfo()->ProcessValueChange();
    world.m_host->log.clear();
    FeaturePriority blocking;
    SharedPtr<IConditionMkII> refusal;
    IConditionMkII::RectifyConditionResultEnum const result = live.AttemptToRectifyCondition(
        CSE_TRUE_AND_FIXED, constraint, false, IConditionMkII::RCE_FORCE, blocking, refusal);
    EXPECT_EQ(result, c.newA ? IConditionMkII::RCRE_DONE : IConditionMkII::RCRE_FAILED) << c.op;
    EXPECT_TRUE(world.m_host->Row(world.m_alt).held->IsEqual(IntegerValue(c.newA ? c.newA : c.a))) << c.op;
    EXPECT_TRUE(world.m_host->Row(world.m_media).held->IsEqual(IntegerValue(c.b))) << c.op;
    if (!c.newA) {
      EXPECT_TRUE(world.Sets().empty()) << c.op;
    }
    EXPECT_FALSE(refusal.Get());  // never written
  }
}

TEST_F(CalculatedConditionTest, TheRightOperandChangesWhenItIsTheLower) {
  // A and B swapped: B (media-alt) is the lower. A - B = 10 with A = 15: B becomes 5.
  CalculatedWorld world(0, 15, 10);
  Expression const expression(Feat(kMedia), Expression::OPERATOR_SUBTRACT, Feat(kMediaAlt));
  world.Define(Condition(CalculatedWorld::Single()),
               Condition(CalculatedCondition(Feat(kCopies), EQUAL_TO, expression, C())));
  ConstraintMkII& constraint = world.Live();
  auto& live = dynamic_cast<CalculatedCondition&>(constraint.GetTargetCondition());
  live.GetFeatureInfo()->ProcessValueChange();
  FeaturePriority blocking;
  SharedPtr<IConditionMkII> refusal;
  EXPECT_EQ(live.AttemptToRectifyCondition(CSE_TRUE, constraint, false, IConditionMkII::RCE_FORCE, blocking, refusal),
            IConditionMkII::RCRE_DONE);
  EXPECT_TRUE(world.m_host->Row(world.m_alt).held->IsEqual(IntegerValue(5)));
  EXPECT_TRUE(world.m_host->Row(world.m_media).held->IsEqual(IntegerValue(15)));
}

TEST_F(CalculatedConditionTest, XChangesFirstWhenTheOperandsHaveJustChanged) {
  CalculatedWorld world(2, 3, 1);
  CalculatedCondition& live = world.LiveCalculated(Expression::OPERATOR_ADD);
  ConstraintMkII& constraint = *world.m_engine.GetConstraints().front();
  live.GetExpression().GetLeftFeatureInfo()->ProcessValueChange();
  live.GetExpression().GetRightFeatureInfo()->ProcessValueChange();
  EXPECT_EQ(live.IsValueChanged(), IConditionMkII::VCE_SOME_CHANGED);
  EXPECT_EQ(live.GetExpression().HasValueChanged(), Expression::EVCE_BOTH_CHANGED);
  world.m_host->log.clear();
  FeaturePriority blocking;
  SharedPtr<IConditionMkII> refusal;
  EXPECT_EQ(live.AttemptToRectifyCondition(CSE_TRUE, constraint, false, IConditionMkII::RCE_FORCE, blocking, refusal),
            IConditionMkII::RCRE_DONE);
  EXPECT_EQ(world.Sets(),
            (std::vector<std::string>{"set [5] by " + std::to_string(constraint.GetConstraintId()) + " = 5"}));
}

TEST_F(CalculatedConditionTest, ThroughTheEngineTheUsersChangeOfXMovesAnOperand) {
  CalculatedWorld world(2, 3, 5);
  world.m_host->Row(world.m_list).immutable = true;  // the trigger's feature never gives way
  Expression const expression(Feat(kMediaAlt), Expression::OPERATOR_ADD, Feat(kMedia));
  world.Define(Condition(CalculatedWorld::Single()),
               Condition(CalculatedCondition(Feat(kCopies), EQUAL_TO, expression, C())));
  world.Live();
  world.m_host->UserSets(world.m_copies, 9);
  EXPECT_EQ(world.Value(world.m_copies), 9);
  EXPECT_TRUE(world.m_host->Row(world.m_alt).held->IsEqual(IntegerValue(6)));
  EXPECT_TRUE(world.m_host->Row(world.m_media).held->IsEqual(IntegerValue(3)));
}

TEST_F(CalculatedConditionTest, UnsupportedOperandsForceOrStopTheCondition) {
  struct Case {
    C options;
    IConditionMkII::ConditionExecutableStateEnum state;
    ConditionStateEnum evaluated;
  } const cases[] = {
      {C(), IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE, CSE_INVALID},
      {C(C::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED), IConditionMkII::CESE_UNSUPPORTED_FEATURE_FORCES_RESULT,
       CSE_TRUE_AND_FIXED},
      {C(C::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED), IConditionMkII::CESE_UNSUPPORTED_FEATURE_FORCES_RESULT,
       CSE_FALSE_AND_FIXED},
  };
  for (Case const& c : cases) {
    CalculatedWorld world(2, 3, 5);
    world.m_host->Row(world.m_media).supported = false;
    CalculatedCondition& live = world.LiveCalculated(Expression::OPERATOR_ADD, c.options);
    EXPECT_EQ(live.GetConditionExecutableState(), c.state);
    if (c.evaluated != CSE_INVALID) {
      EXPECT_EQ(live.EvaluateCondition(), c.evaluated);
    }
    EXPECT_EQ(live.IsConditionInvalidDueToUnsupportedFeatures(), c.evaluated == CSE_INVALID);
    EXPECT_EQ(CalculatedWorld::Text(live.GetExpression().EvaluateExpression()), "none");
  }
}

TEST_F(CalculatedConditionTest, PrioritiesResultsAndEquality) {
  CalculatedWorld world(2, 3, 5);
  CalculatedCondition& live =
      world.LiveCalculated(Expression::OPERATOR_ADD, C(C::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE));
  EXPECT_EQ(live.GetLowestPriority(), live.GetFeatureInfo()->GetPriority());
  EXPECT_EQ(live.GetLowestNaturalPriority(), live.GetFeatureInfo()->GetNaturalPriority());
  EXPECT_EQ(live.GetDerivedClassEnum(), IConditionMkII::DCE_CALCULATED_CONDITION);
  std::vector<SharedPtr<DriverStateResult>> results(2);
  live.GetDriverStateResults(results);
  EXPECT_TRUE(results.empty());
  std::vector<FeatureId> ids;
  live.GetParticipatingFeatureIds(ids);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[1].GetFeatureEnum(), kMediaAlt);
  EXPECT_TRUE(live.DoesFeatureParticipate(world.m_media));
  EXPECT_FALSE(live.DoesFeatureParticipate(world.m_list));

  // Without the choice, the lowest priority is the lowest of X and the operands: copies ranks lowest.
  CalculatedWorld other(2, 3, 5);
  CalculatedCondition& plain = other.LiveCalculated(Expression::OPERATOR_ADD);
  EXPECT_EQ(plain.GetLowestPriority(), plain.GetFeatureInfo()->GetPriority());
  EXPECT_EQ(plain.GetExpression().GetLowestPriority(), plain.GetExpression().GetLeftFeatureInfo()->GetPriority());

  Expression const sum(Feat(kMediaAlt), Expression::OPERATOR_ADD, Feat(kMedia));
  Expression const difference(Feat(kMediaAlt), Expression::OPERATOR_SUBTRACT, Feat(kMedia));
  CalculatedCondition const a(Feat(kCopies), EQUAL_TO, sum, C());
  EXPECT_TRUE(a.IsEqual(*a.CloneToPreSpecializeState().Get()));
  EXPECT_FALSE(a.IsEqual(CalculatedCondition(Feat(kCopies), EQUAL_TO, difference, C())));
  EXPECT_FALSE(sum.IsEqual(difference));
  EXPECT_FALSE(sum.IsEqual(Expression(Feat(kMedia), Expression::OPERATOR_ADD, Feat(kMediaAlt))));
}

}  // namespace
