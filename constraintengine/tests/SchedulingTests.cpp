// Constraint scheduling over the in-memory host: records run by priority, then address, feature
// synchronisation first, the user's change outranks the constraints' until the change ends, a
// record scheduled again runs again, and the records follow deleted, emptied and reordered lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "Condition.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "EngineTestHost.h"

namespace {

using namespace engine_test;
using namespace model_fixture;
using O = ConstraintMkIIOptions;

class SchedulingTest : public ::testing::Test, protected EngineOverTestHost {
 protected:
  void Define(ConstrainableFeature const& trigger, std::shared_ptr<Script> const& triggerScript,
              ConstrainableFeature const& target, O const& options = O()) {
    m_engine.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
        Condition(ScriptedCondition(trigger, triggerScript)), Condition(ScriptedCondition(target, NewScript("target"))),
        options)));
  }
  /// The addresses the trigger was evaluated at, in order.
  std::vector<std::string> Evaluated(std::string const& name = "trigger") const {
    std::vector<std::string> evaluated;
    std::string const prefix = name + ": evaluate ";
    for (std::string const& line : m_log) {
      if (line.rfind(prefix, 0) == 0) evaluated.push_back(line.substr(prefix.size()));
    }
    return evaluated;
  }
  static ConstrainableFeature AllCovers(LONG feature) {
    ContextSet contexts;
    contexts.Add(Path({kCovers}));
    return ConstrainableFeature(FeatureId(Feature(feature)), contexts, DataModelIds::SET_INCLUDE);
  }
  SharedPtr<FeatureInfo> Record(FeatureIdWithContext const& path) { return m_host->GetOrCreateFeatureInfo(path, false); }
};

TEST_F(SchedulingTest, HighestPriorityFirstThenAddressOrder) {
  // Copies ranks above media (numbered first); media-alt is immutable and outranks both.
  m_host->Row(Path({kMediaAlt})).immutable = true;
  auto trigger = NewScript("trigger");
  Define(ConstrainableFeature(Feature(kCopies)), trigger, ConstrainableFeature(Feature(kMediaType)));
  Define(ConstrainableFeature(Feature(kMedia)), trigger, ConstrainableFeature(Feature(kMediaType)));
  Define(ConstrainableFeature(Feature(kMediaAlt)), trigger, ConstrainableFeature(Feature(kMediaType)));
  m_engine.Initialize();
  m_host->Changed(Path({kMedia}));
  m_host->Changed(Path({kMediaAlt}));
  m_host->Changed(Path({kCopies}));
  m_host->Settle();
  EXPECT_EQ(Evaluated(), (std::vector<std::string>{"[7]", "[5]", "[6]"}));
}

TEST_F(SchedulingTest, EqualPrioritiesRunInAddressOrder) {
  for (LONG item : {0, 1, 2}) m_host->Row(Path({kCovers, -1 - item, kCopies}));
  Define(AllCovers(kCopies), NewScript("trigger"), ConstrainableFeature(Feature(kMedia)));
  m_engine.Initialize();
  m_host->Changed(Path({kCovers, -3, kCopies}));
  m_host->Changed(Path({kCovers, -2, kCopies}));
  m_host->Settle();
  EXPECT_EQ(Evaluated(), (std::vector<std::string>{"[61,#1,5]", "[61,#2,5]"}));
}

TEST_F(SchedulingTest, TicksComeInPriorityOrderWithSynchronisationFirst) {
  std::vector<std::string> seen;
  auto sync = NewScript("sync");
  auto restriction = NewScript("restriction");
  auto snapshot = [&seen](char const* at) {
    return [&seen, at](SharedPtr<FeatureInfo> const& record) {
      seen.push_back(std::string(at) + " " +
                     std::to_string(record->GetPriority().GetLevels()[1]) + std::to_string(record->GetPriority().GetLevels()[2]));
    };
  };
  sync->onEvaluate = snapshot("26007");
  restriction->onEvaluate = snapshot("26012");
  Define(ConstrainableFeature(Feature(kCopies)), sync, ConstrainableFeature(Feature(kMedia)),
         O(O::CT_INTERATTRIBUTE_SYNCHRONIZATION));
  Define(ConstrainableFeature(Feature(kCopies)), restriction, ConstrainableFeature(Feature(kMediaAlt)));
  m_engine.Initialize();
  sync->changed = IConditionMkII::VCE_CHANGED;  // a synchronisation evaluates only what changed
  m_host->UserSets(Path({kCopies}), 3);
  // The user's change (2) and feature-sync (4) at 26007, non-feature-sync (5) from 26012 on.
  EXPECT_EQ(seen, (std::vector<std::string>{"26007 24", "26012 25"}));
  std::vector<std::string> ticks;
  for (std::string const& line : m_host->log) {
    if (line.rfind("tick ", 0) == 0) ticks.push_back(line.substr(5));
  }
  EXPECT_EQ(ticks, (std::vector<std::string>{"0", "26005", "26007", "26009", "26012", "26020"}));
  // After the change the user's level is gone.
  EXPECT_EQ(Record(Path({kCopies}))->GetPriority().GetLevels()[1], 3u);
  EXPECT_FALSE(Record(Path({kCopies}))->IsUserChanged());
}

TEST_F(SchedulingTest, TheUsersChangeOutranksTheConstraintsUntilTheChangeEnds) {
  // Media-alt ranks above media at first; the user's change of media puts it ahead.
  std::vector<std::string> order;
  auto trigger = NewScript("trigger");
  trigger->onEvaluate = [&order](SharedPtr<FeatureInfo> const& record) {
    order.push_back(EngineTestHost::Text(record->GetFeatureIdWithContext()));
  };
  Define(ConstrainableFeature(Feature(kMediaAlt)), trigger, ConstrainableFeature(Feature(kMediaType)));
  Define(ConstrainableFeature(Feature(kMedia)), trigger, ConstrainableFeature(Feature(kMediaType)));
  m_engine.Initialize();
  // A constraint run changes media-alt while the user changes media: both wait at 26012.
  m_host->Changed(Path({kMedia}));
  m_host->Settle();
  EXPECT_EQ(order, (std::vector<std::string>{"[6]"}));
  order.clear();
  m_host->Changed(Path({kMedia}));  // the user
  m_host->Settle();
  m_host->Changed(Path({kMediaAlt}));
  m_host->Changed(Path({kMedia}));
  m_host->Settle();
  EXPECT_EQ(order, (std::vector<std::string>{"[6]", "[7]", "[6]"}));
}

TEST_F(SchedulingTest, ARecordScheduledAgainAtItsPriorityRunsAgainUpToTheLimit) {
  auto trigger = NewScript("trigger");
  Define(ConstrainableFeature(Feature(kCopies)), trigger, ConstrainableFeature(Feature(kMedia)));
  m_engine.Initialize();
  // Every run schedules the trigger's record again, as a change it made would.
  trigger->onEvaluate = [this](SharedPtr<FeatureInfo> const& record) { m_host->ScheduleFeatureInfo(record); };
  m_host->UserSets(Path({kCopies}), 4);
  EXPECT_EQ(Evaluated().size(), ConstraintMkII::kMaxRunsPerChange);
  EXPECT_EQ(m_host->Count("tick 26012"), 2u);  // the second tick finds the record again and stops at once
  EXPECT_TRUE(m_host->idle);
  // The refusal is told once and stays in the report after the change has ended.
  std::uint32_t const id = m_engine.GetConstraints().front()->GetConstraintId();
  EXPECT_EQ(m_host->Count("limit " + std::to_string(id)), 1u);
  EXPECT_EQ(m_host->GetRunLimitReport().constraints, std::vector<std::uint32_t>{id});
  // The next change starts from zero; the report keeps what it holds until it is cleared.
  m_log.clear();
  m_host->ClearRunLimitReport();
  m_host->UserSets(Path({kCopies}), 5);
  EXPECT_EQ(Evaluated().size(), ConstraintMkII::kMaxRunsPerChange);
  EXPECT_EQ(m_host->GetRunLimitReport().constraints, std::vector<std::uint32_t>{id});
}

TEST_F(SchedulingTest, AChangeWithinTheLimitLeavesTheReportEmpty) {
  auto trigger = NewScript("trigger");
  Define(ConstrainableFeature(Feature(kCopies)), trigger, ConstrainableFeature(Feature(kMedia)));
  m_engine.Initialize();
  int runs = 0;
  // Exactly the limit's number of runs: none is refused.
  trigger->onEvaluate = [&](SharedPtr<FeatureInfo> const& record) {
    if (++runs < static_cast<int>(ConstraintMkII::kMaxRunsPerChange)) m_host->ScheduleFeatureInfo(record);
  };
  m_host->UserSets(Path({kCopies}), 4);
  EXPECT_EQ(Evaluated().size(), ConstraintMkII::kMaxRunsPerChange);
  EXPECT_FALSE(m_host->GetRunLimitReport().IsLimitReached());
  for (std::string const& line : m_host->log) EXPECT_NE(line.rfind("limit ", 0), 0u) << line;
}

TEST_F(SchedulingTest, AConstraintsOwnChangeComesBackAt26005BeforeTheNextPriority) {
  auto trigger = NewScript("trigger");
  auto low = NewScript("low");
  Define(ConstrainableFeature(Feature(kCopies)), trigger, ConstrainableFeature(Feature(kMediaAlt)));
  Define(ConstrainableFeature(Feature(kMedia)), low, ConstrainableFeature(Feature(kMediaType)),
         O(DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_LOW));
  // The run at 26012 changes media, whose constraint runs at 26013 in the same change.
  trigger->onEvaluate = [this](SharedPtr<FeatureInfo> const&) { m_host->SetValue(Path({kMedia}), IntegerValue(9), 1); };
  m_engine.Initialize();
  m_host->UserSets(Path({kCopies}), 4);
  std::vector<std::string> ticks;
  for (std::string const& line : m_host->log) {
    if (line.rfind("tick ", 0) == 0) ticks.push_back(line.substr(5));
  }
  EXPECT_EQ(ticks, (std::vector<std::string>{"0", "26005", "26009", "26012", "26005", "26013", "26020"}));
  EXPECT_EQ(Evaluated("low"), (std::vector<std::string>{"[6]"}));
  EXPECT_EQ(m_host->Count("begin mass set"), m_host->Count("end mass set"));
}

TEST_F(SchedulingTest, ASettingWithoutRecordClassIsSkipped) {
  FeatureIdWithContext const pageSize = Path({kCovers, -1, kMediaType});
  m_host->Row(pageSize).noRecordClass = true;
  Define(ConstrainableFeature(Feature(kCopies)), NewScript("trigger"), ConstrainableFeature(Feature(kMedia)));
  m_engine.Initialize();
  m_host->Changed(pageSize);
  m_host->Changed(Path({kCopies}));
  m_host->Settle();
  EXPECT_EQ(Record(pageSize).Get(), nullptr);
  EXPECT_EQ(Evaluated(), (std::vector<std::string>{"[5]"}));
}

class ListSchedulingTest : public SchedulingTest {
 protected:
  /// Covers of three items, each with copies and a media collection holding a media type.
  void SetUp() override {
    m_host->Row(Path({kCovers})).value = 3;
    for (LONG item : {0, 1, 2}) {
      m_host->Row(Path({kCovers, -1 - item, kCopies}));
      m_host->Row(Path({kCovers, -1 - item, kMedia}));
    }
    Define(AllCovers(kCopies), NewScript("trigger"), ConstrainableFeature(Feature(kMediaType)));
    Define(AllCovers(kMedia), NewScript("media"), ConstrainableFeature(Feature(kMediaType)));
    m_engine.Initialize();
    list = m_host->GetOrCreateFeatureInfo(Path({kCovers}), true);
    static_cast<ContextFeatureInfo*>(list.Get())->GetItemCount();
    list->ResetCurrentValueCache();  // the count before the coming change: 3
    for (LONG item : {0, 1, 2}) {
      for (LONG feature : {kCopies, kMedia}) before[Record(Path({kCovers, -1 - item, feature})).Get()] = {item, feature};
    }
  }
  /// Every record of the items is where the model puts it, and found there.
  void ExpectAt(std::map<LONG, LONG> const& itemMoves) {
    for (auto const& [record, where] : before) {
      LONG const item = itemMoves.count(where.first) ? itemMoves.at(where.first) : where.first;
      FeatureIdWithContext const expected = Path({kCovers, -1 - item, where.second});
      EXPECT_TRUE(record->GetFeatureIdWithContext().IsEqual(expected))
          << EngineTestHost::Text(record->GetFeatureIdWithContext()) << " expected " << EngineTestHost::Text(expected);
      EXPECT_EQ(Record(expected).Get(), record);
    }
  }

  SharedPtr<FeatureInfo> list;
  std::map<FeatureInfo*, std::pair<LONG, LONG>> before;  // record -> (item, feature)
};

TEST_F(ListSchedulingTest, DeletingItemOneOfThree) {
  FeatureInfo* deleted = Record(Path({kCovers, -2, kCopies})).Get();
  m_host->ProcessListItemsRemoved(Path({kCovers}), {ListOfValuesItemId(1)});
  ExpectAt({{1, 2}, {2, 1}});
  // The deleted item's records stand for a new last item: changed and scheduled; the others not.
  EXPECT_TRUE(deleted->IsUserChanged());
  EXPECT_FALSE(Record(Path({kCovers, -2, kCopies}))->IsUserChanged());
  EXPECT_FALSE(Record(Path({kCovers, -1, kCopies}))->IsUserChanged());
  auto const pending = m_host->GetPendingFeatureInfos(DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS);
  EXPECT_EQ(std::count_if(pending.begin(), pending.end(), [&](SharedPtr<FeatureInfo> const& r) { return r.Get() == deleted; }), 1);
}

TEST_F(ListSchedulingTest, AnEmptiedListMarksEveryFormerItem) {
  m_host->Row(Path({kCovers})).value = 0;
  m_host->Changed(Path({kCovers}));
  m_host->Settle();
  std::vector<std::string> evaluated = Evaluated();
  std::sort(evaluated.begin(), evaluated.end());
  EXPECT_EQ(evaluated, (std::vector<std::string>{"[61,#0,5]", "[61,#1,5]", "[61,#2,5]"}));
}

TEST_F(ListSchedulingTest, AShrinkingListMarksNothingHere) {
  m_host->Row(Path({kCovers})).value = 2;
  m_host->Changed(Path({kCovers}));
  m_host->Settle();
  EXPECT_TRUE(Evaluated().empty());
}

TEST_F(ListSchedulingTest, AReorderOfThreeItemsAppliesEveryMove) {
  // A record waits at 26012 across the reorder.
  SharedPtr<FeatureInfo> waiting = Record(Path({kCovers, -1, kMedia}));
  m_host->ScheduleFeatureInfo(waiting);
  using Move = IConstraintEngineMkIIHost::ItemMove;
  m_host->ProcessListItemsMoved(Path({kCovers}), {Move(ListOfValuesItemId(2), ListOfValuesItemId(1)),
                                                  Move(ListOfValuesItemId(0), ListOfValuesItemId(2)),
                                                  Move(ListOfValuesItemId(1), ListOfValuesItemId(0))});
  ExpectAt({{0, 2}, {1, 0}, {2, 1}});
  auto const pending = m_host->GetPendingFeatureInfos(DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].Get(), waiting.Get());
  EXPECT_TRUE(waiting->GetFeatureIdWithContext().IsEqual(Path({kCovers, -3, kMedia})));
  EXPECT_FALSE(waiting->IsUserChanged());  // a reorder marks nothing
  // The waiting record still runs, under its new address (the reorder's first look at the list
  // also gave its items their constraints once more).
  m_host->Settle();
  std::vector<std::string> const evaluated = Evaluated("media");
  ASSERT_FALSE(evaluated.empty());
  EXPECT_EQ(std::count(evaluated.begin(), evaluated.end(), "[61,#2,6]"), static_cast<long>(evaluated.size()));
}

TEST_F(ListSchedulingTest, HostileMovesAndDeletionsLoseNoRecord) {
  std::size_t const records = m_host->GetAllFeatureInfos().size();
  auto everyRecordOnce = [&] {
    std::vector<SharedPtr<FeatureInfo>> const all = m_host->GetAllFeatureInfos();
    EXPECT_EQ(all.size(), records);
    for (auto const& [record, where] : before) {
      EXPECT_EQ(Record(record->GetFeatureIdWithContext()).Get(), record);
    }
  };
  using Move = IConstraintEngineMkIIHost::ItemMove;
  // The same item moved twice, and a move onto an item that stays where it is.
  m_host->ProcessListItemsMoved(Path({kCovers}), {Move(ListOfValuesItemId(0), ListOfValuesItemId(1)),
                                                  Move(ListOfValuesItemId(0), ListOfValuesItemId(2))});
  everyRecordOnce();
  // Moves far past the end, and none at all.
  m_host->ProcessListItemsMoved(Path({kCovers}), {Move(ListOfValuesItemId(7), ListOfValuesItemId(4000000000u))});
  m_host->ProcessListItemsMoved(Path({kCovers}), {});
  everyRecordOnce();
  // A deletion named twice and one beyond the list.
  m_host->ProcessListItemsRemoved(Path({kCovers}), {ListOfValuesItemId(2), ListOfValuesItemId(2), ListOfValuesItemId(9)});
  everyRecordOnce();
  // Lists that are not lists of collections, or have no record, are left alone.
  m_host->ProcessListItemsRemoved(Path({kCopies}), {ListOfValuesItemId(0)});
  m_host->ProcessListItemsMoved(Path({kFinishing}), {Move(ListOfValuesItemId(0), ListOfValuesItemId(1))});
  everyRecordOnce();
}

}  // namespace
