// Transactions and undo: random sequences of begins, ends, groups, changes and undos on an
// attribute tree against a model of snapshots, the can-undo event, destroyed transactors, the
// versions of a list changed twice, and the announcements of a restore.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../../attributes/tests/ModelFixture.h"
#include "Attribute.h"
#include "FakeDataModelServices.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "RecordingObserver.h"

namespace {

using namespace model_fixture;
using namespace DataModelIds;

// These are the children holding a plain integer that starts at 0. Tests also pick from them by
// position, so the random test's modulus has to match the length.
const LONG kScalars[] = {kCopies, kMedia, kMediaAlt};

/// The settings tree of a data model: the root transactor, the job attribute and its children;
/// recording from the start unless told otherwise.
class Tree {
 public:
  // The order matters: the root transactor is known to the manager before the job attribute is
  // attached to it, and recording starts last, so building the tree is not itself recorded. The
  // observer is registered before that and sees the events from the first transaction on.
  explicit Tree(bool record = true) {
    FeatureIdWithContext root;
    m_rootTransactor = SharedPtr<Transactor>(
        new Transactor(&m_services.GetTransactionManagerRef(), &m_services.GetFeaturePoliciesRef(), &root));
    m_services.GetTransactionManagerRef().SetRootTransactor(m_rootTransactor);
    m_job = std::make_unique<Attribute>(FeatureId(Feature(kJob)), std::make_unique<ListOfAttributes>());
    m_job->ProcessParentTransactorChange(m_rootTransactor.Get());
    for (LONG feature : kScalars)
      Children().AddAttribute(std::make_unique<Attribute>(FeatureId(Feature(feature)), std::make_unique<IntegerValue>(0)));
    Children().AddAttribute(std::make_unique<Attribute>(FeatureId(Feature(kPageRanges)), std::make_unique<ListOfValues>()));
    m_services.RegisterObserver(m_undoEvents, EventId(EVENT_SETTINGS_UNDO_STATE_CHANGED), 26022);
    if (record) m_services.RecordTransactions();
  }
  ~Tree() {
    // The tree goes before the managers it reports to.
    m_job.reset();
  }

  ListValue& Children() { return m_job->GetValue()->GetListValue(); }
  // The lookup gives null for a feature without a child, and the result is dereferenced here, so
  // ask only for features that are in the tree.
  Attribute& Child(LONG feature) { return *Children().FindAttribute(FeatureId(Feature(feature))); }
  // The value is fetched anew on each call, so callers get the current list even when a change or
  // an undo has put another value object in place.
  ListOfValues& Items() { return static_cast<ListOfValues&>(*Child(kPageRanges).GetValue()); }
  // The whole value object is replaced, while the tests change list items in place with
  // SetInteger. Both ways of changing have to be undoable.
  void Set(LONG feature, LONG value) { Child(feature).ReplaceValue(std::make_unique<IntegerValue>(value)); }
  LONG Get(LONG feature) { return static_cast<IntegerValue&>(*Child(feature).GetValue()).GetInteger(); }
  TransactionManager& Manager() { return m_services.GetTransactionManagerRef(); }
  std::size_t UndoEvents() const { return m_events.size(); }

  struct State {
    std::map<LONG, LONG> scalars;
    std::vector<LONG> items;
    bool operator==(State const& other) const { return scalars == other.scalars && items == other.items; }
  };
  // Reading is also a check: the item indexes must run from 0 without gaps at every read, so after
  // a deletion as well as after an undo.
  State Read() {
    State state;
    for (LONG feature : kScalars) state.scalars[feature] = Get(feature);
    for (std::uint32_t i = 0; i < Items().GetSize(); ++i) {
      state.items.push_back(static_cast<IntegerValue&>(Items().GetAttributeValueByIndex(i)).GetInteger());
      // Restored lists are numbered from 0 in their order.
      EXPECT_EQ(static_cast<ListOfValuesItemId const&>(Items().GetAttributeByIndex(i).GetAttributeId()).GetItemIndex(), i);
    }
    return state;
  }

  // Members are destroyed in reverse order, so the services outlive the root transactor and the
  // job attribute. m_events has to stand before m_undoEvents, which receives it on construction.
  FakeDataModelServices m_services;
  std::vector<Delivery> m_events;
  RecordingObserver m_undoEvents{"undo", m_events};
  SharedPtr<Transactor> m_rootTransactor;
  std::unique_ptr<Attribute> m_job;
};

class TransactionTest : public ::testing::Test {
 protected:
  ModelFixture m_fixture;
};

/// The expected behaviour, in snapshots: each transaction is the state before it.
struct SnapshotModel {
  // open counts nested begins, and keep stays true only while every end so far asked to keep. Only
  // the outermost end acts on either.
  struct Group {
    std::vector<std::pair<Tree::State, bool>> transactions;  // before, changed
    unsigned open = 0;
    bool keep = true;
  };
  // This makes one default group, not a group built from the number 1. It is never removed, so
  // Top() always has something to return.
  std::vector<Group> groups{1};
  Tree::State current;
  bool canUndo = false;
  std::size_t flagChanges = 0;

  Group& Top() { return groups.back(); }
  // Undo is possible only with a finished transaction in the top group and none open there. Every
  // operation ends with this call, and each flip of the flag stands for one expected event.
  void Determine() {
    const bool now = !Top().transactions.empty() && Top().open == 0;
    if (now != canUndo) ++flagChanges;
    canUndo = now;
  }
  void Begin() {
    // Only the outermost begin takes a snapshot. Two begins in a row leave one transaction with
    // open at 2, so undoing it goes back to before the first.
    if (Top().open == 0) Top().transactions.push_back({current, false});
    ++Top().open;
    Determine();
  }
  // The caller must have a transaction open in the top group, since back() is not valid on an
  // empty list.
  void Change(Tree::State const& after) {
    current = after;
    Top().transactions.back().second = true;
  }
  void End(bool keep) {
    Group& top = Top();
    if (top.open == 0) return;
    --top.open;
    // A single false sticks: inner end false, outer end true still undoes the whole transaction.
    top.keep = top.keep && keep;
    if (top.open > 0) return;
    // The outermost group retains one finished transaction, a nested group two. In a nested group
    // the second entry is the one dropped: of A, B, C it keeps A and C, because the snapshot of A
    // is the state before the whole group and is needed when the group is folded.
    const std::size_t limit = 1 + (groups.size() > 1 ? 1 : 0);
    if (!top.transactions.back().second) {
      top.transactions.pop_back();
    } else if (!top.keep) {
      // Undo does nothing while canUndo is false, as it is while a transaction is open.
      // Determining it first lets the undo run, and the brief change to true counts as an event of
      // its own.
      Determine();
      Undo();
    } else if (top.transactions.size() > limit) {
      top.transactions.erase(top.transactions.begin() + (groups.size() == 1 ? 0 : 1));
    }
    Top().open = 0;
    Top().keep = true;
    Determine();
  }
  void BeginGroup() {
    // The new group has no transactions, so what was undoable before is out of reach until the
    // group ends.
    groups.emplace_back();
    Determine();
  }
  void EndGroup(bool keep) {
    if (groups.size() > 1 && Top().open == 0) {
      // A copy is needed because the group is popped before the end. The reference below stays
      // valid, since removing the last element of a vector leaves the others in place.
      Group folded = Top();
      Group& below = groups[groups.size() - 2];
      // With nothing open below, the group becomes a new transaction starting at its first
      // snapshot, or at the current state if it is empty. With one open, it simply becomes part of
      // that one.
      if (below.open == 0)
        below.transactions.push_back({folded.transactions.empty() ? current : folded.transactions.front().first, false});
      if (!folded.transactions.empty()) below.transactions.back().second = true;
      // The fold is treated as a begin that End now closes. An empty group is thus dropped as
      // unchanged, and keep == false undoes it or marks the enclosing transaction for undo.
      ++below.open;
      groups.pop_back();
      End(keep);
    }
    Determine();
  }
  void Undo() {
    if (canUndo) {
      current = Top().transactions.back().first;
      Top().transactions.pop_back();
      Top().open = 0;
      Top().keep = true;
    }
    Determine();
  }
};

TEST_F(TransactionTest, RandomSequencesFollowTheSnapshotModel) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // The seed is fixed per round, so a failure can be repeated; the message gives the seed and
    // the operations so far.
    std::mt19937 random(seed);
    Tree tree;
    SnapshotModel model;
    model.current = tree.Read();
    std::string trail;
    for (int step = 0; step < 120; ++step) {
      // Of the eleven values two begin, two end, one opens a group and one closes it, three change
      // something and two undo. Ends and undos also come up with nothing to act on, which has to
      // be harmless.
      const unsigned op = random() % 11;
      trail += std::to_string(op) + " ";
      switch (op) {
        case 0:
        case 1:
          tree.Manager().BeginTransaction();
          model.Begin();
          break;
        case 2:
          tree.Manager().EndTransaction(true);
          model.End(true);
          break;
        case 3: {
          const bool keep = random() % 4 != 0;
          tree.Manager().EndTransaction(keep);
          model.End(keep);
          break;
        }
        case 4:
          tree.Manager().BeginGroupTransaction();
          model.BeginGroup();
          break;
        case 5: {
          const bool keep = random() % 3 != 0;
          tree.Manager().EndGroupTransaction(keep);
          model.EndGroup(keep);
          break;
        }
        case 6:
        case 7:
        case 8: {
          if (model.Top().open == 0) break;  // changes are made inside transactions
          const unsigned what = random() % 4;
          if (what < 2) {
            tree.Set(kScalars[random() % 3], static_cast<LONG>(random() % 100));
          } else if (what == 2 || tree.Items().GetSize() == 0) {
            // An empty list always takes this branch, so the divisions by its size below never
            // divide by zero.
            tree.Items().AddAttributeValue(std::make_unique<IntegerValue>(static_cast<LONG>(random() % 100)));
          } else if (random() % 2 == 0) {
            const auto index = static_cast<std::uint32_t>(random() % tree.Items().GetSize());
            static_cast<IntegerValue&>(tree.Items().GetAttributeValueByIndex(index)).SetInteger(static_cast<LONG>(random() % 100));
          } else {
            tree.Items().DeleteAttributeByIndex(static_cast<std::uint32_t>(random() % tree.Items().GetSize()));
          }
          // The model takes the new state from the tree, so this test checks what is restored, not
          // the edits themselves. Writing a value equal to the old one still counts as a change.
          model.Change(tree.Read());
          break;
        }
        default:
          tree.Manager().UndoLastTransaction();
          model.Undo();
          break;
      }
      // Comparing after every step stops at the first difference; later steps would only repeat it
      // from a state that has already drifted.
      ASSERT_TRUE(tree.Read() == model.current) << "seed " << seed << " ops " << trail;
      ASSERT_EQ(tree.Manager().CanUndo(), model.canUndo) << "seed " << seed << " ops " << trail;
    }
    EXPECT_EQ(tree.UndoEvents(), model.flagChanges) << "seed " << seed;
  }
}

// The flag goes false, true, false, true, false, which makes four events. Calls that leave it as
// it is, such as the unmatched end and the second close, must not add one.
TEST_F(TransactionTest, UndoStateEventsOnlyWhenTheFlagChanges) {
  Tree tree;
  tree.Manager().EndTransaction(true);  // unmatched: nothing
  EXPECT_EQ(tree.UndoEvents(), 0u);
  auto ref = tree.m_services.GetOpenTransactionRef();
  tree.Set(kCopies, 5);
  ref->Close(true);
  EXPECT_EQ(tree.UndoEvents(), 1u);  // undo possible
  ref->Close(false);                 // a second close does nothing
  EXPECT_TRUE(tree.Manager().CanUndo());
  auto next = tree.m_services.GetOpenTransactionRef();
  EXPECT_EQ(tree.UndoEvents(), 2u);  // open: no longer possible
  EXPECT_FALSE(tree.Manager().CanUndo());
  tree.Manager().UndoLastTransaction();  // nothing while open
  EXPECT_EQ(tree.Get(kCopies), 5);
  next->Close(true);  // empty: dropped, the kept one is undoable again
  EXPECT_EQ(tree.UndoEvents(), 3u);
  tree.m_services.UndoLastTransaction();
  EXPECT_EQ(tree.Get(kCopies), 0);
  EXPECT_EQ(tree.UndoEvents(), 4u);
}

TEST_F(TransactionTest, AnInnerUndoDecidesTheOutermostEnd) {
  Tree tree;
  tree.Manager().BeginTransaction();
  tree.Set(kCopies, 1);
  // The nested begin joins the open transaction, so the false given to its end also takes back the
  // change made to kCopies before it.
  tree.Manager().BeginTransaction();
  tree.Set(kMedia, 2);
  tree.Manager().EndTransaction(false);
  EXPECT_EQ(tree.Get(kMedia), 2);  // only the outermost end acts
  tree.Manager().EndTransaction(true);
  EXPECT_EQ(tree.Get(kCopies), 0);
  EXPECT_EQ(tree.Get(kMedia), 0);
  EXPECT_FALSE(tree.Manager().CanUndo());
}

TEST_F(TransactionTest, AnUnclosedRefLeavesItsTransactionOpen) {
  Tree tree;
  {
    auto dropped = tree.m_services.GetOpenTransactionRef();
    tree.Set(kCopies, 1);
  }
  auto later = tree.m_services.GetOpenTransactionRef();
  tree.Set(kCopies, 2);
  // Two begins are open, as the first reference went out of scope without closing. This close
  // brings the count from 2 to 1, and only the direct end below finishes the transaction.
  later->Close(true);
  EXPECT_FALSE(tree.Manager().CanUndo());  // the dropped one still counts
  tree.Manager().EndTransaction(true);
  tree.Manager().UndoLastTransaction();
  EXPECT_EQ(tree.Get(kCopies), 0);  // both changes were one transaction
}

TEST_F(TransactionTest, AListChangedTwiceIsUndoneThroughTwoVersions) {
  Tree tree;
  // This item is added with no transaction open, so it belongs to the state that the undo must
  // return to.
  tree.Items().AddAttributeValue(std::make_unique<IntegerValue>(7));
  tree.Manager().BeginTransaction();
  tree.Items().AddAttributeValue(std::make_unique<IntegerValue>(8));
  tree.Items().DeleteAttributeByIndex(0);
  tree.Manager().EndTransaction(true);
  // The add and the delete each record a version of the list. The undo has to step back through
  // both, from {8} to {7}, and use them up.
  EXPECT_EQ(tree.Child(kPageRanges).GetNumberOfPreviousVersionsRecorded(), 2u);
  EXPECT_EQ(tree.Read().items, (std::vector<LONG>{8}));
  tree.Manager().UndoLastTransaction();
  EXPECT_EQ(tree.Read().items, (std::vector<LONG>{7}));
  EXPECT_EQ(tree.Child(kPageRanges).GetNumberOfPreviousVersionsRecorded(), 0u);
}

TEST_F(TransactionTest, ABooleanLikeValueChangedTwiceKeepsOneBackup) {
  Tree tree;
  tree.Manager().BeginTransaction();
  tree.Set(kCopies, 1);
  tree.Set(kCopies, 2);
  tree.Manager().EndTransaction(true);
  // A second replacement in the same transaction needs no further backup, because the undo returns
  // to 0, the value before the transaction, and never to 1.
  EXPECT_EQ(tree.Child(kCopies).GetNumberOfPreviousVersionsRecorded(), 1u);
  tree.Manager().UndoLastTransaction();
  EXPECT_EQ(tree.Get(kCopies), 0);
}

TEST_F(TransactionTest, ADestroyedRecordedTransactorIsSkipped) {
  Tree tree;
  auto loose = std::make_unique<Attribute>(FeatureId(Feature(kMediaType)), std::make_unique<IntegerValue>(1));
  // The attribute has the job as its parent without being in its list of children, so the test can
  // destroy it on its own while a transaction still refers to it.
  loose->ProcessParentTransactorChange(tree.m_job.get());
  tree.Manager().BeginTransaction();
  loose->ReplaceValue(std::make_unique<IntegerValue>(2));
  tree.Set(kCopies, 3);
  tree.Manager().EndTransaction(true);
  loose.reset();  // its entry is emptied, the others stay
  tree.Manager().UndoLastTransaction();
  EXPECT_EQ(tree.Get(kCopies), 0);
  // Trimming skips an emptied entry too.
  loose = std::make_unique<Attribute>(FeatureId(Feature(kMediaType)), std::make_unique<IntegerValue>(1));
  loose->ProcessParentTransactorChange(tree.m_job.get());
  tree.Manager().BeginTransaction();
  loose->ReplaceValue(std::make_unique<IntegerValue>(2));
  tree.Manager().EndTransaction(true);
  loose.reset();
  // Only one finished transaction is retained outside a group, so ending this one trims the
  // previous one, whose recorded attribute no longer exists.
  tree.Manager().BeginTransaction();
  tree.Set(kCopies, 4);
  tree.Manager().EndTransaction(true);
  tree.Manager().UndoLastTransaction();
  EXPECT_EQ(tree.Get(kCopies), 0);
}

TEST_F(TransactionTest, AGroupIsUndoneAsOne) {
  Tree tree;
  tree.Manager().BeginGroupTransaction();
  // Three transactions are more than a group retains separately, so the middle one is trimmed. Its
  // change must still be undone with the rest.
  for (LONG value : {1, 2, 3}) {
    tree.Manager().BeginTransaction();
    tree.Set(kScalars[value - 1], value);
    tree.Manager().EndTransaction(true);
  }
  tree.Manager().EndGroupTransaction(true);
  EXPECT_EQ(tree.Manager().GetNumberOfGroups(), 1u);
  tree.Manager().UndoLastTransaction();
  for (LONG feature : kScalars) EXPECT_EQ(tree.Get(feature), 0);
}

TEST_F(TransactionTest, UndoAnnouncesEachRestoredPathOnceInOrder) {
  Tree tree;
  std::vector<Delivery> log;
  RecordingObserver observer("o", log);
  // At priority 0 the announcements arrive one by one, in the order they are made.
  tree.m_services.RegisterObserver(observer, SETTINGS_ANY, FeatureIdWithContext(FeatureId()), FEAT_CHANGE_ANY, 0);
  tree.Items().AddAttributeValue(std::make_unique<IntegerValue>(1));
  tree.Manager().BeginTransaction();
  tree.Set(kMediaAlt, 1);
  tree.Set(kCopies, 1);
  static_cast<IntegerValue&>(tree.Items().GetAttributeValueByIndex(0)).SetInteger(5);
  tree.Items().AddAttributeValue(std::make_unique<IntegerValue>(6));
  tree.Manager().EndTransaction(true);
  // The changes above were delivered to the observer too; clearing the log leaves only what the
  // undo announces.
  log.clear();
  tree.Manager().UndoLastTransaction();
  std::vector<LONG> features;
  for (Delivery const& delivery : log) {
    for (FeatureChangeNotification const& change : delivery.changes) {
      EXPECT_EQ(change.GetSettingsInstanceId().GetSettingsEnum(), SETTINGS_CURRENT);
      EXPECT_EQ(change.GetFeatureChangeId().GetFeatureChangeEnum(), FEAT_CHANGE_VALUE_CHANGED);
      EXPECT_FALSE(change.GetSettingIdWithContext().ContainsListOfValuesItemId());  // inside the restored list
      features.push_back(change.GetSettingIdWithContext().GetSetting().GetFeatureEnum());
    }
  }
  // kMediaAlt was changed before kCopies, so the announcements do not follow the order of the
  // changes. The list was changed twice, once inside an item and once by an addition, yet appears
  // once.
  EXPECT_EQ(features, (std::vector<LONG>{kCopies, kMediaAlt, kPageRanges}));
}

TEST_F(TransactionTest, AddAttributeWithValueIsUndoneToTheOldValue) {
  Tree tree;
  tree.Set(kCopies, 4);
  tree.Manager().BeginTransaction();
  // The result tells whether the attribute was there already: true when its value was replaced,
  // false when a new attribute was added. The undo must handle both, restoring 4 and removing the
  // new one.
  EXPECT_TRUE(tree.Children().AddAttributeWithValue(FeatureId(Feature(kCopies)), std::make_unique<IntegerValue>(9)));
  EXPECT_FALSE(tree.Children().AddAttributeWithValue(FeatureId(Feature(kMediaType)), std::make_unique<IntegerValue>(1)));
  tree.Manager().EndTransaction(true);
  EXPECT_EQ(tree.Get(kCopies), 9);
  tree.Manager().UndoLastTransaction();
  EXPECT_EQ(tree.Get(kCopies), 4);
  EXPECT_EQ(tree.Children().FindAttribute(FeatureId(Feature(kMediaType))), nullptr);  // the added one is gone
}

TEST_F(TransactionTest, AnItemAddedDuringATransactionTakesPartFromTheNextOne) {
  Tree tree;
  tree.Manager().BeginTransaction();
  // The list owns the item and the pointer is only borrowed. It is not used after the undo, when
  // the result is read through the tree instead.
  Attribute* item = tree.Items().AddAttributeValue(std::make_unique<IntegerValue>(1));
  EXPECT_EQ(item->GetTransactableState(), Transactor::TRANSACTABLE_NOT);
  static_cast<IntegerValue*>(item->GetValue())->SetInteger(2);
  EXPECT_EQ(item->GetNumberOfPreviousVersionsRecorded(), 0u);  // the list's backup covers it
  tree.Manager().EndTransaction(true);
  // A later transaction, here inside a group, makes the item record for itself, so the change to 3
  // is backed up by the item and the undo gives 2.
  auto group = tree.m_services.GetOpenGroupTransactionRef();
  auto ref = tree.m_services.GetOpenTransactionRef();
  EXPECT_EQ(item->GetTransactableState(), Transactor::TRANSACTABLE_YES);
  static_cast<IntegerValue*>(item->GetValue())->SetInteger(3);
  EXPECT_EQ(item->GetNumberOfPreviousVersionsRecorded(), 1u);
  // The transaction has to close before its group, because a group with an open transaction in it
  // is not ended.
  ref->Close(true);
  group->Close(true);
  tree.Manager().UndoLastTransaction();
  EXPECT_EQ(tree.Read().items, (std::vector<LONG>{2}));
}

// A model fills its lists before the user interface turns recording on: a change below such an
// item must still be recorded once recording runs.
TEST_F(TransactionTest, AnItemAddedBeforeRecordingBeganTakesPartOnceItBegins) {
  Tree tree(false);
  Attribute* item = tree.Items().AddAttributeValue(std::make_unique<IntegerValue>(1));
  tree.m_services.RecordTransactions();
  // Turning recording on is enough for an item that is already in the list; unlike an item added
  // inside a transaction, it does not wait for the next begin.
  EXPECT_EQ(item->GetTransactableState(), Transactor::TRANSACTABLE_YES);
  auto ref = tree.m_services.GetOpenTransactionRef();
  static_cast<IntegerValue*>(item->GetValue())->SetInteger(2);
  ref->Close(true);
  tree.Manager().UndoLastTransaction();
  EXPECT_EQ(tree.Read().items, (std::vector<LONG>{1}));
}

}  // namespace
