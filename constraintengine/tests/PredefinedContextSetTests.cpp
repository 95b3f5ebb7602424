// The predefined context sets: every set as the data file lists it, built once per thread, and
// the membership rules the rest of the driver relies on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../datamodel/datamodeldll/dictionaries/tests/ThreadModelDictionaries.h"
#include "ContextSet.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ListOfValuesItemId.h"
#include "PredefinedContextSets.h"
#include "tlmwin/unicode.h"

namespace {

// Cuts the text at the separator and strips spaces, but not tabs, from both ends of a part. An
// empty cell between two separators stays as an empty string, so later cells keep their index: "a;
// ;b" gives "a", "" and "b". Empty text gives no parts, and a separator at the very end adds none.
std::vector<std::string> Split(std::string const& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) {
    std::size_t const first = part.find_first_not_of(' ');
    std::size_t const last = part.find_last_not_of(' ');
    parts.push_back(first == std::string::npos ? std::string() : part.substr(first, last - first + 1));
  }
  return parts;
}

FeatureId Named(std::string const& name) {
  std::u16string const wide = tlm::platform::Utf8ToUtf16(name);
  return FeatureId(CXString(wide.c_str()));
}

/// A member as the data file writes it, built through the dictionary's names.
FeatureIdWithContext ContextOf(std::string const& member) {
  if (member == "job") return FeatureIdWithContext();
  // The outermost feature comes first, and each further name is pushed below it: "a/b/c" starts at
  // a, then pushes b, then c. The member must hold at least one name.
  std::vector<std::string> const names = Split(member, '/');
  FeatureIdWithContext context{Named(names[0])};
  for (std::size_t i = 1; i < names.size(); ++i) context.PushSetting(Named(names[i]));
  return context;
}

// Members stay as text here, so the file can be read without a dictionary; ContextOf turns them
// into paths later.
struct FileRow {
  std::string name;
  int key;
  std::vector<std::string> members;
};

std::vector<FileRow> ReadDataFile() {
  // A file that can't be opened gives no rows, which the row count in the first test then reports.
  std::ifstream file(TLM_SOURCE_DIR "/constraintengine/tables/contextSets.tsv");
  std::vector<FileRow> rows;
  bool header = true;
  for (std::string line; std::getline(file, line);) {
    // Blank and comment lines are dropped before the header test, so a comment above the header
    // isn't taken for the header.
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> const cells = Split(line, '\t');
    // at() and stoi throw on a short row or a key that isn't a number, so a malformed row fails
    // the test instead of being skipped.
    rows.push_back({cells.at(0), std::stoi(cells.at(1)), Split(cells.at(2), ';')});
  }
  return rows;
}

// Returns null when no entry has the name, so callers must check before they read the entry.
PredefinedContextSets::Entry const* EntryNamed(std::string const& name) {
  PredefinedContextSets::Table const table = PredefinedContextSets::Generated();
  for (std::size_t i = 0; i < table.entryCount; ++i)
    if (tlm::platform::Utf16ToUtf8(table.entries[i].name) == name) return &table.entries[i];
  return nullptr;
}

/// The set's members as feature numbers, one member a line: comparable across threads.
std::string Numbers(ContextSet const& set) {
  std::string text;
  for (ContextSetIterator it = set.GetIterator(); it.MoreContexts();) {
    FeatureIdWithContext const& member = it.GetItemThenIncrement();
    SettingIdWithContextIterator elements = member.GetIterator();
    while (elements.MoreAttributeIds()) {
      // Elements that aren't features, such as list items, are left out of the text; two members
      // that differ only in their item give the same line.
      if (auto const* feature = dynamic_cast<FeatureId const*>(&elements.GetNext()))
        text += std::to_string(static_cast<long>(feature->GetFeatureEnum())) + " ";
    }
    text += "\n";
  }
  return text;
}

class PredefinedContextSetTest : public ::testing::Test {
 protected:
  ThreadModelDictionaries m_dictionaries;
};

// The item, if not negative, belongs to the first feature: Path({199, 210}, 3) is item 3 of 199,
// then 210 inside it. The list must not be empty, because its first element is read at once.
FeatureIdWithContext Path(std::initializer_list<int> features, int item = -1) {
  auto feature = [](int n) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(n)); };
  auto it = features.begin();
  FeatureIdWithContext context = item < 0 ? FeatureIdWithContext(feature(*it))
                                          : FeatureIdWithContext(feature(*it), ListOfValuesItemId(item));
  for (++it; it != features.end(); ++it) context.PushSetting(feature(*it));
  return context;
}

}  // namespace

TEST_F(PredefinedContextSetTest, EverySetHoldsTheMembersOfItsDataFileRowInOrder) {
  std::vector<FileRow> const rows = ReadDataFile();
  ASSERT_EQ(rows.size(), 45u);
  EXPECT_EQ(PredefinedContextSets::Generated().entryCount, 45u);
  for (FileRow const& row : rows) {
    SCOPED_TRACE(row.name);
    PredefinedContextSets::Entry const* entry = EntryNamed(row.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->key, row.key);
    ContextSet expected;
    for (std::string const& member : row.members) expected.Add(ContextOf(member));
    ContextSet const& built = entry->get();
    // Compared with the file's own count and not with the expected set, so a member that Add
    // dropped from both sets would still show.
    EXPECT_EQ(built.GetSize(), row.members.size());
    EXPECT_TRUE(built == expected);
    // Cached under its key: the same object again.
    EXPECT_EQ(&entry->get(), &built);
  }
}

TEST_F(PredefinedContextSetTest, TwoThreadsBuildTheirOwnEqualSets) {
  // Built on this thread and alive until the end of the test, so the other thread's set can't be
  // given the same address by reuse.
  ContextSet const& mine = ContextSet::AnyEditableEffectiveMediaCol();
  std::string theirs;
  ContextSet const* theirAddress = nullptr;
  std::thread other([&] {
    {
      // The new thread needs dictionaries of its own. The inner block destroys them before the
      // thread's storage is cleaned up, and the members are turned into text while the set still
      // exists.
      ThreadModelDictionaries dictionaries;
      ContextSet const& set = ContextSet::AnyEditableEffectiveMediaCol();
      theirAddress = &set;
      theirs = Numbers(set);
    }
    CoreDllPerThreadStorage::CleanUpDueToThreadDetach();
  });
  // Both results are written by the other thread, so they may be read only after the join. The
  // address is then just compared, never followed.
  other.join();
  EXPECT_NE(theirAddress, &mine);
  EXPECT_EQ(theirs, Numbers(mine));
  EXPECT_EQ(&ContextSet::AnyCover(), &ContextSet::AnyCover());
}

TEST_F(PredefinedContextSetTest, MembershipFollowsTheTable) {
  constexpr int kPageOverrides = 199, kMediaCol = 210, kEffective = 477, kInsert = 200;
  constexpr int kUiInsert = 805, kUiException = 804, kHighlight = 211;
  FeatureIdWithContext const job;
  EXPECT_TRUE(ContextSet::Job().Contains(job));
  EXPECT_TRUE(ContextSet::Job().Contains(FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(2)))));
  EXPECT_FALSE(ContextSet::Job().Contains(Path({197})));

  // Any item of the page exceptions, but not the media collection inside one.
  EXPECT_TRUE(ContextSet::AnyException().Contains(Path({kPageOverrides}, 3)));
  // Membership looks at the whole path: that 199 with item 3 is a member doesn't make 210 below it
  // one.
  EXPECT_FALSE(ContextSet::AnyException().Contains(Path({kPageOverrides, kMediaCol}, 3)));
  EXPECT_TRUE(ContextSet::AnyExceptionEffectiveMediaCol().Contains(Path({kPageOverrides, kEffective, kMediaCol}, 2)));

  EXPECT_TRUE(ContextSet::AnyJobOrUISpecialPage().Contains(Path({kUiInsert})));
  EXPECT_TRUE(ContextSet::AnyJobOrUISpecialPage().Contains(Path({kUiException})));
  EXPECT_FALSE(ContextSet::AnyJobOrUISpecialPage().Contains(Path({kInsert}, 1)));
  EXPECT_FALSE(ContextSet::AnyJobOrUISpecialPage().Contains(Path({kPageOverrides}, 1)));

  EXPECT_EQ(ContextSet::AnyEditableEffectiveMediaCol().GetSize(), 10u);
  EXPECT_EQ(ContextSet::AnyEditableEffectiveMediaColExceptJob().GetSize(), 9u);

  // Iteration keeps the table's order, with the job first and 804 last. The loop keeps the address
  // of the member it has just passed, so that reference has to stay valid after the iterator moves
  // on.
  ContextSetIterator walk = ContextSet::AnyJobOrSpecialPage().GetIterator();
  EXPECT_TRUE(walk.GetItemThenIncrement().IsEqual(job));
  FeatureIdWithContext const* last = nullptr;
  while (walk.MoreContexts()) last = &walk.GetItemThenIncrement();
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->IsEqual(Path({kUiException})));

  EXPECT_FALSE(ContextSet::AnyHighlightMapSrgbCol().Contains(Path({kPageOverrides, kHighlight, 212}, 1)));
  EXPECT_TRUE(ContextSet::AnyHighlightMapCustomCol().Contains(Path({kPageOverrides, kHighlight}, 1)));
}

TEST_F(PredefinedContextSetTest, AUnionLeavesBothPredefinedSetsAsTheyWere) {
  ContextSet const both = ContextSet::AnyCover() | ContextSet::AnyInsert();
  ASSERT_EQ(both.GetSize(), 4u);
  ContextSetIterator walk = both.GetIterator();
  EXPECT_TRUE(walk.GetItemThenIncrement().IsEqual(Path({197})));
  EXPECT_TRUE(walk.GetItemThenIncrement().IsEqual(Path({198})));
  // The predefined sets are shared objects within a thread. A union that added to its left operand
  // in place would leave AnyCover with 4 members here instead of 2.
  EXPECT_EQ(ContextSet::AnyCover().GetSize(), 2u);
  EXPECT_EQ(ContextSet::AnyInsert().GetSize(), 2u);
}

// Makes its own dictionaries instead of using the fixture, because it replaces one of them halfway
// through.
TEST(PredefinedContextSetDictionary, ASetOutlivesTheDictionaryItsMembersFirstRead) {
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  ThreadModelDictionaries dictionaries;
  ContextSet const& covers = ContextSet::AnyCoverMediaCol();
  // Walks from the set to its first member's first element on each call, so the second call really
  // asks for the name again. The unchecked cast requires that element to be a feature.
  auto nameOfFirst = [&] {
    SettingIdWithContextIterator elements = covers.GetIterator().GetItem().GetIterator();
    return CXString(static_cast<FeatureId const&>(elements.GetNext()).GetUniqueName());
  };
  CXString const before = nameOfFirst();
  // A replaced dictionary is freed; the set's members must read the new one.
  storage.SetFeatureDictionary(std::make_unique<FeatureDictionary>());
  EXPECT_EQ(nameOfFirst(), before);
}
