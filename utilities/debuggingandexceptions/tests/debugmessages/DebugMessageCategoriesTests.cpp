// Tests of the debug-message categories: names to masks and back, the printed list, the maps'
// one-time filling.
#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DebugMessageCategories.h"
#include "DebugMessageCategoryHelper.h"
#include "DebugTestSupport.h"

namespace {

// Copies the text through its LPCWSTR conversion, so that EXPECT_EQ compares characters; two raw
// pointers would be compared by address.
std::u16string Str(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

// The lookup is exact: a capital letter or a leading blank makes a name unknown, and unknown names
// and the empty text both give 0. The name "all" stands for all 64 bits rather than for one.
TEST(DebugMessageCategoryHelper, NamesGiveTheirMasksExactly) {
  struct Case {
    char16_t const* name;
    std::uint64_t mask;
  } const cases[] = {
      {u"errors", 1},           {u"Errors", 0},           {u"msgbeep", 2},
      {u"tracemsg", 4},         {u"perf", 16},            {u"compress", 1ull << 45},
      {u"transactions", 1ull << 47}, {u"pclxlemitter", 1ull << 59}, {u"all", ~0ull},
      {u" errors", 0},          {u"", 0},                 {u"nosuchname", 0},
  };
  for (Case const& c : cases)
    EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryFromString(CXString(c.name)), c.mask) << debugtest::Narrow(c.name);
}

// In the other direction a mask needs a name of its own. Mask 3 is errors (1) plus msgbeep (2) and
// gives the empty text, as do 0 and the unnamed bits 46 and 60.
TEST(DebugMessageCategoryHelper, OnlySingleNamedBitsAndAllHaveNames) {
  struct Case {
    std::uint64_t mask;
    char16_t const* name;
  } const cases[] = {
      {1, u"errors"}, {3, u""}, {1ull << 46, u""}, {1ull << 60, u""}, {1ull << 58, u"trayhandler"},
      {~0ull, u"all"}, {0, u""},
  };
  for (Case const& c : cases) EXPECT_EQ(Str(DebugMessageCategoryHelper::GetCategoryString(c.mask)), c.name) << c.mask;
}

TEST(DebugMessageCategoryHelper, EveryNamedBitRoundTrips) {
  int named = 0;
  for (int bit = 0; bit < 64; ++bit) {
    CXString const& name = DebugMessageCategoryHelper::GetCategoryString(1ull << bit);
    // An unnamed bit must be skipped, because looking up the empty text gives 0 and not the bit.
    if (name.IsEmpty()) continue;
    ++named;
    EXPECT_EQ(DebugMessageCategoryHelper::GetCategoryFromString(name), 1ull << bit);
  }
  // Five of the 64 bits have no name. A new category changes this count and the 59 in the list
  // test below.
  EXPECT_EQ(named, 59);
}

TEST(DebugMessageCategoryHelper, ListsNamesInCodeUnitOrder) {
  WCHAR buffer[2048] = {};
  DebugMessageCategoryHelper::AddCategoryStringsToBuffer(
      DebugMessageCategories(DebugMessageCategories::kErrors | DebugMessageCategories::kPerf), buffer, 2048);
  EXPECT_EQ(std::u16string(buffer), u"[ errors perf ] ");

  // An empty set still prints both brackets.
  WCHAR empty[16] = {};
  DebugMessageCategoryHelper::AddCategoryStringsToBuffer(DebugMessageCategories(), empty, 16);
  EXPECT_EQ(std::u16string(empty), u"[ ] ");

  // Every bit: the 59 names sorted, "all" never.
  buffer[0] = 0;
  DebugMessageCategoryHelper::AddCategoryStringsToBuffer(DebugMessageCategories(~0ull), buffer, 2048);
  std::u16string text(buffer);
  ASSERT_EQ(text.substr(0, 1), u"[");
  // The check before this one stops the test on an empty text, where size() - 3 would wrap around
  // and substr would throw.
  ASSERT_EQ(text.substr(text.size() - 3), u" ] ");
  std::vector<std::u16string> names;
  // Drops the "[" and the closing " ] ". The 16 characters of "[ errors perf ] " leave the 12 of "
  // errors perf", so each name has exactly one blank before it.
  std::u16string inner = text.substr(1, text.size() - 4);
  for (std::size_t at = 0; at < inner.size();) {
    ASSERT_EQ(inner[at], u' ');
    std::size_t next = inner.find(u' ', at + 1);
    names.push_back(inner.substr(at + 1, next == std::u16string::npos ? std::u16string::npos : next - at - 1));
    at = next == std::u16string::npos ? inner.size() : next;
  }
  EXPECT_EQ(names.size(), 59u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::count(names.begin(), names.end(), u"all"), 0);
}

TEST(DebugMessageCategoryHelper, AppendsAfterTextAndCutsAtTheCapacity) {
  // The capacity counts the terminator, so 4 leaves room for three characters.
  WCHAR small[4] = {};
  DebugMessageCategoryHelper::AddCategoryStringsToBuffer(DebugMessageCategories(1), small, 4);
  EXPECT_EQ(std::u16string(small), u"[ e");

  WCHAR buffer[32] = u"x:";
  DebugMessageCategoryHelper::AddCategoryStringsToBuffer(DebugMessageCategories(DebugMessageCategories::kXMsg), buffer, 32);
  EXPECT_EQ(std::u16string(buffer), u"x:[ xmsg ] ");
}

TEST(DebugMessageCategoryHelper, ThreadsAskingTogetherSeeOneTable) {
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so the vector needs no lock; the joins come before the
  // reading.
  std::vector<std::uint64_t> answers(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&answers, i] { answers[i] = DebugMessageCategoryHelper::GetCategoryFromString(CXString(u"cbrs")); });
  for (auto& t : threads) t.join();
  for (std::uint64_t answer : answers) EXPECT_EQ(answer, 1ull << 55);
}

TEST(DebugMessageCategories, ComplementAndIntersection) {
  DebugMessageCategories set(0b1011);
  // 1011 without bit 1 is 1001 in binary.
  EXPECT_EQ((set & ~DebugMessageCategories(0b0010)).GetMask(), 0b1001u);
  EXPECT_EQ((~DebugMessageCategories()).GetMask(), ~0ull);
  EXPECT_TRUE(set.Contains(DebugMessageCategories::kErrors));
  EXPECT_FALSE(set.Contains(DebugMessageCategories::kTraceMsg));
}

}  // namespace
