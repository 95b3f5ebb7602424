// The MkII engine, its definitions and run-time constraints over scripted conditions: the engine's
// registration rules, the expansion of definitions into constraints, and Run as one decision table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Condition.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "EngineTestHost.h"
#include "IConstraintMsgGenerator.h"
#include "IConstraintMsgRequest.h"

namespace {

using namespace engine_test;
using namespace model_fixture;
using O = ConstraintMkIIOptions;

// Each test gets its own model, host and engine from EngineOverTestHost. The usual order is to
// fill rows, Define, then Initialize, which expands the definitions into the constraints a test
// inspects.
class EngineTest : public ::testing::Test, protected EngineOverTestHost {
 protected:
  static Condition On(ConstrainableFeature const& feature, std::shared_ptr<Script> const& script) {
    return Condition(ScriptedCondition(feature, script));
  }
  // The definition is returned even if the engine did not accept it, so callers check acceptance
  // through GetDefinitionCount.
  SharedPtr<ConstraintMkIIDefinition> Define(Condition const& trigger, Condition const& target, O const& options = O()) {
    SharedPtr<ConstraintMkIIDefinition> definition(new ConstraintMkIIDefinition(trigger, target, options));
    m_engine.AddConstraintDefinition(definition);
    return definition;
  }
  /// The addresses each constraint's conditions were bound to, trigger first.
  std::vector<std::string> Bindings() const {
    // Usable only after expansion over scripted conditions: the casts are unchecked and both
    // records must be bound. The order is that of the engine's constraints, so comparisons with it
    // also check the order of expansion.
    std::vector<std::string> bindings;
    for (ConstraintMkII* constraint : m_engine.GetConstraints()) {
      auto const& trigger = static_cast<ScriptedCondition const&>(constraint->GetTriggerCondition());
      auto const& target = static_cast<ScriptedCondition const&>(constraint->GetTargetCondition());
      bindings.push_back(EngineTestHost::Text(trigger.GetRecord()->GetFeatureIdWithContext()) + "->" +
                         EngineTestHost::Text(target.GetRecord()->GetFeatureIdWithContext()));
    }
    return bindings;
  }
  /// A feature in every item of the covers list.
  static ConstrainableFeature AllCovers(LONG feature) {
    // The context names the list without an item, so the feature is meant in each item, including
    // those added later.
    ContextSet contexts;
    contexts.Add(Path({kCovers}));
    return ConstrainableFeature(FeatureId(Feature(feature)), contexts, DataModelIds::SET_INCLUDE);
  }
  /// A feature in the given items of the covers list.
  static ConstrainableFeature InCovers(LONG feature, std::initializer_list<LONG> items) {
    ContextSet contexts;
    // Items are given from 0, while a path writes them as negative numbers: item 0 becomes -1 and
    // item 2 becomes -3.
    for (LONG item : items) contexts.Add(Path({kCovers, -1 - item}));
    return ConstrainableFeature(FeatureId(Feature(feature)), contexts, DataModelIds::SET_INCLUDE);
  }
};

// Covers numbering, copying and registration. Of five definitions offered, the repeated one, the
// empty pointer and the one after Initialize leave the count at 2.
TEST_F(EngineTest, DefinitionsAreFrozenAfterInitializeAndNumbered) {
  auto first = Define(On(ConstrainableFeature(Feature(kCopies)), NewScript("a")),
                      On(ConstrainableFeature(Feature(kMedia)), NewScript("b")));
  auto second = Define(On(ConstrainableFeature(Feature(kMediaAlt)), NewScript("c")),
                       On(ConstrainableFeature(Feature(kMedia)), NewScript("d")));
  EXPECT_EQ(second->GetConstraintDefinitionId(), first->GetConstraintDefinitionId() + 1);
  // A copy is a definition with a number of its own, but it shares the condition and options
  // objects: the checks compare addresses, not contents.
  ConstraintMkIIDefinition const copy(*first.Get());
  EXPECT_NE(copy.GetConstraintDefinitionId(), first->GetConstraintDefinitionId());
  EXPECT_EQ(&copy.GetTriggerCondition(), &first->GetTriggerCondition());
  EXPECT_EQ(&copy.GetConstraintOptions(), &first->GetConstraintOptions());
  m_engine.AddConstraintDefinition(first);  // the same number: kept once
  m_engine.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>());
  EXPECT_EQ(m_engine.GetDefinitionCount(), 2u);
  m_engine.Initialize();
  // Both definitions are on job-level features with one instance each, so each expands into one
  // constraint.
  EXPECT_EQ(m_engine.GetConstraints().size(), 2u);
  // Comes after Initialize and is dropped silently: the count stays 2 and nothing is thrown.
  Define(On(ConstrainableFeature(Feature(kMediaType)), NewScript("e")),
         On(ConstrainableFeature(Feature(kMedia)), NewScript("f")));
  EXPECT_EQ(m_engine.GetDefinitionCount(), 2u);
}

TEST_F(EngineTest, DefinitionsWithoutBothConditionsAreIgnored) {
  // An empty condition has no condition object.
  Define(Condition(), On(ConstrainableFeature(Feature(kMediaAlt)), NewScript("c")));
  // Joining two empty conditions yields another empty one, so this target is missing just like the
  // trigger above.
  Define(On(ConstrainableFeature(Feature(kMedia)), NewScript("b")), Condition() | Condition());
  m_engine.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition));
  EXPECT_EQ(m_engine.GetDefinitionCount(), 0u);
  m_engine.Initialize();
  EXPECT_TRUE(m_engine.GetConstraints().empty());
  // A default-constructed constraint has neither engine nor conditions. Run must return without
  // touching either, and without counting an execution.
  ConstraintMkII idle;
  idle.Run();
  EXPECT_EQ(idle.GetTotalExecutionsForUserInitiatedChange(), 0u);
}

TEST_F(EngineTest, FirstGeneratorOfATypeWins) {
  // Hides the Generator of the test host for this test. Its message is irrelevant, as only the
  // identity of the registered object is checked.
  struct Generator : IConstraintMsgGenerator {
    Generator() : IConstraintMsgGenerator(CMTE_CBR_MESSAGE) {}
    CXString GenerateMessage(std::vector<SharedPtr<IConstraintMsgRequest>> const&) override { return CXString(); }
    bool IsEqual(IConstraintMsgGenerator const& other) const override { return &other == this; }
    bool LessThan(IConstraintMsgGenerator const&) const override { return false; }
  };
  SharedPtr<IConstraintMsgGenerator> first(new Generator), second(new Generator);
  m_engine.AddConstraintMsgGenerator(first);
  m_engine.AddConstraintMsgGenerator(second);
  // An empty pointer is accepted without effect and does not displace the registered generator.
  m_engine.AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator>());
  EXPECT_EQ(m_engine.GetConstraintMsgGenerator(IConstraintMsgGenerator::CMTE_CBR_MESSAGE).Get(), first.Get());
  // A type for which nothing was registered gives an empty pointer, so callers must check for it.
  EXPECT_EQ(m_engine.GetConstraintMsgGenerator(static_cast<IConstraintMsgGenerator::ConstraintMsgTypeEnum>(1)).Get(),
            nullptr);
}

// Each assignment uses up a number, but an address keeps the first it was given: the second call
// for `a` returns 13 while GetOrderNumber still says 11. An address without a number reads 0.
TEST_F(EngineTest, OrderNumbersStartAtElevenAndANewNumberEveryCall) {
  FeatureIdWithContext const a = Path({kCopies}), b = Path({kMedia});
  EXPECT_EQ(m_engine.GetOrderNumber(a), 0);
  EXPECT_EQ(m_engine.AssignOrderNumber(a), 11);
  EXPECT_EQ(m_engine.AssignOrderNumber(b), 12);
  EXPECT_EQ(m_engine.AssignOrderNumber(a), 13);
  EXPECT_EQ(m_engine.GetOrderNumber(a), 11);
}

TEST_F(EngineTest, InUseFollowsTheFirstGenerationSetting) {
  // Without a host there is nothing to ask, and the answer is false.
  EXPECT_FALSE(ConstraintEngineMkII(SharedPtr<IConstraintEngineMkIIHost>()).IsMkIIEngineInUse());
  // Must be set before the first question to m_engine, because that answer is kept: making the row
  // supported again afterwards no longer changes it.
  m_host->Row(Path({722})).supported = false;
  EXPECT_TRUE(m_engine.IsMkIIEngineInUse());
  m_host->Row(Path({722})).supported = true;
  EXPECT_TRUE(m_engine.IsMkIIEngineInUse());  // held
}

// One refusing condition is enough to prevent capability removal for the whole constraint. The
// three definitions cover a refusing target, a refusing trigger and none refusing, and the
// constraints come in that order.
TEST_F(EngineTest, CapabilityRemovalNeedsBothConditions) {
  auto script = NewScript("target");
  script->capability = false;
  Define(On(ConstrainableFeature(Feature(kCopies)), NewScript("trigger")),
         On(ConstrainableFeature(Feature(kMedia)), script));
  auto noTrigger = NewScript("trigger2");
  noTrigger->capability = false;
  Define(On(ConstrainableFeature(Feature(kMediaAlt)), noTrigger), On(ConstrainableFeature(Feature(kMedia)), NewScript("t2")));
  Define(On(ConstrainableFeature(Feature(kMediaType)), NewScript("x")), On(ConstrainableFeature(Feature(kMedia)), NewScript("y")));
  // The question is put to the conditions during the expansion, so the scripts must have their
  // `capability` set before this call.
  m_engine.Initialize();
  std::vector<ConstraintMkII*> const constraints = m_engine.GetConstraints();
  ASSERT_EQ(constraints.size(), 3u);
  EXPECT_EQ(constraints[0]->GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum(), O::CRE_PREVENT_CAPABILITY_REMOVAL);
  EXPECT_EQ(constraints[1]->GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum(), O::CRE_PREVENT_CAPABILITY_REMOVAL);
  EXPECT_EQ(constraints[2]->GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum(), O::CRE_ALLOW_CAPABILITY_REMOVAL);
  // The second condition is not asked when the first refuses.
  EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "t2: capability?"), 0);
}

TEST_F(EngineTest, ExpansionLinesUpInstanceGroups) {
  // Names give the number of trigger records and target records. A single record on either side
  // pairs with each on the other side. With 3/2 the third constraint reuses the target's last
  // record, item 1. With 2/3 no constraint is made at all: the trigger group is the shorter one
  // and has more than one record.
  struct Case {
    char const* name;
    std::vector<ConstrainableFeature> features;  // trigger first, then target
    std::vector<std::string> bindings;
  } const cases[] = {
      {"3/1", {InCovers(kCopies, {0, 1, 2}), ConstrainableFeature(Feature(kMedia))},
       {"[61,#0,5]->[6]", "[61,#1,5]->[6]", "[61,#2,5]->[6]"}},
      {"1/3", {ConstrainableFeature(Feature(kMedia)), InCovers(kCopies, {0, 1, 2})},
       {"[6]->[61,#0,5]", "[6]->[61,#1,5]", "[6]->[61,#2,5]"}},
      // A shorter group repeats its last record.
      {"3/2", {InCovers(kCopies, {0, 1, 2}), InCovers(kMedia, {0, 1})},
       {"[61,#0,5]->[61,#0,6]", "[61,#1,5]->[61,#1,6]", "[61,#2,5]->[61,#1,6]"}},
      {"2/3", {InCovers(kCopies, {0, 1}), InCovers(kMedia, {0, 1, 2})}, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own engine, because definitions cannot be added once one is initialized.
    // The model is declared first so that it outlives the engine.
    ModelFixture model;
    auto* host = new EngineTestHost;
    // The engine's shared pointer takes over the host, so nothing deletes it here.
    ConstraintEngineMkII engine{SharedPtr<IConstraintEngineMkIIHost>(host)};
    engine.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
        On(c.features[0], NewScript("trigger")), On(c.features[1], NewScript("target")), O())));
    engine.Initialize();
    std::vector<std::string> bindings;
    for (ConstraintMkII* constraint : engine.GetConstraints()) {
      auto const& trigger = static_cast<ScriptedCondition const&>(constraint->GetTriggerCondition());
      auto const& target = static_cast<ScriptedCondition const&>(constraint->GetTargetCondition());
      bindings.push_back(EngineTestHost::Text(trigger.GetRecord()->GetFeatureIdWithContext()) + "->" +
                         EngineTestHost::Text(target.GetRecord()->GetFeatureIdWithContext()));
    }
    // Compares order as well as content, so a constraint for item 1 ahead of item 0 would fail.
    EXPECT_EQ(bindings, c.bindings);
  }
}

// Three groups of 3, 1 and 3 records must give three constraints, not nine: the groups advance
// together, and the single media record repeats. Constraint 1, for example, binds [61,#1,5] and
// [6] in the trigger and [61,#1,7] in the target.
TEST_F(EngineTest, ExpansionOfThreeGroupsThreeOneThree) {
  // The trigger has two parts (the covers' copies and the job's media), the target one.
  ScriptedCondition const trigger(InCovers(kCopies, {0, 1, 2}), ConstrainableFeature(Feature(kMedia)), NewScript("a"));
  Define(Condition(trigger), On(InCovers(kMediaAlt, {0, 1, 2}), NewScript("b")));
  m_engine.Initialize();
  std::vector<std::string> bindings;
  for (ConstraintMkII* constraint : m_engine.GetConstraints()) {
    auto const& first = static_cast<ScriptedCondition const&>(constraint->GetTriggerCondition());
    // Shows that the second trigger part took a record of its own. If it had not, the target would
    // have been bound to the wrong group.
    ASSERT_NE(first.GetSecondRecord().Get(), nullptr);
    bindings.push_back(EngineTestHost::Text(first.GetSecondRecord()->GetFeatureIdWithContext()));
  }
  // Checked here because Bindings shows only the first part of the trigger.
  EXPECT_EQ(bindings, (std::vector<std::string>{"[6]", "[6]", "[6]"}));
  EXPECT_EQ(Bindings(), (std::vector<std::string>{"[61,#0,5]->[61,#0,7]", "[61,#1,5]->[61,#1,7]",
                                                   "[61,#2,5]->[61,#2,7]"}));
}

TEST_F(EngineTest, ListItemConstraintsGrowWithTheList) {
  // Constraints of a feature in every cover item; the list grows 1, 3, 5 and shrinks to 2.
  m_host->Row(Path({kCovers})).value = 1;
  // The call alone creates the row, which is how the host comes to know of copies in item 0.
  m_host->Row(Path({kCovers, -1, kCopies}));
  Define(On(AllCovers(kCopies), NewScript("item")), On(ConstrainableFeature(Feature(kMedia)), NewScript("job")));
  m_engine.Initialize();
  SharedPtr<FeatureInfo> list = m_host->GetOrCreateFeatureInfo(Path({kCovers}), true);
  ASSERT_NE(list.Get(), nullptr);
  // Returns how many constraints one change of the list added. The rows of the items and the new
  // count are written directly, bypassing the change cycle, so the engine has to be told by the
  // explicit call below.
  auto grow = [&](LONG items) {
    for (LONG i = 0; i < items; ++i) m_host->Row(Path({kCovers, -1 - i, kCopies}));
    m_host->Row(Path({kCovers})).value = items;
    // The record caches the value of the list. Without the reset it could still report the
    // previous number of items, and the growth would go unnoticed.
    list->ResetCurrentValueCache();
    std::size_t const before = m_engine.GetConstraints().size();
    m_engine.EnsureListOfCollectionsConstraints(list);
    return m_engine.GetConstraints().size() - before;
  };
  EXPECT_EQ(m_engine.GetConstraints().size(), 1u);  // the general record of the list's items
  // Items 0, 1 and 2 all get constraints, so together with the one from Initialize there are four.
  // From here on the list's count is remembered, and the step to 5 adds just the difference.
  EXPECT_EQ(grow(3), 3u);  // from item 0: no count was stored while the list had one item
  EXPECT_EQ(grow(5), 2u);  // items 3 and 4
  EXPECT_EQ(grow(2), 0u);  // shrinking adds nothing
  // Shrinking to 2 does not lower the remembered count. If it did, this step would add items 2 to
  // 4 a second time.
  EXPECT_EQ(grow(5), 0u);  // constraints up to 5 items exist already
}

// Definitions on the same feature in a list of collections gather its records once while the
// engine expands them: one question for the feature's contexts, the same records bound by each.
TEST_F(EngineTest, AFeatureSharedByDefinitionsIsGatheredOnceAnExpansion) {
  // Two items give each definition two constraints, four in all. They are grouped by definition:
  // both of "first", then both of "second".
  m_host->Row(Path({kCovers})).value = 2;
  for (LONG i = 0; i < 2; ++i) m_host->Row(Path({kCovers, -1 - i, kCopies}));
  Define(On(AllCovers(kCopies), NewScript("first")), On(ConstrainableFeature(Feature(kMedia)), NewScript("job")));
  Define(On(AllCovers(kCopies), NewScript("second")), On(ConstrainableFeature(Feature(kMediaAlt)), NewScript("alt")));
  m_engine.Initialize();
  // Counts calls to the host, so a second gathering would fail here even if it produced the same
  // records.
  EXPECT_EQ(m_host->contextQueries, 1);
  // Each definition binds the records of the same two items.
  EXPECT_EQ(Bindings(), (std::vector<std::string>{"[61,#0,5]->[6]", "[61,#1,5]->[6]", "[61,#0,5]->[7]",
                                                   "[61,#1,5]->[7]"}));
  EXPECT_EQ(m_engine.GetRepresentedRecordsOfWalk(), nullptr);  // kept for the walk only
}

TEST_F(EngineTest, ListOfCollectionsInvolvementIsAskedOnce) {
  auto script = NewScript("t");
  auto definition = Define(On(AllCovers(kCopies), script), On(ConstrainableFeature(Feature(kMedia)), NewScript("u")));
  m_engine.Initialize();
  SharedPtr<FeatureInfo> list = m_host->GetOrCreateFeatureInfo(Path({kCovers}), true);
  EXPECT_TRUE(definition->IsListOfCollectionsFeatureInvolved(list));
  SharedPtr<FeatureInfo> finishing = m_host->GetOrCreateFeatureInfo(Path({kFinishing}), true);
  // The model may have no record for this list, in which case the negative check is skipped rather
  // than failed.
  if (finishing.Get()) {
    EXPECT_FALSE(definition->IsListOfCollectionsFeatureInvolved(finishing));
  }
  // Asked again after another list was answered with no: the stored answer belongs to its list and
  // must not be replaced by the one in between.
  EXPECT_TRUE(definition->IsListOfCollectionsFeatureInvolved(list));
  // The definition's conditions are unbound, so this goes through the feature's own
  // representation: an address in item 0 belongs to the trigger that covers all items.
  EXPECT_EQ(definition->DoesFeatureParticipate(Path({kCovers, -1, kCopies})), DataModelIds::FPICE_FIRST_CONDITION);
  EXPECT_EQ(definition->DoesFeatureParticipate(Path({kMedia})), DataModelIds::FPICE_SECOND_CONDITION);
  EXPECT_EQ(definition->DoesFeatureParticipate(Path({kMediaAlt})), DataModelIds::FPICE_NOT_PARTICIPATING);
}

// The strings contain %s, %n and %d, which must come out verbatim. Passed as a format, they would
// make the formatting read arguments that do not exist. Only the line number 42 is really
// formatted.
TEST_F(EngineTest, DebugOriginStringsAreArgumentsNotFormats) {
  ConstraintMkIIDefinition definition;
  definition.SetDebugOriginStrings(u"sets\\%s%n.cpp", 42, u"A(%d)", u"B");
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(definition.GetDebugOriginLocationString())),
            u"Added in sets\\%s%n.cpp - Line: 42");
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(definition.GetDebugOriginMacroString())), u"ADD_CONSTRAINT( A(%d), B );");
}

// ---- Run ----

class RunTest : public EngineTest {
 protected:
  // Shared with each constraint built by Make, so a change of state, refusals or executability
  // here applies from the next Run. The exception is `kind`, which a condition copies when it is
  // constructed.
  std::shared_ptr<Script> m_trigger = NewScript("trigger");
  std::shared_ptr<Script> m_target = NewScript("target");

  /// A constraint over the two scripts, built without records.
  std::unique_ptr<ConstraintMkII> Make(O const& options = O()) {
    // Without records, the conditions take their priority and changed state from the scripts,
    // which is what lets a test set both freely.
    std::vector<SharedPtr<FeatureInfo>> none;
    ScriptedCondition const trigger(ConstrainableFeature(Feature(kCopies)), m_trigger);
    ScriptedCondition const target(ConstrainableFeature(Feature(kMedia)), m_target);
    return std::make_unique<ConstraintMkII>(&m_engine, trigger, target, options, CXString(), CXString(), none);
  }
  // Keeps the order of the calls. Entries such as "clear cache" are left out, so tests that need
  // them filter m_log themselves.
  std::vector<std::string> Rectifications() const {
    std::vector<std::string> calls;
    for (std::string const& line : m_log) {
      if (line.find("rectify") != std::string::npos) calls.push_back(line);
    }
    return calls;
  }
};

// Runs one constraint per row and compares the rectifications, the cache clearing and the final
// flags. A name such as "restriction 3/2" gives the state numbers of trigger and target: 0 false,
// 1 false and fixed, 2 true, 3 true and fixed. In the expected calls, the number after "rectify"
// is the wanted state; mode 30 forces, mode 31 may be refused.
TEST_F(RunTest, DecisionTable) {
  using CS = DataModelIds::ConditionStateEnum;
  // The smaller number is the higher priority: 11 outranks 12, and the side with 12 gives way
  // first.
  FeaturePriority const high(false, {11}), low(false, {12});
  struct Case {
    char const* name;
    O options;
    CS trigger, target;
    FeaturePriority triggerLowest, targetLowest;
    std::vector<FeaturePriority> targetRefusals, triggerRefusals;
    IConditionMkII::DerivedClassEnum targetKind;
    std::vector<std::string> calls;
    bool inForce, aligned;
  };
  // Example of a full conflict: trigger and target are both at 12, so the tie goes to the target.
  // It refuses and names 11, which outranks the trigger's 12, so the trigger is set to 0 instead.
  // The target's cache is cleared, and the constraint ends neither in force nor aligned. Had the
  // refusal named a lower priority than the trigger's, the target would have been forced with mode
  // 30.
  std::vector<Case> const cases = {
      {"restriction 3/2: strong form, flag", O(), DataModelIds::CSE_TRUE_AND_FIXED, DataModelIds::CSE_TRUE, high, high, {}, {},
       IConditionMkII::DCE_SIMPLE_CONDITION, {"target: rectify 3 mode 30 flag"}, true, true},
      {"restriction 3/2, removal prevented", O(O::CRE_PREVENT_CAPABILITY_REMOVAL), DataModelIds::CSE_TRUE_AND_FIXED,
       DataModelIds::CSE_TRUE, high, high, {}, {}, IConditionMkII::DCE_SIMPLE_CONDITION,
       {"target: rectify 2 mode 30 flag"}, true, true},
      {"restriction 3/0, disable target", O(), DataModelIds::CSE_TRUE_AND_FIXED, DataModelIds::CSE_FALSE, high, high, {},
       {}, IConditionMkII::DCE_DISABLE_CONDITION, {"target: rectify 2 mode 30"}, true, true},
      {"restriction 3/3: nothing to do", O(), DataModelIds::CSE_TRUE_AND_FIXED, DataModelIds::CSE_TRUE_AND_FIXED, high,
       high, {}, {}, IConditionMkII::DCE_SIMPLE_CONDITION, {}, true, true},
      {"restriction 2/2: follow, flag", O(), DataModelIds::CSE_TRUE, DataModelIds::CSE_TRUE, high, high, {}, {},
       IConditionMkII::DCE_SIMPLE_CONDITION, {"target: rectify 2 mode 31 flag"}, true, true},
      // Conflict: the lower side gives way; a tie changes the target.
      {"restriction 2/0, trigger lower", O(), DataModelIds::CSE_TRUE, DataModelIds::CSE_FALSE, low, high, {}, {},
       IConditionMkII::DCE_SIMPLE_CONDITION, {"trigger: rectify 0 mode 31", "target: clear cache"}, false, false},
      {"restriction 2/0, tie", O(), DataModelIds::CSE_TRUE, DataModelIds::CSE_FALSE, high, high, {}, {},
       IConditionMkII::DCE_SIMPLE_CONDITION, {"target: rectify 2 mode 31"}, true, true},
      {"restriction 2/0, target refused by a lower priority: forced", O(), DataModelIds::CSE_TRUE,
       DataModelIds::CSE_FALSE, high, high, {low}, {}, IConditionMkII::DCE_SIMPLE_CONDITION,
       {"target: rectify 2 mode 31", "target: rectify 2 mode 30"}, true, true},
      {"restriction 2/0, target refused by a higher priority: trigger gives way", O(), DataModelIds::CSE_TRUE,
       DataModelIds::CSE_FALSE, low, low, {high}, {}, IConditionMkII::DCE_SIMPLE_CONDITION,
       {"target: rectify 2 mode 31", "trigger: rectify 0 mode 31", "target: clear cache"}, false, false},
      {"restriction 2/0, trigger lower and refused, uninitialized: forced", O(), DataModelIds::CSE_TRUE,
       DataModelIds::CSE_FALSE, low, high, {}, {FeaturePriority()}, IConditionMkII::DCE_SIMPLE_CONDITION,
       {"trigger: rectify 0 mode 31", "trigger: rectify 0 mode 30", "target: clear cache"}, false, false},
      {"restriction 0/1: the trigger must not hold", O(), DataModelIds::CSE_FALSE, DataModelIds::CSE_FALSE_AND_FIXED, high,
       high, {}, {}, IConditionMkII::DCE_SIMPLE_CONDITION, {"trigger: rectify 1 mode 30 flag"}, true, false},
      {"restriction 0/2: not in force", O(), DataModelIds::CSE_FALSE, DataModelIds::CSE_TRUE, high, high, {}, {},
       IConditionMkII::DCE_SIMPLE_CONDITION, {}, false, false},
      {"restriction 1: not evaluated further", O(), DataModelIds::CSE_FALSE_AND_FIXED, DataModelIds::CSE_TRUE, high, high,
       {}, {}, IConditionMkII::DCE_SIMPLE_CONDITION, {}, false, false},
      // The trigger changed and the user did not touch the target: no yield, the flag follows J.
      {"preference 2/0", O(O::CT_INTERATTRIBUTE_PREFERENCE), DataModelIds::CSE_TRUE, DataModelIds::CSE_FALSE, high, high,
       {}, {}, IConditionMkII::DCE_SIMPLE_CONDITION, {"target: rectify 2 mode 31"}, true, false},
      {"preference 2/2", O(O::CT_INTERATTRIBUTE_PREFERENCE), DataModelIds::CSE_TRUE, DataModelIds::CSE_TRUE, high, high,
       {}, {}, IConditionMkII::DCE_SIMPLE_CONDITION, {"target: rectify 2 mode 31 flag"}, true, false},
      {"synchronisation never rectifies", O(O::CT_INTERATTRIBUTE_SYNCHRONIZATION), DataModelIds::CSE_TRUE,
       DataModelIds::CSE_FALSE, low, high, {}, {}, IConditionMkII::DCE_SIMPLE_CONDITION, {}, true, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // The scripts are reused from row to row, so the log and each field a row depends on are set
    // again before the constraint is built.
    m_log.clear();
    m_trigger->state = c.trigger;
    m_target->state = c.target;
    m_trigger->lowest = c.triggerLowest;
    m_target->lowest = c.targetLowest;
    m_target->refusals = c.targetRefusals;
    m_trigger->refusals = c.triggerRefusals;
    m_target->kind = c.targetKind;
    m_trigger->changed = IConditionMkII::VCE_CHANGED;
    // Built after the scripts are filled in, because the conditions copy `kind` at construction;
    // the states are read only when Run evaluates them.
    std::unique_ptr<ConstraintMkII> constraint = Make(c.options);
    // The rows assume that the trigger leads, which is why it alone is marked as changed. If the
    // target led, the expected calls would not apply.
    ASSERT_FALSE(constraint->DoesTargetLead());
    constraint->Run();
    // Checks the number of calls only; the loop below compares the entries themselves and their
    // order.
    EXPECT_EQ(Rectifications().size() + std::count(m_log.begin(), m_log.end(), "target: clear cache"), c.calls.size());
    std::vector<std::string> calls;
    for (std::string const& line : m_log) {
      if (line.find("rectify") != std::string::npos || line == "target: clear cache") calls.push_back(line);
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(constraint->IsInForce(), c.inForce);
    EXPECT_EQ(constraint->IsTargetAligned(), c.aligned);
    // Each path through the table, including those that rectify nothing, must close its mass set
    // and release its deferral.
    EXPECT_EQ(m_host->massSetDepth, 0);
    EXPECT_EQ(m_host->OpenDeferrals(), 0u);
  }
}

// A trigger the driver's code derives from other settings is never what a conflict moves: the
// target gives way even where its priority is the higher one, forced when it refuses. A trigger
// of ordinary features keeps the rule by priority (the decision table above).
TEST_F(RunTest, AConflictNeverMovesATriggerTheDriverDerives) {
  FeaturePriority const high(false, {11}), low(false, {12});
  // Make puts the trigger on kCopies, so this marks the trigger as derived. The priorities below
  // are those of the table row in which the trigger gives way, so the difference in outcome comes
  // from this entry.
  m_host->codeDriven.insert(kCopies);
  struct Case {
    char const* name;
    std::vector<FeaturePriority> targetRefusals;
    std::vector<std::string> calls;
  } const cases[] = {
      {"the target gives way", {}, {"target: rectify 2 mode 31"}},
      {"the target refuses: forced", {high}, {"target: rectify 2 mode 31", "target: rectify 2 mode 30"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    m_log.clear();
    m_trigger->state = DataModelIds::CSE_TRUE;
    m_target->state = DataModelIds::CSE_FALSE;
    m_trigger->lowest = low;
    m_target->lowest = high;
    m_target->refusals = c.targetRefusals;
    m_trigger->refusals = {};
    m_target->kind = IConditionMkII::DCE_SIMPLE_CONDITION;
    m_trigger->changed = IConditionMkII::VCE_CHANGED;
    std::unique_ptr<ConstraintMkII> constraint = Make();
    constraint->Run();
    std::vector<std::string> calls;
    for (std::string const& line : m_log)
      if (line.find("rectify") != std::string::npos || line == "target: clear cache") calls.push_back(line);
    EXPECT_EQ(calls, c.calls);
    EXPECT_TRUE(constraint->IsInForce());
    // Aligned also in the forced case: the forced attempt counts as success.
    EXPECT_TRUE(constraint->IsTargetAligned());
    EXPECT_EQ(m_host->massSetDepth, 0);
  }
}

TEST_F(RunTest, UnsupportedTriggerWithdrawsOnceThenRestsAndInForceRunsRetreat) {
  std::unique_ptr<ConstraintMkII> constraint = Make();
  // Both scripts are true by default, so this run puts the constraint in force. The withdrawal
  // below depends on that.
  constraint->Run();
  ASSERT_TRUE(constraint->IsInForce());
  m_trigger->executable = IConditionMkII::CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE;
  m_log.clear();
  // The constraint was in force when its trigger became unsupported, so the target is released
  // with one unforced call, and the flag falls.
  constraint->Run();
  EXPECT_EQ(Rectifications(), (std::vector<std::string>{"target: rectify 5 mode 31"}));
  EXPECT_FALSE(constraint->IsInForce());
  m_log.clear();
  // No longer in force, so there is nothing left to withdraw. Without that memory, each run with
  // an unsupported trigger would repeat the call.
  constraint->Run();
  EXPECT_TRUE(Rectifications().empty());
  // A preference the user's own target change made false is not withdrawn.
  m_trigger->executable = IConditionMkII::CESE_EXECUTABLE;
  m_trigger->changed = IConditionMkII::VCE_CHANGED;
  m_target->changed = IConditionMkII::VCE_CHANGED;
  std::unique_ptr<ConstraintMkII> preference = Make(O(O::CT_INTERATTRIBUTE_PREFERENCE));
  // Runs once while the trigger still holds, so that the next run sees it turn false, the point
  // where a withdrawal would otherwise be considered.
  preference->Run();
  m_trigger->state = DataModelIds::CSE_FALSE;
  m_log.clear();
  preference->Run();
  EXPECT_TRUE(Rectifications().empty());
}

// A constraint may run 50 times within one user change. The mass set entries in the host's log
// serve as the count of runs that really did something: 50 after the loop, still 50 after the next
// call, and 51 once the counter is cleared.
TEST_F(RunTest, TheFiftyFirstRunReturnsAtOnce) {
  std::unique_ptr<ConstraintMkII> constraint = Make();
  for (int i = 0; i < 50; ++i) constraint->Run();
  EXPECT_EQ(m_host->Count("begin mass set"), 50u);
  m_log.clear();
  constraint->Run();
  EXPECT_EQ(m_host->Count("begin mass set"), 50u);
  // The refused run does not even evaluate its trigger: the limit is checked before any condition
  // is asked.
  EXPECT_TRUE(m_log.empty());
  // Resets the counter for a new user change; the same constraint object can then run again.
  constraint->ClearTotalExecutionsForUserInitiatedChange();
  constraint->Run();
  EXPECT_EQ(m_host->Count("begin mass set"), 51u);
}

TEST_F(RunTest, AThrowingConditionLeavesNoMassSetOrDeferralOpen) {
  // Each constraint type is tried, since an exception has to unwind cleanly whichever way Run
  // handles the type.
  for (O const& options : {O(), O(O::CT_INTERATTRIBUTE_PREFERENCE), O(O::CT_INTERATTRIBUTE_SYNCHRONIZATION)}) {
    m_trigger->throwOnEvaluate = true;
    m_trigger->changed = IConditionMkII::VCE_CHANGED;
    std::unique_ptr<ConstraintMkII> constraint = Make(options);
    EXPECT_THROW(constraint->Run(), std::runtime_error);
    EXPECT_EQ(m_host->massSetDepth, 0);
    EXPECT_EQ(m_host->OpenDeferrals(), 0u);
    // The host's log is not cleared between the types, so after the last one this covers all three
    // runs.
    EXPECT_EQ(m_host->Count("begin mass set"), m_host->Count("end mass set"));
  }
}

TEST_F(RunTest, DisableTypeAndIds) {
  // The type follows from the options alone, so no Run is needed: a plain restriction disables
  // values, a preference nothing, and the hiding option the whole feature.
  EXPECT_EQ(Make()->GetConstraintDisableType(), DataModelIds::CDTE_DISABLES_VALUES);
  EXPECT_EQ(Make(O(O::CT_INTERATTRIBUTE_PREFERENCE))->GetConstraintDisableType(), DataModelIds::CDTE_DISABLES_NOTHING);
  EXPECT_EQ(Make(O(O::DBE_DISABLE_CONTROLS_AND_HIDE))->GetConstraintDisableType(), DataModelIds::CDTE_DISABLES_FEATURE);
  // The two initializers run in order, so `a` is built first and `b` gets the next number. Nothing
  // else created in Make may use up a constraint number.
  std::unique_ptr<ConstraintMkII> a = Make(), b = Make();
  EXPECT_EQ(b->GetConstraintId(), a->GetConstraintId() + 1);
  // A copy is a constraint in its own right and gets a later number, but it shares the options
  // object of its source, as the address comparison shows.
  ConstraintMkII const copy(*a);
  EXPECT_GT(copy.GetConstraintId(), b->GetConstraintId());
  EXPECT_EQ(&copy.GetConstraintOptions(), &a->GetConstraintOptions());
}

}  // namespace
