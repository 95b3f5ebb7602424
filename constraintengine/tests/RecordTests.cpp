// Feature records over the test host: canonical facts, prior values, the disable sets and their
// notifications, the comparison with "unspecified", natural priorities and interpreted states.
#include <gtest/gtest.h>

#include <string>

#include "Condition.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "EngineTestHost.h"
#include "IConstraintMsgGenerator.h"
#include "IConstraintMsgRequest.h"
#include "InterpretedState.h"
#include "OptionValue.h"
#include "ValSet.h"

namespace {

using namespace engine_test;
using namespace model_fixture;
using O = ConstraintMkIIOptions;

// The engine, the host and the log come from EngineOverTestHost. Tests set up the host's rows, act
// on records, and then check the records or count the calls that the host has noted.
class RecordTest : public ::testing::Test, protected EngineOverTestHost {
 protected:

  void SetUp() override { m_engine.Initialize(); }

  std::shared_ptr<Script> NewScript(std::string name) {
    auto script = std::make_shared<Script>();
    script->name = std::move(name);
    script->log = &m_log;
    return script;
  }
  // The trigger test relies on two requests for one path reaching the same record: ConstraintOn
  // fetches the trigger's record here, and the test fetches it again.
  SharedPtr<FeatureInfo> Record(FeatureIdWithContext const& path) { return m_host->GetOrCreateFeatureInfo(path, true); }
  /// A constraint whose target is bound to the record, trigger to a record of its own.
  std::unique_ptr<ConstraintMkII> ConstraintOn(SharedPtr<FeatureInfo> const& target, O const& options) {
    // The records stand in the same order as the two conditions, trigger first and target second.
    // Swapping them would bind the conditions to the wrong records.
    std::vector<SharedPtr<FeatureInfo>> records{Record(Path({kMediaType})), target};
    ScriptedCondition const trigger(ConstrainableFeature(Feature(kMediaType)), NewScript("trigger"));
    ScriptedCondition const second(ConstrainableFeature(target->GetFeatureIdWithContext()), NewScript("target"));
    // The caller owns the constraint, which is given the address of the fixture's engine, so it
    // must not outlive the fixture.
    return std::make_unique<ConstraintMkII>(&m_engine, trigger, second, options, CXString(), CXString(), records);
  }
};

TEST_F(RecordTest, CanonicalFactsAreAskedOnceForAllItems) {
  // Two items of the same list, asked for the same feature. The host prints them as #1 and #2,
  // while #0 is the general address that stands for the whole list.
  SharedPtr<FeatureInfo> first = Record(Path({kCovers, -2, kCopies}));
  SharedPtr<FeatureInfo> second = Record(Path({kCovers, -3, kCopies}));
  EXPECT_EQ(first->GetCanonicalFeatureInfo().Get(), second->GetCanonicalFeatureInfo().Get());
  EXPECT_TRUE(first->IsSupported());
  EXPECT_TRUE(second->IsSupported());
  EXPECT_FALSE(first->IsValueFixed());
  EXPECT_FALSE(second->IsValueFixed());
  // Two records asked two questions each, yet the host saw each question once, under the general
  // address. The last check makes sure that neither item was asked about separately.
  EXPECT_EQ(m_host->Count("supported [61,#0,5]"), 1u);
  EXPECT_EQ(m_host->Count("immutable [61,#0,5]"), 1u);
  EXPECT_EQ(m_host->Count("supported [61,#1,5]") + m_host->Count("supported [61,#2,5]"), 0u);
}

TEST_F(RecordTest, PriorValuesAreKeptOnlyWhileConstraintsRun) {
  SharedPtr<FeatureInfo> record = Record(Path({kCopies}));
  SharedPtr<AttributeValue> a(new IntegerValue(1)), a2(new IntegerValue(1)), b(new IntegerValue(2));
  record->RecordPriorValue(a);  // recording is suspended between changes
  EXPECT_EQ(record->GetPriorValue().Get(), nullptr);
  // Running at the constraints priority turns recording on; without this step the values below
  // would be ignored like the first one.
  m_host->RunConstraintsAtPriority(DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS);
  record->RecordPriorValue(a);
  record->RecordPriorValue(SharedPtr<AttributeValue>());
  // a2 equals a but is another object. Comparing pointers shows that an equal value doesn't
  // replace the one already held, and also that the null before it didn't clear it, since a2 would
  // then have been stored.
  record->RecordPriorValue(a2);
  EXPECT_EQ(record->GetPriorValue().Get(), a.Get());
  record->RecordPriorValue(b);
  EXPECT_EQ(record->GetPriorValue().Get(), b.Get());
  // Clearing here also prepares the last check: with b still held, a null prior value couldn't
  // show that the later recording was ignored.
  m_host->ClearPreviousOfFeatureRecords();
  EXPECT_EQ(record->GetPriorValue().Get(), nullptr);
  m_host->RunConstraintsAtPriority(DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);  // a sync priority suspends again
  record->RecordPriorValue(a);
  EXPECT_EQ(record->GetPriorValue().Get(), nullptr);
}

TEST_F(RecordTest, DisableSetsPostWhenObserversMustHear) {
  SharedPtr<FeatureInfo> record = Record(Path({kMedia}));
  SharedPtr<IConstraintMsgRequest> request(new Request(u"r"));
  std::unique_ptr<ConstraintMkII> withRequest = ConstraintOn(record, O(request));
  std::unique_ptr<ConstraintMkII> plain = ConstraintOn(record, O());
  // The counts below add up over the whole test, so each expected number includes the posts before
  // it, and moving a step changes the later ones.
  std::string const posted = "post [6] 22002";
  record->AddConstraintToPrimaryTable(*withRequest);
  record->AddConstraintToPrimaryTable(*withRequest);
  EXPECT_EQ(m_host->Count(posted), 2u);  // a request is news every time
  // Without a request only a real change is posted: the second add finds the constraint already
  // there, so the count goes from 2 to 3 and not to 4. The two removals below likewise add one
  // post.
  record->AddConstraintToPrimaryTable(*plain);
  record->AddConstraintToPrimaryTable(*plain);
  EXPECT_EQ(m_host->Count(posted), 3u);
  record->RemoveConstraintFromPrimaryTable(*plain);
  record->RemoveConstraintFromPrimaryTable(*plain);
  EXPECT_EQ(m_host->Count(posted), 4u);
  // The secondary table has its own notification, 22005, so its observers are told separately from
  // those of the primary table.
  record->AddConstraintToSecondaryTable(*plain);
  EXPECT_EQ(m_host->Count("post [6] 22005"), 1u);
}

TEST_F(RecordTest, UpdateDisableStateFollowsTheTriggerOfARestriction) {
  SharedPtr<FeatureInfo> record = Record(Path({kMedia}));
  std::unique_ptr<ConstraintMkII> restriction = ConstraintOn(record, O());
  std::unique_ptr<ConstraintMkII> preference = ConstraintOn(record, O(O::CT_INTERATTRIBUTE_PREFERENCE));
  ValSet const none;
  // A trigger that is true through the job level counts as true and puts the constraint in the
  // set; one that is false and fixed takes it out again.
  record->UpdateDisableState(DataModelIds::CSE_TRUE_THROUGH_JOB_LEVEL, *restriction, none, DataModelIds::SET_INCLUDE);
  // The disable set is keyed by the constraint's address, so it is this very object that is looked
  // up, not an equal one.
  EXPECT_EQ(record->GetFeatureDisableSet().count(restriction.get()), 1u);
  record->UpdateDisableState(DataModelIds::CSE_FALSE_AND_FIXED, *restriction, none, DataModelIds::SET_INCLUDE);
  EXPECT_EQ(record->GetFeatureDisableSet().count(restriction.get()), 0u);
  // A preference doesn't disable its target, even when its trigger is true.
  record->UpdateDisableState(DataModelIds::CSE_TRUE, *preference, none, DataModelIds::SET_INCLUDE);
  EXPECT_TRUE(record->GetFeatureDisableSet().empty());
  // The trigger's own record is never disabled by it.
  SharedPtr<FeatureInfo> trigger = Record(Path({kMediaType}));
  trigger->UpdateDisableState(DataModelIds::CSE_TRUE, *restriction, none, DataModelIds::SET_INCLUDE);
  EXPECT_TRUE(trigger->GetFeatureDisableSet().empty());
}

TEST_F(RecordTest, InterpretedStatesAndMessagesAsData) {
  // The generator has to be registered before the state is asked for, since the state carries the
  // finished message.
  m_engine.AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator>(new Generator));
  SharedPtr<FeatureInfo> record = Record(Path({kMedia}));
  SharedPtr<IConstraintMsgRequest> request(new Request(u"limited %s%n by %d"));
  std::unique_ptr<ConstraintMkII> hide = ConstraintOn(record, O(O::DBE_DISABLE_CONTROLS_AND_HIDE) | O(request));
  std::unique_ptr<ConstraintMkII> nothing = ConstraintOn(record, O(O::CT_INTERATTRIBUTE_PREFERENCE));
  record->AddConstraintToPrimaryTable(*hide);
  // A preference in the same table must not weaken the result: the state below is still disabled
  // and hidden because of the other constraint.
  record->AddConstraintToPrimaryTable(*nothing);
  SharedPtr<InterpretedState> state = record->GetInterpretedState();
  EXPECT_TRUE(state->IsDisabled());
  EXPECT_TRUE(state->IsHidden());
  EXPECT_FALSE(state->IsCleared());
  // The percent signs come through untouched, so message text is handled as plain data and never
  // as a format string.
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(state->GetCbrBtnMsg())), u"limited %s%n by %d");
  EXPECT_FALSE(state->HasInfoBtnMsg());

  record->AddConstraintToSecondaryTable(*nothing);  // disables nothing: skipped
  EXPECT_FALSE(record->GetUnspecifiedInterpretedState()->IsDisabled());
  record->AddConstraintToSecondaryTable(*hide);
  SharedPtr<InterpretedState> unspecified = record->GetUnspecifiedInterpretedState();
  EXPECT_TRUE(unspecified->IsDisabled());
  // The constraint that hides the feature from the primary table only disables when it sits in the
  // secondary one: the unspecified choice is barred, but not hidden.
  EXPECT_FALSE(unspecified->IsHidden());

  // Set before the record is first asked, because support is a canonical fact that is kept after
  // the first answer. No constraint is involved here; lack of support alone disables, clears and
  // hides.
  m_host->Row(Path({kMediaAlt})).supported = false;
  SharedPtr<InterpretedState> unsupported = Record(Path({kMediaAlt}))->GetInterpretedState();
  EXPECT_TRUE(unsupported->IsDisabled() && unsupported->IsCleared() && unsupported->IsHidden());
}

TEST_F(RecordTest, ComparisonWithUnspecifiedThroughTheJobLevel) {
  FeatureIdWithContext const page = Path({kCovers, -1, kMedia}), job = Path({kMedia});
  // Links the page's path to its job path. It is in place before the record is requested, so the
  // record can find its job-level partner.
  m_host->jobLevelOf.emplace_back(page, job);
  m_host->Row(job).value = 3;
  m_host->Row(page).specified = false;
  SharedPtr<FeatureInfo> record = Record(page);
  ASSERT_NE(record->GetJobLevelFeatureInfo().Get(), nullptr);
  SharedPtr<AttributeValue> unspecified(new OptionValue(ValueId(Value(5001))));
  using C = ConditionOptions;
  // The page itself has no value, but the job has 3. When the job-level value counts, the feature
  // isn't unspecified and the result is 0; when the unspecified state itself is asked about, the
  // same comparison gives 1.
  EXPECT_EQ(record->PreEvaluateValueCondition(DataModelIds::EQUAL_TO, unspecified, C(C::USE_JOB_LEVEL_VALUE)), 0);
  EXPECT_EQ(record->PreEvaluateValueCondition(DataModelIds::EQUAL_TO, unspecified, C(C::USE_UNSPECIFIED)), 1);
  m_host->Row(page).immutable = true;
  SharedPtr<FeatureInfo> fixed = Record(Path({kCovers, -1, kMediaAlt}));
  // The row is filled in before the first comparison, so the feature is both fixed and unspecified
  // by then. The result is 2 instead of the 1 that the changeable page gave.
  m_host->Row(Path({kCovers, -1, kMediaAlt})).immutable = true;
  m_host->Row(Path({kCovers, -1, kMediaAlt})).specified = false;
  EXPECT_EQ(fixed->PreEvaluateValueCondition(DataModelIds::EQUAL_TO, unspecified, C(C::USE_UNSPECIFIED)), 2);
  // The job-level value is 3 as well, yet the answer isn't settled here: against an ordinary value
  // this step only reports 5 and leaves the comparing to others.
  EXPECT_EQ(record->PreEvaluateValueCondition(DataModelIds::EQUAL_TO, SharedPtr<AttributeValue>(new IntegerValue(3)),
                                              C()),
            5);  // a job-level value: the typed record compares
  EXPECT_EQ(record->PreEvaluateValueCondition(DataModelIds::LESS_THAN, unspecified, C()), 1);
}

TEST_F(RecordTest, NegatedComparisons) {
  using namespace DataModelIds;
  EXPECT_EQ(FeatureInfo::GetNegatedComparison(LESS_THAN), GREATER_THAN_OR_EQUAL_TO);
  EXPECT_EQ(FeatureInfo::GetNegatedComparison(DOES_NOT_CONTAIN), CONTAINS);
  EXPECT_EQ(FeatureInfo::GetNegatedComparison(EQUAL_TO_INVERSE_OF), NOT_EQUAL_TO_INVERSE_OF);
  // A value with no known opposite comes back unchanged, so callers can't take a different result
  // for granted.
  EXPECT_EQ(FeatureInfo::GetNegatedComparison(static_cast<tagComparisonEnum>(27011)), 27011);
}

TEST_F(RecordTest, NaturalPriorityFollowsTheOrderOfFirstRequestAndTheLevels) {
  SharedPtr<FeatureInfo> a = Record(Path({kCopies})), b = Record(Path({kMedia}));
  SharedPtr<FeatureInfo> item = Record(Path({kCovers, -2, kMedia}));
  // Asked in a statement of its own because asking is what sets the rank. Inside one expression
  // with b, the compiler could evaluate either side first.
  FeaturePriority const first = a->GetNaturalPriority();
  EXPECT_TRUE(first > b->GetNaturalPriority());  // asked first: higher
  // An item's feature ranks by its own number, then its list's: [6] at job level, then [61].
  std::vector<std::uint32_t> const levels = item->GetNaturalPriority().GetLevels();
  EXPECT_EQ(levels,
            (std::vector<std::uint32_t>{1, 3, 5, static_cast<std::uint32_t>(m_engine.GetOrderNumber(Path({kMedia}))),
                                        static_cast<std::uint32_t>(m_engine.GetOrderNumber(Path({kCovers})))}));
  m_host->Row(Path({kMediaAlt})).immutable = true;
  EXPECT_TRUE(Record(Path({kMediaAlt}))->GetNaturalPriority().IsImmutable());
}

TEST_F(RecordTest, RepresentedRecordsOfAFeatureInAListAndInterning) {
  ContextSet covers;
  covers.Add(Path({kCovers}));
  SharedPtr<ConstrainableFeature> feature(
      new ConstrainableFeature(FeatureId(Feature(kCopies)), covers, DataModelIds::SET_INCLUDE));
  // A copy is equal in content but is a separate object, which is what interning has to merge.
  SharedPtr<ConstrainableFeature> equal(new ConstrainableFeature(*feature.Get()));
  m_host->InternConstrainableFeature(feature);
  // The pointer is passed by reference and redirected to the object interned first, so the caller
  // must go on with the pointer it gets back.
  m_host->InternConstrainableFeature(equal);
  EXPECT_EQ(equal.Get(), feature.Get());  // one object for equal features
  EXPECT_EQ(feature->GetConstraintEngineMkII(), &m_engine);
  std::vector<SharedPtr<FeatureInfo>> records;
  feature->GetAllRepresentedFeatures(records);
  ASSERT_EQ(records.size(), 1u);  // no items yet: the general record only
  // Naming a row is enough to make the item exist; no field needs setting. The items are added in
  // reverse, so the sorted addresses below can't come from insertion order. The media row lies
  // outside the covers and must not appear.
  m_host->Row(Path({kCovers, -3, kCopies}));
  m_host->Row(Path({kCovers, -2, kCopies}));
  m_host->Row(Path({kMedia}));
  // Emptied so that the list compared below holds nothing from the first call.
  records.clear();
  feature->GetAllRepresentedFeatures(records);
  std::vector<std::string> addresses;
  for (auto const& record : records) addresses.push_back(EngineTestHost::Text(record->GetFeatureIdWithContext()));
  EXPECT_EQ(addresses, (std::vector<std::string>{"[61,#0,5]", "[61,#1,5]", "[61,#2,5]"}));
  // Without an engine there are no records to give.
  std::vector<SharedPtr<FeatureInfo>> none;
  // This feature was never interned, so it has no engine to ask, and the output list stays empty.
  ConstrainableFeature(Feature(kCopies)).GetAllRepresentedFeatures(none);
  EXPECT_TRUE(none.empty());
}

TEST(RecordWithoutEngineTest, AHostWithoutEngineBuildsNoRecord) {
  // Declared before the host, so it is destroyed after it.
  ModelFixture model;
  EngineTestHost host;
  EXPECT_EQ(host.GetOrCreateFeatureInfo(Path({kCopies}), true).Get(), nullptr);
  FeatureIdWithContext const changed = Path({kCopies});
  // The list holds plain pointers, so the changed path must live as long as the list is used. The
  // host empties the list even though it has no engine to pass the settings to.
  std::vector<SettingIdWithContext const*> settings{&changed};
  host.ProcessChangedSettings(settings);
  EXPECT_TRUE(settings.empty());
  EXPECT_TRUE(host.GetAllFeatureInfos().empty());
}

}  // namespace
