// Named paper items and lists: the order by name without case, the sorted insert past temporary
// papers, the name-only test, rebuilding, equality, selections, and every item kept on its own
// entry when entries are deleted or replaced.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NamedPaperFixture.h"
#include "SelectedNamedPaperItems.h"

namespace {

using namespace named_paper;
using named_paper_fixture::Member;
using named_paper_fixture::Name;
using named_paper_fixture::NamedPaperFixture;
using named_paper_fixture::Utf8;

struct NamedPaperListTest : NamedPaperFixture {
  NamedPaperItemList UserList() {
    NamedPaperItemList list(M(), S(), true);
    list.ReinitializeFromSettings();
    return list;
  }
  /// Stores user papers 0..n-1 with the names given, in that order.
  void StoreUserPapers(std::vector<std::string> const& names) {
    for (std::size_t i = 0; i < names.size(); ++i) StorePaper(true, static_cast<std::uint32_t>(i), names[i]);
  }
  /// The entries' names in the settings' order.
  std::string EntryNames() {
    std::string text;
    unsigned int const count = S().GetListValueCount(ListPath(true));
    for (unsigned int i = 0; i < count; ++i) text += (i ? "," : "") + StoredName(NamedPaperItem(S(), i, true));
    return text;
  }
};

TEST_F(NamedPaperListTest, ItemsSortByNameWithoutCase) {
  struct Case {
    std::vector<std::string> stored;
    char const* listed;
  } const cases[] = {
      {{"Paper C", "paper b", "Paper A"}, "Paper A,paper b,Paper C"},
      {{"paper b", "Paper A", "Paper C"}, "Paper A,paper b,Paper C"},
      {{"zeta", "Alpha", "beta"}, "Alpha,beta,zeta"},
  };
  for (Case const& c : cases) {
    S().DeleteAllListItems(ListPath(true));
    StoreUserPapers(c.stored);
    EXPECT_EQ(Names(UserList()), c.listed);
  }
  // Equal names without regard to case; the order is strict.
  NamedPaperItem upper(S(), 0, true), lower(S(), 0, true);
  StorePaper(true, 0, "PAPER a");
  StorePaper(true, 1, "paper A");
  upper.ReinitializeFromSettings();
  lower = NamedPaperItem(S(), 1, true);
  EXPECT_TRUE(upper == lower);
  EXPECT_FALSE(upper < lower);
  EXPECT_FALSE(lower < upper);
}

// The insert passes over temporary papers without comparing them, and a name equal to existing
// ones goes behind them.
TEST_F(NamedPaperListTest, ASortedInsertPassesOverTemporaryPapers) {
  StoreUserPapers({"A", "Z", "C", "B", "a"});
  NamedPaperItemList list(M(), S(), true);
  NamedPaperItem const a(S(), 0, true), z(S(), 1, true), c(S(), 2, true), b(S(), 3, true), a2(S(), 4, true);
  list.AddNamedPaper(a);
  NamedPaperItem temporary(z);
  temporary.SetIsTemporary(true);
  list.AddNamedPaper(temporary);
  list.AddNamedPaper(c);
  EXPECT_EQ(Names(list), "A,Z,C");
  list.AddNamedPaper(b);
  EXPECT_EQ(Names(list), "A,Z,B,C");
  // "a" equals "A", the temporary is passed over, and "B" is the first greater name.
  list.AddNamedPaper(a2);
  EXPECT_EQ(Names(list), "A,Z,a,B,C");
  // The copies refer to the entries they were made from; nothing was written.
  EXPECT_EQ(EntryNames(), "A,Z,C,B,a");
  EXPECT_TRUE(list.GetItem(2).GetFeatureIdWithContext().IsEqual(a2.GetFeatureIdWithContext()));
}

TEST_F(NamedPaperListTest, NameOnlyCountsOnlyTheDescribingMembers) {
  struct Case {
    char const* what;
    Member member;
    bool nameOnly;
  } const cases[] = {
      {"media-color", {{kMediaCol, kMediaColor}, 6751}, false},
      {"media-hole-count", {{kMediaCol, kMediaHoleCount}, 6921}, false},
      {"tlmd-media-sides-coated", {{kMediaCol, kSidesCoated}, kUncoated}, false},
      {"media-type", {{kMediaCol, kMediaType}, 6805}, false},
      {"media-recycled", {{kMediaCol, kMediaRecycled}, kRecycledStandard}, false},
      {"media-grain", {{kMediaCol, kMediaGrain}, 7050}, false},
      {"effective size option", {{kEffectiveCol, kMediaCol, kMediaSizeOption}, 6430}, false},
      // The name, the size units, the coatings, the weight option and the effective type do not count.
      {"tlmd-media-size-units", {{kMediaCol, kMediaSizeUnits}, 7491}, true},
      {"tlmd-media-coating", {{kMediaCol, kCoating}, 6931}, true},
      {"media-front-coating", {{kMediaCol, kMediaFrontCoating}, 6931}, true},
      {"tlmd-media-weight-option", {{kMediaCol, kWeightOption}, 8510}, true},
      {"effective media type", {{kEffectiveCol, kMediaCol, kMediaType}, 6805}, true},
  };
  for (Case const& c : cases) {
    S().DeleteAllListItems(ListPath(true));
    StorePaper(true, 0, "Plain", {c.member});
    Dimension width;
    S().SetDimensionValue(Below(EntryPath(true, 0), {kMediaCol, kMediaSize, kXDimension}), width);
    EXPECT_EQ(NamedPaperItem(S(), 0, true).IsNameOnly(), c.nameOnly) << c.what;
  }
  S().DeleteAllListItems(ListPath(true));
  StorePaper(true, 0, "Plain");
  EXPECT_TRUE(NamedPaperItem(S(), 0, true).IsNameOnly());
}

TEST_F(NamedPaperListTest, AnUnspecifiedListRebuildsEmpty) {
  StoreUserPapers({"A", "B"});
  EXPECT_EQ(UserList().GetSize(), 2u);
  S().SetIsSpecified(ListPath(true), false);
  NamedPaperItemList list = UserList();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(S().GetListValueCount(ListPath(true)), 2u) << "the entries stay below the unspecified list";
}

TEST_F(NamedPaperListTest, ListsAreEqualByNamesAtEqualPositions) {
  StorePaper(true, 0, "Same");
  StorePaper(true, 1, "same");
  StorePaper(true, 2, "Other");
  auto listOf = [this](std::vector<unsigned int> const& entries) {
    NamedPaperItemList list(M(), S(), true);
    for (unsigned int entry : entries) list.AddNamedPaper(NamedPaperItem(S(), entry, true));
    return list;
  };
  struct Case {
    std::vector<unsigned int> first, second;
    bool equal;
  } const cases[] = {
      {{0}, {1}, true}, {{0}, {2}, false}, {{0}, {0, 2}, false}, {{}, {}, true}, {{0, 2}, {2, 1}, true},
  };
  for (Case const& c : cases) EXPECT_EQ(listOf(c.first).IsEqual(listOf(c.second)), c.equal);
  // A copy holds new items with the same names.
  NamedPaperItemList const original = listOf({0, 2});
  NamedPaperItemList const copy(original);
  EXPECT_TRUE(copy.IsEqual(original));
  EXPECT_NE(&copy.GetItem(0), &original.GetItem(0));
}

TEST_F(NamedPaperListTest, DeselectingAPaperSelectedTwiceRemovesItsFirstOccurrence) {
  StoreUserPapers({"A", "B"});
  NamedPaperItem a(S(), 0, true), b(S(), 1, true);
  SelectedNamedPaperItems selection;
  selection.AddSelectedItem(&a);
  selection.AddSelectedItem(&b);
  selection.AddSelectedItem(&a);
  selection.ResetIndex();
  selection.GetNextSelectedItem();
  selection.GetNextSelectedItem();  // the cursor is on the second "A"
  selection.DeselectItem(&a);
  EXPECT_EQ(selection.GetNumberSelected(), 2u);
  EXPECT_EQ(&selection.GetFirstSelectedItem(), &b);
  ASSERT_TRUE(selection.HasMoreSelectedItems());
  EXPECT_EQ(&selection.GetNextSelectedItem(), &a) << "the cursor stays on the element it pointed at";
  selection.DeselectItem(nullptr);
  NamedPaperItem absent(S(), 0, true);
  selection.DeselectItem(&absent);
  EXPECT_EQ(selection.GetNumberSelected(), 2u);
}

// Deleting moves the later entries down; the vector is in name order, the entries in the order
// they were made, so each item must follow its own entry, not its position.
TEST_F(NamedPaperListTest, DeletingKeepsEveryItemOnItsOwnEntry) {
  struct Case {
    char const* what;
    std::vector<std::string> stored;
    std::vector<std::string> deleted;
    char const* remaining;
    char const* entries;
  } const cases[] = {
      {"index 1 of three", {"A", "B", "C"}, {"B"}, "A,C", "A,C"},
      {"one in the middle of a shuffled list", {"D", "A", "C", "B"}, {"C"}, "A,B,D", "D,A,B"},
      {"several at once", {"E", "B", "D", "A", "C", "F"}, {"B", "A", "F"}, "C,D,E", "E,D,C"},
      {"the first entries", {"C", "A", "B"}, {"C", "A"}, "B", "B"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    S().DeleteAllListItems(ListPath(true));
    StoreUserPapers(c.stored);
    NamedPaperItemList list = UserList();
    SelectedNamedPaperItems selection;
    for (std::string const& name : c.deleted)
      for (std::size_t i = 0; i < list.GetSize(); ++i)
        if (Utf8(NamedPaperKeyword(list.GetItem(i).GetName())) == name) selection.AddSelectedItem(&list.GetItem(i));
    if (c.deleted.size() == 1)
      list.DeleteItem(&selection.GetFirstSelectedItem());
    else
      list.DeleteItems(selection);
    EXPECT_EQ(Names(list), c.remaining);
    EXPECT_EQ(EntryNames(), c.entries);
    ExpectEveryItemOnItsOwnEntry(list);
  }
}

// An edit by replacement: the new paper (appended at the end) takes the old one's place in name
// order, the old entry goes, and every item still reads its own name from its entry.
TEST_F(NamedPaperListTest, AnEditByReplacementKeepsEveryItemOnItsOwnEntry) {
  StoreUserPapers({"D", "A", "C", "B"});
  NamedPaperItemList list = UserList();
  ASSERT_EQ(Names(list), "A,B,C,D");
  auto replacement = std::make_unique<NamedPaperItem>(*NamedPaperItem::CreateNewItem(S(), Name("scratch")).Get());
  SelectedNamedPaperItems selection;
  selection.AddSelectedItem(&list.GetItem(0));  // A, entry 1
  list.EditAndCreateNamedPaper(selection, Name("Bz"), std::move(replacement));
  EXPECT_EQ(Names(list), "B,Bz,C,D");
  EXPECT_EQ(EntryNames(), "D,C,B,Bz");
  ExpectEveryItemOnItsOwnEntry(list);
  // Two selected papers: nothing but the given item's release.
  SelectedNamedPaperItems two;
  two.AddSelectedItem(&list.GetItem(0));
  two.AddSelectedItem(&list.GetItem(1));
  list.EditAndCreateNamedPaper(two, Name("X"), std::make_unique<NamedPaperItem>(S(), 0, true));
  EXPECT_EQ(Names(list), "B,Bz,C,D");
}

TEST_F(NamedPaperListTest, TheDeviceCheckRecordsAreClearedForANewCheck) {
  StoreUserPapers({"A"});
  NamedPaperItem item(S(), 0, true);
  EXPECT_FALSE(item.ContainsUnsupportedFeatures());
  EXPECT_EQ(item.GetUnsupportedFeatures(), nullptr);
  item.IdentifyFeatureAsUnsupported(Feature(kMediaType));
  item.IdentifyFeatureAsUnsupported(Feature(kMediaType));
  item.IdentifyFeatureAsHavingAnUnsupportedValue(Feature(kMediaColor));
  EXPECT_EQ(item.GetUnsupportedFeatures()->size(), 2u);
  item.SetIsUsedInJob(true);
  EXPECT_EQ(Utf8(item.GetDumpDisplayString(false)),
            "Name: A, FeatureIdWithContext: , Used in Job!, Has Unsupported Features, Has Unsupported Values - Paper "
            "not usable");
  item.ValidateAgainstCurrentDevice(M());
  EXPECT_FALSE(item.ContainsUnsupportedFeatures());
  EXPECT_FALSE(item.ContainsUnsupportedValues());
  EXPECT_NE(item.GetUnsupportedFeatures(), nullptr);
}

}  // namespace
