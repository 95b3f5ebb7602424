// What the references read (stored values, defaults, capability fallbacks) and how they change a
// setting: one transaction per change, delivered before it closes, and undone when it fails.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BooleanFeatureRef.h"
#include "BytesFeatureRef.h"
#include "DimensionFeatureRef.h"
#include "IntegerFeatureRef.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValues.h"
#include "ListOfValuesRef.h"
#include "OptionFeatureRef.h"
#include "OptionValue.h"
#include "RangeFeatureRef.h"
#include "../../../settings/tests/RecordingObserver.h"
#include "ResolutionFeatureRef.h"
#include "StringFeatureRef.h"
#include "FeatureRefDefaults.h"
#include "FeatureRefFixture.h"
#include "TransactionManager.h"
#include "tlmwin/unicode.h"

using namespace refs_fixture;

namespace {

constexpr FeatureRef::UnsupportedFeatureAssertEnum kAny = FeatureRef::UFAE_IGNORE_UNSUPPORTED;
// Withdrawing an observer uses the same priority as its registration, so both sides take it from
// here.
constexpr unsigned int kPriority = 26007;

class FeatureRefBehaviourTest : public RefTest {
 protected:
  /// Records every feature change of the current settings under `path`.
  void Observe(FeatureIdWithContext const& path) {
    // Registered without a kind of change, so one observer hears value changes as well as changes
    // of the specified state.
    m_services.RegisterObserver(m_observer, SettingsInstanceId(SETTINGS_CURRENT), path, kPriority);
  }
  // Reads the settings directly and not through the reference under test, so a mistake in a
  // reference cannot hide itself. The returned state is dropped, which means that a value stored
  // as unspecified reads like a specified one.
  int Integer(FeatureIdWithContext const& path) {
    int value = -1;
    Current().GetIntegerValue(path, value);
    return value;
  }

  std::vector<Delivery> m_log;
  RecordingObserver m_observer{"observer", m_log};
};

// ---- Reading ----------------------------------------------------------------------------------

TEST_F(FeatureRefBehaviourTest, AReadAnswersTheStoredStateOrTheDefault) {
  IntegerFeatureRef copies(m_components, Path({kCopies}));
  // The default differs from the value stored later, 4 against 9, so each read shows which source
  // answered.
  StandardDefaults().SetIntegerValue(Path({kCopies}), 4);
  int value = 0;
  // Absent: the default, and false even though the default is specified.
  EXPECT_FALSE(copies.GetValue(value, kAny));
  EXPECT_EQ(value, 4);
  EXPECT_TRUE(copies.IsDefaultSpecified());
  EXPECT_FALSE(copies.IsSpecified());
  Current().SetIntegerValue(Path({kCopies}), 9);
  EXPECT_TRUE(copies.GetValue(value, kAny));
  EXPECT_EQ(value, 9);
  // Stored but unspecified: false with the stored value.
  Current().SetIsSpecified(Path({kCopies}), false);
  EXPECT_FALSE(copies.GetValue(value, kAny));
  EXPECT_EQ(value, 9);

  // The two readers that find the stored attribute themselves follow the same states.
  ByteBuffer const bytes(3, 0x7f);
  BytesFeatureRef blob(m_components, Path({kBlob}));
  // Starts with one byte, so an empty result proves that the read cleared the buffer and did not
  // just leave it alone.
  ByteBuffer read(1, 1);
  EXPECT_FALSE(blob.GetValue(read, kAny));
  EXPECT_TRUE(read.empty());
  blob.SetValue(bytes);
  EXPECT_TRUE(blob.GetValue(read, kAny));
  EXPECT_EQ(read, bytes);
  blob.SetIsSpecified(false);
  // Emptied so that the bytes compared below must come from the second read. Withdrawing the
  // specified state keeps the stored bytes.
  read.clear();
  EXPECT_FALSE(blob.GetValue(read, kAny));
  EXPECT_EQ(read, bytes);

  ResolutionFeatureRef resolution(m_components, Path({kResolution}));
  // The two directions differ, 600 and 300, so that an exchange of them on the way in or out would
  // show.
  resolution.SetValue(Resolution(600, 300, Resolution::kUnitsDpi));
  Resolution answer;
  EXPECT_TRUE(resolution.GetValue(answer, kAny));
  EXPECT_EQ(answer, Resolution(600, 300, Resolution::kUnitsDpi));
}

TEST_F(FeatureRefBehaviourTest, AnOptionReadByValueIgnoresTheDefault) {
  StandardDefaults().SetOptionValue(Path({kMedia}), V(kA4));
  OptionFeatureRef media(m_components, Path({kMedia}));
  // The form that returns the value has no result flag to report the state with. It answers with
  // the unspecified value both when nothing is stored and when the stored value is unspecified;
  // the form with an output argument tells the two apart and hands out kLetter in the second case.
  EXPECT_EQ(media.GetValue().GetValueEnum(), VE_UNSPECIFIED_5001);
  EXPECT_EQ(media.GetDefaultValue().GetValueEnum(), kA4);
  Current().SetOptionValue(Path({kMedia}), V(kLetter), false);
  EXPECT_EQ(media.GetValue().GetValueEnum(), VE_UNSPECIFIED_5001);
  ValueId stored;
  EXPECT_FALSE(media.GetValue(stored, kAny));
  EXPECT_EQ(stored.GetValueEnum(), kLetter);
}

TEST_F(FeatureRefBehaviourTest, AnIntegerWithoutDefaultStartsAtZeroOrTheSmallestBound) {
  struct Row {
    std::vector<RangeOfInteger> ranges;
    bool supported;
    int expected;
  };
  // Zero is the starting value if the ranges allow it, as -10 to 10 does. Otherwise it is the
  // lowest bound of the ranges: 5 for 5 to 10 and 20 to 30, and -30 when both ranges are negative.
  const Row rows[] = {
      {{RangeOfInteger(-10, 10), RangeOfInteger(20, 30)}, true, 0},  // the ranges span 0
      {{RangeOfInteger(5, 10), RangeOfInteger(20, 30)}, true, 5},
      {{RangeOfInteger(-30, -20), RangeOfInteger(-8, -2)}, true, -30},
      {{RangeOfInteger(5, 10)}, false, 0},  // unsupported: no capability is asked
  };
  IntegerFeatureRef copies(m_components, Path({kCopies}));
  for (Row const& row : rows) {
    m_capabilities.ranges = row.ranges;
    // Cleared for each row, because support left over from the row before would turn the
    // unsupported case into a supported one.
    m_capabilities.supported.clear();
    if (row.supported) m_capabilities.supported = {Path({kCopies})};
    // The 99 is expected in no row, so a read that leaves its output untouched fails.
    int value = 99;
    EXPECT_FALSE(copies.GetDefaultValue(value, kAny));
    EXPECT_EQ(value, row.expected);
    // The attribute form must agree with the plain read on the number and must be unspecified,
    // since the number is just a starting point and no configured default.
    std::unique_ptr<AttributeValue> made = copies.GetDefaultAttributeValue();
    EXPECT_EQ(static_cast<IntegerValue const&>(*made).GetInteger(), row.expected);
    EXPECT_FALSE(made->IsSpecified());
  }
}

TEST_F(FeatureRefBehaviourTest, DefaultsComeFromTheirOwnClassAListsFirstItemOrTheCapabilities) {
  m_capabilities.supported = {Path({kMedia}), Path({kCopies}), Path({kPages}), Path({kResolution}), Path({kWidth})};
  // The order matters, because the first value of the list is the one expected below.
  m_capabilities.values = {V(kLetter), V(kA4)};
  m_capabilities.ranges = {RangeOfInteger(3, 8)};
  m_capabilities.resolutions = {Resolution(300, 300, Resolution::kUnitsDpi)};
  m_capabilities.hasDimensionRange = true;
  m_capabilities.dimensionMin = Dimension(Number(1000), Dimension::ThousandthsOfMMs);
  m_capabilities.dimensionMax = Dimension(Number(9000), Dimension::ThousandthsOfMMs);

  // Supported, no default: the first capability value.
  ValueId media;
  EXPECT_FALSE(OptionFeatureRef(m_components, Path({kMedia})).GetDefaultValue(media, kAny));
  EXPECT_EQ(media.GetValueEnum(), kLetter);
  int low = 0;
  int high = 0;
  // A range takes both ends from the capability range, 3 and 8, and returns false because no
  // default is stored.
  EXPECT_FALSE(RangeFeatureRef(m_components, Path({kPages})).GetDefaultValue(low, high, kAny));
  EXPECT_EQ(std::make_pair(low, high), std::make_pair(3, 8));
  Resolution resolution;
  EXPECT_FALSE(ResolutionFeatureRef(m_components, Path({kResolution})).GetDefaultValue(resolution, kAny));
  EXPECT_EQ(resolution, Resolution(300, 300, Resolution::kUnitsDpi));
  Dimension width;
  EXPECT_FALSE(DimensionFeatureRef(m_components, Path({kWidth})).GetDefaultValue(width, kAny));
  // A dimension falls back to the lower end, here 1000 thousandths of a millimetre, and not to the
  // 9000 at the top.
  EXPECT_EQ(width, m_capabilities.dimensionMin);

}

// A list-of-values default serves the integer, option and range references with its first item.
TEST(FeatureRefDefaultsTest, TheFirstItemOfAListDefault) {
  RefDictionaries dictionaries;
  // Builds a list whose own state and whose first item's state can be set separately. The check
  // for an empty list keeps the access to item 0 within bounds.
  auto list = [](std::vector<int> items, bool listSpecified, bool firstSpecified) {
    auto made = std::make_unique<ListOfValues>();
    for (int item : items) made->AddAttributeValue(std::make_unique<IntegerValue>(item));
    if (!items.empty() && !firstSpecified) made->GetAttributeValueByIndex(0).SetIsSpecified(false);
    made->SetIsSpecified(listSpecified);
    return made;
  };
  struct Row {
    char const* what;
    std::unique_ptr<AttributeValue> value;
    AV::AttributeValueEnum syntax;
    // Zero doubles as the mark for no item, so no row can expect an item whose value is 0.
    int expected;  // 0: no item
    bool specified;
  };
  // The item counts as specified if both the list and the item are: either one unspecified gives
  // false, with the value 12 still found. The first row holds 12 and 13 to show that the first one
  // is taken.
  Row rows[] = {
      {"integers", list({12, 13}, true, true), AV::AVTE_INTEGER, 12, true},
      {"unspecified list", list({12}, false, true), AV::AVTE_INTEGER, 12, false},
      {"unspecified item", list({12}, true, false), AV::AVTE_INTEGER, 12, false},
      {"empty", list({}, true, true), AV::AVTE_INTEGER, 0, false},
      {"other item syntax", list({12}, true, true), AV::AVTE_OPTION, 0, false},
      {"not a list", std::make_unique<IntegerValue>(5), AV::AVTE_INTEGER, 0, false},
      {"none", nullptr, AV::AVTE_INTEGER, 0, false},
  };
  for (Row const& row : rows) {
    // Starts as the opposite of the expected answer, so the check on it passes only if the
    // function has written the flag.
    bool specified = !row.specified;
    AttributeValue const* item = FeatureRefDefaults::FirstListItem(row.value.get(), row.syntax, specified);
    if (row.expected == 0) {
      EXPECT_EQ(item, nullptr) << row.what;
      continue;
    }
    ASSERT_NE(item, nullptr) << row.what;
    EXPECT_EQ(static_cast<IntegerValue const*>(item)->GetInteger(), row.expected) << row.what;
    EXPECT_EQ(specified, row.specified) << row.what;
  }
}

TEST_F(FeatureRefBehaviourTest, ListDefaultsAreTheListOrAnEmptySpecifiedOne) {
  // Without a default a list gets an empty list that is specified, which makes emptiness a
  // definite value and not an open one.
  std::unique_ptr<AttributeValue> none = ListOfValuesRef(m_components, Path({kCounts})).GetDefaultAttributeValue();
  ASSERT_EQ(none->GetAttributeValueType(), AttributeValue::AVTE_LISTOFVALUES);
  EXPECT_TRUE(none->GetListValue().IsEmpty());
  EXPECT_TRUE(none->IsSpecified());
  // A collection is handled alike but keeps its own syntax, a list of attributes and not a list of
  // values.
  std::unique_ptr<AttributeValue> noCollection = ListOfFeaturesRef(m_components, Path({kFinishing})).GetDefaultAttributeValue();
  ASSERT_EQ(noCollection->GetAttributeValueType(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  EXPECT_TRUE(noCollection->GetListValue().IsEmpty());

  StandardDefaults().SetValueIdList(Path({kMediaList}), {V(kA4), V(kLetter)});
  std::unique_ptr<AttributeValue> media = ListOfValuesRef(m_components, Path({kMediaList})).GetDefaultAttributeValue();
  EXPECT_EQ(media->GetListValue().GetSize(), 2u);
}

// ---- Changing ---------------------------------------------------------------------------------

TEST_F(FeatureRefBehaviourTest, AChangeIsDeliveredInItsTransactionAndCanBeUndone) {
  Observe(Path({kCopies}));
  Current().SetIntegerValue(Path({kCopies}), 2);
  // Delivers and then discards the change made during setup, so that the log holds just the change
  // made through the reference.
  m_services.NotifyObservers();
  m_log.clear();
  std::size_t const groups = m_services.GetTransactionManagerRef().GetNumberOfGroups();

  IntegerFeatureRef copies(m_components, Path({kCopies}));
  std::size_t groupsWhileDelivering = 0;
  // The hook runs in the middle of a delivery and samples the number of groups at that moment.
  // After the change the number must be back at its earlier value, which shows that the
  // transaction was closed.
  m_observer.m_react = [&](int) { groupsWhileDelivering = m_services.GetTransactionManagerRef().GetNumberOfGroups(); };
  copies.SetValue(5);
  ASSERT_EQ(m_log.size(), 1u);
  EXPECT_GE(groupsWhileDelivering, groups);
  EXPECT_EQ(m_services.GetTransactionManagerRef().GetNumberOfGroups(), groups);
  EXPECT_TRUE(m_services.CanUndo());
  m_services.UndoLastTransaction();
  // Undo returns to the 2 stored before the change, and does not remove the setting.
  EXPECT_EQ(Integer(Path({kCopies})), 2);
}

// A change whose observer throws is undone and leaves no transaction open behind it, so that the
// next change is a transaction of its own that can be undone.
TEST_F(FeatureRefBehaviourTest, AfterAThrowingObserverTheNextChangeCanBeUndone) {
  Current().SetIntegerValue(Path({kCopies}), 2);
  Current().SetValueIdList(Path({kMediaList}), {V(kA4), V(kLetter)});
  m_services.NotifyObservers();
  std::size_t const groups = m_services.GetTransactionManagerRef().GetNumberOfGroups();
  Observe(Path({kCopies}));
  Observe(Path({kMediaList}));
  // Fails at the moment of delivery, when the value has been written and the transaction is still
  // open, which is the point where both have to be rolled back.
  m_observer.m_react = [](int) { throw std::runtime_error("observer failed"); };

  IntegerFeatureRef copies(m_components, Path({kCopies}));
  ListOfValuesRef media(m_components, Path({kMediaList}));
  EXPECT_THROW(copies.SetValue(5), std::runtime_error);
  EXPECT_THROW(media.DeleteAllItems(), std::runtime_error);
  // The group count, the copies and the list size must all be as they were before the two failed
  // changes. A leftover group would absorb the next change and make it impossible to undo on its
  // own.
  EXPECT_EQ(m_services.GetTransactionManagerRef().GetNumberOfGroups(), groups);
  EXPECT_EQ(Integer(Path({kCopies})), 2);
  EXPECT_EQ(media.GetNumItems(), 2u);

  // An empty hook lets the observer record again without failing.
  m_observer.m_react = nullptr;
  copies.SetValue(7);
  EXPECT_EQ(Integer(Path({kCopies})), 7);
  ASSERT_TRUE(m_services.CanUndo());
  m_services.UndoLastTransaction();
  EXPECT_EQ(Integer(Path({kCopies})), 2);
}

TEST_F(FeatureRefBehaviourTest, CopyingWhenValuesLogicallyDiffer) {
  struct Row {
    char const* what;
    int source;  // 0 absent, else the value; negative: stored unspecified
    int target;
    int expected;  // the target afterwards, negative when unspecified
    bool delivered;
  };
  // The sign carries the state: 3 is a specified three and -3 an unspecified one. Two unspecified
  // values count as equal whatever numbers they hold, so -3 onto -4 leaves -4 and delivers
  // nothing. If just one side is specified, the number and the state are both copied.
  const Row rows[] = {
      {"both unspecified", -3, -4, -4, false},
      {"specified onto unspecified", 3, -4, 3, true},
      {"unspecified onto specified", -3, 4, -3, true},
      {"equal", 3, 3, 3, false},
      {"different", 3, 4, 3, true},
      {"absent onto specified", 0, 4, -4, true},  // clearing leaves the value unspecified
      {"absent onto unspecified", 0, -4, -4, false},
  };
  // The source is a list item because an item can be made absent again by emptying its list, which
  // each row does before it stores its values.
  IntegerFeatureRef source(m_components, Path({kCounts, -1}));
  IntegerFeatureRef target(m_components, Path({kCopies}));
  Observe(Path({kCopies}));
  // Writes a row's encoded number into the settings: zero stores nothing, and a negative number is
  // stored as its positive value and then marked unspecified.
  auto store = [&](FeatureIdWithContext const& path, int value) {
    if (value == 0) return;
    Current().SetIntegerValue(path, value < 0 ? -value : value);
    if (value < 0) Current().SetIsSpecified(path, false);
  };
  for (Row const& row : rows) {
    Current().DeleteAllListItems(Path({kCounts}));
    store(Path({kCounts, -1}), row.source);
    store(Path({kCopies}), row.target);
    // The preparation of a row also touches the observed copies. Delivering and clearing here
    // leaves the log to the copy operation alone.
    m_services.NotifyObservers();
    m_log.clear();
    target.CopyFromIfValuesLogicallyDiffer(source);
    int value = 0;
    int const state = Current().GetIntegerValue(Path({kCopies}), value);
    // Turns the stored state back into the sign used by the table, so that value and state are
    // compared in one step.
    EXPECT_EQ(state == Settings::SETTING_SPECIFIED ? value : -value, row.expected) << row.what;
    EXPECT_EQ(!m_log.empty(), row.delivered) << row.what;
  }
}

TEST_F(FeatureRefBehaviourTest, SettingToTheDefaultCopiesItOrClears) {
  IntegerFeatureRef copies(m_components, Path({kCopies}));
  copies.SetValue(8);
  // Set after the first value, so the restored 3 comes from the default and replaces the 8.
  StandardDefaults().SetIntegerValue(Path({kCopies}), 3);
  copies.SetToDefaultValue();
  EXPECT_EQ(Integer(Path({kCopies})), 3);
  StringFeatureRef name(m_components, Path({kName}));
  name.SetValue(CXString(u"x"));
  name.SetToDefaultValue();
  // Without a default the setting is cleared: its value stays, unspecified.
  EXPECT_FALSE(name.IsSpecified());
}

TEST_F(FeatureRefBehaviourTest, DimensionsAreStoredInRoundedThousandths) {
  // Halves are rounded away from zero: 1.5 becomes 2 and -1.5 becomes -2, where plain truncation
  // would give 1 and -1. The last row is a whole number because the read after the loop expects it
  // back exactly.
  const std::pair<double, int> rows[] = {{1.5, 2}, {-1.5, -2}, {2.4, 2}, {1000.0, 1000}};
  IntegerFeatureRef copies(m_components, Path({kCopies}));
  for (auto const& [thousandths, expected] : rows) {
    copies.SetDimensionValue(Dimension(Number(thousandths), Dimension::ThousandthsOfMMs));
    EXPECT_EQ(Integer(Path({kCopies})), expected) << thousandths;
  }
  Dimension read;
  EXPECT_TRUE(copies.GetDimensionValue(read, kAny));
  EXPECT_EQ(read, Dimension(Number(1000), Dimension::ThousandthsOfMMs));
}

TEST_F(FeatureRefBehaviourTest, AnOptionSetByKeywordKeepsTheValuesDisplayText) {
  OptionFeatureRef media(m_components, Path({kMedia}));
  // The text is taken before the keyword is used and compared with a newly made value afterwards,
  // so a change to the text shared by values of this kind would be noticed.
  CXString const before = V(kLetter).GetAsCpssString();
  EXPECT_EQ(media.SetValue(CXString(u"letter"), true).GetValueEnum(), kLetter);
  EXPECT_EQ(media.GetValue().GetValueEnum(), kLetter);
  EXPECT_EQ(V(kLetter).GetAsCpssString(), before);
  // The second argument stores the value as unspecified, which is why the read below returns false
  // and still delivers kA4.
  media.SetValue(V(kA4), false, true);
  ValueId stored;
  EXPECT_FALSE(media.GetValue(stored, kAny));
  EXPECT_EQ(stored.GetValueEnum(), kA4);
}

TEST_F(FeatureRefBehaviourTest, ObserversRegisterForTheInstanceTheCallerNames) {
  IntegerFeatureRef copies(m_components, Path({kCopies}));
  // The reference writes to the current settings, but the registration follows the instance passed
  // here. The change to 4 is therefore not heard, and the one made to the defaults is.
  copies.RegisterObserver(m_observer, SettingsInstanceId(SETTINGS_DEFAULT), kPriority);
  copies.SetValue(4);
  EXPECT_TRUE(m_log.empty());
  StandardDefaults().SetIntegerValue(Path({kCopies}), 6);
  // Needed because a direct write to the settings just stages its change, unlike a change through
  // a reference, which delivers by itself.
  m_services.NotifyObservers();
  EXPECT_EQ(m_log.size(), 1u);
  copies.UnregisterObserver(m_observer, SettingsInstanceId(SETTINGS_DEFAULT), kPriority);
  m_log.clear();
  StandardDefaults().SetIntegerValue(Path({kCopies}), 7);
  m_services.NotifyObservers();
  EXPECT_TRUE(m_log.empty());
}

// ---- Lists ------------------------------------------------------------------------------------

TEST_F(FeatureRefBehaviourTest, ListItemsComeIntoBeingThroughTheirReferences) {
  ListOfValuesRef media(m_components, Path({kMediaList}));
  EXPECT_EQ(media.GetNumItems(), 0u);
  // Creating a reference reserves nothing in the list: it points at the next free index, here item
  // 0, and the count stays at 0 until a value is set through it.
  OptionFeatureRef first = media.CreateOptionFeature();
  EXPECT_TRUE(first.GetFeatureIdWithContextRef().IsEqual(Path({kMediaList, -1})));
  EXPECT_EQ(media.GetNumItems(), 0u);
  first.SetValue(V(kA4), true, false);
  media.CreateOptionFeature().SetValue(V(kLetter), true, false);
  EXPECT_EQ(media.GetNumItems(), 2u);

  // The list goes from A4 and letter to letter and A4. Item 1 is then deleted through its
  // reference, which leaves letter.
  media.SwapItems(ListOfValuesItemId(0), ListOfValuesItemId(1));
  EXPECT_EQ(media.GetOptionFeature(0).GetValue().GetValueEnum(), kLetter);
  media.DeleteItem(media.GetOptionFeature(1));
  EXPECT_EQ(media.GetNumItems(), 1u);
  media.CreateOptionFeature().SetValue(V(kA4), true, false);
  // The list now holds letter and A4. Removing item 0 moves A4 down to index 0, so references made
  // for later indexes do not follow their values.
  media.DeleteItem(0);
  EXPECT_EQ(media.GetOptionFeature(0).GetValue().GetValueEnum(), kA4);

  ListOfValuesRef counts(m_components, Path({kCounts}));
  for (int i = 0; i < 4; ++i) counts.CreateIntegerFeature().SetValue(10 + i);
  // The list holds 10, 11, 12 and 13. With item 0 gone, 11 moves to the front, and two of the four
  // remain.
  counts.DeleteSpecificItems({0, 2});
  ASSERT_EQ(counts.GetNumItems(), 2u);
  int value = 0;
  counts.GetIntegerFeature(0).GetValue(value, kAny);
  EXPECT_EQ(value, 11);
  counts.DeleteAllItems();
  EXPECT_EQ(counts.GetNumItems(), 0u);
}

TEST_F(FeatureRefBehaviourTest, DeletingNoItemsChangesNothingButStillDeliversAndCloses) {
  Current().SetValueIdList(Path({kMediaList}), {V(kA4)});
  Observe(Path({kCopies}));
  Current().SetIntegerValue(Path({kCopies}), 1);  // staged, not yet delivered
  std::size_t const groups = m_services.GetTransactionManagerRef().GetNumberOfGroups();
  // The empty selection removes nothing, but the call still goes through the whole change, and
  // that delivers the copies staged above. A shortcut for the empty case would leave them waiting.
  ListOfValuesRef(m_components, Path({kMediaList})).DeleteSpecificItems({});
  EXPECT_EQ(m_log.size(), 1u);
  EXPECT_EQ(m_services.GetTransactionManagerRef().GetNumberOfGroups(), groups);
  EXPECT_EQ(Current().GetListValueCount(Path({kMediaList})), 1u);
}

TEST_F(FeatureRefBehaviourTest, ACollectionIsRestoredToItsDefault) {
  auto finishing = std::make_unique<ListOfAttributes>();
  // The default is a whole collection with copies set to 2, built by hand and moved into the
  // default settings, which own it from then on.
  finishing->AddAttribute(std::make_unique<Attribute>(F(kCopies), std::make_unique<IntegerValue>(2)));
  StandardDefaults().SetAttributeValue(Path({kFinishing}), std::move(finishing));
  ListOfFeaturesRef collection(m_components, Path({kFinishing}));
  // The feature is named relative to the collection, so this writes the copies below finishing and
  // not those of the job. Restoring the collection then brings the inner 9 back to 2.
  collection.GetIntegerFeature(F(kCopies)).SetValue(9);
  collection.RestoreToDefaultValue();
  EXPECT_EQ(Integer(Path({kFinishing, kCopies})), 2);
}

}  // namespace
