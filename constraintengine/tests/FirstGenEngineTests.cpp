// The first-generation engine over the in-memory host: processing ranks and the order of
// examination, the two passes, the stop after a successful reverse evaluation, the value
// candidates ApplyFeatureValue tries per syntax, and the engine's small tables.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Constraint.h"
#include "DimensionValue.h"
#include "FirstGenTestHost.h"
#include "IConstraintMsgGenerator.h"

using namespace first_gen_test;

namespace {

/// A constraint on every setting (the root feature) that logs its evaluations and answers as
/// scripted: forward and reverse.
class LoggingConstraint : public Constraint {
 public:
  // The log is taken by reference, so the vector must outlive the constraint, which the engine
  // destroys at its own end. With the defaults a constraint covers the root feature, has priority
  // 2 and answers true going forward, so no reverse evaluation follows.
  LoggingConstraint(std::string name, std::vector<std::string>& log, LONG priority = 2, bool forward = true,
                    bool reverse = false, FeatureIdWithContext setting = Path({FeatureId::kWildcardFeature}))
      : Constraint(CXString(), false, false, false, 0, {}, false, false, false,
                   ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_NONE),
        m_name(std::move(name)),
        m_log(log),
        m_priority(priority),
        m_forward(forward),
        m_reverse(reverse),
        m_setting(std::move(setting)) {}
  // Hands out the address of a member, so the pointer holds as long as the constraint does. Role 1
  // gets an empty list, which is why the expected logs hold role 0 entries alone.
  std::vector<SettingIdWithContext const*> GetParticipatingSettings(LONG role) override {
    if (role == 0) return {&m_setting};
    return {};
  }
  bool Evaluate(SettingIdWithContext const& changed, ConstraintEngine& engine, bool, LONG role,
                bool reverse) override {
    // Written before the callback runs, so the entry stands ahead of anything the callback sets
    // off. A constraint named "first" examined in reverse for media logs "first reverse 6 role 0";
    // going forward it logs "first 6 role 0".
    m_log.push_back(m_name + (reverse ? " reverse " : " ") + Text(changed) + " role " + std::to_string(role));
    // Calling an empty std::function throws, so constraints without a callback must skip this
    // step.
    if (onEvaluate) onEvaluate(engine);
    return reverse ? m_reverse : m_forward;
  }
  LONG GetPriority() const override { return m_priority; }
  // Set this before handing the constraint to the engine: Add moves the ownership away and the
  // test keeps no pointer to it.
  std::function<void(ConstraintEngine&)> onEvaluate;

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
  LONG m_priority;
  bool m_forward, m_reverse;
  FeatureIdWithContext m_setting;
};

// AddConstraint takes a reference to a unique_ptr<IConstraint>, which a unique_ptr<Constraint>
// cannot bind to, so the ownership first moves into a pointer of the base type. The check
// afterwards proves that the engine emptied that pointer and now owns the constraint.
void Add(ConstraintEngine& engine, std::unique_ptr<Constraint> constraint) {
  std::unique_ptr<IConstraint> owned(constraint.release());
  engine.AddConstraint(owned);
  EXPECT_FALSE(owned);
}

}  // namespace

// Immutable settings come first, locked ones next, then the job's by order number, the job's
// without a number, and the special pages'.
TEST(FirstGenEngineRanks, ProcessingRankOrder) {
  FirstGenWorld world;
  FeatureIdWithContext const frontMedia = Path({kFront, kMedia});
  FeatureIdWithContext const unordered = Path({kPasscode});
  world.host->immutable.insert(world.flag);
  world.host->locked.insert(world.copies);
  struct Case {
    FeatureIdWithContext setting;
    LONG rank;
  };
  // Media and type get 2 and 4: ranks 0 and 1 belong to immutable and locked settings, so a
  // numbered setting's rank is its zero-based place in the order plus 2. The passcode path has no
  // number and falls back to 1000000, and media below the front page lands behind it at 1000002.
  Case const cases[] = {
      {world.flag, 0}, {world.copies, 1}, {world.media, 2}, {world.type, 4},
      {unordered, 1000000}, {frontMedia, 1000002},
  };
  for (Case const& c : cases) EXPECT_EQ(world.engine.GetChangeProcessingRank(c.setting), c.rank) << Text(c.setting);
  EXPECT_EQ(world.host->orderLoads, 1);  // the order is loaded on the first rank only

  std::vector<std::string> log;
  Add(world.engine, std::make_unique<LoggingConstraint>("c", log));
  // The changes are noted from the highest rank to the lowest, the reverse of the expected
  // examination, so a log in the right order can come only from the ranks and not from the order
  // of noting.
  for (FeatureIdWithContext const& setting : {frontMedia, unordered, world.type, world.media, world.copies, world.flag}) {
    world.engine.NoteFeatureChange(setting, false);
  }
  world.engine.ProcessFeatureChanges(true, false);
  // Text shows just the last feature of a path, so media and the front page's media both read "6".
  // They are told apart by position alone: third for the job's setting, last for the special
  // page's.
  EXPECT_EQ(log, (std::vector<std::string>{"c 8 role 0", "c 5 role 0", "c 6 role 0", "c 9 role 0", "c 638 role 0",
                                           "c 6 role 0"}));
}

// Pass 1 examines every setting before pass 2; a successful reverse evaluation ends the
// setting's examination in that pass (later constraints, and role 1, are skipped) but not in the
// other pass; settings noted during the passes are dropped.
TEST(FirstGenEngineProcessing, PassesReverseStopAndDroppedNotes) {
  FirstGenWorld world;
  std::vector<std::string> log;
  // Added ahead of the priority 1 constraints and still expected after them: the priority picks
  // the pass, and the order of adding counts only within a pass.
  Add(world.engine, std::make_unique<LoggingConstraint>("second", log, 2));
  // The forward answer false makes the engine ask again in reverse, and the answer true there ends
  // pass 1 for the setting. That is why "later", with the same priority but added afterwards,
  // appears nowhere in the log.
  Add(world.engine, std::make_unique<LoggingConstraint>("first", log, 1, false, true));
  Add(world.engine, std::make_unique<LoggingConstraint>("later", log, 1));
  auto noting = std::make_unique<LoggingConstraint>("noting", log, 2, true, false, world.media);
  // Notes a new change while the engine is working through its own list. Had the note been kept,
  // the root constraints would log an entry with "9", the feature of media-type, now or in the
  // next run.
  noting->onEvaluate = [&](ConstraintEngine& engine) { engine.NoteFeatureChange(world.type, false); };
  Add(world.engine, std::move(noting));
  // Alt is noted first, but media has the lower rank and is examined first in both passes.
  world.engine.NoteFeatureChange(world.alt, false);
  world.engine.NoteFeatureChange(world.media, false);
  world.engine.ProcessFeatureChanges(true, false);
  EXPECT_EQ(log, (std::vector<std::string>{"first 6 role 0", "first reverse 6 role 0", "first 7 role 0",
                                           "first reverse 7 role 0", "second 6 role 0", "noting 6 role 0",
                                           "second 7 role 0"}));
  log.clear();
  world.engine.ProcessFeatureChanges(true, false);  // media-type, noted during the passes, is gone
  EXPECT_TRUE(log.empty());

  // A reverse evaluation that fails goes on with the next constraint.
  FirstGenWorld other;
  std::vector<std::string> trail;
  // Both constraints have priority 2 and cover the root feature, so they run in the same pass in
  // the order of adding. The first one fails both ways, which must not keep the second from its
  // turn.
  Add(other.engine, std::make_unique<LoggingConstraint>("failing", trail, 2, false, false));
  Add(other.engine, std::make_unique<LoggingConstraint>("next", trail, 2));
  other.engine.NoteFeatureChange(other.media, false);
  other.engine.ProcessFeatureChanges(true, false);
  EXPECT_EQ(trail, (std::vector<std::string>{"failing 6 role 0", "failing reverse 6 role 0", "next 6 role 0"}));
}

// The candidates ApplyFeatureValue tries, per syntax and comparison, when the host accepts none.
TEST(FirstGenEngineValues, CandidateSequencesPerSyntax) {
  using IDR = IDriverStateResult;
  // The values are given as functions that make them. A vector filled from a braced list copies
  // its elements, and a struct holding a unique_ptr could not be copied; each round of the loop
  // calls the functions to get fresh values.
  struct Case {
    char const* name;
    LONG feature;
    std::function<std::unique_ptr<AttributeValue>()> reference;
    IDR::OperatorComparisonEnum comparison;
    std::function<std::unique_ptr<AttributeValue>()> preferred;
    std::vector<std::string> tries;
  };
  auto none = [] { return std::unique_ptr<AttributeValue>(); };
  // Candidates must satisfy the comparison. For media not equal to 6001 the preferred 6003 comes
  // first, then the default 5001, then the list 6002, 6003, 6004, 5001; 6001 is left out, and
  // values already tried are tried again. For copies not equal to 7 the default 1 is followed by 8
  // and 6. At INT_MAX the step up would overflow, so the default 1 and 2147483646 remain, while
  // "greater than INT_MAX" rules out the default as well and leaves no try at all.
  std::vector<Case> const cases = {
      {"equal tries the reference only", kMedia, [] { return Opt(kB); }, IDR::OPERATOR_EQUAL, none, {"try 6 6002"}},
      {"option: preferred, default, candidates", kMedia, [] { return Opt(kA); }, IDR::OPERATOR_NOT_EQUAL,
       [] { return Opt(kC); },
       {"try 6 6003", "try 6 5001", "try 6 6002", "try 6 6003", "try 6 6004", "try 6 5001"}},
      {"boolean not equal tries only not b", kFlag, [] { return Bool(true); }, IDR::OPERATOR_NOT_EQUAL, none,
       {"try 8 false"}},
      {"boolean unspecified tries true", kFlag, [] { return std::make_unique<BooleanValue>(); },
       IDR::OPERATOR_NOT_EQUAL, none, {"try 8 true"}},
      {"boolean at most tries the reference", kFlag, [] { return Bool(true); }, IDR::OPERATOR_LESS_OR_EQUAL, none,
       {"try 8 true"}},
      {"integer not equal", kCopies, [] { return Int(7); }, IDR::OPERATOR_NOT_EQUAL, none,
       {"try 5 1", "try 5 8", "try 5 6"}},
      {"integer at INT_MAX skips n + 1", kCopies, [] { return Int(INT_MAX); }, IDR::OPERATOR_NOT_EQUAL, none,
       {"try 5 1", "try 5 2147483646"}},
      {"integer at INT_MIN skips n - 1", kCopies, [] { return Int(INT_MIN); }, IDR::OPERATOR_NOT_EQUAL, none,
       {"try 5 1", "try 5 -2147483647"}},
      {"integer greater than INT_MAX has none", kCopies, [] { return Int(INT_MAX); }, IDR::OPERATOR_GREATER, none, {}},
      {"integer less than INT_MIN has none", kCopies, [] { return Int(INT_MIN); }, IDR::OPERATOR_LESS, none, {}},
      {"integer less", kCopies, [] { return Int(7); }, IDR::OPERATOR_LESS, none, {"try 5 1", "try 5 6"}},
      {"integer unspecified: 5001 with specify-only off, default, 1", kCopies,
       [] { return std::make_unique<IntegerValue>(); }, IDR::OPERATOR_NOT_EQUAL, none,
       {"try 5 5001", "try 5 1", "try 5 1"}},
      {"a string not equal to unspecified tries unspecified", kPasscode,
       [] { return std::make_unique<StringValue>(); }, IDR::OPERATOR_NOT_EQUAL, none, {"try 638 5001"}},
  };
  for (Case const& c : cases) {
    FirstGenWorld world;
    // Supplies the "try 5 1" that opens the integer sequences. It is offered only where it fits: 1
    // is less than 7 and is tried, but it is not greater than INT_MAX and is dropped there.
    world.host->defaults[world.copies] = SharedPtr<AttributeValue>(Int(1).release());
    // Refusing everything makes the engine run through its whole sequence; the first accepted
    // value would end it and hide the rest.
    world.host->accepts = [](SettingIdWithContext const&, AttributeValue const*) { return false; };
    std::unique_ptr<AttributeValue> reference = c.reference();
    std::unique_ptr<AttributeValue> preferred = c.preferred();
    // The result is false both when all tries were refused and when there was nothing to try, so
    // the log has to tell the two apart.
    EXPECT_FALSE(world.engine.ApplyFeatureValue(Path({c.feature}), reference.get(), c.comparison, preferred.get()))
        << c.name;
    EXPECT_EQ(world.host->Lines("try"), c.tries) << c.name;
  }
}

// The first accepted value ends the tries and, when it changed the setting, raises the flag;
// outside the rectifiable features the engine only probes; a list without items succeeds at once.
TEST(FirstGenEngineValues, AcceptedValuesProbesAndEmptyLists) {
  FirstGenWorld world;
  auto a = Opt(kA);
  // No preferred value is given, so the default 5001 is the first candidate. It differs from 6001
  // and the host takes it, which leaves a single try in the log.
  EXPECT_TRUE(world.engine.ApplyFeatureValue(world.media, a.get(), IDriverStateResult::OPERATOR_NOT_EQUAL, nullptr));
  EXPECT_EQ(world.host->Lines("try"), (std::vector<std::string>{"try 6 5001"}));
  EXPECT_TRUE(world.engine.WereValuesChanged());
  // Cleared so that the flag read after the probe below cannot be left over from this change.
  world.engine.ResetValuesChanged();

  // Media is not in this set, so the next call asks the host with a probe instead of a try. It
  // still answers true when the host would accept the value, but it leaves the changed flag down.
  world.engine.SetRectifiableFeatures({world.alt});
  EXPECT_TRUE(world.engine.ApplyFeatureValue(world.media, a.get(), IDriverStateResult::OPERATOR_EQUAL, nullptr));
  EXPECT_EQ(world.host->Lines("probe"), (std::vector<std::string>{"probe 6 6001"}));
  EXPECT_FALSE(world.engine.WereValuesChanged());
  // Has to come before the check of the list below, which would otherwise run for a setting
  // outside the rectifiable set.
  world.engine.ClearRectifiableFeatures();

  // An empty log after the next call then proves that the engine neither tried nor probed a value
  // for the list.
  world.host->log.clear();
  EXPECT_TRUE(world.engine.ApplyFeatureValue(world.items, a.get(), IDriverStateResult::OPERATOR_EQUAL, nullptr));
  EXPECT_TRUE(world.host->log.empty());
}

TEST(FirstGenEngineValues, ComparisonRules) {
  struct Case {
    LONG comparison;
    LONG negated;
    bool lessSatisfies;    // 6001 against 6002
    bool equalSatisfies;   // 6002 against 6002
  };
  // The negations pair up as 1 with 2, 3 with 6 and 4 with 5. For 3, less or equal, both 6001 and
  // 6002 satisfy a reference of 6002; its negation 6, greater, accepts neither. The numbers 0 and
  // 7 lie outside the operators: they satisfy nothing and negate to 2, so negating twice does not
  // lead back to them.
  Case const cases[] = {
      {1, 2, false, true}, {2, 1, true, false}, {3, 6, true, true}, {4, 5, true, false},
      {5, 4, false, true}, {6, 3, false, false}, {0, 2, false, false}, {7, 2, false, false},
  };
  FirstGenModel model;
  auto b = Opt(kB);
  for (Case const& c : cases) {
    EXPECT_EQ(ConstraintEngine::NegateComparison(c.comparison), c.negated) << c.comparison;
    EXPECT_EQ(ConstraintEngine::OptionValueSatisfies(ValueId(V(kA)), b.get(), c.comparison), c.lessSatisfies)
        << c.comparison;
    EXPECT_EQ(ConstraintEngine::OptionValueSatisfies(ValueId(V(kB)), b.get(), c.comparison), c.equalSatisfies)
        << c.comparison;
    // Repeats the first check with a whole attribute value in place of a bare id; both ways in
    // must follow the same rules.
    auto a = Opt(kA);
    EXPECT_EQ(ConstraintEngine::ValueSatisfies(a.get(), b.get(), c.comparison), c.lessSatisfies) << c.comparison;
  }
  auto one = Int(1);
  // A missing reference satisfies nothing. Nor does an option compared with an integer, even under
  // "not equal", where differing kinds might be expected to pass.
  EXPECT_FALSE(ConstraintEngine::ValueSatisfies(one.get(), nullptr, 1));
  EXPECT_FALSE(ConstraintEngine::OptionValueSatisfies(ValueId(V(kA)), one.get(), 2));
}

// The order keeps a repeated setting's first number and still counts it; user changes note the
// host's value (unspecified when it has none); message generators keep the first of a type.
TEST(FirstGenEngineTables, OrderRecordedValuesAndGenerators) {
  FirstGenWorld world;
  // With the host's list emptied, the ranks checked below have to come from the order handed to
  // the engine.
  world.host->order.clear();
  world.engine.SetFeatureEvaluationOrder({world.alt, world.media, world.alt, world.type});
  // Traced by place: alt is 0, media 1, the repeated alt uses up 2 and type is 3. Adding 2 gives
  // ranks 2, 3 and 5, and the gap at 4 shows that the repetition was counted.
  EXPECT_EQ(world.engine.GetChangeProcessingRank(world.alt), 2);
  EXPECT_EQ(world.engine.GetChangeProcessingRank(world.media), 3);
  EXPECT_EQ(world.engine.GetChangeProcessingRank(world.type), 5);

  // A change that is not the user's records no value, so the lookup gives an empty pointer, which
  // is distinct from a recorded unspecified value.
  world.engine.NoteFeatureChange(world.media, false);
  EXPECT_FALSE(world.engine.GetRecordedValue(world.media).Get());
  EXPECT_FALSE(world.engine.IsUserChange(world.media));
  world.engine.NoteFeatureChange(world.media, true);
  EXPECT_EQ(Text(world.engine.GetRecordedValue(world.media).Get()), "6001");
  // Noting the same setting again must replace the recorded 6001 by the host's present 6002.
  world.host->Set(world.media, Opt(kB));
  world.engine.NoteFeatureChange(world.media, true);
  EXPECT_EQ(Text(world.engine.GetRecordedValue(world.media).Get()), "6002");
  world.engine.NoteFeatureChange(world.type, true);
  world.host->values.erase(world.items);
  world.engine.NoteFeatureChange(world.items, true);
  EXPECT_EQ(Text(world.engine.GetRecordedValue(world.items).Get()), "5001");
  world.engine.ProcessFeatureChanges(true, true);  // nothing changed: the user changes go
  EXPECT_FALSE(world.engine.IsUserChange(world.media));

  // Compares by address, so two generators of the same type are still different objects and the
  // test can see which one the engine kept.
  struct Generator : IConstraintMsgGenerator {
    explicit Generator(char16_t const* text) : IConstraintMsgGenerator(CMTE_CBR_MESSAGE), m_text(text) {}
    CXString GenerateMessage(std::vector<SharedPtr<IConstraintMsgRequest>> const&) override { return CXString(m_text); }
    bool IsEqual(IConstraintMsgGenerator const& other) const override { return this == &other; }
    bool LessThan(IConstraintMsgGenerator const& other) const override { return this < &other; }
    char16_t const* m_text;
  };
  SharedPtr<IConstraintMsgGenerator> first(new Generator(u"first"));
  world.engine.AddConstraintMsgGenerator(first);
  // Neither a second generator of the same type nor the empty pointer after it may displace the
  // first. Asking for a type that has no generator gives an empty pointer.
  world.engine.AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator>(new Generator(u"second")));
  world.engine.AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator>());
  EXPECT_EQ(world.engine.GetConstraintMsgGenerator(IConstraintMsgGenerator::CMTE_CBR_MESSAGE).Get(), first.Get());
  EXPECT_FALSE(world.engine.GetConstraintMsgGenerator(static_cast<IConstraintMsgGenerator::ConstraintMsgTypeEnum>(3))
                   .Get());
}

// The constrained features name every registered setting; the restrictions go to the host; the
// engine's end tells the host to forget it.
TEST(FirstGenEngineTables, ConstrainedFeaturesRestrictionsAndDetach) {
  // Declared outside the block because the constraints hold a reference to it until the engine is
  // destroyed at the block's end.
  std::vector<std::string> log;
  FirstGenTestHost* host = nullptr;
  {
    FirstGenWorld world;
    host = world.host;
    Add(world.engine, std::make_unique<LoggingConstraint>("root", log));
    Add(world.engine, std::make_unique<LoggingConstraint>("media", log, 1, true, false, world.media));
    std::unique_ptr<IConstraint> empty;
    // An empty pointer is accepted and ignored: the count stays at the two constraints added
    // above.
    world.engine.AddConstraint(empty);
    EXPECT_EQ(world.engine.GetConstraintCount(), 2u);
    // Starts with media-type, which no constraint names. Its absence from the result shows that
    // the call replaces the set's contents instead of adding to them.
    std::set<FeatureIdWithContext> constrained{world.type};
    world.engine.GetConstrainedFeatures(constrained);
    EXPECT_EQ(constrained, (std::set<FeatureIdWithContext>{Path({FeatureId::kWildcardFeature}), world.media}));
    world.engine.SetFeatureRestrictionsForConstraints({world.media});
    EXPECT_TRUE(world.engine.AreFeatureRestrictionsActiveForConstraints());
    world.engine.RemoveFeatureRestrictionsForConstraints();
    EXPECT_FALSE(world.engine.AreFeatureRestrictionsActiveForConstraints());
    world.host->notApplicable.insert(world.type);
    EXPECT_FALSE(world.engine.IsFeatureApplicable(world.type));
    EXPECT_TRUE(world.engine.IsFeatureApplicable(world.media));
    EXPECT_FALSE(world.host->detached);
  }
  (void)host;  // deleted with the engine; its flag was checked through the engine's destructor below
  // The host dies with the engine, so a flag kept inside it could not be read afterwards. This one
  // writes to a variable of the test, which is declared outside the block and survives both.
  struct DetachHost : FirstGenTestHost {
    explicit DetachHost(bool& flag) : m_flag(flag) {}
    void DetachEngine() override { m_flag = true; }
    bool& m_flag;
  };
  bool detached = false;
  {
    FirstGenModel model;
    ConstraintEngine engine(std::make_unique<DetachHost>(detached), nullptr);
  }
  EXPECT_TRUE(detached);
}
