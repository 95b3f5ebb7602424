// First-generation state information: key order, filing twice and replacing, rank filtering and
// messages of interpreted states, aliases, and the roll-back of a setting per syntax.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Constraint.h"
#include "FeatureSelection.h"
#include "FirstGenTestHost.h"
#include "StateInfoKey.h"
#include "StateInfoManager.h"

using namespace first_gen_test;

namespace {

class PlainConstraint : public Constraint {
 public:
  explicit PlainConstraint(char16_t const* text, bool regardless = false, bool preventsRollback = false)
      : Constraint(CXString(text), false, regardless, false, 0, {}, false, preventsRollback, false,
                   ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE) {}
  std::vector<SettingIdWithContext const*> GetParticipatingSettings(LONG) override { return {}; }
  bool Evaluate(SettingIdWithContext const&, ConstraintEngine&, bool, LONG, bool) override { return true; }
};

SharedPtr<ConstraintRecord> Record(Constraint& constraint, DriverStateResult const* result, LONG rank,
                                   FeatureIdWithContext const& setting, bool mustHold = true) {
  RectificationReasonMap reasons;
  reasons.emplace(rank, RectificationReason{result, {}, mustHold, {setting}});
  return SharedPtr<ConstraintRecord>(new ConstraintRecord(&constraint, std::move(reasons)));
}

}  // namespace

TEST(FirstGenStateInfoKeys, OrderEqualityAndDisplay) {
  FirstGenModel model;
  FeatureStateInfoKey const media(F(kMedia));
  OptionStateInfoKey const mediaA(F(kMedia), ValueId(V(kA)));
  OptionStateInfoKey const mediaB(F(kMedia), ValueId(V(kB)));
  FeatureStateInfoKey const alt(F(kAlt));
  OptionStateInfoKey const altA(F(kAlt), ValueId(V(kA)));
  std::vector<StateInfoKey const*> const sorted{&media, &mediaA, &mediaB, &alt, &altA};
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    for (std::size_t j = 0; j < sorted.size(); ++j) {
      EXPECT_EQ(sorted[i]->LessThan(*sorted[j]), i < j) << i << " " << j;
      EXPECT_EQ(sorted[i]->IsEqual(*sorted[j]), i == j) << i << " " << j;
    }
  }
  EXPECT_FALSE(altA.LessThan(mediaB));  // different features compare by feature only, not by value
  EXPECT_TRUE(mediaB.LessThan(FeatureStateInfoKey(F(kAlt))));
  EXPECT_TRUE(media.IsEqual(FeatureStateInfoKey(F(kMedia))));
  std::string const dump = Utf8(mediaA.GetDumpDisplayString(true));
  EXPECT_EQ(dump.rfind("OptionStateInfoKey:  ", 0), 0u);
  EXPECT_NE(dump.find(" and ValueId: "), std::string::npos);
  EXPECT_EQ(Utf8(media.GetDumpDisplayString(true)).rfind("FeatureStateInfoKey: ", 0), 0u);
  // A passcode's value never shows in a key's dump.
  OptionStateInfoKey const secret(F(kPasscode), ValueId(V(kA)));
  EXPECT_NE(Utf8(secret.GetDumpDisplayString(true)).find("(hidden)"), std::string::npos);
}

// Filing the same record twice notifies once; another record of the constraint replaces it;
// 5001 notifies the unspecified state, any other value the option state.
TEST(FirstGenStateInfoFiling, TwiceReplacementAndNotifications) {
  FirstGenWorld world;
  StateInfoManager& manager = *world.engine.GetStateInfoManager().Get();
  PlainConstraint constraint(u"one");
  FeatureSelection reason(world.media, Opt(kA), IDriverStateResult::OPERATOR_EQUAL, CXString(), nullptr, nullptr, 0);
  SharedPtr<ConstraintRecord> record = Record(constraint, &reason, 0, world.media);
  manager.RecordFeatureState(world.type, record);
  manager.RecordFeatureState(world.type, Record(constraint, &reason, 0, world.media));
  EXPECT_EQ(world.host->Lines("notify-feature").size(), 1u);
  manager.RecordFeatureState(world.type, Record(constraint, &reason, 1, world.media));
  EXPECT_EQ(world.host->Lines("notify-feature").size(), 2u);
  std::vector<SharedPtr<ConstraintRecord>> records = manager.GetFeatureRecords(world.type);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.front().Get()->GetMaximumRank(), 1);

  manager.RecordValueState(world.type, ValueId(V(kNone)), record);
  manager.RecordValueState(world.type, ValueId(V(kB)), record);
  EXPECT_EQ(world.host->Lines("notify-unspecified"), (std::vector<std::string>{"notify-unspecified 9"}));
  EXPECT_EQ(world.host->Lines("notify-option"), (std::vector<std::string>{"notify-option 9"}));
  EXPECT_EQ(manager.GetValueRecords(world.type, ValueId(V(kB))).size(), 1u);
  EXPECT_TRUE(manager.GetValueRecords(world.type, ValueId(V(kC))).empty());
}

// A restriction whose rank is not below the setting's own is ignored unless it disables
// regardless of priority; one text is shown once, two are set apart by an empty line.
TEST(FirstGenStateInfoStates, RankFilteringAndMessages) {
  FirstGenWorld world;
  StateInfoManager& manager = *world.engine.GetStateInfoManager().Get();
  LONG const own = world.engine.GetChangeProcessingRank(world.type);  // 4
  PlainConstraint weak(u"weak"), strong(u"same"), again(u"same"), other(u"other"), always(u"always", true);
  manager.RecordFeatureState(world.type, Record(weak, nullptr, own, world.media));
  SharedPtr<InterpretedState> state = manager.GetInterpretedState(world.type);
  EXPECT_FALSE(state.Get()->IsDisabled());
  EXPECT_EQ(state.Get()->GetMaxConstrainingFeatPriority(), InterpretedState::kNoConstrainingPriority);

  manager.RecordFeatureState(world.type, Record(strong, nullptr, 2, world.media));
  manager.RecordFeatureState(world.type, Record(again, nullptr, 3, world.media));
  manager.RecordFeatureState(world.type, Record(other, nullptr, 3, world.alt));
  manager.RecordFeatureState(world.type, Record(always, nullptr, 100, world.alt));
  state = manager.GetInterpretedState(world.type);
  EXPECT_TRUE(state.Get()->IsDisabled());
  EXPECT_EQ(state.Get()->GetMaxConstrainingFeatPriority(), 2);
  std::string const message = Utf8(state.Get()->GetInfoBtnMsg());
  // The texts come in the order of the records, which follows the constraints' addresses.
  std::vector<std::string> texts;
  for (std::size_t start = 0;;) {
    std::size_t const end = message.find("\n\n", start);
    texts.push_back(message.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"always", "other", "same"})) << message;

  // Value states: an unrestricted candidate makes the answer 10000000.
  std::vector<InterpretedState> states;
  manager.RecordValueState(world.type, ValueId(V(kB)), Record(strong, nullptr, 2, world.media));
  EXPECT_EQ(manager.GetValueStates(world.type, {ValueId(V(kB))}, states, true, nullptr, nullptr), 2);
  EXPECT_EQ(manager.GetValueStates(world.type, {ValueId(V(kB)), ValueId(V(kC))}, states, false, nullptr, nullptr),
            InterpretedState::kNoConstrainingPriority);
  EXPECT_EQ(manager.GetValueStates(world.type, {}, states, false, nullptr, nullptr), 0);
  EXPECT_TRUE(states.empty());
  EXPECT_FALSE(manager.GetUnspecifiedInterpretedState(world.type).Get()->IsDisabled());
}

// The choice of full or short messages is asked once, when the first message is made; full
// messages fall back on the reasons' texts where the constraint has none of its own.
TEST(FirstGenStateInfoStates, FullMessagesChosenWhenFirstNeeded) {
  for (bool const full : {false, true}) {
    FirstGenWorld world;
    int asked = 0;
    StateInfoManager manager(&world.engine, [&asked, full] {
      ++asked;
      return full;
    });
    PlainConstraint silent(u"");
    FeatureSelection reason(world.media, Opt(kA), IDriverStateResult::OPERATOR_EQUAL, CXString(), nullptr, nullptr, 0);
    manager.RecordFeatureState(world.type, Record(silent, &reason, 2, world.media));
    EXPECT_EQ(asked, 0);
    std::string const first = Utf8(manager.GetInterpretedState(world.type).Get()->GetInfoBtnMsg());
    std::string const second = Utf8(manager.GetInterpretedState(world.type).Get()->GetInfoBtnMsg());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(first, second);
    std::string const reasonText = Utf8(reason.GetMessageText());
    ASSERT_FALSE(reasonText.empty());
    EXPECT_EQ(first, full ? reasonText + "\n" : std::string());
  }
}

// A record whose reason no longer holds is dropped when its constraint reports the change; when
// nothing restricts the setting any more, it returns to the value noted for the user's change,
// per syntax.
TEST(FirstGenStateInfoRollBack, PerSyntax) {
  struct Case {
    char const* name;
    LONG feature;
    std::function<std::unique_ptr<AttributeValue>()> noted;
    bool optionKey;
    bool preventsRollback;
    std::vector<std::string> tries;
  };
  std::vector<Case> const cases = {
      {"option feature", kType, [] { return Opt(kB); }, false, false, {"try 9 6002"}},
      {"option feature, no roll-back", kType, [] { return Opt(kB); }, false, true, {}},
      {"integer feature", kCopies, [] { return Int(3); }, false, false, {"try 5 3"}},
      {"boolean feature", kFlag, [] { return Bool(true); }, false, false, {"try 8 true"}},
      {"list of collections: nothing", kCovers, [] { return Opt(kA); }, false, false, {}},
      {"option key of the noted value", kType, [] { return Opt(kB); }, true, false, {"try 9 6002"}},
  };
  for (Case const& c : cases) {
    FirstGenWorld world;
    FeatureIdWithContext const setting = Path({c.feature});
    world.host->Set(setting, c.noted());
    world.engine.NoteFeatureChange(setting, true);
    StateInfoManager& manager = *world.engine.GetStateInfoManager().Get();
    PlainConstraint constraint(u"c", false, c.preventsRollback);
    FeatureSelection reason(world.media, Opt(kA), IDriverStateResult::OPERATOR_EQUAL, CXString(), nullptr, nullptr,
                            0);
    SharedPtr<ConstraintRecord> record = Record(constraint, &reason, 2, world.media);
    if (c.optionKey) {
      manager.RecordValueState(setting, ValueId(V(kB)), record);
    } else {
      manager.RecordFeatureState(setting, record);
    }
    world.host->log.clear();
    bool applied = false;
    manager.UpdateForConstraint(constraint, world.media, nullptr, applied);
    EXPECT_FALSE(applied) << c.name;  // media is still A: the reason holds
    world.host->Set(world.media, Opt(kC));
    manager.UpdateForConstraint(constraint, world.media, nullptr, applied);
    EXPECT_TRUE(applied) << c.name;
    EXPECT_TRUE(manager.GetFeatureRecords(setting).empty()) << c.name;
    EXPECT_EQ(world.host->Lines("try"), c.tries) << c.name;
  }
}

// Aliases mirror a value's restriction on another feature's value; an alias setting keeps its
// first pair.
TEST(FirstGenStateInfoAliases, MirroredAndFirstPairKept) {
  FirstGenWorld world;
  StateInfoManager& manager = *world.engine.GetStateInfoManager().Get();
  world.engine.AddOptionConstrAlias(world.media, ValueId(V(kA)), world.alt, ValueId(V(kB)));
  world.engine.AddOptionConstrAlias(world.media, ValueId(V(kA)), world.alt, ValueId(V(kC)));
  PlainConstraint constraint(u"c");
  manager.RecordValueState(world.media, ValueId(V(kA)), Record(constraint, nullptr, 0, world.type));
  EXPECT_EQ(manager.GetValueRecords(world.alt, ValueId(V(kB))).size(), 1u);
  EXPECT_TRUE(manager.GetValueRecords(world.alt, ValueId(V(kC))).empty());
  EXPECT_EQ(manager.GetValueRecords(world.media, ValueId(V(kA))).size(), 1u);
}

// A host that files further records of the same constraint while the manager asks it for values
// (during the walk over the constraint's records) leaves the walk sound.
TEST(FirstGenStateInfoRollBack, HostFilingRecordsDuringTheWalk) {
  FirstGenWorld world;
  StateInfoManager& manager = *world.engine.GetStateInfoManager().Get();
  PlainConstraint constraint(u"c");
  FeatureSelection reason(world.media, Opt(kA), IDriverStateResult::OPERATOR_EQUAL, CXString(), nullptr, nullptr, 0);
  for (LONG value : {kA, kB, kC}) {
    manager.RecordValueState(world.type, ValueId(V(value)), Record(constraint, &reason, 2, world.media));
  }
  int filed = 0;
  world.host->onGetCurrentValue = [&] {
    if (filed >= 50) return;
    ++filed;
    manager.RecordValueState(world.alt, ValueId(V(kD)), Record(constraint, &reason, filed, world.media));
  };
  world.host->Set(world.media, Opt(kB));
  bool applied = false;
  manager.UpdateForConstraint(constraint, world.media, nullptr, applied);
  world.host->onGetCurrentValue = nullptr;
  EXPECT_TRUE(applied);
  EXPECT_TRUE(manager.GetValueRecords(world.type, ValueId(V(kA))).empty());
  EXPECT_TRUE(manager.GetValueRecords(world.alt, ValueId(V(kD))).empty());  // obsolete as well: media left A
}

// Whether full messages are shown is asked when a message is first put together, once: a model
// that never shows a message never reads the user's setting.
TEST(FirstGenStateInfoStates, FullMessageSettingAskedOnceWhenFirstNeeded) {
  FirstGenWorld world;
  int asked = 0;
  StateInfoManager manager(&world.engine, [&asked] {
    ++asked;
    return false;
  });
  PlainConstraint strong(u"strong");
  manager.RecordFeatureState(world.type, Record(strong, nullptr, 2, world.media));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Utf8(manager.GetInterpretedState(world.type).Get()->GetInfoBtnMsg()), "strong");
  EXPECT_EQ(asked, 1);
  std::vector<InterpretedState> states;
  manager.RecordValueState(world.type, ValueId(V(kB)), Record(strong, nullptr, 2, world.media));
  EXPECT_EQ(manager.GetValueStates(world.type, {ValueId(V(kB))}, states, true, nullptr, nullptr), 2);
  EXPECT_EQ(manager.GetInterpretedState(world.type).Get()->GetInfoBtnMsg().IsEmpty(), false);
  EXPECT_EQ(asked, 1);
}
