// Tests of MRUReaderWriter: the order of a list after updates, holes, limits and the registry
// layout as the platform's registry holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "MRUReaderWriter.h"
#include "TempRoot.h"

namespace {

const auto kJobName = static_cast<DataModelIds::tagFeatureEnum>(2178);
const auto kMediaName = static_cast<DataModelIds::tagFeatureEnum>(573);

std::u16string ListKey(std::u16string const& printerKey, std::u16string const& list) {
  return std::u16string(configtest::kBase) + printerKey + u"\\" + list;
}

class MruTest : public ::testing::Test {
 protected:
  void SetUp() override { mru_.Initialize(u"Office, Floor 2"); }

  std::vector<std::u16string> List(DataModelIds::tagFeatureEnum feature = kJobName) {
    std::vector<CXString> values;
    mru_.GetMostRecentlyUsedStrings(feature, values);
    std::vector<std::u16string> out;
    for (CXString const& v : values) out.emplace_back(static_cast<LPCWSTR>(v), v.GetLength());
    return out;
  }
  /// The raw slots 0 to 9 of the job-name list ("-" for a missing value).
  std::vector<std::u16string> Slots() {
    std::vector<std::u16string> slots;
    for (int i = 0; i < 10; ++i) {
      auto value = configtest::ReadString(HKEY_CURRENT_USER, ListKey(u"Office", u"JobName"), u"MRU" + Digits(i));
      slots.push_back(value ? *value : u"-");
    }
    return slots;
  }
  static std::u16string Digits(int i) {
    std::string d = std::to_string(i);
    return std::u16string(d.begin(), d.end());
  }
  void Add(std::u16string const& value) { mru_.UpdateMostRecentlyUsedValues(kJobName, value.c_str()); }

  tlm::testing::TempRoot root_;
  MRUReaderWriter mru_;
};

TEST_F(MruTest, UpdatesMoveTheValueToTheFront) {
  struct Case {
    std::vector<std::u16string> before;
    std::u16string added;
    std::vector<std::u16string> after;
  };
  const Case cases[] = {
      {{u"A", u"B", u"C"}, u"B", {u"B", u"A", u"C"}},
      {{u"A", u"B", u"C"}, u"D", {u"D", u"A", u"B", u"C"}},
      {{u"A", u"B", u"C"}, u"A", {u"A", u"B", u"C"}},
      {{u"A", u"B", u"C"}, u"a", {u"a", u"A", u"B", u"C"}},  // compared with case
  };
  for (Case const& c : cases) {
    mru_.ClearMostRecentlyUsedValues(kJobName);
    for (auto it = c.before.rbegin(); it != c.before.rend(); ++it) Add(*it);
    ASSERT_EQ(List(), c.before);
    Add(c.added);
    EXPECT_EQ(List(), c.after) << std::string(c.added.begin(), c.added.end());
  }
}

TEST_F(MruTest, AFullListDropsTheOldest) {
  for (int i = 9; i >= 0; --i) Add(u"v" + Digits(i));
  Add(u"new");
  std::vector<std::u16string> expected = {u"new"};
  for (int i = 0; i < 9; ++i) expected.push_back(u"v" + Digits(i));
  EXPECT_EQ(List(), expected);
  EXPECT_EQ(Slots(), expected);
}

// A hole moves down with the rest, so the entry below it is not left behind as a second copy.
TEST_F(MruTest, AHoleMovesDownWithTheList) {
  std::u16string key = ListKey(u"Office", u"JobName");
  ASSERT_TRUE(configtest::WriteString(HKEY_CURRENT_USER, key, u"MRU0", u"A"));
  ASSERT_TRUE(configtest::WriteString(HKEY_CURRENT_USER, key, u"MRU1", u""));
  ASSERT_TRUE(configtest::WriteString(HKEY_CURRENT_USER, key, u"MRU2", u"C"));
  Add(u"D");
  EXPECT_EQ(List(), (std::vector<std::u16string>{u"D", u"A", u"C"}));
  std::vector<std::u16string> slots = Slots();
  EXPECT_EQ(std::vector<std::u16string>(slots.begin(), slots.begin() + 4),
            (std::vector<std::u16string>{u"D", u"A", u"-", u"C"}));
}

TEST_F(MruTest, ListsArePerPrinterAndClearable) {
  MRUReaderWriter other;
  other.Initialize(u"\\\\server\\queue");
  Add(u"mine");
  other.UpdateMostRecentlyUsedValues(kJobName, u"theirs");
  EXPECT_EQ(List(), (std::vector<std::u16string>{u"mine"}));
  EXPECT_EQ(configtest::ReadString(HKEY_CURRENT_USER, ListKey(u"//server/queue", u"JobName"), u"MRU0"), u"theirs");
  EXPECT_TRUE(List(kMediaName).empty());  // a list whose key does not exist
  mru_.ClearMostRecentlyUsedValues(kJobName);
  EXPECT_FALSE(configtest::KeyExists(HKEY_CURRENT_USER, ListKey(u"Office", u"JobName")));
  EXPECT_TRUE(List().empty());
}

TEST_F(MruTest, UninitialisedObjectsAndUnknownFeaturesDoNothing) {
  MRUReaderWriter fresh;
  fresh.UpdateMostRecentlyUsedValues(kJobName, u"x");
  mru_.UpdateMostRecentlyUsedValues(static_cast<DataModelIds::tagFeatureEnum>(1), u"x");
  std::vector<CXString> values;
  fresh.GetMostRecentlyUsedStrings(kJobName, values);
  EXPECT_TRUE(values.empty());
  EXPECT_FALSE(configtest::KeyExists(HKEY_CURRENT_USER, std::u16string(configtest::kBase) + u"Office"));
}

}  // namespace
