// Complex conditions over scripted parts: the folds of states, executable states and value
// changes, the lowest-priority search and the retrying rectification (mode 31 for the parts,
// "change all" refusing at once), what Specialize does to a target's preference, equality, and
// joining conditions with operator| into one complex condition that shares its parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComplexCondition.h"
#include "Condition.h"
#include "EngineTestHost.h"

namespace {

using namespace engine_test;
using namespace model_fixture;
using namespace DataModelIds;
using CCO = ComplexConditionOptions;

// Every part answers from a Script that the fixture also keeps, so a test can change a part's
// state, priority or refusals after the part has been joined. Calls that reach a part show up in
// m_log, which is compared as a whole, so it is cleared just before the call whose entries matter.
// A test that builds several groups of parts and looks scripts up by index clears m_scripts
// between the groups to start again at 0.
class ComplexConditionTest : public ::testing::Test, protected EngineOverTestHost {
 protected:
  /// A scripted part on media named `name`.
  SharedPtr<IConditionMkII> Part(std::string const& name, ConditionStateEnum state = CSE_TRUE,
                                 std::uint32_t priority = 20) {
    auto script = NewScript(name);
    script->state = state;
    // The first argument marks an immutable priority and the list holds its numbers, so parts are
    // mutable unless a test replaces this value.
    script->lowest = FeaturePriority(false, {priority});
    // The index of a script is the order of the Part calls. In a braced list such as
    // Join({Part("a"), Part("b")}) the elements are evaluated left to right, so a is 0 and b is 1.
    m_scripts.push_back(script);
    return SharedPtr<IConditionMkII>(new ScriptedCondition(ConstrainableFeature(Feature(kMedia)), script));
  }
  Script& ScriptOf(std::size_t i) { return *m_scripts[i]; }
  /// A complex condition of the parts, in order.
  ComplexCondition Join(std::vector<SharedPtr<IConditionMkII>> const& parts, CCO const& options = CCO()) {
    // Starting from an empty Condition works because joining an empty operand with another gives
    // that other one back. The list must hold at least one part: with none, `all` has no condition
    // to dereference, so the cases without parts construct ComplexCondition directly from two null
    // pointers.
    Condition all;
    for (auto const& part : parts) all = all | Condition(part);
    // One part joined with the empty start is still the plain part and not a ComplexCondition, so
    // it has to leave before the static_cast below.
    if (parts.size() == 1) return ComplexCondition(parts[0], SharedPtr<IConditionMkII>(), options);
    auto const& joined = static_cast<ComplexCondition const&>(*all.GetICondition().Get());
    // operator| takes no options, so the joined condition is copied and passed as the first
    // operand of a new one that carries them. A complex operand contributes its parts rather than
    // itself, so the result has the same number of parts as the list.
    return ComplexCondition(SharedPtr<IConditionMkII>(new ComplexCondition(joined)), SharedPtr<IConditionMkII>(),
                            options);
  }
  // `blocking` and `refusal` belong to the caller and keep what an earlier call left in them, so a
  // test that reuses them resets them where the old content would matter.
  IConditionMkII::RectifyConditionResultEnum Rectify(
      ComplexCondition& condition, ConditionStateEnum state, FeaturePriority& blocking,
      SharedPtr<IConditionMkII>& refusal,
      IConditionMkII::RectifyConditionEnum how = IConditionMkII::RCE_RESPECT_PRIORITY) {
    return condition.AttemptToRectifyCondition(state, m_constraint, false, how, blocking, refusal);
  }
  std::vector<std::shared_ptr<Script>> m_scripts;
  ConstraintMkII m_constraint;
};

// The numbers are the states themselves: 0 is CSE_FALSE, 1 CSE_FALSE_AND_FIXED, 2 CSE_TRUE and 5
// CSE_INVALID. One part that merely holds weakens the whole, so {2, 3} gives 2 and only {3, 3}
// stays 3. A part that does not hold outweighs one that does, so {0, 2} gives 0.
TEST_F(ComplexConditionTest, HoldsOnlyWhenEveryPartHolds) {
  struct Case {
    std::vector<LONG> states;
    LONG expected;
  } const cases[] = {
      {{}, 3},  // no parts
      {{2, 3}, 2},    {{3, 3}, 3}, {{2, 4}, 4},
      {{3, 4}, 4},    {{0, 1}, 1},  // a strong "does not hold" makes the whole strong
      {{0, 2}, 0},    {{2, 9}, 1},  // a number outside the states counts as 1
      {{2, 5, 0}, 5},
  };
  for (Case const& c : cases) {
    std::vector<SharedPtr<IConditionMkII>> parts;
    for (LONG state : c.states) parts.push_back(Part("p", static_cast<ConditionStateEnum>(state)));
    ComplexCondition const all =
        parts.empty() ? ComplexCondition(SharedPtr<IConditionMkII>(), SharedPtr<IConditionMkII>(), CCO()) : Join(parts);
    EXPECT_EQ(all.GetParts().size(), c.states.size());
    EXPECT_EQ(all.EvaluateCondition(), c.expected) << c.states.size();
  }
  // The parts behind a 5 are not evaluated.
  m_log.clear();
  // Part b would hold, but the log shows a alone because the fold ends at the first invalid state.
  // That is also why {2, 5, 0} above gives 5 and not 0.
  Join({Part("a", CSE_INVALID), Part("b")}).EvaluateCondition();
  EXPECT_EQ(m_log, (std::vector<std::string>{"a: evaluate"}));
}

// A part that cannot be executed outweighs forced results and executable parts. Among forced
// results an unsupported feature outweighs unsupported values in either order, which is why that
// pair appears twice. With two different not-executable states the expected one is that of the
// earlier part.
TEST_F(ComplexConditionTest, FoldsExecutableStatesAndValueChanges) {
  using E = IConditionMkII::ConditionExecutableStateEnum;
  struct ExecutableCase {
    std::vector<E> states;
    E expected;
  } const executable[] = {
      {{}, IConditionMkII::CESE_EXECUTABLE},
      {{IConditionMkII::CESE_UNSUPPORTED_FEATURE_FORCES_RESULT, IConditionMkII::CESE_UNSUPPORTED_VALUES_FORCE_RESULT},
       IConditionMkII::CESE_UNSUPPORTED_FEATURE_FORCES_RESULT},
      {{IConditionMkII::CESE_UNSUPPORTED_VALUES_FORCE_RESULT, IConditionMkII::CESE_UNSUPPORTED_FEATURE_FORCES_RESULT},
       IConditionMkII::CESE_UNSUPPORTED_FEATURE_FORCES_RESULT},
      {{IConditionMkII::CESE_EXECUTABLE, IConditionMkII::CESE_UNSUPPORTED_VALUES_FORCE_RESULT},
       IConditionMkII::CESE_UNSUPPORTED_VALUES_FORCE_RESULT},
      {{IConditionMkII::CESE_EXECUTABLE, IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES,
        IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE},
       IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES},
  };
  for (ExecutableCase const& c : executable) {
    m_scripts.clear();
    std::vector<SharedPtr<IConditionMkII>> parts;
    for (E state : c.states) {
      parts.push_back(Part("p"));
      m_scripts.back()->executable = state;
    }
    ComplexCondition all =
        parts.empty() ? ComplexCondition(SharedPtr<IConditionMkII>(), SharedPtr<IConditionMkII>(), CCO()) : Join(parts);
    EXPECT_EQ(all.GetConditionExecutableState(), c.expected) << c.states.size();
  }
  using V = IConditionMkII::ValueChangeEnum;
  // CHANGED needs every part to be wholly changed: a single UNCHANGED or SOME_CHANGED beside it
  // turns the result into SOME_CHANGED, whatever the order.
  struct ChangeCase {
    std::vector<V> changes;
    V expected;
  } const changes[] = {
      {{IConditionMkII::VCE_CHANGED, IConditionMkII::VCE_UNCHANGED}, IConditionMkII::VCE_SOME_CHANGED},
      {{IConditionMkII::VCE_UNCHANGED, IConditionMkII::VCE_CHANGED}, IConditionMkII::VCE_SOME_CHANGED},
      {{IConditionMkII::VCE_CHANGED, IConditionMkII::VCE_CHANGED}, IConditionMkII::VCE_CHANGED},
      {{IConditionMkII::VCE_UNCHANGED, IConditionMkII::VCE_UNCHANGED}, IConditionMkII::VCE_UNCHANGED},
      {{IConditionMkII::VCE_SOME_CHANGED, IConditionMkII::VCE_CHANGED}, IConditionMkII::VCE_SOME_CHANGED},
  };
  for (ChangeCase const& c : changes) {
    std::vector<SharedPtr<IConditionMkII>> parts;
    for (V change : c.changes) {
      parts.push_back(Part("p"));
      m_scripts.back()->changed = change;
    }
    EXPECT_EQ(Join(parts).IsValueChanged(), c.expected);
  }
  // With no part to say otherwise the fold ends at CHANGED, not at UNCHANGED.
  EXPECT_EQ(ComplexCondition(SharedPtr<IConditionMkII>(), SharedPtr<IConditionMkII>(), CCO()).IsValueChanged(),
            IConditionMkII::VCE_CHANGED);
}

TEST_F(ComplexConditionTest, TheLowestPriorityIsTheFirstStrictlyLowestPart) {
  // Numbers: the greater is the lower priority.
  ComplexCondition const all = Join({Part("a", CSE_TRUE, 20), Part("b", CSE_TRUE, 30), Part("c", CSE_TRUE, 30)});
  // The value 30 cannot tell b from c, so the order among equals is checked further down through
  // the log.
  EXPECT_EQ(all.GetLowestPriority(), FeaturePriority(false, {30}));
  // The braces are needed: with parentheses, three arguments of the form T() would make this line
  // declare a function instead of an object.
  ComplexCondition const none{SharedPtr<IConditionMkII>(), SharedPtr<IConditionMkII>(), CCO()};
  EXPECT_FALSE(none.GetLowestPriority().IsInitialized());
  // Equal priorities: the first part is asked first.
  ComplexCondition tie = Join({Part("a", CSE_FALSE, 20), Part("b", CSE_FALSE, 20)});
  FeaturePriority blocking;
  SharedPtr<IConditionMkII> refusal;
  m_log.clear();
  EXPECT_EQ(Rectify(tie, CSE_TRUE, blocking, refusal), IConditionMkII::RCRE_DONE);
  // Only a is in the log: once the chosen part gives way the call is done, and b is not asked.
  EXPECT_EQ(m_log, (std::vector<std::string>{"a: rectify 2 mode 31"}));
}

TEST_F(ComplexConditionTest, ChangeAllRefusesAtOnceAndATargetChangesAllOrNothing) {
  ComplexCondition all = Join({Part("a"), Part("b")}, CCO(CCO::CHANGE_ALL));
  // The priority is preset to 7 so that the check after the call can tell an untouched value from
  // one that was cleared or overwritten.
  FeaturePriority blocking(false, {7});
  SharedPtr<IConditionMkII> refusal;
  m_log.clear();
  EXPECT_EQ(Rectify(all, CSE_TRUE, blocking, refusal), IConditionMkII::RCRE_FAILED);
  EXPECT_TRUE(m_log.empty());
  EXPECT_EQ(blocking, FeaturePriority(false, {7}));
  EXPECT_FALSE(refusal.Get());
  // Specialised as a target with the preference unset: change all; as a trigger: unchanged.
  std::vector<SharedPtr<FeatureInfo>> records;
  unsigned int index = 0;
  ComplexCondition target = Join({Part("a"), Part("b")});
  target.Specialize(m_constraint, records, index, false);
  // The pointer is null while the preference is unset, so this has to be an ASSERT: the next line
  // dereferences it.
  ASSERT_TRUE(target.GetComplexConditionOptions().GetChangePreferencePtr());
  EXPECT_EQ(*target.GetComplexConditionOptions().GetChangePreferencePtr(), CCO::CHANGE_ALL);
  ComplexCondition trigger = Join({Part("a"), Part("b")});
  trigger.Specialize(m_constraint, records, index, true);
  EXPECT_FALSE(trigger.GetComplexConditionOptions().GetChangePreferencePtr());
  ComplexCondition explicitLowest = Join({Part("a"), Part("b")}, CCO(CCO::CHANGE_LOWEST_PRIORITY));
  // Specialising a target fills in only a missing preference; one given explicitly stays.
  explicitLowest.Specialize(m_constraint, records, index, false);
  EXPECT_EQ(explicitLowest.GetComplexConditionOptions().GetChangePreferenceEnum(), CCO::CHANGE_LOWEST_PRIORITY);
}

// The caller passes RCE_FORCE, yet the parts see mode 31, the same as under RCE_RESPECT_PRIORITY
// elsewhere. With b at 30 and a at 20, b is the lowest and is asked for 0 instead of 1. Once b is
// immutable, a is the lowest and the only mutable part, and is asked for the unchanged 1.
TEST_F(ComplexConditionTest, PartsAreAskedWithMode31AndStrongFalseBecomesFalseForTwoMutableParts) {
  struct Case {
    bool secondImmutable;
    std::string asked;
  } const cases[] = {
      {false, "b: rectify 0 mode 31"},  // two mutable parts: only "does not hold" is asked
      {true, "a: rectify 1 mode 31"},   // one mutable part: the strong form stays
  };
  for (Case const& c : cases) {
    m_scripts.clear();
    SharedPtr<IConditionMkII> a = Part("a", CSE_TRUE, 20);
    SharedPtr<IConditionMkII> b = Part("b", CSE_TRUE, 30);
    if (c.secondImmutable) m_scripts[1]->lowest = FeaturePriority(true, {5});  // immutable ranks highest
    ComplexCondition all = Join({a, b});
    FeaturePriority blocking;
    SharedPtr<IConditionMkII> refusal;
    m_log.clear();
    EXPECT_EQ(Rectify(all, CSE_FALSE_AND_FIXED, blocking, refusal, IConditionMkII::RCE_FORCE),
              IConditionMkII::RCRE_DONE);
    EXPECT_EQ(m_log, (std::vector<std::string>{c.asked}));
  }
}

TEST_F(ComplexConditionTest, ARefusalRetriesByPriorityAndStopsAfterFiveRounds) {
  // A single part's refusal: 21, the refusal condition is the part.
  ComplexCondition single = Join({Part("a")});
  // Each request uses up one scripted refusal, which reports its priority; when the list is empty
  // the part gives way.
  ScriptOf(0).refusals = {FeaturePriority(false, {9})};
  FeaturePriority blocking;
  SharedPtr<IConditionMkII> refusal;
  EXPECT_EQ(Rectify(single, CSE_TRUE, blocking, refusal), IConditionMkII::RCRE_FAILED);
  // The refusal is the very part held by the condition, not a copy, so pointers are compared.
  EXPECT_EQ(refusal.Get(), single.GetParts()[0].Get());
  EXPECT_EQ(blocking, FeaturePriority(false, {9}));

  // b (lower) refuses, then gives way on the retry: done, and the caller's priority is cleared.
  m_scripts.clear();
  ComplexCondition two = Join({Part("a", CSE_TRUE, 20), Part("b", CSE_TRUE, 30)});
  // b refuses once with 40. The retry goes to b again, a is never asked, and the priority from the
  // first refusal must not remain in `blocking` after the success.
  ScriptOf(1).refusals = {FeaturePriority(false, {40})};
  blocking = FeaturePriority();
  refusal = SharedPtr<IConditionMkII>();
  m_log.clear();
  EXPECT_EQ(Rectify(two, CSE_TRUE, blocking, refusal), IConditionMkII::RCRE_DONE);
  EXPECT_EQ(m_log, (std::vector<std::string>{"b: rectify 2 mode 31", "b: rectify 2 mode 31"}));
  EXPECT_FALSE(blocking.IsInitialized());

  // A part that keeps refusing is asked five more times after its first refusal.
  m_scripts.clear();
  ComplexCondition stubborn = Join({Part("a", CSE_TRUE, 20), Part("b", CSE_TRUE, 30)});
  // Twenty refusals are more than the six requests can use up, so the failure comes from the limit
  // on rounds and not from the script.
  ScriptOf(1).refusals.assign(20, FeaturePriority(false, {10}));
  blocking = FeaturePriority();
  m_log.clear();
  EXPECT_EQ(Rectify(stubborn, CSE_TRUE, blocking, refusal), IConditionMkII::RCRE_FAILED);
  EXPECT_EQ(m_log.size(), 6u);
  EXPECT_EQ(refusal.Get(), stubborn.GetParts()[1].Get());

  // A part whose refusals keep lowering the priority still ends.
  m_scripts.clear();
  ComplexCondition lowering = Join({Part("a", CSE_TRUE, 20), Part("b", CSE_TRUE, 30)});
  // The numbers climb from 1000 to 1199, so each refusal reports a lower priority than the one
  // before. A limit that counted only rounds without such a change would not end this; kMaxRounds
  // bounds the total, with one more for the first request.
  for (std::uint32_t n = 1000; n < 1200; ++n) ScriptOf(1).refusals.push_back(FeaturePriority(false, {n}));
  blocking = FeaturePriority();
  m_log.clear();
  EXPECT_EQ(Rectify(lowering, CSE_TRUE, blocking, refusal), IConditionMkII::RCRE_FAILED);
  EXPECT_LE(m_log.size(), 1u + ComplexCondition::kMaxRounds);
}

TEST_F(ComplexConditionTest, EqualityAndCopies) {
  SharedPtr<IConditionMkII> a = Part("a");
  SharedPtr<IConditionMkII> b = Part("b");
  ComplexCondition const implicit(a, b, CCO());
  // An unset preference compares equal to CHANGE_LOWEST_PRIORITY. The order and the number of the
  // parts count too, as the next lines show.
  EXPECT_TRUE(implicit.IsEqual(ComplexCondition(a, b, CCO(CCO::CHANGE_LOWEST_PRIORITY))));
  EXPECT_FALSE(implicit.IsEqual(ComplexCondition(a, b, CCO(CCO::CHANGE_ALL))));
  EXPECT_FALSE(implicit.IsEqual(ComplexCondition(b, a, CCO())));
  EXPECT_FALSE(implicit.IsEqual(ComplexCondition(a, SharedPtr<IConditionMkII>(), CCO())));
  EXPECT_FALSE(implicit.IsEqual(*a.Get()));
  SharedPtr<IConditionMkII> const clone = implicit.Clone();
  // Clone shares the parts with the source, while CloneToPreSpecializeState below creates new
  // ones, so only the second result is independent of the parts of the source.
  EXPECT_EQ(static_cast<ComplexCondition&>(*clone.Get()).GetParts()[0].Get(), a.Get());
  SharedPtr<IConditionMkII> const fresh = implicit.CloneToPreSpecializeState();
  EXPECT_NE(static_cast<ComplexCondition&>(*fresh.Get()).GetParts()[0].Get(), a.Get());
  std::vector<SharedPtr<DriverStateResult>> results;
  implicit.GetDriverStateResults(results);
  EXPECT_TRUE(results.empty());
  // The exported constructor from condition objects clones the plain operands.
  ComplexCondition const cloned(*a.Get(), implicit, CCO());
  // The plain operand gives one part and `implicit` its two, which makes three.
  ASSERT_EQ(cloned.GetParts().size(), 3u);
  EXPECT_NE(cloned.GetParts()[0].Get(), a.Get());
  EXPECT_EQ(cloned.GetParts()[1].Get(), a.Get());  // a complex operand's parts are shared
}

TEST_F(ComplexConditionTest, OrJoinsConditionsIntoOneThatSharesItsParts) {
  SharedPtr<IConditionMkII> a = Part("a"), b = Part("b"), c = Part("c");
  Condition const ab = Condition(a) | Condition(b);
  Condition const abc = ab | Condition(c);
  auto const& parts = static_cast<ComplexCondition const&>(*abc.GetICondition().Get()).GetParts();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].Get(), a.Get());
  EXPECT_EQ(parts[1].Get(), b.Get());
  EXPECT_EQ(parts[2].Get(), c.Get());
  // Joining c onto ab builds a new condition: ab still has its own two parts.
  EXPECT_EQ(static_cast<ComplexCondition const&>(*ab.GetICondition().Get()).GetParts().size(), 2u);
  // An empty operand gives the other; two empty ones give an empty condition.
  EXPECT_EQ((Condition() | Condition(a)).GetICondition().Get(), a.Get());
  EXPECT_EQ((Condition(a) | Condition()).GetICondition().Get(), a.Get());
  EXPECT_FALSE((Condition() | Condition()).GetICondition().Get());
  // The join holds only when all of its parts hold.
  m_scripts[1]->state = CSE_FALSE;
  // b is switched after the join, and the result follows because the parts are evaluated on each
  // call.
  EXPECT_EQ(abc.GetICondition()->EvaluateCondition(), CSE_FALSE);
  m_scripts[1]->state = CSE_TRUE;
  EXPECT_EQ(abc.GetICondition()->EvaluateCondition(), CSE_TRUE);
}

}  // namespace
