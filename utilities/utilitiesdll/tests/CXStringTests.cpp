// Tests of CXString: block layout and capacity steps, copy on write (also across threads),
// searches and changes with their clamping, conversions and formatting.
#include "CXString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"

namespace {

struct Header {
  std::int32_t refs;
  std::int32_t length;
  std::int32_t capacity;
};

// The three integers directly before the characters.
Header HeaderOf(CXString const& s) {
  const auto* p = reinterpret_cast<const std::int32_t*>(static_cast<LPCWSTR>(s)) - 3;
  return {p[0], p[1], p[2]};
}

std::u16string U(CXString const& s) { return std::u16string(static_cast<LPCWSTR>(s), s.GetLength()); }

TEST(CXStringBlock, CapacityStepsFollowTheLength) {
  const struct {
    int n;
    int capacity;
  } cases[] = {{1, 6},     {6, 6},     {7, 12},    {12, 12},   {13, 16},   {16, 16},   {17, 20},   {20, 20},
               {21, 24},   {24, 24},   {25, 32},   {32, 32},   {33, 64},   {64, 64},   {65, 128},  {128, 128},
               {129, 256}, {256, 256}, {257, 512}, {512, 512}, {513, 513}, {600, 600}};
  for (const auto& c : cases) {
    CXString s(u'x', c.n);
    const Header h = HeaderOf(s);
    EXPECT_EQ(h.refs, 1) << c.n;
    EXPECT_EQ(h.length, c.n) << c.n;
    EXPECT_EQ(h.capacity, c.capacity) << c.n;
    EXPECT_EQ(s.GetAllocLength(), c.capacity) << c.n;
    EXPECT_EQ(s[c.n], 0) << c.n;
  }
}

TEST(CXStringBlock, EveryEmptyResultIsTheOneSharedEmptyString) {
  CXString a;
  CXString b(u"", 0);
  CXString c(static_cast<LPCWSTR>(nullptr));
  CXString d(u'x', 0);
  CXString e(static_cast<LPCSTR>(nullptr));
  CXString f = CXString(u"abc").Mid(7);
  const Header h = HeaderOf(a);
  EXPECT_EQ(h.refs, -1);
  EXPECT_EQ(h.length, 0);
  EXPECT_EQ(h.capacity, 0);
  for (const CXString* s : {&b, &c, &d, &e, &f}) EXPECT_EQ(static_cast<LPCWSTR>(*s), static_cast<LPCWSTR>(a));
  CXString g(a);  // copies of the empty string stay uncounted
  EXPECT_EQ(HeaderOf(a).refs, -1);
}

TEST(CXStringBlock, FreeExtraShrinksToTheCapacityStep) {
  CXString s(u'a', 100);
  s.Delete(5, 95);
  EXPECT_EQ(s.GetAllocLength(), 128);
  s.FreeExtra();
  EXPECT_EQ(s.GetAllocLength(), 6);
  EXPECT_EQ(U(s), u"aaaaa");
}

TEST(CXStringCopyOnWrite, CopiesShareUntilOneChanges) {
  CXString a(u"hello");
  CXString b(a);
  EXPECT_EQ(static_cast<LPCWSTR>(a), static_cast<LPCWSTR>(b));
  EXPECT_EQ(HeaderOf(a).refs, 2);
  b.MakeUpper();
  EXPECT_EQ(U(a), u"hello");
  EXPECT_EQ(U(b), u"HELLO");
  EXPECT_EQ(HeaderOf(a).refs, 1);

  CXString c = a;
  EXPECT_EQ(c.Filter(CXString(u"l")), 3);
  EXPECT_EQ(U(a), u"hello");
  EXPECT_EQ(U(c), u"heo");

  CXString d = a;
  d += u" world";
  EXPECT_EQ(U(a), u"hello");
  EXPECT_EQ(U(d), u"hello world");
}

TEST(CXStringCopyOnWrite, LockedBlocksAreNeverShared) {
  CXString locked(u"secret");
  locked.LockBuffer();
  EXPECT_EQ(HeaderOf(locked).refs, -1);
  CXString copy(locked);
  EXPECT_NE(static_cast<LPCWSTR>(copy), static_cast<LPCWSTR>(locked));
  EXPECT_EQ(U(copy), u"secret");

  LPCWSTR block = locked;
  locked = CXString(u"other");  // assignment copies the characters into the locked block
  EXPECT_EQ(static_cast<LPCWSTR>(locked), block);
  EXPECT_EQ(U(locked), u"other");
  locked.Empty();  // a locked string keeps its block
  EXPECT_EQ(static_cast<LPCWSTR>(locked), block);
  EXPECT_EQ(locked.GetLength(), 0);
  locked.UnlockBuffer();
  EXPECT_EQ(HeaderOf(locked).refs, 1);
}

TEST(CXStringCopyOnWrite, CopiesChangedOnSeveralThreadsLeaveTheOriginalIntact) {
  const CXString original(u"shared text for every thread");
  constexpr int kThreads = 8;
  std::vector<CXString> copies(kThreads, original);
  EXPECT_EQ(HeaderOf(original).refs, kThreads + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&copies, &original, t] {
      // Churn the count while the copy is changed.
      for (int i = 0; i < 2000; ++i) {
        CXString again(original);
        CXString assigned;
        assigned = again;
      }
      CXString& mine = copies[t];
      mine.MakeUpper();
      mine += static_cast<WCHAR>(u'0' + t);
      mine.Replace(u"TEXT", u"WORDS");
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(U(original), u"shared text for every thread");
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(U(copies[t]), u"SHARED WORDS FOR EVERY THREAD" + std::u16string(1, static_cast<char16_t>(u'0' + t)));
    EXPECT_EQ(HeaderOf(copies[t]).refs, 1);
  }
  EXPECT_EQ(HeaderOf(original).refs, 1);
}

TEST(CXStringAccess, ComparisonHashAndClassification) {
  EXPECT_LT(CXString(u"abc").Compare(u"abd"), 0);
  EXPECT_EQ(CXString(u"abc").Compare(u"abc"), 0);
  EXPECT_EQ(CXString(u"abc").Compare(u"ab"), u'c');
  EXPECT_EQ(CXString(u"ab").Compare(u"abc"), -u'c');
  EXPECT_GT(CXString(u"\xFFFF").compare(u"a"), 0);  // characters compare as unsigned 16-bit values
  EXPECT_EQ(CXString(u"HeLLo").CompareNoCase(u"hello"), 0);
  EXPECT_LT(CXString(u"_").CompareNoCase(u"A"), 0);  // folded to lower case: '_' < 'a'
  EXPECT_TRUE(CXString(u"a") < CXString(u"b"));
  EXPECT_TRUE(u"b" > CXString(u"a"));
  EXPECT_TRUE(CXString(u"x") == u"x");

  EXPECT_EQ(CXString(u"ab").GetHashValue(), 97u * 31 + 98);
  EXPECT_EQ(CXString().GetHashValue(), 0u);

  const struct {
    const char16_t* text;
    int blank;
    int numeric;
  } cases[] = {{u"", 1, 0}, {u"   ", 1, 0}, {u"\t", 0, 0}, {u" a", 0, 0}, {u"0123456789", 0, 1}, {u"12a", 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(CXString(c.text).IsBlank(), c.blank) << std::u16string(c.text).size();
    EXPECT_EQ(CXString(c.text).IsContainNumericCharsOnly(), c.numeric);
  }
}

TEST(CXStringExtraction, MidLeftRightClampTheirArguments) {
  const CXString abc(u"abc");
  const struct {
    int first;
    int count;
    const char16_t* expected;
  } mids[] = {{2, INT_MAX, u"c"}, {5, 1, u""},    {-3, 2, u"ab"}, {1, -1, u""},
              {0, 3, u"abc"},     {3, 1, u""},    {1, 1, u"b"},   {INT_MIN, INT_MAX, u"abc"}};
  for (const auto& c : mids) EXPECT_EQ(U(abc.Mid(c.first, c.count)), c.expected) << c.first << "," << c.count;
  EXPECT_EQ(U(abc.Mid(2)), u"c");
  EXPECT_EQ(U(abc.Mid(-1)), u"abc");
  EXPECT_EQ(U(abc.Left(-1)), u"");
  EXPECT_EQ(U(abc.Left(2)), u"ab");
  EXPECT_EQ(U(abc.Right(2)), u"bc");
  EXPECT_EQ(U(abc.Right(-5)), u"");
  // Results equal to the whole string share its block.
  EXPECT_EQ(static_cast<LPCWSTR>(abc.Mid(0)), static_cast<LPCWSTR>(abc));
  EXPECT_EQ(static_cast<LPCWSTR>(abc.Left(9)), static_cast<LPCWSTR>(abc));
  EXPECT_EQ(U(CXString(u"aabxa").SpanIncluding(u"ab")), u"aab");
  EXPECT_EQ(U(CXString(u"aabxa").SpanExcluding(u"x")), u"aab");
}

TEST(CXStringExtraction, FindStopsAtTheEndAndClampsTheStart) {
  const CXString abc(u"abcabc");
  const struct {
    int start;
    WCHAR ch;
    int expected;
  } chars[] = {{0, u'c', 2}, {3, u'c', 5}, {6, u'a', -1}, {99, u'a', -1}, {-4, u'b', 1}, {0, u'z', -1}};
  for (const auto& c : chars) EXPECT_EQ(abc.Find(c.ch, c.start), c.expected) << c.start;
  const struct {
    int start;
    const char16_t* text;
    int expected;
  } texts[] = {{0, u"ca", 2}, {3, u"bc", 4}, {2, u"", 2}, {6, u"", 6}, {7, u"", -1}, {-1, u"ab", 0}, {0, u"x", -1}};
  for (const auto& c : texts) EXPECT_EQ(abc.Find(c.text, c.start), c.expected) << c.start;
  EXPECT_EQ(CXString(u"abc").Find(u'c', 4), -1);
  EXPECT_EQ(abc.ReverseFind(u'a'), 3);
  EXPECT_EQ(abc.ReverseFind(u'z'), -1);
  // Searches end at the first 0 character.
  const CXString withZero(u"ab\0cd", 5);
  EXPECT_EQ(withZero.Find(u'c'), -1);
  EXPECT_EQ(withZero.ReverseFind(u'd'), -1);
}

TEST(CXStringExtraction, TokenizeKeepsEmptyPiecesAndALastPiece) {
  const struct {
    const char16_t* text;
    std::vector<std::u16string> pieces;
  } cases[] = {
      {u"a,,b", {u"a", u"", u"b"}}, {u"", {u""}}, {u"a,", {u"a", u""}}, {u",", {u"", u""}}, {u"abc", {u"abc"}}};
  for (const auto& c : cases) {
    const CXString text(c.text);
    std::vector<std::u16string> got;
    for (const CXString& piece : text.Tokenize(u',')) got.push_back(U(piece));
    EXPECT_EQ(got, c.pieces);
    EXPECT_EQ(U(text), c.text);
  }
  std::vector<CXString> pieces = CXString(u"a,b\0,c", 6).Tokenize(u',');  // the scan ends at the first 0
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(U(pieces[1]), u"b");
}

TEST(CXStringChanges, DeleteInsertAndRemove) {
  CXString s(u"abcde");
  EXPECT_EQ(s.Delete(1, 2), 5);  // the length before the deletion
  EXPECT_EQ(U(s), u"ade");
  EXPECT_EQ(s.Delete(-5, 1), 3);
  EXPECT_EQ(U(s), u"de");
  EXPECT_EQ(s.Delete(1, INT_MAX), 2);
  EXPECT_EQ(U(s), u"d");
  EXPECT_EQ(s.Delete(5, 1), 1);
  EXPECT_EQ(U(s), u"d");

  CXString ab(u"ab");
  EXPECT_EQ(ab.Insert(99, u"xy"), 4);
  EXPECT_EQ(U(ab), u"abxy");
  EXPECT_EQ(ab.Insert(-3, u'_'), 5);
  EXPECT_EQ(U(ab), u"_abxy");
  EXPECT_EQ(ab.Insert(2, static_cast<LPCWSTR>(nullptr)), 5);
  EXPECT_EQ(ab.Insert(1, WCHAR(0)), 6);  // a 0 character is inserted too
  EXPECT_EQ(ab.GetLength(), 6);
  CXString self(u"xyz");
  self.Insert(1, static_cast<LPCWSTR>(self));  // the inserted text may be the string's own
  EXPECT_EQ(U(self), u"xxyzyz");

  CXString r(u"banana");
  EXPECT_EQ(r.Remove(u'a'), 3);
  EXPECT_EQ(U(r), u"bnn");
  EXPECT_EQ(r.Remove(u'z'), 0);
}

TEST(CXStringChanges, ReplaceCountsAndRewritesEverySegment) {
  const struct {
    const char16_t* text;
    const char16_t* from;
    const char16_t* to;
    int count;
    const char16_t* expected;
  } cases[] = {
      {u"aaa", u"aa", u"b", 1, u"ba"},      {u"abcabc", u"bc", u"XYZ", 2, u"aXYZaXYZ"}, {u"abc", u"", u"x", 0, u"abc"},
      {u"abc", u"b", nullptr, 1, u"ac"},    {u"abc", u"zz", u"y", 0, u"abc"},          {u"aaaa", u"a", u"aa", 4, u"aaaaaaaa"},
      {u"xax", u"a", u"", 1, u"xx"},        {u"a", u"a", u"a", 1, u"a"},
  };
  for (const auto& c : cases) {
    CXString s(c.text);
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << std::u16string(c.text).size();
    EXPECT_EQ(U(s), c.expected);
    EXPECT_EQ(s[s.GetLength()], 0);
  }
  CXString chars(u"a-b-c");
  EXPECT_EQ(chars.Replace(u'-', u'+'), 2);
  EXPECT_EQ(U(chars), u"a+b+c");
  EXPECT_EQ(chars.Replace(u'+', u'+'), 0);
}

TEST(CXStringChanges, ReplaceReachesSegmentsBehindZeroCharacters) {
  // A longer replacement pushes the later segments on; they are still searched.
  CXString grow(u"a\0a", 3);
  EXPECT_EQ(grow.Replace(u"a", u"bb"), 2);
  EXPECT_EQ(U(grow), std::u16string(u"bb\0bb", 5));
  // A shorter one pulls them back; nothing behind the new end is touched.
  CXString shrink(u"xx\0xx\0y", 7);
  EXPECT_EQ(shrink.Replace(u"xx", u"z"), 2);
  EXPECT_EQ(U(shrink), std::u16string(u"z\0z\0y", 5));
  EXPECT_EQ(shrink[5], 0);
}

TEST(CXStringChanges, ReplaceWithTextsOfTheStringItself) {
  CXString s(u"abab");
  const CXString keep(s);
  EXPECT_EQ(s.Replace(static_cast<LPCWSTR>(s) + 2, u"-"), 2);  // old text "ab" lies in the block
  EXPECT_EQ(U(s), u"--");
  EXPECT_EQ(U(keep), u"abab");
  CXString t(u"xyz");
  EXPECT_EQ(t.Replace(u"y", static_cast<LPCWSTR>(t)), 1);
  EXPECT_EQ(U(t), u"xxyzz");
}

TEST(CXStringChanges, TrimAndCase) {
  const struct {
    const char16_t* text;
    const char16_t* right;
    const char16_t* left;
  } cases[] = {{u"  a b \t\r\n", u"  a b", u"a b \t\r\n"}, {u"\x3000x\xA0", u"\x3000x", u"x\xA0"}, {u"   ", u"", u""},
               {u"x", u"x", u"x"}};
  for (const auto& c : cases) {
    CXString r(c.text), l(c.text);
    r.TrimRight();
    l.TrimLeft();
    EXPECT_EQ(U(r), c.right);
    EXPECT_EQ(U(l), c.left);
  }
  CXString s(u"xxaxx");
  s.TrimRight(u'x');
  EXPECT_EQ(U(s), u"xxa");
  s.TrimLeft(u'x');
  EXPECT_EQ(U(s), u"a");
  CXString set(u"-+a+-");
  set.TrimLeft(u"+-");
  set.TrimRight(u"+-");
  EXPECT_EQ(U(set), u"a");
  set.TrimLeft(u"");
  set.TrimLeft(static_cast<LPCWSTR>(nullptr));
  EXPECT_EQ(U(set), u"a");

  CXString mixed(u"Ab\xE9\x3A9z");
  mixed.MakeUpper();
  EXPECT_EQ(U(mixed), u"AB\xC9\x3A9Z");
  mixed.MakeLower();
  EXPECT_EQ(U(mixed), u"ab\xE9\x3C9z");
  mixed.MakeReverse();
  EXPECT_EQ(U(mixed), u"z\x3C9\xE9" u"ba");
}

TEST(CXStringChanges, FilterKeepsOrRemovesBySet) {
  CXString s(u"a1-B2_c");
  EXPECT_EQ(s.Filter(CXString(u"-_")), 5);
  EXPECT_EQ(U(s), u"a1B2c");
  CXString t(u"a1-B2_c!");
  EXPECT_EQ(t.Filter(true, false, CXString(u"_")), 4);
  EXPECT_EQ(U(t), u"aB_c");
  CXString d(u"a1-B2_c!");
  EXPECT_EQ(d.Filter(false, true, CXString(u"!")), 3);
  EXPECT_EQ(U(d), u"12!");
  CXString self(u"abc");
  EXPECT_EQ(self.Filter(self), 0);
}

TEST(CXStringChanges, ConcatenationAppendsInPlaceWhenUnshared) {
  CXString s(u"ab");
  LPCWSTR block = s;
  s += u"cd";
  s += u'e';
  s += CXString(u"f");
  EXPECT_EQ(static_cast<LPCWSTR>(s), block);  // capacity 6 held all of it
  EXPECT_EQ(U(s), u"abcdef");
  s += s;
  EXPECT_EQ(U(s), u"abcdefabcdef");
  EXPECT_EQ(U(CXString(u"a") + CXString(u"b")), u"ab");
  EXPECT_EQ(U(CXString(u"a") + u"b"), u"ab");
  EXPECT_EQ(U(u"a" + CXString(u"b")), u"ab");
  EXPECT_EQ(U(CXString(u"a") + u'b'), u"ab");
  EXPECT_EQ(U(u'a' + CXString(u"b")), u"ab");
  EXPECT_EQ(static_cast<LPCWSTR>(CXString() + u""), static_cast<LPCWSTR>(CXString()));
}

TEST(CXStringBuffer, GetBufferReleaseBufferAndLock) {
  CXString s(u"abc");
  const CXString copy(s);
  WCHAR* p = s.GetBuffer(40);
  EXPECT_NE(static_cast<LPCWSTR>(p), static_cast<LPCWSTR>(copy));
  EXPECT_EQ(s.GetAllocLength(), 64);
  p[3] = u'd';
  p[4] = 0;
  s.ReleaseBuffer();
  EXPECT_EQ(U(s), u"abcd");
  EXPECT_EQ(U(copy), u"abc");
  s.ReleaseBuffer(2);
  EXPECT_EQ(U(s), u"ab");

  CXString filled;
  WCHAR* q = filled.GetBufferSetLength(6);
  for (int i = 0; i < 6; ++i) q[i] = u'z';  // fills the capacity, no terminator written
  filled.ReleaseBuffer(-1);
  EXPECT_EQ(U(filled), u"zzzzzz");

  CXString empty;
  empty.ReleaseBuffer();
  empty.LockBuffer();
  empty.UnlockBuffer();
  EXPECT_EQ(HeaderOf(empty).refs, -1);
}

class CXStringConversion : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root_;  // the ANSI code page comes from the root's host profile
};

TEST_F(CXStringConversion, AnsiCodePageBothWays) {
  // The ANSI code page of a fresh host profile is 1252: 0xE9 is U+00E9 and 0x80 the euro sign.
  EXPECT_EQ(U(CXString("caf\xE9 \x80")), u"caf\xE9 \x20AC");
  EXPECT_EQ(U(CXString("a\0b", 3)), std::u16string(u"a\0b", 3));
  EXPECT_EQ(CXString("", 0).GetLength(), 0);
  CXString assigned;
  assigned = "xyz";
  EXPECT_EQ(U(assigned), u"xyz");

  const CXString text(u"caf\xE9");
  EXPECT_EQ(text.GetAsMultiByte(nullptr, 0), 5);
  char buffer[8] = {'?', '?', '?', '?', '?', '?', '?', '?'};
  EXPECT_EQ(text.GetAsMultiByte(buffer, 0), 0);
  EXPECT_EQ(buffer[0], '?');
  EXPECT_EQ(text.GetAsMultiByte(buffer, 8), 5);
  EXPECT_STREQ(buffer, "caf\xE9");
  const std::vector<char> bytes = text.GetAsMultiByte();
  EXPECT_EQ(bytes, (std::vector<char>{'c', 'a', 'f', '\xE9', '\0'}));
}

// Formats with the string and with the platform's formatter into a large buffer: the string must
// hold the whole printed value.
template <class... Args>
void ExpectWholeOutput(const char16_t* format, Args... args) {
  WCHAR reference[4096];
  const int n = _snwprintf(reference, 4096, format, args...);
  ASSERT_GE(n, 0) << std::u16string(format).size();
  CXString s;
  s.Format(format, args...);
  EXPECT_EQ(U(s), std::u16string(reference, static_cast<std::size_t>(n)));
}

TEST(CXStringFormat, TheEstimateHoldsTheWholeOutput) {
  const std::u16string longText(600, u'q');
  ExpectWholeOutput(u"%E", 12345.678);
  ExpectWholeOutput(u"%G|%e", 1e-300, -1.5e300);
  ExpectWholeOutput(u"%f", 1e300);
  ExpectWholeOutput(u"%.20f", 1.0 / 3);
  ExpectWholeOutput(u"%010.3f", -2.5);
  ExpectWholeOutput(u"%10c|%-8C", u'x', u'y');
  ExpectWholeOutput(u"%*s|", -12, u"ab");  // a negative width pads on the right
  ExpectWholeOutput(u"%*d", 40, 7);
  ExpectWholeOutput(u"%.3s", u"abcdef");
  ExpectWholeOutput(u"%s", static_cast<LPCWSTR>(nullptr));
  ExpectWholeOutput(u"%S and %hs and %ls", "narrow", "also", u"wide");
  ExpectWholeOutput(u"%I64d %I64x", INT64_MIN, UINT64_MAX);
  ExpectWholeOutput(u"%lld %s", 1LL << 40, u"after");
  ExpectWholeOutput(u"%#x %#o %p %%", 255u, 8u, static_cast<void*>(nullptr));
  ExpectWholeOutput(u"<%s>", longText.c_str());
  ExpectWholeOutput(u"%40.30s", longText.c_str());
}

// The size prefixes of 64-bit integers read a 64-bit value and leave the next argument in place.
TEST(CXStringFormat, SizePrefixesReadSixtyFourBits) {
  const std::int64_t value = (std::int64_t{1} << 40) + 5;
  const struct {
    const char16_t* format;
    const char16_t* expected;
  } cases[] = {
      {u"%zd %s", u"1099511627781 text"},  {u"%zu|%s", u"1099511627781|text"},
      {u"%zx %s", u"10000000005 text"},    {u"%jd %s", u"1099511627781 text"},
      {u"%td %s", u"1099511627781 text"},  {u"%Id %s", u"1099511627781 text"},
      {u"%I64d %s", u"1099511627781 text"}, {u"%lld %s", u"1099511627781 text"},
      {u"%I32d %s", u"5 text"},  // a 32-bit read of the low half, then the text as the next argument
  };
  for (const auto& c : cases) {
    CXString s;
    if (std::u16string_view(c.format).starts_with(u"%I32"))
      s.Format(c.format, static_cast<int>(value), u"text");
    else
      s.Format(c.format, value, u"text");
    EXPECT_EQ(U(s), c.expected) << std::u16string(c.format).size();
  }
  CXString s;
  s.Format(u"%zd %s", std::size_t{5}, u"text");
  EXPECT_EQ(U(s), u"5 text");
}

// Hexadecimal and upper-case fixed floating conversions are printed whole, as the engine prints
// them into a buffer of its own.
TEST(CXStringFormat, FloatingConversionsMatchTheEngine) {
  const struct {
    const char16_t* format;
    double value;
  } cases[] = {
      {u"%a", 1.0},          {u"%A", -0.1},        {u"%.3a", 3.14159},      {u"%20A|", 1e-300},
      {u"%F", 1e300},        {u"%F", 2.5},         {u"%.1F", -0.05},        {u"%-12F|", 7.0},
      {u"%F", 1.0 / 0.0},    {u"%a", 0.0},         {u"%#.0a", 1.0},
  };
  for (const auto& c : cases) ExpectWholeOutput(c.format, c.value);
}

// A format the engine refuses gives the empty text, as the print itself does.
TEST(CXStringFormat, RefusedFormatGivesEmptyText) {
  for (const char16_t* format : {u"%n", u"abc%", u"%99999999999d"}) {
    CXString s(u"before");
    int count = 0;
    s.Format(format, &count);
    EXPECT_EQ(s.GetLength(), 0) << std::u16string(format).size();
  }
}

TEST(CXStringFormat, ItsOwnCharactersAsArgumentOrFormat) {
  CXString s(u"hello");
  const CXString shared(s);
  s.Format(u"%s", static_cast<LPCWSTR>(s));
  EXPECT_EQ(U(s), u"hello");
  s.Format(u"%s-%s", static_cast<LPCWSTR>(s), static_cast<LPCWSTR>(s) + 1);
  EXPECT_EQ(U(s), u"hello-ello");
  EXPECT_EQ(U(shared), u"hello");

  CXString format(u"%d apples");
  format.Format(format, 42);
  EXPECT_EQ(U(format), u"42 apples");

  CXString locked(u"locked");
  locked.GetBuffer(100);
  locked.LockBuffer();
  locked.Format(u"%s+%s", static_cast<LPCWSTR>(locked), static_cast<LPCWSTR>(locked));
  EXPECT_EQ(U(locked), u"locked+locked");
  EXPECT_EQ(HeaderOf(locked).refs, -1);
  locked.UnlockBuffer();

  CXString empty;
  empty.Format(u"%s", static_cast<LPCWSTR>(empty));
  EXPECT_EQ(empty.GetLength(), 0);
}

TEST(CXStringFormat, MessageFormatterInsertsArguments) {
  CXString s;
  s.FormatMessageW(u"%1 and %2", u"x", u"y");
  EXPECT_EQ(U(s), u"x and y");
  EXPECT_THROW(s.FormatMessageW(nullptr), const char*);
  EXPECT_EQ(U(s), u"x and y");
}

TEST(CXStringWindows, WindowTextBothWays) {
  HWND window = tlm::platform::WindowTable::Create(u"Printing Preferences");
  CXString s(u"old");
  EXPECT_EQ(s.GetWindowTextW(window), 20);
  EXPECT_EQ(U(s), u"Printing Preferences");
  EXPECT_TRUE(CXString(u"").SetWindowTextW(window));
  EXPECT_EQ(s.GetWindowTextW(window), 0);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(CXString(u"New").SetWindowTextW(window));
  s.GetWindowTextW(window);
  EXPECT_EQ(U(s), u"New");
  tlm::platform::WindowTable::Destroy(window);
}

}  // namespace
