// The wide engine against glibc's swprintf, for the formats both grammars read the same way:
// every format of a table with every value of a table, compared as UTF-8.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::Utf16ToUtf8;
using tlm::platform::Utf8ToUtf16;

// A text argument: a UTF-16 text for our %ls, a wchar_t text for glibc's %ls.
struct Text {
  const char* utf8;
};

// Keeps the per-side forms of text arguments alive during one comparison.
class Sides {
 public:
  template <class T>
  T Ours(T value) {
    return value;
  }
  const char16_t* Ours(Text t) { return ours_.emplace_back(Utf8ToUtf16(t.utf8)).c_str(); }
  template <class T>
  T Glibc(T value) {
    return value;
  }
  const wchar_t* Glibc(Text t) {
    std::u16string u = Utf8ToUtf16(t.utf8);
    return glibc_.emplace_back(u.begin(), u.end()).c_str();
  }

 private:
  std::deque<std::u16string> ours_;
  std::deque<std::wstring> glibc_;
};

std::string FromWide(const wchar_t* s, int n) {
  std::u16string u;
  for (int i = 0; i < n; ++i) u.push_back(static_cast<char16_t>(s[i]));
  return Utf16ToUtf8(u);
}

template <class... Args>
void ExpectSameAsGlibc(const std::string& format, Args... args) {
  Sides sides;
  std::u16string ours16 = Utf8ToUtf16(format);
  std::wstring glibcFormat(format.begin(), format.end());
  // Room for the widest result of the tables: LDBL_MAX with %Lf.
  std::vector<char16_t> ours(8192);
  std::vector<wchar_t> theirs(8192);
  int n = _snwprintf(ours.data(), ours.size(), ours16.c_str(), sides.Ours(args)...);
  int m = std::swprintf(theirs.data(), theirs.size(), glibcFormat.c_str(), sides.Glibc(args)...);
  ASSERT_GE(m, 0) << format;
  ASSERT_EQ(n, m) << format;
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(ours.data(), static_cast<std::size_t>(n))), FromWide(theirs.data(), m))
      << format;
}

class FormatterAgainstGlibc : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root_;
};

}  // namespace

TEST_F(FormatterAgainstGlibc, IntegerFormats) {
  const char* formats[] = {"%d",   "%i",    "%5d",   "%-5d|", "%05d",   "%+d",   "% d",   "%.3d",  "%08.3d",
                           "%.0d", "%u",    "%o",    "%#o",   "%x",     "%X",    "%#x",   "%#X",   "%#010x",
                           "%-#8o|", "%hd", "%hu",   "%hhd",  "%hhu",   "%+.0d", "%-+6d|", "% 07d", "%*d"};
  const int values[] = {0, 1, -1, 42, -42, 255, 65535, 70000, 123456789, INT_MAX, INT_MIN};
  for (const char* format : formats) {
    for (int v : values) {
      if (std::string(format) == "%*d") ExpectSameAsGlibc(format, 7, v);
      else ExpectSameAsGlibc(format, v);
    }
  }
  const char* wideFormats[] = {"%lld", "%llu", "%llx", "%#llo", "%20lld", "%-+22lld|", "%jd", "%zu", "%td"};
  const long long wideValues[] = {0, -1, LLONG_MAX, LLONG_MIN, 0x123456789abcdefLL};
  for (const char* format : wideFormats)
    for (long long v : wideValues) ExpectSameAsGlibc(format, v);
}

TEST_F(FormatterAgainstGlibc, FloatingFormats) {
  const char* formats[] = {"%f",    "%.0f",   "%.3f",   "%10.2f", "%-10.2f|", "%010.2f", "%+f",    "% f",
                           "%#.0f", "%e",     "%.2E",   "%g",     "%G",       "%.10g",   "%#g",    "%a",
                           "%A",    "%.3a",   "%015a",  "%+.2e",  "%20.10e",  "%-+12.3g|", "%.0e", "%F",
                           "%#.3g", "%012.4E", "%.*f"};
  const double values[] = {0.0, -0.0, 1.0, -1.5, 3.14159265358979, 1e-10, 1e300, 123456.789, 0.5,
                           DBL_MAX, DBL_MIN, 5e-324, INFINITY, -INFINITY, NAN};
  for (const char* format : formats) {
    for (double v : values) {
      if (std::string(format) == "%.*f") ExpectSameAsGlibc(format, 4, v);
      else ExpectSameAsGlibc(format, v);
    }
  }
  const char* longFormats[] = {"%Lf", "%.20Le", "%Lg", "%La", "%030.5Lf"};
  const long double longValues[] = {0.0L, 1.0L / 3, -2.5L, LDBL_MAX, LDBL_MIN, static_cast<long double>(INFINITY)};
  for (const char* format : longFormats)
    for (long double v : longValues) ExpectSameAsGlibc(format, v);
}

TEST_F(FormatterAgainstGlibc, TextAndCharacterFormats) {
  const char* formats[] = {"%ls", "%10ls|", "%-10ls|", "%.2ls", "%8.3ls|", "[%ls]"};
  const char* texts[] = {"", "a", "hello", "\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"};
  for (const char* format : formats)
    for (const char* t : texts) ExpectSameAsGlibc(format, Text{t});
  for (const char* format : {"%hs", "%6hs|", "%-6hs|", "%.1hs"})
    for (const char* t : {"", "abc", "narrow text"}) ExpectSameAsGlibc(format, t);
  for (const char* format : {"%lc", "%3lc|", "%-3lc|"})
    for (int c : {0x61, 0xE9, 0x20AC, 0x65E5}) ExpectSameAsGlibc(format, c);
  ExpectSameAsGlibc("100%%");
}

TEST_F(FormatterAgainstGlibc, MixedFormats) {
  ExpectSameAsGlibc("%ls %d %08X %.3f", Text{"name"}, -12, 0xBEEFu, 2.0 / 3);
  ExpectSameAsGlibc("[%-8ls|%+5d|%#x|%10.4e]", Text{"\xC3\xA9l\xC3\xA8ve"}, 7, 48879, 6.02214076e23);
  ExpectSameAsGlibc("%*.*ls|%-*d|", 6, 2, Text{"abcdef"}, 4, 9);
  ExpectSameAsGlibc("%lld%%%hs%lc", -1LL, "x", 0x263A);
}
