// Case mapping, lengths, copies, comparisons and the number readers (the last checked
// against glibc's wcstoull where the two agree).
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cwchar>
#include <string>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

namespace {

class TextCase : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root_;
};

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

TEST_F(TextCase, CharUpperAndLower) {
  std::u16string text = u"Stra\u00DFe \u00E9t\u00E9 \u0434\u043E\u043C 123";
  EXPECT_EQ(CharUpperW(text.data()), text.data());
  EXPECT_EQ(text, u"STRA\u00DFE \u00C9T\u00C9 \u0414\u041E\u041C 123");
  CharLowerW(text.data());
  EXPECT_EQ(text, u"stra\u00DFe \u00E9t\u00E9 \u0434\u043E\u043C 123");
  // A pointer whose high word is zero carries one character.
  auto one = [](LPWSTR (*map)(LPWSTR), char16_t c) {
    return static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(map(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
  };
  EXPECT_EQ(one(CharUpperW, u'a'), u'A');
  EXPECT_EQ(one(CharUpperW, u'\u00E9'), u'\u00C9');
  EXPECT_EQ(one(CharLowerW, u'Z'), u'z');
  EXPECT_EQ(one(CharUpperW, u'1'), u'1');

  char16_t buffer[] = {u'a', u'b', 0, u'c', u'd'};
  EXPECT_EQ(CharUpperBuffW(buffer, 4), 4u);  // a counted buffer maps past a zero
  EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"AB\0Cd", 5));
  EXPECT_EQ(CharLowerBuffW(buffer, 2), 2u);
  EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"ab\0Cd", 5));
  EXPECT_EQ(CharUpperBuffW(nullptr, 3), 0u);
}

TEST_F(TextCase, CrtCaseMapping) {
  std::u16string text = u"MiXeD \u00C4";
  EXPECT_EQ(_wcslwr(text.data()), text.data());
  EXPECT_EQ(text, u"mixed \u00E4");
  EXPECT_EQ(_wcsupr(text.data()), text.data());
  EXPECT_EQ(text, u"MIXED \u00C4");
  EXPECT_EQ(_wcsupr(nullptr), nullptr);

  char16_t fits[6] = u"abcde";
  EXPECT_EQ(_wcsupr_s(fits, 6), 0);
  EXPECT_EQ(std::u16string(fits), u"ABCDE");
  EXPECT_EQ(_wcslwr_s(fits, 5), EINVAL);  // not terminated within the size: emptied
  EXPECT_EQ(fits[0], 0);
  EXPECT_EQ(_wcslwr_s(nullptr, 5), EINVAL);
  EXPECT_EQ(_wcsupr_s(fits, 0), EINVAL);
}

TEST_F(TextCase, Comparisons) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int icmp;  // _wcsicmp and lstrcmpiW
    int cmp;   // lstrcmpW
  } cases[] = {
      {u"abc", u"ABC", 0, 1},     {u"abc", u"abd", -1, -1}, {u"ab", u"abc", -1, -1},
      {u"", u"", 0, 0},           {u"_", u"a", -1, -1},     {u"\u00E9", u"\u00C9", 0, 1},
      {u"Zebra", u"apple", 1, -1},
  };
  for (const auto& c : cases) {
    std::string what = tlm::platform::Utf16ToUtf8(c.a) + " / " + tlm::platform::Utf16ToUtf8(c.b);
    EXPECT_EQ(Sign(_wcsicmp(c.a, c.b)), c.icmp) << what;
    EXPECT_EQ(lstrcmpiW(c.a, c.b), c.icmp) << what;
    EXPECT_EQ(lstrcmpW(c.a, c.b), c.cmp) << what;
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, c.a, -1, c.b, -1), c.icmp + 2) << what;
    EXPECT_EQ(CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, c.a, -1, c.b, -1, nullptr, nullptr, 0), c.cmp + 2)
        << what;
  }
  EXPECT_EQ(_wcsnicmp(u"abcX", u"ABCy", 3), 0);
  EXPECT_LT(_wcsnicmp(u"abcX", u"ABCy", 4), 0);
  EXPECT_EQ(_wcsnicmp(nullptr, nullptr, 0), 0);
  EXPECT_EQ(_wcsicmp(nullptr, u"a"), _NLSCMPERROR);
  EXPECT_EQ(lstrcmpW(nullptr, u"a"), -1);
  EXPECT_EQ(lstrcmpiW(u"a", nullptr), 1);
  EXPECT_EQ(lstrcmpW(nullptr, nullptr), 0);
}

TEST_F(TextCase, CompareStringCountsAndErrors) {
  struct Case {
    const char16_t* a;
    int na;
    const char16_t* b;
    int nb;
    BOOL ignoreCase;
    int answer;
  } cases[] = {
      {u"abcdef", 3, u"ABC", -1, TRUE, CSTR_EQUAL},
      {u"abcdef", 3, u"ABC", -1, FALSE, CSTR_GREATER_THAN},
      {u"abc", -1, u"abcd", -1, TRUE, CSTR_LESS_THAN},
      {u"x", 0, u"", 0, FALSE, CSTR_EQUAL},
      {u"_", -1, u"a", -1, TRUE, CSTR_GREATER_THAN},  // the ordinal compare folds to upper case
      {u"\u00FF", -1, u"\u0178", -1, TRUE, CSTR_EQUAL},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareStringOrdinal(c.a, c.na, c.b, c.nb, c.ignoreCase), c.answer) << tlm::platform::Utf16ToUtf8(c.a);

  SetLastError(0);
  EXPECT_EQ(CompareStringOrdinal(nullptr, -1, u"a", -1, FALSE), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CompareStringW(LOCALE_INVARIANT, 0x40000000u, u"a", -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  EXPECT_EQ(CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE | NORM_IGNOREWIDTH, u"a", 1, u"A", 1), CSTR_EQUAL);
  EXPECT_EQ(CompareStringEx(u"en-US", 0, u"a", -1, u"a", -1, nullptr, reinterpret_cast<LPVOID>(1), 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(TextCase, LengthAndBoundedCopy) {
  EXPECT_EQ(lstrlenW(u"hello"), 5);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  struct Case {
    int max;
    std::u16string text;
  } cases[] = {{1, u""}, {3, u"he"}, {6, u"hello"}, {20, u"hello"}};
  for (const auto& c : cases) {
    char16_t out[24];
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_EQ(lstrcpynW(out, u"hello", c.max), out);
    EXPECT_EQ(std::u16string(out), c.text) << c.max;
  }
  char16_t out[4] = u"###";
  EXPECT_EQ(lstrcpynW(out, u"x", 0), out);
  EXPECT_EQ(out[0], u'#');
  EXPECT_EQ(lstrcpynW(nullptr, u"x", 3), nullptr);
  EXPECT_EQ(lstrcpynW(out, nullptr, 3), nullptr);
}

TEST_F(TextCase, SignedNumberReaders) {
  struct Case {
    const char16_t* text;
    int asInt;
    INT64 asInt64;
    bool range;  // errno ERANGE for the 32-bit readers
  } cases[] = {
      {u"42", 42, 42, false},
      {u"  -17xyz", -17, -17, false},
      {u"\t+5", 5, 5, false},
      {u"", 0, 0, false},
      {u"abc", 0, 0, false},
      {u"2147483647", INT_MAX, 2147483647, false},
      {u"2147483648", INT_MAX, 2147483648LL, true},
      {u"-2147483648", INT_MIN, -2147483648LL, false},
      {u"-2147483649", INT_MIN, -2147483649LL, true},
      {u"9223372036854775808", INT_MAX, INT64_MAX, true},
      {u"-9223372036854775809", INT_MIN, INT64_MIN, true},
      {u"0x10", 0, 0, false},
  };
  for (const auto& c : cases) {
    std::string what = tlm::platform::Utf16ToUtf8(c.text);
    errno = 0;
    EXPECT_EQ(_wtoi(c.text), c.asInt) << what;
    EXPECT_EQ(errno == ERANGE, c.range) << what;
    EXPECT_EQ(_wtol(c.text), c.asInt) << what;
    EXPECT_EQ(_wtoi64(c.text), c.asInt64) << what;
  }
  EXPECT_EQ(_wtoi(nullptr), 0);
}

TEST_F(TextCase, UnsignedReaderAgreesWithGlibc) {
  struct Case {
    const char16_t* text;
    int base;
  } cases[] = {
      {u"0x1F", 0},   {u"017", 0},    {u"z", 36},      {u"18446744073709551615", 10}, {u"18446744073709551616", 10},
      {u"-1", 10},    {u"  12ab", 10}, {u"xyz", 10},   {u"0x", 16},                   {u"0xfg", 16},
      {u"+777", 8},   {u"1010", 2},   {u"ZZZZZZZZZZZZZZZ", 36}, {u"", 0},             {u"0", 0},
  };
  for (const auto& c : cases) {
    std::u16string text(c.text);
    std::wstring glibcText(text.begin(), text.end());
    WCHAR* end = nullptr;
    wchar_t* glibcEnd = nullptr;
    errno = 0;
    UINT64 ours = _wcstoui64(c.text, &end, c.base);
    int ourErrno = errno;
    errno = 0;
    unsigned long long theirs = std::wcstoull(glibcText.c_str(), &glibcEnd, c.base);
    std::string what = tlm::platform::Utf16ToUtf8(c.text) + " base " + std::to_string(c.base);
    EXPECT_EQ(ours, theirs) << what;
    EXPECT_EQ(end - c.text, glibcEnd - glibcText.c_str()) << what;
    EXPECT_EQ(ourErrno == ERANGE, errno == ERANGE) << what;
  }
  WCHAR* end = nullptr;
  errno = 0;
  EXPECT_EQ(_wcstoui64(u"12", &end, 1), 0u);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_wcstoui64(nullptr, nullptr, 10), 0u);
}
