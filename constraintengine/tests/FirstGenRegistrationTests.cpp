// Creation of the first-generation engine and how constraints reach it: definitions forwarded to
// the MkII engine or converted (pairing, types, options, applicability), and the adding operations
// with their operand groups, through the engine and through the shared recording integrator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Condition.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintDisableFeature.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintForceSelection.h"
#include "ConstraintForceSelectionUsabilityUnidirection.h"
#include "ConstraintInvalidCombination.h"
#include "ConstraintMkIIDefinition.h"
#include "ContextSet.h"
#include "FeatureFactory.h"
#include "FeatureSelection.h"
#include "FeatureSelectionCombination.h"
#include "FeatureSelectionRelation.h"
#include "FirstGenTestHost.h"
#include "RecordingConstraintsIntegrator.h"
#include "ValSet.h"
#include "ValueFactory.h"

using namespace first_gen_test;
using namespace DataModelIds;
using recording_integrator::RecordingConstraintsIntegrator;
using Texts = std::vector<std::string>;
using CO = ConstraintMkIIOptions;

namespace {

// Uses the recorder's own notation, so paths in described constraints and in recorded calls read
// alike, for example "[6]" or "[62,#1,7]".
std::string PathText(SettingIdWithContext const& setting) {
  return RecordingConstraintsIntegrator::Text(ToFeatureSetting(setting));
}

/// sel(path op value [pref=] [except=] [#id]), rel(path op other rel [pref=] [#id]), and(...).
std::string Describe(DriverStateResult const* result) {
  if (result == nullptr) return "none";
  std::string extra;
  // Preferred value and message id are gathered once for plain selections and relations alike. An
  // id of 0 counts as none and is not printed.
  if (auto const* s = dynamic_cast<FeatureSelectionBase const*>(result)) {
    if (s->GetPreferredAlternateValue()) extra += " pref=" + Text(s->GetPreferredAlternateValue());
    if (s->GetMessageTextId() != 0) extra += " #" + std::to_string(s->GetMessageTextId());
  }
  // The except value is appended last, after the id, as in "sel([9] 1 6003 #3 except=6001)".
  // Expected texts must keep that order.
  if (auto const* s = dynamic_cast<FeatureSelection const*>(result)) {
    if (s->GetExceptValue()) extra += " except=" + Text(s->GetExceptValue());
    return "sel(" + PathText(s->GetSetting()) + " " + std::to_string(s->GetComparison()) + " " + Text(&s->GetValue()) +
           extra + ")";
  }
  if (auto const* r = dynamic_cast<FeatureSelectionRelation const*>(result)) {
    return "rel(" + PathText(r->GetSetting()) + " " + std::to_string(r->GetComparison()) + " " +
           PathText(r->GetOtherSetting()) + " " + std::to_string(r->GetValueRelation()) + extra + ")";
  }
  // Describes the children recursively, so nested combinations come out as nested "and(...)"
  // texts.
  if (auto const* c = dynamic_cast<FeatureSelectionCombination const*>(result)) {
    std::string text = "and(";
    for (std::size_t i = 0; i < c->GetChildCount(); ++i) text += (i ? "," : "") + Describe(&c->GetChild(i));
    return text + ")";
  }
  // A kind not handled above turns into a visible mismatch in the expected texts instead of
  // passing as empty.
  return "?";
}

// Each flag has a fixed place and shows "-" when off, so "N-PC--" reads as the first, third and
// fourth set. A new flag changes every expected text that ends in this block.
std::string Flags(Constraint const& c) {
  return std::string(c.disablesNothing ? "N" : "-") + (c.disablesRegardlessOfPriority ? "R" : "-") +
         (c.preventsCapabilityRemoval ? "P" : "-") + (c.ClearsSetting() ? "C" : "-") +
         (c.preventsRollback ? "B" : "-") + (c.isCbr ? "X" : "-") + " info " +
         std::to_string(c.GetInfoButtonMessageResourceId()) + " dbg " + std::to_string(c.debugOption);
}

// The usability kind is tested ahead of the force kind, so an object matching both would print as
// "usable"; it is written without flags. For the disabling kind the number follows the word
// directly, as in "disable3", and the targets are strung together without a separator.
std::string Describe(IConstraint const& constraint) {
  if (auto const* u = dynamic_cast<ConstraintForceSelectionUsabilityUnidirection const*>(&constraint))
    return "usable " + Describe(u->GetCondition()) + " => " + Describe(u->GetSelection());
  if (auto const* f = dynamic_cast<ConstraintForceSelection const*>(&constraint))
    return "force " + Describe(f->GetCondition()) + " => " + Describe(f->GetSelection()) + " " + Flags(*f);
  if (auto const* d = dynamic_cast<ConstraintDisableFeature const*>(&constraint)) {
    std::string targets;
    for (FeatureIdWithContext const& t : d->GetTargets()) targets += PathText(t);
    return "disable" + std::to_string(d->GetKind()) + " " + Describe(d->GetCondition()) + " => " + targets + " info " +
           std::to_string(d->GetInfoButtonMessageResourceId());
  }
  if (auto const* i = dynamic_cast<ConstraintInvalidCombination const*>(&constraint))
    return "invalid " + Describe(i->GetCombination()) + " " + Flags(*i);
  return "?";
}

/// The engine with every constraint it is handed written down.
class SpyEngine : public ConstraintEngine {
 public:
  using ConstraintEngine::ConstraintEngine;
  Texts registered;
  int secondaries = 0;
  // The description has to be taken before the call goes on, because the base class takes the
  // constraint and leaves the pointer empty. An empty pointer is passed on but not written down.
  void AddConstraint(std::unique_ptr<IConstraint>& constraint) override {
    if (constraint) registered.push_back(Describe(*constraint));
    ConstraintEngine::AddConstraint(constraint);
  }
  // Counts the calls without describing the constraint, so secondary constraints do not show up in
  // the registered list.
  void AddSecondaryConstraint(std::unique_ptr<IConstraint>& constraint) override {
    ++secondaries;
    ConstraintEngine::AddSecondaryConstraint(constraint);
  }
};

ValSet Set(std::initializer_list<LONG> values) {
  ValSet set;
  for (LONG value : values) set.Add(ValueId(V(value)));
  return set;
}

ConstrainableFeature Feat(LONG feature) {
  return ConstrainableFeature(F(feature));
}

SharedPtr<ConstraintMkIIDefinition> Definition(Condition const& trigger, Condition const& target, CO const& options) {
  return SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, options));
}

/// media is A or B (two results) => media-alt is B, C or D (three results).
SharedPtr<ConstraintMkIIDefinition> TwoByThree(CO const& options) {
  // The sizes differ on purpose of the check: two results times three give six pairs, and a mix-up
  // of trigger and target would show in the order of the pairs.
  return Definition(Condition(Feat(kMedia), EQUAL_TO, Set({kA, kB}), ConditionOptions()),
                    Condition(Feat(kAlt), EQUAL_TO, Set({kB, kC, kD}), ConditionOptions()), options);
}

// The order of the members matters. The engine is declared last, so it is built after the MkII
// engine it may point to and destroyed before it. The host is owned by the engine once
// constructed; the raw pointer kept here is for scripting the host and is valid while the engine
// lives.
struct RegistrationWorld {
  FirstGenModel model;
  FirstGenTestHost* host = new FirstGenTestHost;
  ConstraintEngineMkII mkII{SharedPtr<IConstraintEngineMkIIHost>()};
  SpyEngine engine;
  explicit RegistrationWorld(bool withMkII)
      : engine(std::unique_ptr<IConstraintEngineHost>(host), withMkII ? &mkII : nullptr) {}
};

// Trigger-major order: the trigger value 6001 is paired with 6002, 6003 and 6004 before 6002 gets
// its turn. The constraints must be registered in exactly this sequence.
char const* const kSix[] = {"sel([6] 1 6001) => sel([7] 1 6002)", "sel([6] 1 6001) => sel([7] 1 6003)",
                            "sel([6] 1 6001) => sel([7] 1 6004)", "sel([6] 1 6002) => sel([7] 1 6002)",
                            "sel([6] 1 6002) => sel([7] 1 6003)", "sel([6] 1 6002) => sel([7] 1 6004)"};

Texts Prefixed(std::string const& prefix, std::string const& suffix) {
  Texts texts;
  for (char const* pair : kSix) texts.push_back(prefix + pair + suffix);
  return texts;
}

}  // namespace

TEST(FirstGenRegistration, CreateTakesTheHostAndAnswersWithoutMkII) {
  FirstGenModel model;
  std::unique_ptr<IConstraintEngineHost> host = std::make_unique<FirstGenTestHost>();
  // Kept before the call, since Create empties the caller's pointer and nothing else would be left
  // to compare the engine's host with.
  IConstraintEngineHost* const raw = host.get();
  std::unique_ptr<ConstraintEngine> engine = ConstraintEngine::Create(host, nullptr);
  EXPECT_EQ(host, nullptr);
  EXPECT_EQ(engine->GetConstraintEngineHost(), raw);
  EXPECT_FALSE(engine->IsMkIIEngineInUse());
  // An MkII engine without a host is not in use; the answer is passed on unchanged.
  ConstraintEngineMkII mkII{SharedPtr<IConstraintEngineMkIIHost>()};
  std::unique_ptr<IConstraintEngineHost> second = std::make_unique<FirstGenTestHost>();
  EXPECT_FALSE(ConstraintEngine::Create(second, &mkII)->IsMkIIEngineInUse());
}

TEST(FirstGenRegistration, DefinitionsForwardedOrConverted) {
  // A definition goes one way or the other: either the MkII engine counts it and nothing is
  // registered here, or it is converted and the count there stays 0. Synchronisation without an
  // MkII engine is the exception, where both stay empty.
  struct Case {
    const char* name;
    bool withMkII;
    CO options;
    std::size_t forwarded;
    // Read the expected endings against the options: without a debug option the constraints carry
    // 70, while 71 is passed through and also forces the conversion although an MkII engine is
    // present. The number 4711 turns up as the info id, and clearing shows as the "C" flag. The
    // preference type changes the kind of constraint to "usable", whose text has no flags.
    Texts registered;
  } const cases[] = {
      {"no debug option: forwarded", true, CO(), 1, {}},
      {"test debug option: forwarded", true, CO(CO::CDBG_CONSTRAINT_DEBUG_TEST), 1, {}},
      {"71: converted, trigger-major", true, CO(CO::CDBG_CONSTRAINT_DEBUG_USE_1ST_GEN_ENGINE), 0,
       Prefixed("force ", " ------ info 0 dbg 71")},
      {"no MkII engine: converted", false, CO(), 0, Prefixed("force ", " ------ info 0 dbg 70")},
      {"preference", false, CO(CO::CT_INTERATTRIBUTE_PREFERENCE), 0, Prefixed("usable ", "")},
      {"synchronisation: nothing", false, CO(CO::CT_INTERATTRIBUTE_SYNCHRONIZATION), 0, {}},
      {"options become flags", false,
       CO(CO::DBE_DISABLE_NOTHING) | CO(CO::DFP_DISABLE_REGARDLESS_OF_FEATURE_PRIORITY) |
           CO(CO::CRE_PREVENT_CAPABILITY_REMOVAL) | CO(CO::RB_PREVENT_ROLLBACK) | CO(CO::CBR_TRUE) |
           CO(std::uint32_t{4711}),
       0, Prefixed("force ", " NRP-BX info 4711 dbg 70")},
      {"disable and clear", false, CO(CO::DBE_DISABLE_CONTROLS_AND_CLEAR), 0,
       Prefixed("force ", " ---C-- info 0 dbg 70")},
  };
  for (Case const& c : cases) {
    RegistrationWorld world(c.withMkII);
    world.engine.AddConstraintDefinition(TwoByThree(c.options));
    EXPECT_EQ(world.mkII.GetDefinitionCount(), c.forwarded) << c.name;
    EXPECT_EQ(world.engine.registered, c.registered) << c.name;
    // Compares the engine's own count with the spy's list, so a constraint that was handed over
    // but not kept would be noticed.
    EXPECT_EQ(world.engine.GetConstraintCount(), c.registered.size()) << c.name;
  }
}

TEST(FirstGenRegistration, ConversionsThatRegisterNothing) {
  FirstGenModel model;
  // Valid on its own with two results, so in the cases that reuse it the target alone is the
  // reason that nothing is registered.
  Condition const trigger(Feat(kMedia), EQUAL_TO, Set({kA, kB}), ConditionOptions());
  struct Case {
    const char* name;
    SharedPtr<ConstraintMkIIDefinition> definition;
    // False by default, so the cases that leave it out run with both features applicable.
    bool altNotApplicable = false;
  } const cases[] = {
      {"trigger without results", Definition(Condition(Feat(kMedia), CONTAINS, Set({kA}), ConditionOptions()),
                                             Condition(Feat(kAlt), EQUAL_TO, V(kB), ConditionOptions()), CO())},
      {"target without results",
       Definition(trigger, Condition(Feat(kAlt), DOES_NOT_CONTAIN, Set({kB}), ConditionOptions()), CO())},
      {"complex target", Definition(trigger,
                                    Condition(Feat(kAlt), EQUAL_TO, V(kB), ConditionOptions()) |
                                        Condition(Feat(kType), EQUAL_TO, V(kC), ConditionOptions()),
                                    CO())},
      {"one feature not applicable", TwoByThree(CO()), true},
      {"empty definition", SharedPtr<ConstraintMkIIDefinition>()},
  };
  for (Case const& c : cases) {
    RegistrationWorld world(false);
    // Must happen before the definition is added, because applicability is checked during the
    // conversion. Alt is the target in all six pairs, so none of them remains.
    if (c.altNotApplicable) world.host->notApplicable.insert(Path({kAlt}));
    world.engine.AddConstraintDefinition(c.definition);
    // Both checks are needed: the list shows that no constraint was even handed over, the count
    // that none got in by another way.
    EXPECT_TRUE(world.engine.registered.empty()) << c.name;
    EXPECT_EQ(world.engine.GetConstraintCount(), 0u) << c.name;
  }
}

// The operands of a full and of a plain selection.
#define S(f, op, v, second, id) FeatureFactory(Path({f})), IDriverStateResult::op, ValueFactory(V(v)), second, id
// Expands to three separate call arguments, without second value and text id, so it can stand only
// inside an argument list.
#define P(f, op, v) FeatureFactory(Path({f})), IDriverStateResult::op, ValueFactory(V(v))

TEST(FirstGenRegistration, AddingOperationsBuildTheirConstraints) {
  // Created with an MkII engine on purpose, since the closing check that it received no definition
  // would mean nothing without one.
  RegistrationWorld world(true);
  SpyEngine& e = world.engine;
  ValueFactory const none(ValueFactory::VFE_NO_VALUE);
  // F1: two condition parts with preferred values, a selection whose second value is its except value.
  e.AddConstraintForceSelection(false, true, false, true, 9, S(kMedia, OPERATOR_EQUAL, kA, ValueFactory(V(kD)), 1),
                                S(kAlt, OPERATOR_NOT_EQUAL, kB, none, 0),
                                S(kType, OPERATOR_EQUAL, kC, ValueFactory(V(kA)), 3), true, false);
  // F5: one condition part; F6: a relation as selection, clears setting false.
  e.AddConstraintForceSelection(false, false, false, false, 0, S(kMedia, OPERATOR_EQUAL, kA, none, 0),
                                S(kAlt, OPERATOR_EQUAL, kB, none, 0), true, true);
  // The selection compares two settings: alt (7) with type (9) under value relation 2. Its message
  // id 5 and preferred value 6003 give "rel([7] 1 [9] 2 pref=6003 #5)".
  e.AddConstraintForceSelection(false, false, false, false, 0, S(kMedia, OPERATOR_EQUAL, kA, none, 0),
                                FeatureFactory(Path({kAlt})), IDriverStateResult::OPERATOR_EQUAL,
                                FeatureFactory(Path({kType})), ValueFactory(V(kC)), 5, 2, true);
  // U3: three condition parts joined into one AND.
  e.AddConstraintForceSelectionUsabilityUnidirection(false, P(kMedia, OPERATOR_EQUAL, kA), P(kAlt, OPERATOR_EQUAL, kB),
                                                     P(kType, OPERATOR_EQUAL, kC), P(kFlag, OPERATOR_EQUAL, kD));
  // D1 (hide, no resource), D4 (values, resource and text id), D10 (restrict, secondary last).
  e.AddConstraintDisableAndHideFeature(false, P(kMedia, OPERATOR_EQUAL, kA), FeatureFactory(Path({kAlt})));
  // Two numbers travel different ways here: 77 ends up as the constraint's info id, 8 as the
  // message id of the condition, giving "sel([6] 1 6002 #8)" and "info 77".
  e.AddConstraintDisableFeatureValues(false, 77, P(kMedia, OPERATOR_EQUAL, kB), 8, FeatureFactory(Path({kAlt})));
  e.AddConstraintRestrictFeature(P(kMedia, OPERATOR_EQUAL, kC), FeatureFactory(Path({kAlt})), false);
  // I2 and I3 alike; I7 a short relation of value relation 1.
  e.AddConstraintInvalidCombination(false, false, true, false, 0, S(kMedia, OPERATOR_EQUAL, kA, none, 0),
                                    S(kAlt, OPERATOR_EQUAL, kB, none, 0), S(kType, OPERATOR_EQUAL, kC, none, 0), true);
  e.AddConstraintInvalidCombination2(false, false, true, false, 0, S(kMedia, OPERATOR_EQUAL, kA, none, 0),
                                     S(kAlt, OPERATOR_EQUAL, kB, none, 0), S(kType, OPERATOR_EQUAL, kC, none, 0), true);
  // The short form takes no value relation, so the 1 in the expected text is filled in by the
  // operation. The two 4s there are unrelated: the first is the operator "less", the second the
  // message id passed here.
  e.AddConstraintInvalidCombination(false, false, false, false, 0, FeatureFactory(Path({kMedia})),
                                    IDriverStateResult::OPERATOR_LESS, FeatureFactory(Path({kAlt})), none, 4, false);
  // The flags trace back to the arguments. In the first call true, false, true ahead of the 9 give
  // "N-P", and the closing true, false give "C-". In the third call the single closing true sets
  // "B" and leaves "C" off. The preferred value 6004 appears in the condition, while the second
  // value 6001 of the selection becomes its except value.
  Texts const expected = {
      "force and(sel([6] 1 6001 pref=6004 #1),sel([7] 2 6002)) => sel([9] 1 6003 #3 except=6001) N-PC-- info 9 dbg 70",
      "force sel([6] 1 6001) => sel([7] 1 6002) ---CB- info 0 dbg 70",
      "force sel([6] 1 6001) => rel([7] 1 [9] 2 pref=6003 #5) ----B- info 0 dbg 70",
      "usable and(sel([6] 1 6001),sel([7] 1 6002),sel([9] 1 6003)) => sel([8] 1 6004)",
      "disable3 sel([6] 1 6001) => [7] info 0",
      "disable1 sel([6] 1 6002 #8) => [7] info 77",
      "disable4 sel([6] 1 6003) => [7] info 0",
      "invalid and(sel([6] 1 6001),sel([7] 1 6002),sel([9] 1 6003)) -R--B- info 0 dbg 70",
      "invalid and(sel([6] 1 6001),sel([7] 1 6002),sel([9] 1 6003)) -R--B- info 0 dbg 70",
      "invalid rel([6] 4 [7] 1 #4) ------ info 0 dbg 70",
  };
  EXPECT_EQ(e.registered, expected);
  EXPECT_EQ(e.GetConstraintCount(), expected.size());
  EXPECT_EQ(world.mkII.GetDefinitionCount(), 0u);  // adding operations never reach the MkII engine
}

TEST(FirstGenRegistration, SecondaryAndNotApplicableRegisterNothing) {
  RegistrationWorld world(false);
  SpyEngine& e = world.engine;
  // The leading true marks the constraint as secondary; for the restricting operation below the
  // same mark is the last argument. Both have to end up in AddSecondaryConstraint.
  e.AddConstraintDisableFeature(true, 0, P(kMedia, OPERATOR_EQUAL, kA), 0, FeatureFactory(Path({kAlt})));
  e.AddConstraintRestrictFeature(P(kMedia, OPERATOR_EQUAL, kA), FeatureFactory(Path({kAlt})), true);
  EXPECT_EQ(e.secondaries, 2);
  // The target is not applicable, the condition is: nothing is built into the engine.
  world.host->notApplicable.insert(Path({kAlt}));
  e.AddConstraintDisableAndHideFeature(false, P(kMedia, OPERATOR_EQUAL, kA), FeatureFactory(Path({kAlt})));
  // Here the inapplicable path is on the condition side, the other way round from the call before.
  // One inapplicable setting on either side is enough to drop the constraint.
  e.AddConstraintForceSelectionUsabilityUnidirection(false, P(kAlt, OPERATOR_EQUAL, kA), P(kMedia, OPERATOR_EQUAL, kB));
  // Covers all four calls: the two secondary ones bypass AddConstraint, and the two with an
  // inapplicable setting never get as far as being added.
  EXPECT_TRUE(e.registered.empty());
  EXPECT_EQ(e.GetConstraintCount(), 0u);
  // Still 2, so the dropped constraints were not passed on as secondary ones either.
  EXPECT_EQ(e.secondaries, 2);
}

TEST(FirstGenRegistration, RecordingIntegratorLogsEveryOperand) {
  FirstGenModel model;
  RecordingConstraintsIntegrator recorder;
  // The calls go through the interface, so they reach the recorder by virtual dispatch, the way
  // other users of an integrator would call it.
  IConstraintsIntegratorMkII& integrator = recorder;
  ValueFactory const none(ValueFactory::VFE_NO_VALUE);
  // The leading false is logged by itself as "0"; the next three arguments form "flags 100" and
  // the 3 becomes the info number. A missing second value reads "none", and a message id of 0 is
  // still written as "#0", unlike in Describe.
  integrator.AddConstraintInvalidCombination(false, true, false, false, 3, S(kMedia, OPERATOR_EQUAL, kA, none, 0),
                                             S(kAlt, OPERATOR_GREATER, kB, ValueFactory(V(kC)), 6), true);
  // The negative step -2 in the path is written as "#1", which keeps it apart from the feature ids
  // around it.
  integrator.AddConstraintRestrictFeature(P(kMedia, OPERATOR_NOT_EQUAL, kD), FeatureFactory(Path({kItems, -2, kAlt})),
                                          true);
  integrator.AddConstraintDisableFeature(false, 12, P(kMedia, OPERATOR_EQUAL, kA), 7, P(kType, OPERATOR_EQUAL, kB), 0,
                                         FeatureFactory(Path({kAlt})));
  std::unique_ptr<IConstraint> nothing;
  // An empty pointer is logged as a call of its own, so the list also shows calls that hand over
  // nothing.
  integrator.AddConstraint(nothing);
  integrator.AddContextSet(SharedPtr<ContextSet>(new ContextSet(ContextSet::Job())));
  // The query is logged too and has to come before the comparison, as it supplies the last
  // expected entry.
  EXPECT_TRUE(integrator.IsMkIIEngineInUse());
  Texts const expected = {
      "AddConstraintInvalidCombination: 0; flags 100 info 3; S([6] 1 6001 none #0); S([7] 6 6002 6003 #6); 1",
      "AddConstraintRestrictFeature: P([6] 2 6004); target [62,#1,7]; 1",
      "AddConstraintDisableFeature: 0; 12; N([6] 1 6001 #7); N([9] 1 6002 #0); target [7]",
      "AddConstraint (empty)",
      "AddContextSet 1",
      "IsMkIIEngineInUse",
  };
  EXPECT_EQ(recorder.calls, expected);
}

// The converted constraints own copies of the results: they still run after the definition and
// its results are gone, and the rule of the copy acts on the settings.
TEST(FirstGenRegistration, ConvertedConstraintsOutliveTheDefinitionAndRun) {
  RegistrationWorld world(false);
  for (LONG feature : {kMedia, kAlt}) {
    // Both settings start at 6001 and support 6001 to 6004, so the rule has room to move alt to
    // 6003.
    world.host->supported[Path({feature})] = {kA, kB, kC, kD};
    world.host->Set(Path({feature}), Opt(kA));
  }
  world.host->order = {Path({kMedia}), Path({kAlt})};
  // The definition is a temporary: the test drops its reference at the end of this statement,
  // before any processing. The constraint must not depend on it from here on.
  world.engine.AddConstraintDefinition(
      Definition(Condition(Feat(kMedia), EQUAL_TO, V(kB), ConditionOptions()),
                 Condition(Feat(kAlt), EQUAL_TO, V(kC), ConditionOptions()), CO()));
  // One trigger result times one target result makes a single constraint. The test stops here
  // otherwise, since the steps below would say nothing without it.
  ASSERT_EQ(world.engine.GetConstraintCount(), 1u);
  // The host gets the new value before the change is noted, because noting a user change records
  // whatever value the host holds at that moment.
  world.host->Set(Path({kMedia}), Opt(kB));
  world.engine.NoteFeatureChange(Path({kMedia}), true);
  world.engine.ProcessFeatureChanges(true, false);
  world.engine.ProcessFeatureChanges(true, true);
  // Media is now 6002, which meets the trigger, so alt has to have moved from 6001 to 6003.
  EXPECT_EQ(Text(world.host->Value(Path({kAlt}))), "6003");
}

// The second engine's numbers of the fixed order, taken from the first engine's on the first
// call and added one by one on a later one, are those it gives the same paths itself: a repeated
// path keeps its first number, a later call's paths follow the earlier ones.
TEST(FirstGenRegistration, FeatureOrderNumbersTheSecondEngineTheSame) {
  RegistrationWorld world(true);
  // Numbers the same lists by itself and serves as the yardstick; it has no connection to the
  // engine under test.
  ConstraintEngineMkII own{SharedPtr<IConstraintEngineMkIIHost>()};
  // Media is repeated within this list, and alt comes back in the later one, so repetition is
  // covered both inside one call and across two.
  std::vector<FeatureIdWithContext> const first = {Path({kMedia}), Path({kAlt}), Path({kMedia}), Path({kType})};
  std::vector<FeatureIdWithContext> const later = {Path({kCopies}), Path({kAlt}), Path({kFlag})};
  for (auto const* order : {&first, &later}) {
    world.engine.SetFeatureEvaluationOrder(*order);
    own.AssignOrderNumbers(*order);
    // Both lists are looked up in each round. In the first round copies and flag have no number
    // yet, so the engines must also agree on paths that are still unnumbered.
    for (auto const* probes : {&first, &later}) {
      for (FeatureIdWithContext const& path : *probes)
        EXPECT_EQ(world.mkII.GetOrderNumber(path), own.GetOrderNumber(path)) << (order == &first ? "first" : "later");
    }
  }
  // Agreement alone would hold if both engines answered 0 for everything, so the last path of the
  // later list must have a real number.
  EXPECT_NE(world.mkII.GetOrderNumber(Path({kFlag})), 0);
  // Type closes the first list and copies opens the later one, so this pair shows that the
  // numbering goes on across calls instead of starting again.
  EXPECT_LT(world.mkII.GetOrderNumber(Path({kType})), world.mkII.GetOrderNumber(Path({kCopies})));
}
