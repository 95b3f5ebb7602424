// First-generation constraints over the in-memory host, added through AddConstraint: the force
// rule with and without reverse, its one-way variant, the disable kinds and invalid combinations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConstraintDisableFeature.h"
#include "ConstraintForceSelection.h"
#include "ConstraintForceSelectionUsabilityUnidirection.h"
#include "ConstraintInvalidCombination.h"
#include "FeatureSelection.h"
#include "FeatureSelectionCombination.h"
#include "FirstGenTestHost.h"
#include "StateInfoManager.h"

using namespace first_gen_test;

namespace {

std::unique_ptr<IDriverStateResult> Is(FeatureIdWithContext const& setting, LONG value) {
  return std::make_unique<FeatureSelection>(setting, Opt(value), IDriverStateResult::OPERATOR_EQUAL, CXString(),
                                            nullptr, nullptr, 0);
}

Constraint& Add(ConstraintEngine& engine, std::unique_ptr<Constraint> constraint) {
  Constraint& added = *constraint;
  std::unique_ptr<IConstraint> owned(constraint.release());
  engine.AddConstraint(owned);
  return added;
}

std::unique_ptr<Constraint> Force(FeatureIdWithContext const& condition, LONG conditionValue,
                                  FeatureIdWithContext const& selection, LONG selectionValue) {
  auto c = Is(condition, conditionValue);
  auto s = Is(selection, selectionValue);
  return std::make_unique<ConstraintForceSelection>(c, s, CXString(u"forced"), false, false, false, 0, false, false,
                                                    SharedPtr<IConstraintMsgRequest>(), false,
                                                    ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE);
}

/// Notes the user's change and runs the host's two processing calls.
void UserChanges(FirstGenWorld& world, FeatureIdWithContext const& setting, LONG value, bool hostInitialized = true) {
  world.host->Set(setting, Opt(value));
  world.engine.NoteFeatureChange(setting, true);
  world.engine.ResetValuesChanged();
  world.engine.ProcessFeatureChanges(hostInitialized, false);
  world.engine.ProcessFeatureChanges(hostInitialized, true);
}

}  // namespace

// While media is A, media-alt must be B: a change of media makes media-alt B; a change of
// media-alt away from B makes media leave A; with reverse the sides swap.
TEST(FirstGenConstraintForce, ForceRuleBothSidesAndReverse) {
  FirstGenWorld world;
  world.host->Set(world.media, Opt(kB));
  Constraint& force = Add(world.engine, Force(world.media, kA, world.alt, kB));
  UserChanges(world, world.media, kA);
  EXPECT_EQ(Text(world.host->Value(world.alt)), "6002");
  EXPECT_EQ(Text(world.host->Value(world.media)), "6001");

  world.host->log.clear();
  UserChanges(world, world.alt, kC);
  EXPECT_NE(Text(world.host->Value(world.media)), "6001");  // the condition was made false
  EXPECT_EQ(Text(world.host->Value(world.alt)), "6003");

  // Reverse: a change on the condition's side is treated as one on the selection's side, so the
  // condition (media, the changed setting) is what changes.
  FirstGenWorld reverse;
  Constraint& swapped = Add(reverse.engine, Force(reverse.media, kA, reverse.alt, kB));
  EXPECT_TRUE(swapped.Evaluate(reverse.media, reverse.engine, true, 0, true));
  EXPECT_NE(Text(reverse.host->Value(reverse.media)), "6001");
  EXPECT_EQ(Text(reverse.host->Value(reverse.alt)), "6001");
  (void)force;
}

// The one-way force: nothing before the host is initialised, never the condition made false,
// nothing on the selection's side, always success.
TEST(FirstGenConstraintForce, UnidirectionalVariant) {
  FirstGenWorld world;
  auto c = Is(world.media, kA);
  auto s = Is(world.alt, kB);
  Constraint& oneWay = Add(world.engine, std::make_unique<ConstraintForceSelectionUsabilityUnidirection>(c, s));
  EXPECT_TRUE(oneWay.IsUnidirectional());
  EXPECT_TRUE(oneWay.disablesNothing);
  EXPECT_TRUE(oneWay.Evaluate(world.media, world.engine, false, 0, false));
  EXPECT_TRUE(world.host->Lines("try").empty());
  EXPECT_TRUE(oneWay.Evaluate(world.alt, world.engine, true, 1, false));  // the selection's side
  EXPECT_TRUE(world.host->Lines("try").empty());
  // The selection refused: still success, and media keeps A.
  world.host->accepts = [&](SettingIdWithContext const& s, AttributeValue const*) { return !s.IsEqual(world.alt); };
  EXPECT_TRUE(oneWay.Evaluate(world.media, world.engine, true, 0, false));
  EXPECT_EQ(Text(world.host->Value(world.media)), "6001");
  EXPECT_EQ(world.host->Lines("try"), (std::vector<std::string>{"try 7 6002"}));
}

// The disable kinds, while media is A, on media-type.
TEST(FirstGenConstraintDisable, KindsZeroToFour) {
  struct Case {
    LONG kind;
    bool disabled;
    bool cleared;
    bool hidden;
    bool tracked;
    LONG priority;
  };
  Case const cases[] = {
      {0, true, false, false, false, 2}, {2, true, true, false, false, 2}, {3, true, false, true, false, 2},
      {4, false, false, false, true, 1},
  };
  for (Case const& c : cases) {
    FirstGenWorld world;
    auto condition = Is(world.media, kA);
    Constraint& disable = Add(world.engine, std::make_unique<ConstraintDisableFeature>(
                                                condition, std::vector<FeatureIdWithContext>{world.type},
                                                CXString(u"Not with this media."), c.kind, 0, false,
                                                SharedPtr<IConstraintMsgRequest>(), false));
    EXPECT_EQ(disable.GetPriority(), c.priority);
    world.engine.NoteFeatureChange(world.media, false);
    world.engine.ProcessFeatureChanges(true, false);
    SharedPtr<InterpretedState> state = world.engine.GetStateInfoManager().Get()->GetInterpretedState(world.type);
    EXPECT_EQ(state.Get()->IsDisabled(), c.disabled) << c.kind;
    EXPECT_EQ(state.Get()->IsCleared(), c.cleared) << c.kind;
    EXPECT_EQ(state.Get()->IsHidden(), c.hidden) << c.kind;
    EXPECT_EQ(Utf8(state.Get()->GetInfoBtnMsg()), c.disabled ? "Not with this media." : "") << c.kind;
    EXPECT_EQ(world.engine.IsOptionValueChanged(world.type), c.tracked) << c.kind;
    EXPECT_EQ(world.host->Lines("notify-feature"), (std::vector<std::string>{"notify-feature 9"})) << c.kind;

    // The condition no longer holds: the record goes and the host hears of it again.
    world.host->Set(world.media, Opt(kB));
    world.engine.NoteFeatureChange(world.media, false);
    world.engine.ProcessFeatureChanges(true, false);
    EXPECT_FALSE(world.engine.GetStateInfoManager().Get()->GetInterpretedState(world.type).Get()->IsDisabled());
    EXPECT_EQ(world.host->Lines("notify-feature").size(), 2u) << c.kind;
  }
}

// Kind 1 disables every option value of the target after making it unspecified, and names the
// target among its settings; without supported values it leaves the target alone.
TEST(FirstGenConstraintDisable, ValuesOnly) {
  FirstGenWorld world;
  auto condition = Is(world.media, kA);
  Constraint& disable = Add(world.engine, std::make_unique<ConstraintDisableFeature>(
                                              condition, std::vector<FeatureIdWithContext>{world.type}, CXString(), 1,
                                              0, false, SharedPtr<IConstraintMsgRequest>(), false));
  std::vector<SettingIdWithContext const*> settings = disable.GetParticipatingSettings(0);
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_TRUE(settings[1]->IsEqual(world.type));
  world.engine.NoteFeatureChange(world.media, false);
  world.engine.ProcessFeatureChanges(true, false);
  EXPECT_EQ(world.host->Lines("try"), (std::vector<std::string>{"try 9 5001"}));
  std::vector<InterpretedState> states;
  world.engine.GetStateInfoManager().Get()->GetValueStates(world.type, std::vector<ValueId>{ValueId(V(kA)), ValueId(V(kB)), ValueId(V(kC)), ValueId(V(kD))}, states, false,
                                                            nullptr, nullptr);
  ASSERT_EQ(states.size(), 4u);
  for (InterpretedState const& state : states) EXPECT_TRUE(state.IsDisabled());

  FirstGenWorld bare;
  bare.host->supported.erase(bare.type);
  auto again = Is(bare.media, kA);
  Add(bare.engine, std::make_unique<ConstraintDisableFeature>(again, std::vector<FeatureIdWithContext>{bare.type},
                                                              CXString(), 1, 0, false,
                                                              SharedPtr<IConstraintMsgRequest>(), false));
  bare.engine.NoteFeatureChange(bare.media, false);
  bare.engine.ProcessFeatureChanges(true, false);
  EXPECT_TRUE(bare.host->Lines("try").empty());
}

// An invalid combination that holds is made false by changing the setting that did not change;
// one outside the restrictions succeeds without a try.
TEST(FirstGenConstraintInvalidCombination, MadeFalseAndNotApplicable) {
  FirstGenWorld world;
  auto first = Is(world.media, kA);
  auto second = Is(world.alt, kA);
  std::unique_ptr<IDriverStateResult> both =
      std::make_unique<FeatureSelectionCombination>(first, second, IDriverStateResult::LOGICAL_AND);
  Constraint& invalid = Add(world.engine, std::make_unique<ConstraintInvalidCombination>(
                                              both, CXString(u"Not both."), false, false, false, 0, false));
  UserChanges(world, world.media, kA);
  EXPECT_EQ(Text(world.host->Value(world.media)), "6001");
  EXPECT_NE(Text(world.host->Value(world.alt)), "6001");

  world.host->log.clear();
  world.host->Set(world.alt, Opt(kA));
  world.host->SetFeatureRestrictions({world.type});
  EXPECT_TRUE(invalid.Evaluate(world.media, world.engine, true, 0, false));
  EXPECT_TRUE(world.host->Lines("try").empty());
}
