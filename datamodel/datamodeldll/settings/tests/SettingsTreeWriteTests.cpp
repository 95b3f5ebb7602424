// Writing the settings tree: which feature changes and list-item events each operation
// announces, the create-mode walk, deleting items, undo and assigning one tree to another.
#include <gtest/gtest.h>

#include <functional>

#include "DeferSettingsNotifications.h"
#include "DisableSettingsNotifications.h"
#include "ExceptionClasses.h"
#include "IListOfFeaturesNotifier.h"
#include "ListOfFeaturesSettingsReference.h"
#include "ListOfValues.h"
#include "RangeOfInteger.h"
#include "RangeOfIntegerValue.h"
#include "SettingsTreeFixture.h"
#include "SharedFeatureIdSet.h"
#include "Transactor.h"

namespace {

using namespace tree_fixture;
using Lines = std::vector<std::string>;

// Gives each test a small known tree and two views of what an operation causes: the announced
// paths, through TreeTest, and the list-item events collected here.
class SettingsTreeWriteTest : public TreeTest {
 protected:
  /// A fresh tree holding copies 3, media a4, three page ranges and one media choice, built
  /// without announcing anything.
  void Reset() {
    // The tree is replaced before the events are cleared, so nothing left over from the old tree
    // can show up in the next check.
    m_settings = MakeSettings(SETTINGS_CURRENT);
    m_events.clear();
    // Lives until the end of Reset, so the writes below stay silent and announcements work again
    // once Reset returns.
    DisableSettingsNotifications quiet(*m_settings);
    m_settings->SetIntegerValue(Path({kCopies}), 3);
    m_settings->SetOptionValue(Path({kMedia}), V(kA4));
    m_settings->SetRangeOfIntegerList(Path({kPageRanges}),
                                      {RangeOfInteger(1, 2), RangeOfInteger(3, 4), RangeOfInteger(5, 6)});
    m_settings->SetValueIdList(Path({kMediaList}), {V(kA4)});
  }
  // Flattens the deliveries into one list in the order they arrived, so a test compares the events
  // without depending on how they were grouped.
  Lines Events() const {
    Lines lines;
    for (Delivery const& delivery : m_events) {
      for (LONG event : delivery.events) lines.push_back(std::to_string(event));
    }
    return lines;
  }
  // Drops the state and returns just the value. A result of -1 means that the reader left the
  // variable alone.
  int Integer(FeatureIdWithContext const& path) const {
    int value = -1;
    m_settings->GetIntegerValue(path, value);
    return value;
  }
};

// Each row starts from the tree of Reset. The expected lines give a code and a path: copies is 5,
// so its change reads "22003 [5]". A change inside a list or collection announces the inner path
// and its container as well, while a write that changes nothing or does not fit the setting
// announces nothing.
TEST_F(SettingsTreeWriteTest, EachOperationAnnouncesWhatItChanged) {
  // "announced" holds the feature changes and "events" the list-item events. In the rows below,
  // events come only from changing the number of items or swapping them.
  struct Case {
    char const* name;
    std::function<void(Settings&)> operation;
    Lines announced;
    Lines events;
  };
  // Builds a new value on each call because SetAttributeValue takes ownership of it. The row that
  // uses it captures it by reference.
  auto range = [](LONG low, LONG high) { return std::make_unique<RangeOfIntegerValue>(low, high); };
  const Case cases[] = {
      {"set integer", [](Settings& s) { s.SetIntegerValue(Path({kCopies}), 4); }, {"22003 [5]"}, {}},
      {"equal value", [](Settings& s) { s.SetIntegerValue(Path({kCopies}), 3); }, {}, {}},
      {"integer for an option", [](Settings& s) { s.SetIntegerValue(Path({kMedia}), 3); }, {}, {}},
      {"value of another feature", [](Settings& s) { s.SetOptionValue(Path({kMedia}), V(kPlain)); }, {}, {}},
      {"new setting", [](Settings& s) { s.SetBooleanValue(Path({kDuplex}), true); }, {"22003 [22]"}, {}},
      {"new setting in a new collection",
       [](Settings& s) { s.SetOptionValue(Path({kMediaCol, kMediaType}), V(kPlain)); },
       {"22003 [210 175]", "22003 [210]", "22014 [210]"},
       {}},
      {"item of a list",
       [&](Settings& s) { s.SetAttributeValue(Path({kPageRanges, -2}), range(7, 8)); },
       {"22003 [60 #1]", "22003 [60]"},
       {}},
      {"replace three items by one",
       [](Settings& s) { s.SetRangeOfIntegerList(Path({kPageRanges}), {RangeOfInteger(1, 9)}); },
       {"22003 [60]"},
       {"21063"}},
      {"equal list again",
       [](Settings& s) { s.SetValueIdListFromCapabilities(Path({kMediaList}), {V(kA4)}); },
       {},
       {}},
      {"add a missing value",
       [](Settings& s) { s.SetValueIdListFromCapabilities(Path({kMediaList}), {V(kA4), V(kLetter)}); },
       {"22003 [63]"},
       {}},
      {"list for a list setting",
       [](Settings& s) {
         // The item goes in before the list is moved, since the test no longer owns the list after
         // that.
         auto list = std::make_unique<ListOfValues>();
         list->AddAttributeValue(std::make_unique<OptionValue>(V(kLetter)));
         s.SetAttributeValue(Path({kMediaList}), std::move(list));
       },
       {"22003 [63]"},
       {}},
      {"delete an item", [](Settings& s) { s.DeleteListItem(Path({kPageRanges, -2})); }, {"22003 [60]"}, {"21063"}},
      {"delete every item", [](Settings& s) { s.DeleteAllListItems(Path({kPageRanges})); }, {"22003 [60]"}, {"21063"}},
      {"swap two items",
       [](Settings& s) { s.SwapListItems(Path({kPageRanges}), ListOfValuesItemId(0), ListOfValuesItemId(2)); },
       {"22003 [60]"},
       {"21064"}},
      {"swap with the count",
       [](Settings& s) { s.SwapListItems(Path({kPageRanges}), ListOfValuesItemId(0), ListOfValuesItemId(3)); },
       {},
       {}},
      {"unspecify", [](Settings& s) { s.SetIsSpecified(Path({kCopies}), false); }, {"22003 [5]"}, {}},
      {"specify the specified", [](Settings& s) { s.SetIsSpecified(Path({kCopies}), true); }, {}, {}},
      {"specify an absent collection",
       [](Settings& s) { s.SetIsSpecified(Path({kMediaCol}), true); },
       {"22003 [210]", "22014 [210]"},
       {}},
      {"copy into a list item",
       [](Settings& s) {
         // This preparing write is not silenced, so its own path [23] appears among the expected
         // lines.
         s.SetRangeValue(Path({kPages}), 4, 2);
         // Item -1 is index 0. Its value changes but the number of items does not, so the item and
         // its list are announced and no list-item event follows.
         s.CopySettingValue(Path({kPages}), Path({kPageRanges, -1}));
       },
       {"22003 [23]", "22003 [60 #0]", "22003 [60]"},
       {}},
      {"collection value",
       [](Settings& s) {
         // Hands over a whole collection in one call. The lines are the same as when media-type is
         // written through its path into a new collection.
         auto collection = std::make_unique<ListOfAttributes>();
         collection->AddAttribute(std::make_unique<Attribute>(F(kMediaType), std::make_unique<OptionValue>(V(kPlain))));
         s.SetAttributeValue(Path({kMediaCol}), std::move(collection));
       },
       {"22003 [210 175]", "22003 [210]", "22014 [210]"},
       {}},
      {"specify a collection with a member",
       [](Settings& s) {
         {
           // The inner braces end this guard before the operation under test runs; otherwise the
           // last call would be silenced too.
           DisableSettingsNotifications quiet(s);
           s.SetOptionValue(Path({kMediaCol, kMediaType}), V(kPlain));
           // Must follow the write of the member, so that the collection ends up unspecified with
           // a member already in it.
           s.SetIsSpecified(Path({kMediaCol}), false);
         }
         // Announces the member as well as the collection, because what lies below reads
         // differently once the collection is specified. The absent collection above had no
         // member, so its row has no such line.
         s.SetIsSpecified(Path({kMediaCol}), true);
       },
       {"22003 [210 175]", "22003 [210]", "22014 [210]"},
       {}},
      {"copy an absent setting", [](Settings& s) { s.CopySettingValue(Path({kWhen}), Path({kCopies})); }, {"22003 [5]"}, {}},
  };
  // Reset and Deliver come before the operation in each round, so a row sees neither the tree nor
  // the announcements of the row before it.
  for (Case const& c : cases) {
    Reset();
    Deliver();
    c.operation(*m_settings);
    EXPECT_EQ(Events(), c.events) << c.name;
    EXPECT_EQ(Received(), c.announced) << c.name;
  }
}

// Complements the table above: it checks the stored values instead of the announcements, above all
// for writes that are refused.
TEST_F(SettingsTreeWriteTest, ValuesTheOperationsLeave) {
  Reset();
  // Media is an option, so the integer is dropped and a4 stays specified.
  m_settings->SetIntegerValue(Path({kMedia}), 3);
  ValueId media;
  EXPECT_EQ(m_settings->GetOptionValue(Path({kMedia}), media), 1);
  EXPECT_EQ(media.GetValueEnum(), kA4);

  // A list with an item of another syntax is refused whole: the old items stay.
  Settings::SharedAttributeValueVector mixed;
  // The first item fits the list and the second does not. Checking items while storing them would
  // already have lost the old ranges by the time the second one fails.
  mixed.emplace_back(new RangeOfIntegerValue(1, 1));
  mixed.emplace_back(new IntegerValue(2));
  EXPECT_FALSE(m_settings->SetListOfValues(Path({kPageRanges}), mixed, false, nullptr));
  EXPECT_EQ(m_settings->GetListValueCount(Path({kPageRanges})), 3u);

  // Indices 0 and 2 trade places and the middle item stays: 1-2, 3-4, 5-6 becomes 5-6, 3-4, 1-2.
  m_settings->SwapListItems(Path({kPageRanges}), ListOfValuesItemId(0), ListOfValuesItemId(2));
  std::vector<RangeOfInteger> ranges;
  m_settings->GetRangeOfIntegerList(Path({kPageRanges}), ranges);
  EXPECT_EQ(ranges, (std::vector<RangeOfInteger>{RangeOfInteger(5, 6), RangeOfInteger(3, 4), RangeOfInteger(1, 2)}));

  // An option without a choice takes the default when it is specified; none here, so it stays
  // the wildcard and unspecified.
  m_settings->SetAttributeValue(Path({kMediaType}), std::make_unique<OptionValue>());
  m_settings->SetIsSpecified(Path({kMediaType}), true);
  EXPECT_EQ(m_settings->GetOptionValue(Path({kMediaType}), media), 2);
  // Copies is specified with 3 and the other setting is absent, so they differ. The next check
  // shows that unspecified and absent count as equal.
  EXPECT_FALSE(m_settings->AreSettingValuesEqual(Path({kCopies}), Path({kWhen}), {}));
  EXPECT_TRUE(m_settings->AreSettingValuesEqual(Path({kMediaType}), Path({kWhen}), {}));  // unspecified and absent
}

// Pending changes are kept by path, so two writes to copies give one line. Announced() does not
// empty them: the same line is still there at the next check.
TEST_F(SettingsTreeWriteTest, ChangingTwiceLeavesOnePendingPath) {
  Reset();
  m_settings->SetIntegerValue(Path({kCopies}), 4);
  m_settings->SetIntegerValue(Path({kCopies}), 5);
  EXPECT_EQ(Announced(), Lines{"22003 [5]"});
  {
    // While this guard lives, new changes are held back, so duplex is stored but does not appear
    // yet.
    DeferSettingsNotifications defer(*m_settings);
    m_settings->SetIntegerValue(Path({kName}), 1);  // of another syntax: dropped
    m_settings->SetBooleanValue(Path({kDuplex}), true);
    EXPECT_EQ(Announced(), Lines{"22003 [5]"});
  }
  m_services.NotifyObservers();  // the flush releases the deferred change
  // The lines are in text order, which puts [22] before [5].
  EXPECT_EQ(Announced(), (Lines{"22003 [22]", "22003 [5]"}));
}

// Items 2 and 0 go (2 once), from the highest down; the list had four items, not "three given
// plus two left": a stale pending path of an item beyond the list is not renumbered.
TEST_F(SettingsTreeWriteTest, DeleteListItemsCountsTheItemsBeforeDeletion) {
  Reset();
  // Five items replace the three of Reset, numbered so that each value shows its original index.
  m_settings->SetRangeOfIntegerList(Path({kPageRanges}), {RangeOfInteger(0, 0), RangeOfInteger(1, 1), RangeOfInteger(2, 2),
                                                           RangeOfInteger(3, 3), RangeOfInteger(4, 4)});
  // Item -4 is index 3 and -5 is index 4. These writes leave [60 #3] and [60 #4] pending, the two
  // paths whose fate the test follows.
  m_settings->SetRangeValue(Path({kPageRanges, -4}), 30, 30);
  m_settings->SetRangeValue(Path({kPageRanges, -5}), 40, 40);
  // Item 4 leaves behind the tree's back: its announcement stays pending.
  bool unspecified = false;
  std::vector<ListOfValuesItemId> items;
  // Fetches the list object itself and deletes from it directly, bypassing the settings methods
  // that would renumber pending paths. Four items remain: 0-0, 1-1, 2-2 and 30-30.
  m_settings->FindListOfValues(*m_settings->GetRootList(), Path({kPageRanges}), items, AttributeValue::AVTE_UNSPECIFIED,
                               unspecified)
      ->DeleteAttributeByIndex(4);
  // Leaves only the events of the deletion under test for the check below.
  m_events.clear();

  // Index 2 goes first, then 0, leaving 1-1 and 30-30. In the other order, removing 0 would shift
  // 30-30 to index 2 and the wrong item would go.
  m_settings->DeleteListItems(Path({kPageRanges}),
                              {ListOfValuesItemId(2), ListOfValuesItemId(0), ListOfValuesItemId(2)});
  std::vector<RangeOfInteger> ranges;
  m_settings->GetRangeOfIntegerList(Path({kPageRanges}), ranges);
  EXPECT_EQ(ranges, (std::vector<RangeOfInteger>{RangeOfInteger(1, 1), RangeOfInteger(30, 30)}));
  // The item at index 3 lost two items before it, so its pending path becomes #1. Index 4 lies
  // beyond the four items counted at the start, so #4 stays as it was.
  EXPECT_EQ(Announced(), (Lines{"22003 [60 #1]", "22003 [60 #4]", "22003 [60]"}));
  // One event covers the whole call, not one for each deleted item.
  EXPECT_EQ(Events(), Lines{"21063"});

  // Two items are left, so index 5 is out of bounds while index 0 is valid.
  EXPECT_THROW(m_settings->DeleteListItems(Path({kPageRanges}), {ListOfValuesItemId(0), ListOfValuesItemId(5)}),
               ExceptionIndexOutOfBounds);
  m_settings->GetRangeOfIntegerList(Path({kPageRanges}), ranges);
  EXPECT_EQ(ranges.size(), 2u);  // the highest index failed first: nothing was removed
}

TEST_F(SettingsTreeWriteTest, APathWhoseListsCannotBeMadeThrows) {
  Reset();
  // "copies" holds an integer: nothing can lie below it.
  EXPECT_THROW(m_settings->SetOptionValue(Path({kCopies, kMediaType}), V(kPlain)), ExceptionFeatureNotFound);
  // Reset gives name no value, so this covers a parent that is absent, where the case above has
  // one that already holds a scalar.
  EXPECT_THROW(m_settings->SetIsSpecified(Path({kName, kCopies}), true), ExceptionFeatureNotFound);
  int state = 0;
  // Looking up the same path does not throw: it returns null with state 3. Only the operations
  // that have to create the lists on the way fail with an exception.
  EXPECT_EQ(m_settings->FindValueWithState(Path({kCopies, kMediaType}), state), nullptr);
  EXPECT_EQ(state, 3);
  // The refused write left the integer in place.
  EXPECT_EQ(Integer(Path({kCopies})), 3);
}

// Records each reported change of a feature list as one line of text, so a test can compare the
// whole sequence of reports. The other two callbacks do nothing.
class CountingNotifier : public IListOfFeaturesNotifier {
 public:
  void ClearSupportCache() override {}
  void CollectListOfFeaturesChanges(CapabilityIdWithContext const&, SharedFeatureIdSet const&, SharedFeatureIdSet const&,
                                    ChangeMap&) override {}
  // Writes the path, then the added and the removed feature numbers, each followed by a comma.
  // Adding 21 and removing 5 gives "C[cap2] +21, -5,", and an empty side leaves just its sign.
  void ReportListOfFeaturesChanges(CapabilityIdWithContext const& path, SharedFeatureIdSet const& added,
                                   SharedFeatureIdSet const& removed) override {
    std::string line = Text(path) + " +";
    for (auto const& f : added.GetSetRef()) line += std::to_string(f.Get()->GetFeatureEnum()) + ",";
    line += " -";
    for (auto const& f : removed.GetSetRef()) line += std::to_string(f.Get()->GetFeatureEnum()) + ",";
    m_lines.push_back(line);
  }
  Lines m_lines;
};

// Follows one list through replacing and adding calls. The numbers in the lines are copies 5,
// media 6, name 21 and duplex 22.
TEST_F(SettingsTreeWriteTest, TheNotifierLearnsWhichFeaturesCameAndWent) {
  CountingNotifier notifier;
  // A new tree starts without a feature list, so the first report shows both features as added.
  m_settings = MakeSettings(SETTINGS_CAPABILITIES, &notifier);
  EXPECT_TRUE(m_settings->SetFeatureIdList(JobFeatures(), {F(kCopies), F(kMedia)}));
  // Replaces the list: from 5, 6 to 6, 21, so name came and copies went. Media is in both and is
  // not reported.
  EXPECT_TRUE(m_settings->SetFeatureIdList(JobFeatures(), {F(kMedia), F(kName)}));
  // This call only adds. Name is already in the list, so it returns false, reports nothing and
  // leaves media in place.
  EXPECT_FALSE(m_settings->SetFeatureIdListFromSet(JobFeatures(), {F(kName)}));
  // Adds duplex to media and name, which makes the three features counted below.
  EXPECT_TRUE(m_settings->SetFeatureIdListFromSet(JobFeatures(), {F(kDuplex)}));
  EXPECT_EQ(notifier.m_lines, (Lines{"C[cap2] +5,6, -", "C[cap2] +21, -5,", "C[cap2] +22, -"}));
  int state = 0;
  EXPECT_EQ(m_settings->GetListOfFeaturesSettingsReference(JobFeatures(), state).GetSize(), 3u);
  // Features given out of order and twice are one set in the features' order.
  notifier.m_lines.clear();
  // The list held 6, 21, 22 and becomes 5, 6, 21: copies came and duplex went. The repeated name
  // counts once.
  EXPECT_TRUE(m_settings->SetFeatureIdList(JobFeatures(), {F(kName), F(kCopies), F(kName), F(kMedia)}));
  // Both features are already held, so neither their order nor the repetition makes this a change.
  EXPECT_FALSE(m_settings->SetFeatureIdListFromSet(JobFeatures(), {F(kMedia), F(kCopies), F(kMedia)}));
  EXPECT_EQ(notifier.m_lines, (Lines{"C[cap2] +5, -22,"}));
  EXPECT_EQ(m_settings->GetListOfFeaturesSettingsReference(JobFeatures(), state).GetSize(), 3u);
  // So are numbers handed over out of order.
  auto number = [](LONG feature) { return static_cast<tagFeatureEnum>(feature); };
  notifier.m_lines.clear();
  using Numbers = SharedFeatureIdSet::FeatureEnums;
  // Replaces 5, 6, 21 by 6, 22, which reports 22 as added and 5 and 21 as removed.
  EXPECT_TRUE(m_settings->SetListOfFeatures(JobFeatures(), Numbers{number(kDuplex), number(kMedia), number(kDuplex)},
                                            false, nullptr));
  EXPECT_FALSE(m_settings->SetListOfFeatures(JobFeatures(), Numbers{number(kMedia), number(kDuplex)}, true, nullptr));
  EXPECT_EQ(notifier.m_lines, (Lines{"C[cap2] +22, -5,21,"}));
  EXPECT_EQ(m_settings->GetListOfFeaturesSettingsReference(JobFeatures(), state).GetSize(), 2u);
}

// Makes three changes in one transaction, undoes them with one call and checks both the restored
// values and the order in which the paths are delivered.
TEST_F(SettingsTreeWriteTest, UndoRestoresTheTreeAndAnnouncesThePathsInOrder) {
  Reset();
  FeatureIdWithContext root;
  SharedPtr<Transactor> rootTransactor(
      new Transactor(&m_services.GetTransactionManagerRef(), &m_services.GetFeaturePoliciesRef(), &root));
  // The manager and the tree's root attribute must both know the root transactor before recording
  // starts, so that the writes below are tied to this manager.
  m_services.GetTransactionManagerRef().SetRootTransactor(rootTransactor);
  m_settings->GetRootAttribute().ProcessParentTransactorChange(rootTransactor.Get());
  // Comes after Reset, so the values written there are the state that undo returns to and not a
  // part of what it undoes.
  m_services.RecordTransactions();
  Deliver();

  // The three writes below fall into this one open transaction, which is why a single undo takes
  // them all back.
  auto transaction = m_services.GetOpenTransactionRef();
  m_settings->SetIntegerValue(Path({kCopies}), 9);
  m_settings->SetOptionValue(Path({kMedia}), V(kLetter));
  m_settings->SetRangeOfIntegerList(Path({kPageRanges}), {RangeOfInteger(7, 7)});
  transaction->Close(true);
  // Delivers the announcements of the writes themselves first, so that the log read at the end
  // holds only those of the undo.
  Deliver();
  m_services.UndoLastTransaction();
  m_services.NotifyObservers();

  EXPECT_EQ(Integer(Path({kCopies})), 3);
  ValueId media;
  m_settings->GetOptionValue(Path({kMedia}), media);
  EXPECT_EQ(media.GetValueEnum(), kA4);
  // Undo brings back the three items that the one-item list had replaced.
  EXPECT_EQ(m_settings->GetListValueCount(Path({kPageRanges})), 3u);

  std::vector<FeatureIdWithContext> expected = {Path({kCopies}), Path({kMedia}), Path({kPageRanges})};
  // Sorted with LessThan, the order of the paths themselves. Sorting their text could give another
  // order, as it puts [22] before [5].
  std::sort(expected.begin(), expected.end(), [](auto const& a, auto const& b) { return a.LessThan(b); });
  Lines expectedLines;
  for (auto const& path : expected) expectedLines.push_back(Text(path));
  Lines delivered;
  // Reads the raw log because the order of delivery is what matters here. The comparison also
  // fails if a path arrives twice or is missing.
  for (Delivery const& delivery : m_log) {
    for (FeatureChangeNotification const& change : delivery.changes) delivered.push_back(Text(change.GetSettingIdWithContext()));
  }
  EXPECT_EQ(delivered, expectedLines);
  m_settings.reset();  // the tree goes before the transaction manager it reports to
}

// A copied tree takes the values but not the two default flags, and a later write to the copy must
// not reach the source.
TEST_F(SettingsTreeWriteTest, CopiesKeepTheirFlagsClearAndTheirOwnTree) {
  Reset();
  m_settings->SetFirstDefaultFlag(true);
  m_settings->SetSecondDefaultFlag(true);
  Settings copy(*m_settings);
  EXPECT_FALSE(copy.GetFirstDefaultFlag());
  EXPECT_FALSE(copy.GetSecondDefaultFlag());
  // The source keeps 3 while the copy reads 8, so the two do not share their values.
  copy.SetIntegerValue(Path({kCopies}), 8);
  EXPECT_EQ(Integer(Path({kCopies})), 3);
  int value = 0;
  EXPECT_EQ(copy.GetIntegerValue(Path({kCopies}), value), 1);
  EXPECT_EQ(value, 8);
}

}  // namespace

namespace {

using namespace tree_fixture;

// For operations that fill or combine whole parts of a tree: new covers, copied subtrees,
// temporary collections and assignment.
class SettingsTreeImportTest : public TreeTest {
 protected:
  // Returns the state and gives the value through the parameter, because these tests need both.
  int Integer(FeatureIdWithContext const& path, int& value) const { return m_settings->GetIntegerValue(path, value); }
};

// Writing below a cover that does not exist appends it, fills it from the default and only then
// stores the caller's value. In the other order, the default's copies of 1 would overwrite the 3.
TEST_F(SettingsTreeImportTest, ANewCoverTakesItsDefaultBeforeTheCallersValue) {
  m_settings->SetIntegerValue(Path({kCovers, -1, kCopies}), 3);
  int copies = 0;
  EXPECT_EQ(Integer(Path({kCovers, -1, kCopies}), copies), 1);
  EXPECT_EQ(copies, 3);
  ValueId media;
  // The caller never wrote media; a4 comes from the default.
  EXPECT_EQ(m_settings->GetOptionValue(Path({kCovers, -1, kMedia}), media), 1);
  EXPECT_EQ(media.GetValueEnum(), kA4);
  EXPECT_EQ(m_settings->GetListValueCount(Path({kCovers})), 1u);
  // The default was imported under a deferral: its flush ("tlmd-settings-send-deferred-notifications",
  // 764) reaches an observer of every path too.
  EXPECT_EQ(Received(), (std::vector<std::string>{"22003 [61 #0 5]", "22003 [61 #0 6]", "22003 [61 #0]", "22003 [61]",
                                                  "22003 [764]", "22014 [61 #0]", "22014 [61]"}));
  // A second cover is appended and filled the same way.
  m_settings->SetIntegerValue(Path({kCovers, -2, kCopies}), 7);
  EXPECT_EQ(m_settings->GetListValueCount(Path({kCovers})), 2u);
  EXPECT_EQ(m_settings->GetOptionValue(Path({kCovers, -2, kMedia}), media), 1);
  EXPECT_EQ(Integer(Path({kCovers, -2, kCopies}), copies), 1);
  EXPECT_EQ(copies, 7);
  // "media-type" below the job gets one "media-col" on its way.
  std::unique_ptr<SettingIdWithContext> mediaType =
      m_settings->GetSettingIdWithContextForCapability(Path({}), F(kMediaType), true, false);
  // The path is [210 175], so this write also has to create the collection that holds media-type.
  m_settings->SetOptionValue(*mediaType, V(kPlain));
  EXPECT_EQ(m_settings->GetOptionValue(Path({kMediaCol, kMediaType}), media), 1);
  EXPECT_EQ(m_settings->GetListValueCount(Path({kMediaCol})), 1u);
}

// The last argument makes a tree without a default for covers. The new cover then holds the
// written copies and nothing else, so it counts one member.
TEST_F(SettingsTreeImportTest, WithoutADefaultANewCoverStartsEmpty) {
  m_settings = MakeSettings(SETTINGS_CURRENT, nullptr, false);
  m_settings->SetIntegerValue(Path({kCovers, -1, kCopies}), 3);
  int copies = 0;
  EXPECT_EQ(Integer(Path({kCovers, -1, kCopies}), copies), 1);
  EXPECT_EQ(m_settings->GetListValueCount(Path({kCovers, -1})), 1u);
}

TEST_F(SettingsTreeImportTest, CopyingACoverLeavesOutTheListedSettings) {
  // Cover 0 gets letter from here and copies 1 from the default. Cover 1 below gets copies 7 and
  // the default's a4, so the two differ in both settings.
  m_settings->SetOptionValue(Path({kCovers, -1, kMedia}), V(kLetter));
  m_settings->SetIntegerValue(Path({kCovers, -2, kCopies}), 7);
  // The listed path is relative to the cover, not to the root of the tree.
  Settings::SettingsList const listed = {Settings::SharedPath(Path({kCopies}).Clone().release())};
  // Media is copied and becomes letter, while the listed copies keeps the target's 7.
  m_settings->CopySettingsSubtree(Path({kCovers, -1}), Path({kCovers, -2}), &listed);
  ValueId media;
  int copies = 0;
  EXPECT_EQ(m_settings->GetOptionValue(Path({kCovers, -2, kMedia}), media), 1);
  EXPECT_EQ(media.GetValueEnum(), kLetter);
  EXPECT_EQ(Integer(Path({kCovers, -2, kCopies}), copies), 1);
  EXPECT_EQ(copies, 7);
  // Without a list, the whole cover is copied.
  m_settings->CopySettingsSubtree(Path({kCovers, -1}), Path({kCovers, -2}), nullptr);
  EXPECT_EQ(Integer(Path({kCovers, -2, kCopies}), copies), 1);
  EXPECT_EQ(copies, 1);
  // A subtree that is no collection is not copied.
  m_settings->CopySettingsSubtree(Path({kCopies}), Path({kCovers, -2}), nullptr);
  // The source was a scalar, so the target cover still has its two members, copies and media.
  EXPECT_EQ(m_settings->GetListValueCount(Path({kCovers, -2})), 2u);
}

// The temporary setting holds 4 in each row. It stays specified if the source also holds 4; with 5
// or nothing in the source it becomes unspecified. Its value is kept in each case.
TEST_F(SettingsTreeImportTest, ATemporaryScalarKeepsItsStateOnlyWhereTheSourceAgrees) {
  struct Case {
    char const* name;
    bool sourceHeld;
    int sourceValue;
    int expected;
  };
  const Case cases[] = {{"equal", true, 4, 1}, {"different", true, 5, 2}, {"absent", false, 0, 2}};
  for (Case const& c : cases) {
    // A new tree for each row, so that the absent row does not find the second cover of an earlier
    // one.
    m_settings = MakeSettings(SETTINGS_CURRENT);
    m_settings->SetIntegerValue(Path({kCovers, -1, kCopies}), 4);
    if (c.sourceHeld) m_settings->SetIntegerValue(Path({kCovers, -2, kCopies}), c.sourceValue);
    // The source comes first and the temporary setting second; only the second is checked for a
    // change.
    m_settings->InitializeTemporaryCollection(Path({kCovers, -2, kCopies}), Path({kCovers, -1, kCopies}));
    int copies = 0;
    EXPECT_EQ(Integer(Path({kCovers, -1, kCopies}), copies), c.expected) << c.name;
    EXPECT_EQ(copies, 4) << c.name;
  }
}

// The scalar rule applied to each member: copies is 4 against 5 and becomes unspecified, while
// media is a4 in both covers and stays specified.
TEST_F(SettingsTreeImportTest, ATemporaryCollectionKeepsWhatItHasInCommonWithTheSource) {
  m_settings->SetIntegerValue(Path({kCovers, -1, kCopies}), 4);  // media a4 from the default
  m_settings->SetIntegerValue(Path({kCovers, -2, kCopies}), 5);
  m_settings->InitializeTemporaryCollection(Path({kCovers, -2}), Path({kCovers, -1}));
  int copies = 0;
  ValueId media;
  EXPECT_EQ(Integer(Path({kCovers, -1, kCopies}), copies), 2);  // differs from the source
  EXPECT_EQ(m_settings->GetOptionValue(Path({kCovers, -1, kMedia}), media), 1);  // agrees
  // Becoming unspecified did not replace the value by the source's 5.
  EXPECT_EQ(copies, 4);
}

TEST_F(SettingsTreeImportTest, ReplacingListItemsTakesOnlySpecifiedValues) {
  m_settings->SetIntegerValue(Path({kCovers, -1, kCopies}), 4);
  m_settings->SetIntegerValue(Path({kCovers, -2, kCopies}), 6);
  // Makes one member of the source unspecified, so the call below has one value to take and one to
  // pass over.
  m_settings->SetIsSpecified(Path({kCovers, -1, kMedia}), false);
  // Copies goes from 6 to 4 in the target. Media keeps the target's own value and state.
  m_settings->ReplaceListItems(Path({kCovers, -1}), Path({kCovers, -2}), {});
  int copies = 0;
  EXPECT_EQ(Integer(Path({kCovers, -2, kCopies}), copies), 1);
  EXPECT_EQ(copies, 4);
  ValueId media;
  EXPECT_EQ(m_settings->GetOptionValue(Path({kCovers, -2, kMedia}), media), 1);  // not taken: unspecified in the source
  // A scalar is stored only when it is specified.
  m_settings->SetIsSpecified(Path({kCopies}), false);
  // The source is a scalar this time and is unspecified, so the target stays specified.
  m_settings->ReplaceListItems(Path({kCopies}), Path({kCovers, -2, kCopies}), {});
  EXPECT_EQ(Integer(Path({kCovers, -2, kCopies}), copies), 1);
}

// Covers a setting held by both trees, settings held only by the source, and one held only by the
// target, which stays in the tree but becomes unspecified.
TEST_F(SettingsTreeImportTest, AssignmentGivesTheSourcesStates) {
  std::unique_ptr<Settings> source = MakeSettings(SETTINGS_CURRENT);
  source->SetIntegerValue(Path({kCopies}), 3);
  // The last argument stores the value as unspecified, and the assignment must carry that state
  // over as 2.
  source->SetOptionValue(Path({kMedia}), V(kA4), false);
  source->SetStringValue(Path({kName}), CXString(u"x"));
  m_settings->SetIntegerValue(Path({kCopies}), 9);
  m_settings->SetBooleanValue(Path({kDuplex}), true);
  *m_settings = *source;
  int copies = 0;
  EXPECT_EQ(Integer(Path({kCopies}), copies), 1);
  EXPECT_EQ(copies, 3);
  ValueId media;
  EXPECT_EQ(m_settings->GetOptionValue(Path({kMedia}), media), 2);
  CXString name;
  EXPECT_EQ(m_settings->GetStringValue(Path({kName}), name), 1);
  bool duplex = false;
  EXPECT_EQ(m_settings->GetBooleanValue(Path({kDuplex}), duplex), 2);  // only the target held it
  // The four paths that differ are each announced once: name, duplex, copies and media. Media is
  // among them although it arrives unspecified.
  EXPECT_EQ(Received(), (std::vector<std::string>{"22003 [21]", "22003 [22]", "22003 [5]", "22003 [6]"}));
  *m_settings = *m_settings;  // itself: nothing happens
  // Assigning a tree to itself must not clear it before reading from it, so name is still
  // specified.
  EXPECT_EQ(m_settings->GetStringValue(Path({kName}), name), 1);
}

}  // namespace
