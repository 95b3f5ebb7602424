// Reading the settings tree: the state code of every reader, paths of child attributes, the
// root path, parent lists, list-of-features references and list-item trackers.
#include <gtest/gtest.h>

#include <functional>

#include "ExceptionClasses.h"
#include "ListItemCountTracker.h"
#include "ListOfFeaturesSettingsReference.h"
#include "ListOfValuesSettingsReference.h"
#include "ParentLists.h"
#include "RangeOfInteger.h"
#include "Resolution.h"
#include "SettingsTreeFixture.h"
#include "UtcTime.h"

namespace {

using namespace tree_fixture;

// Fills the tree that TreeTest supplies in m_settings, so a test starts from known values. gtest
// builds a new fixture object for each test, which lets a test change or replace the tree without
// affecting the others.
class SettingsTreeReadTest : public TreeTest {
 protected:
  SettingsTreeReadTest() {
    Settings& s = *m_settings;
    s.SetIntegerValue(Path({kCopies}), 3);
    s.SetOptionValue(Path({kMedia}), V(kA4));
    s.SetDimensionValue(Path({kWidth}), Dimension(Number(210), Dimension::MMs));
    s.SetStringValue(Path({kName}), CXString(u"report"));
    s.SetBooleanValue(Path({kDuplex}), true);
    // The bounds go in high first. The reader test expects 2 and 9 back, so a range must come out
    // in order whatever order it was given in. The margins (5 mm, 1 mm) and the page range 9 to 7
    // check the same rule.
    s.SetRangeValue(Path({kPages}), 9, 2);
    s.SetRangeOfDimensionValue(Path({kMargins}), Dimension(Number(5), Dimension::MMs),
                               Dimension(Number(1), Dimension::MMs));
    s.SetValueIdList(Path({kMediaList}), {V(kA4), V(kLetter)});
    s.SetResolutionList(Path({kResolutions}), {Resolution(600, 300, Resolution::kUnitsDpi)});
    s.SetRangeOfIntegerList(Path({kPageRanges}), {RangeOfInteger(1, 4), RangeOfInteger(9, 7)});
    // The member is written before its collection is made unspecified and is not touched again, so
    // a state 2 read at this path comes from the collection above it.
    s.SetOptionValue(Path({kMediaCol, kMediaType}), V(kPlain));
    // A collection made unspecified: what lies below it reads as unspecified.
    s.SetIsSpecified(Path({kMediaCol}), false);
  }
};

// State 1 means specified, 2 present but unspecified, and 3 absent or of another kind. The rows
// share their output variables, so the order of the table decides which values the checks after
// the loop see.
TEST_F(SettingsTreeReadTest, EveryReaderAnswersItsStateCode) {
  Settings const& s = *m_settings;
  // Some readers return the state and others hand it back through a parameter. The wrapped lambda
  // turns both forms into one int that the loop can compare.
  struct Case {
    char const* name;
    std::function<int()> read;
    int expected;
  };
  // Starts at a value the tree does not hold, so finding 3 later proves that the first row wrote
  // it.
  int integer = -1;
  ValueId option;
  Dimension dimension;
  CXString text;
  bool flag = false;
  int low = 0;
  int high = 0;
  Dimension lowDimension;
  Dimension highDimension;
  UtcTime time;
  std::vector<ValueId> values;
  std::vector<Resolution> resolutions;
  std::vector<RangeOfInteger> ranges;
  int state = 0;
  // The lambdas capture the locals above by reference and read nothing until the loop calls them,
  // so those locals must be declared first and outlive the loop.
  const Case cases[] = {
      {"integer", [&] { return s.GetIntegerValue(Path({kCopies}), integer); }, 1},
      {"option", [&] { return s.GetOptionValue(Path({kMedia}), option); }, 1},
      {"dimension", [&] { return s.GetDimensionValue(Path({kWidth}), dimension); }, 1},
      {"string", [&] { return s.GetStringValue(Path({kName}), text); }, 1},
      {"boolean", [&] { return s.GetBooleanValue(Path({kDuplex}), flag); }, 1},
      {"range", [&] { return s.GetRangeValue(Path({kPages}), low, high); }, 1},
      {"range of dimension", [&] { return s.GetRangeOfDimensionValue(Path({kMargins}), lowDimension, highDimension); }, 1},
      {"value ids", [&] { return s.GetValueIdList(Path({kMediaList}), values); }, 1},
      {"resolutions", [&] { return s.GetResolutionList(Path({kResolutions}), resolutions); }, 1},
      {"ranges", [&] { return s.GetRangeOfIntegerList(Path({kPageRanges}), ranges); }, 1},
      {"list of values reference", [&] { s.GetListOfValuesSettingsReference(Path({kMediaList}), state); return state; }, 1},
      {"copy", [&] { s.GetAttributeValueCopy(Path({kCopies}), state); return state; }, 1},
      {"option id", [&] { s.GetOptionAttributeId(Path({kMedia}), state); return state; }, 1},
      // Below an unspecified collection, whatever the value's own flag.
      {"below unspecified", [&] { return s.GetOptionValue(Path({kMediaCol, kMediaType}), option); }, 2},
      {"unspecified collection", [&] { s.GetAttributeValueCopy(Path({kMediaCol}), state); return state; }, 2},
      // Absent, or of another kind than the reader looks for.
      {"absent", [&] { return s.GetDateTimeValue(Path({kWhen}), time); }, 3},
      {"integer of an option", [&] { return s.GetIntegerValue(Path({kMedia}), integer); }, 3},
      {"resolutions of ranges", [&] { return s.GetResolutionList(Path({kPageRanges}), resolutions); }, 3},
      {"absent copy", [&] { s.GetAttributeValueCopy(Path({kWhen}), state); return state; }, 3},
      // A capability that no dictionary entry describes.
      {"unknown capability",
       [&] { return s.GetRangeOfDimensionValue(CapabilityIdWithContext(Path({kCopies}), CAPTYPE_DIMENSION_RANGE),
                                               lowDimension, highDimension); },
       3},
  };
  for (Case const& c : cases) EXPECT_EQ(c.read(), c.expected) << c.name;

  EXPECT_EQ(integer, 3);  // the option's state 3 left it alone
  // The "option" row read a4 and the later "below unspecified" row read plain: a reader that
  // answers state 2 still hands over the stored value.
  EXPECT_EQ(option.GetValueEnum(), kPlain);
  EXPECT_EQ(text, CXString(u"report"));
  EXPECT_TRUE(flag);
  EXPECT_EQ(low, 2);
  EXPECT_EQ(high, 9);
  // The smaller of the stored 5 mm and 1 mm. The unknown capability row ran later with the same
  // variables and did not disturb them.
  EXPECT_EQ(lowDimension, Dimension(Number(1), Dimension::MMs));
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[1].GetValueEnum(), kLetter);
  ASSERT_EQ(resolutions.size(), 1u);  // left alone by the ranges' state 3
  EXPECT_EQ(resolutions[0], Resolution(600, 300, Resolution::kUnitsDpi));
  ASSERT_EQ(ranges.size(), 2u);
  // Stored as 9 to 7, read back in order.
  EXPECT_EQ(ranges[1], RangeOfInteger(7, 9));
}

TEST_F(SettingsTreeReadTest, SpecifiedStateAndCounts) {
  Settings const& s = *m_settings;
  EXPECT_TRUE(s.IsSettingSpecified(Path({kCopies})));
  EXPECT_FALSE(s.IsSettingSpecified(Path({kMediaCol, kMediaType})));  // its collection is unspecified
  EXPECT_FALSE(s.IsSettingSpecified(Path({kWhen})));
  EXPECT_EQ(s.GetListValueCount(Path({kPageRanges})), 2u);
  // For a collection the count is its number of members, and being unspecified does not hide them.
  // A scalar such as copies counts 0.
  EXPECT_EQ(s.GetListValueCount(Path({kMediaCol})), 1u);
  EXPECT_EQ(s.GetListValueCount(Path({kCopies})), 0u);
  // The root feature's path is the root list itself.
  int state = 0;
  EXPECT_EQ(s.FindValueWithState(Path({}), state), s.GetRootList());
  EXPECT_EQ(state, 1);
  EXPECT_EQ(s.GetSettingIdsInContext(Path({kMediaCol})).size(), 1u);
}

// An empty list carries no item from which its type could be told, so readers of three different
// item types must each accept it with state 1 instead of 3.
TEST_F(SettingsTreeReadTest, AnUntypedListIsGivenToEveryListReader) {
  // The fixture's tree already holds value ids in this list, which would fix its item type, so the
  // test needs a new tree.
  m_settings = MakeSettings(SETTINGS_CURRENT);
  m_settings->SetValueIdList(Path({kMediaList}), {});  // a new empty list: its item type is still open
  // Each vector starts with one element, so finding it empty afterwards proves that the reader
  // cleared it.
  std::vector<Resolution> resolutions{Resolution()};
  std::vector<RangeOfInteger> ranges{RangeOfInteger()};
  std::vector<ValueId> values{V(kA4)};
  EXPECT_EQ(m_settings->GetResolutionList(Path({kMediaList}), resolutions), 1);
  EXPECT_EQ(m_settings->GetRangeOfIntegerList(Path({kMediaList}), ranges), 1);
  EXPECT_EQ(m_settings->GetValueIdList(Path({kMediaList}), values), 1);
  EXPECT_TRUE(resolutions.empty());
  EXPECT_TRUE(ranges.empty());
  EXPECT_TRUE(values.empty());
}

// Checks how a parent path and a child id are joined into one path, including the collection that
// has to be placed between them and the children that give no path.
TEST_F(SettingsTreeReadTest, PathsOfChildAttributes) {
  Settings const& s = *m_settings;
  struct Case {
    FeatureIdWithContext parent;
    // Held through the base class because the rows use feature, list-item, capability and value
    // ids alike.
    std::unique_ptr<AttributeId> child;
    std::string expected;
  };
  // Filled with push_back because a Case owns a unique_ptr and cannot be copied out of an
  // initializer list.
  std::vector<Case> cases;
  cases.push_back({Path({}), F(kMediaType).Clone(), "[210 175]"});           // "media-col" placed in between
  cases.push_back({Path({kMediaCol}), F(kMediaType).Clone(), "[210 175]"});  // not a second time
  cases.push_back({Path({kMediaCol}), F(kMediaCol).Clone(), "[210]"});
  // A negative number in Path stands for a list item, counted from -1: -2 becomes index 1 and
  // prints as #1.
  cases.push_back({Path({kCovers, -2}), F(kCopies).Clone(), "[61 #1 5]"});
  // The tree holds only two page ranges, yet item 3 gets a path: the path is formed without
  // looking the item up.
  cases.push_back({Path({kPageRanges}), std::make_unique<ListOfValuesItemId>(3), "[60 #3]"});
  cases.push_back({Path({}), std::make_unique<CapabilityId>(static_cast<tagFeatureEnum>(kJob), CAPTYPE_SUPPORTED_FEATURES),
                   "C[cap2]"});
  // A value id does not name a child attribute, so the result is null, which the loop prints as
  // "none".
  cases.push_back({Path({}), V(kA4).Clone(), "none"});
  for (Case const& c : cases) {
    std::unique_ptr<SettingIdWithContext> path = s.GetSettingIdWithContextForCapability(c.parent, *c.child, true, false);
    EXPECT_EQ(path ? Text(*path) : std::string("none"), c.expected) << Text(c.parent);
  }
  // A capability below a capability path has no path.
  EXPECT_EQ(s.GetSettingIdWithContextForCapability(JobFeatures(), CapabilityId(F(kCopies).GetFeatureEnum(), CAPTYPE_INT_RANGE),
                                                   true, false),
            nullptr);
}

TEST(ParentListsTest, EntriesByIndex) {
  TreeDictionaries dictionaries;
  // These lists live on the stack and are passed by address, so ParentLists must hand back the
  // same pointers and never delete them.
  ListOfAttributes first;
  ListOfAttributes second;
  ParentLists lists;
  // release() gives the clone to the shared path, which owns it from here on.
  lists.AddParentInformation(&first, ParentLists::SharedPath(Path({kCovers, -1}).Clone().release()));
  lists.AddParentInformation(&second, ParentLists::SharedPath(Path({kMediaCol}).Clone().release()));
  // The checks go through the copy, so they also show that copying carries the entries over.
  ParentLists copy = lists;
  ParentLists::SharedPath path;
  EXPECT_EQ(copy.GetParentInformationByIndex(1, path), &second);
  EXPECT_EQ(Text(*path.Get()), "[210]");
  EXPECT_THROW(copy.GetParentInformationByIndex(2, path), ExceptionIndexOutOfBounds);
  EXPECT_EQ(Text(*path.Get()), "[210]");  // kept by the failed call
  // With no entries, index 0 is already out of bounds.
  EXPECT_THROW(ParentLists().GetParentInformationByIndex(0, path), ExceptionIndexOutOfBounds);
}

// A reference can hold its features as a list or as a set. The size must stay the same when a
// lookup switches the form, and a removal must reach both the reference passed in and the tree.
TEST_F(SettingsTreeReadTest, ListOfFeaturesReferenceInBothForms) {
  CapabilityIdWithContext const path = JobFeatures();
  // Fatal on failure, because the rest of the test depends on this path being a feature list.
  ASSERT_TRUE(SettingIdWithContext::IsFeatureListSetting(path));
  ASSERT_TRUE(m_settings->SetFeatureIdList(path, {F(kCopies), F(kMedia), F(kName)}));
  int state = 0;
  ListOfFeaturesSettingsReference reference = m_settings->GetListOfFeaturesSettingsReference(path, state);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(reference.GetSize(), 3u);  // list form
  EXPECT_TRUE(reference.IsFeatureIdInList(F(kMedia)));
  EXPECT_EQ(reference.GetSize(), 3u);  // set form
  ListOfFeaturesSettingsReference copy = reference;
  // The result tells whether the feature was there to remove, so the second, identical call
  // returns false.
  EXPECT_TRUE(m_settings->RemoveFeatureFromList(path, F(kMedia), copy));
  EXPECT_FALSE(m_settings->RemoveFeatureFromList(path, F(kMedia), copy));
  // The set form is built again, from the cache the removal refreshed.
  EXPECT_FALSE(copy.IsFeatureIdInList(F(kMedia)));
  EXPECT_EQ(copy.GetSize(), 2u);
  std::vector<FeatureId> features;
  // Asks the tree for a new reference, to show that the removal changed the stored list and not
  // just the copy. With media gone, name moves from index 2 to 1.
  m_settings->GetListOfFeaturesSettingsReference(path, state).GetVectorOfFeatures(features);
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[1].GetFeatureEnum(), kName);
  // Copies and name are still common to both.
  EXPECT_TRUE(copy.HasAtLeastOneFeatureInCommon(reference));
}

TEST_F(SettingsTreeReadTest, TrackerGroupsEqualItems) {
  m_settings->SetRangeOfIntegerList(Path({kPageRanges}), {RangeOfInteger(1, 2), RangeOfInteger(3, 4), RangeOfInteger(1, 2)});
  // The tree keeps the tracker and hands out the same one for the same path, as the last check
  // shows, so the test must not delete it.
  ListItemCountTracker* tracker = m_settings->CreateListItemCountTracker(Path({kPageRanges}));
  ASSERT_EQ(tracker->GetEntries().size(), 3u);
  // A group lists the indices of equal items: 1 to 2 stands at 0 and 2, while 3 to 4 at index 1
  // forms a group of its own.
  EXPECT_EQ(tracker->GetEntries()[0].Get()->m_group.Get()->m_members, (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(tracker->GetEntries()[1].Get()->m_group.Get()->m_members, (std::vector<std::size_t>{1}));
  EXPECT_EQ(tracker->GetEntries()[2].Get()->m_group.Get(), tracker->GetEntries()[0].Get()->m_group.Get());
  // Every entry is still fresh, so no index is handed out yet.
  std::vector<int> indices{7};
  // The 7 put in beforehand must be gone, so the call empties the vector even when it has nothing
  // to hand out.
  tracker->GetItemIndices(indices);
  EXPECT_TRUE(indices.empty());
  EXPECT_EQ(m_settings->CreateListItemCountTracker(Path({kPageRanges})), tracker);
}

}  // namespace
