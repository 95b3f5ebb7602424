// The printf engine: every conversion of the grammar against its expected output, the narrow
// engine, large precisions, and malformed formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

using tlm::platform::Utf16ToUtf8;

namespace {

// The whole output of the wide engine, as UTF-8 for readable failures.
std::string W(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  char16_t buffer[512];
  int n = tlm::platform::FormatW(buffer, 512, format, args);
  va_end(args);
  if (n < 0) return "<invalid>";
  return Utf16ToUtf8(std::u16string_view(buffer, static_cast<std::size_t>(n)));
}

std::string A(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buffer[512];
  int n = tlm::platform::FormatA(buffer, 512, format, args);
  va_end(args);
  if (n < 0) return "<invalid>";
  return std::string(buffer, static_cast<std::size_t>(n));
}

struct Row {
  std::string got;
  std::string want;
  const char* format;
};
#define ROW(want, format, ...) Row{W(format, ##__VA_ARGS__), want, #format}
#define NROW(want, format, ...) Row{A(format, ##__VA_ARGS__), want, #format}

void Check(const std::vector<Row>& rows) {
  for (const auto& row : rows) EXPECT_EQ(row.got, row.want) << "format " << row.format;
}

class Formatter : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root_;
};

}  // namespace

TEST_F(Formatter, IntegerConversions) {
  Check({
      ROW("42", u"%d", 42),
      ROW("-7", u"%i", -7),
      ROW("   42|", u"%5d|", 42),
      ROW("42   |", u"%-5d|", 42),
      ROW("-0042", u"%05d", -42),
      ROW("+5  5", u"%+d % d", 5, 5),
      ROW("007", u"%.3d", 7),
      ROW("", u"%.0d", 0),
      ROW("     007", u"%08.3d", 7),
      ROW("4464", u"%hd", 70000),
      ROW("44", u"%hhd", 300),
      ROW("-1", u"%ld", static_cast<LONG>(-1)),
      ROW("-9223372036854775808", u"%lld", INT64_MIN),
      ROW("-9223372036854775807", u"%I64d", -INT64_MAX),
      ROW("-3", u"%I32d", -3),
      ROW("-4 5 6 7", u"%Id %zu %jd %td", static_cast<std::ptrdiff_t>(-4), static_cast<std::size_t>(5),
          static_cast<std::intmax_t>(6), static_cast<std::ptrdiff_t>(7)),
      ROW("4294967295", u"%u", 4294967295u),
      ROW("0", u"%hu", 65536),
      ROW("18446744073709551615", u"%llu", UINT64_MAX),
      ROW("10 010 0 0", u"%o %#o %#o %#.0o", 8, 8, 0, 0),
      ROW("ff FF 0xff 0XFF 0", u"%x %X %#x %#X %#x", 255, 255, 255, 255, 0),
      ROW("0x000000ff", u"%#010x", 255),
      ROW("123456789abcdef", u"%I64x", 0x123456789abcdefULL),
      ROW("0000000000001234", u"%p", reinterpret_cast<void*>(0x1234)),
      ROW("    00000000DEADBEEF", u"%20p", reinterpret_cast<void*>(0xDEADBEEF)),
      ROW("   42", u"%*d", 5, 42),
      ROW("7   |", u"%*d|", -4, 7),
      ROW("1  |", u"%-*d|", 3, 1),
      ROW("3", u"%Nd", 3),
  });
}

TEST_F(Formatter, CharacterAndTextConversions) {
  ANSI_STRING ansi{3, 7, const_cast<char*>("abcdefg")};
  UNICODE_STRING unicode{4, 8, const_cast<char16_t*>(u"wxyz")};
  Check({
      ROW("\xC3\xA9", u"%c", u'\u00E9'),
      ROW("A B", u"%C %hc", 'A', 'B'),
      ROW("\xE2\x82\xAC", u"%lc", u'\u20AC'),
      ROW("\xE2\x82\xAC", u"%wc", u'\u20AC'),
      ROW("  x|x  |", u"%3c|%-3c|", u'x', u'x'),
      ROW("00x", u"%03c", u'x'),
      ROW("wide narrow", u"%s %S", u"wide", "narrow"),
      ROW("n w w", u"%hs %ls %ws", "n", u"w", u"w"),
      ROW("ab|  abc|abc  |", u"%.2s|%5s|%-5s|", u"abc", u"abc", u"abc"),
      ROW("000ab", u"%05s", u"ab"),
      ROW("(null) (null) (nu", u"%s %S %.3s", static_cast<const char16_t*>(nullptr),
          static_cast<const char*>(nullptr), static_cast<const char16_t*>(nullptr)),
      ROW("\xC3\xA9\xE2\x82\xAC", u"%S", "\xC3\xA9\xE2\x82\xAC"),
      ROW("\xE2\x82\xAC", u"%.1S", "\xE2\x82\xACx"),
      ROW("[]", u"[%.1S]", "\xF0\x9F\x98\x80"),  // a surrogate pair is not split
      ROW("a\xEF\xBF\xBD" "b", u"%S", "a\xFF" "b"),
      ROW("far", u"%Fs", u"far"),
      ROW("abc wx (null)", u"%Z %wZ %Z", &ansi, &unicode, static_cast<ANSI_STRING*>(nullptr)),
      ROW("100%", u"100%%"),
  });
}

TEST_F(Formatter, FloatingConversions) {
  Check({
      ROW("3.141590", u"%f", 3.14159),
      ROW("3.14", u"%.2f", 3.14159),
      ROW("1.234568e+04 1.234568E+04", u"%e %E", 12345.678, 12345.678),
      ROW("0.0001 1E-10", u"%g %G", 0.0001, 1e-10),
      ROW("0x1p+0 0X1.8P+1", u"%a %A", 1.0, 3.0),
      ROW("-000001.50", u"%010.2f", -1.5),
      ROW("+1.0e+00", u"%+.1e", 1.0),
      ROW("1.", u"%#.0f", 1.0),
      ROW("2.500000", u"%Lf", static_cast<long double>(2.5)),
      ROW("inf INF nan", u"%f %F %f", INFINITY, INFINITY, NAN),
      ROW("    -inf", u"%08f", -INFINITY),
      ROW("3.14", u"%.*f", 2, 3.14159),
      ROW("abc", u"%.*s", -1, u"abc"),
      ROW("1.500000", u"%F", 1.5),
  });
}

TEST_F(Formatter, NarrowEngineSwapsTheTextKinds) {
  Check({
      NROW("narrow \xC3\xA9", "%s %S", "narrow", u"\u00E9"),
      NROW("w n", "%ls %hs", u"w", "n"),
      NROW("a \xE2\x82\xAC", "%c %C", 'a', u'\u20AC'),
      NROW("\xEF\xBF\xBD", "%C", u'\xD800'),
      NROW("[\xC3\xA9]", "[%.3S]", u"\u00E9\u20AC"),  // the euro's three bytes do not fit
      NROW("-42 ff 1.50", "%d %x %.2f", -42, 255, 1.5),
      NROW("(null)", "%s", static_cast<const char*>(nullptr)),
  });
}

// Precisions past the C library's exact digits come back as zeros, digit for digit with glibc.
TEST_F(Formatter, HugePrecisionMatchesTheCLibrary) {
  for (const char* format : {"%.17005f", "%.17010e", "%#.17020g", "%.17003La"}) {
    std::u16string wide = tlm::platform::Utf8ToUtf16(format);
    bool isLong = std::string(format).find('L') != std::string::npos;
    int n = isLong ? _scwprintf(wide.c_str(), static_cast<long double>(1.0) / 3)
                   : _scwprintf(wide.c_str(), 1.0 / 3);
    ASSERT_GT(n, 17000) << format;
    std::vector<char16_t> ours(static_cast<std::size_t>(n) + 1);
    std::vector<char> theirs(static_cast<std::size_t>(n) + 1);
    if (isLong) {
      _snwprintf(ours.data(), ours.size(), wide.c_str(), static_cast<long double>(1.0) / 3);
      std::snprintf(theirs.data(), theirs.size(), format, static_cast<long double>(1.0) / 3);
    } else {
      _snwprintf(ours.data(), ours.size(), wide.c_str(), 1.0 / 3);
      std::snprintf(theirs.data(), theirs.size(), format, 1.0 / 3);
    }
    std::string got = Utf16ToUtf8(std::u16string_view(ours.data(), static_cast<std::size_t>(n)));
    std::string want(theirs.data(), static_cast<std::size_t>(n));
    auto diff = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
    EXPECT_EQ(static_cast<std::size_t>(diff), got.size())
        << format << " differs at " << diff << ": " << got.substr(diff > 20 ? diff - 20 : 0, 40) << " / "
        << want.substr(diff > 20 ? diff - 20 : 0, 40);
  }
}

TEST_F(Formatter, WidthsBeyondTheBufferAreCountedNotWritten) {
  char16_t buffer[8];
  EXPECT_EQ(_snwprintf(buffer, 8, u"%1000000000d", 1), -1);
  EXPECT_EQ(std::u16string_view(buffer, 8), u"        ");
  EXPECT_EQ(_scwprintf(u"%1000000000d", 1), 1000000000);
  EXPECT_EQ(_scwprintf(u"%.1000000000d", 1), 1000000000);
  EXPECT_EQ(_scwprintf(u"%2147483647d%d", 1, 1), -1);  // longer than an int can tell
}

TEST_F(Formatter, MalformedFormatsAnswerMinusOneAndAnEmptyText) {
  const char16_t* formats[] = {u"%",    u"abc%",  u"%y",   u"%I65d", u"%n",   u"%5",  u"%.",
                               u"%-",   u"%l",    u"%I6",  u"%$d",   u"%1$d", u"%hh", u"%99999999999d",
                               u"%.99999999999d", u"%ll", u"%Lk"};
  for (const char16_t* format : formats) {
    // An exact-size copy on the heap, so a read past the terminator is caught.
    std::size_t n = tlm::platform::StrLen16(format) + 1;
    auto copy = std::make_unique<char16_t[]>(n);
    std::copy(format, format + n, copy.get());
    char16_t buffer[16] = u"xxxxxxxxxxxxxxx";
    int r = _snwprintf(buffer, 16, copy.get(), 1, 2, 3);
    EXPECT_EQ(r, -1) << Utf16ToUtf8(format);
    EXPECT_EQ(buffer[0], 0) << Utf16ToUtf8(format);
  }
  char narrow[8] = "xxxxxxx";
  EXPECT_EQ(_snprintf(narrow, 8, "%y"), -1);
  EXPECT_EQ(narrow[0], 0);
}

namespace {
// A typed argument source: the engine takes whatever values it is handed.
class FixedArgs final : public tlm::platform::FormatArgs {
 public:
  std::uint64_t NextInteger(bool wide) override { return wide ? 0x1122334455667788ULL : 0xFFFFFFFFu; }
  double NextDouble() override { return 0.25; }
  long double NextLongDouble() override { return 0.5; }
  const char16_t* NextWideText() override { return u"wide"; }
  const char* NextNarrowText() override { return "narrow"; }
  const UNICODE_STRING* NextCountedWideText() override { return nullptr; }
  const ANSI_STRING* NextCountedNarrowText() override { return nullptr; }
  const void* NextPointer() override { return nullptr; }
};
}  // namespace

TEST_F(Formatter, ReadsFromATypedArgumentSource) {
  FixedArgs args;
  char16_t buffer[64];
  bool truncated = true;
  int n = tlm::platform::FormatW(buffer, 64, u"%d %llx %s %S %.2f %Lg %p", args, &truncated);
  ASSERT_GT(n, 0);
  EXPECT_EQ(Utf16ToUtf8(buffer), "-1 1122334455667788 wide narrow 0.25 0.5 0000000000000000");
  EXPECT_FALSE(truncated);
  n = tlm::platform::FormatW(buffer, 4, u"%s%s", args, &truncated);
  EXPECT_EQ(n, 8);
  EXPECT_TRUE(truncated);
  EXPECT_EQ(std::u16string_view(buffer, 4), u"wide");
}
