// The printf entry points: what each answers and leaves in the buffer when the output fits,
// fills the buffer exactly, or does not fit, and on bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/text.h"

namespace {

constexpr char16_t kSentinel = u'#';

// A buffer of `n` units and a sentinel after them, to see what an entry point wrote.
struct Buffer {
  explicit Buffer(std::size_t n) : size(n), units(n + 1, kSentinel) {}
  char16_t* data() { return units.data(); }
  std::u16string Text() const { return std::u16string(units.data()); }
  std::u16string Raw(std::size_t n) const { return std::u16string(units.data(), n); }
  std::size_t size;
  std::u16string units;
};

class EntryPoints : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root_;
};

}  // namespace

TEST_F(EntryPoints, SnwprintfTerminatesOnlyWhenThereIsRoom) {
  struct Case {
    std::size_t count;
    int answer;
    std::u16string contents;  // the first units afterwards, up to the sentinel or five
  } cases[] = {
      {10, 3, std::u16string(u"abc\0#", 5)},
      {4, 3, std::u16string(u"abc\0#", 5)},
      {3, 3, u"abc#"},   // exactly full: no terminator, as the MS run-time does
      {2, -1, u"ab#"},   // cut: no terminator either
      {0, -1, u"#"},
  };
  for (const auto& c : cases) {
    Buffer b(c.count);
    EXPECT_EQ(_snwprintf(b.data(), c.count, u"%s", u"abc"), c.answer) << c.count;
    EXPECT_EQ(b.Raw(std::min<std::size_t>(c.count + 1, 5)), c.contents) << c.count;
  }
  EXPECT_EQ(_snwprintf(nullptr, 0, u"%d", 12345), 5);
  EXPECT_EQ(_snwprintf(nullptr, 5, u"%d", 1), -1);
  Buffer b(4);
  EXPECT_EQ(_snwprintf(b.data(), 4, nullptr), -1);
  EXPECT_EQ(_scwprintf(u"%s-%d", u"ab", 7), 4);
  EXPECT_EQ(_scwprintf(u"%y"), -1);
  EXPECT_EQ(_scwprintf(nullptr), -1);
}

TEST_F(EntryPoints, SwprintfSAlwaysTerminatesAndEmptiesOnOverflow) {
  struct Case {
    std::size_t size;
    int answer;
    std::u16string text;
  } cases[] = {{8, 3, u"abc"}, {4, 3, u"abc"}, {3, -1, u""}, {1, -1, u""}};
  for (const auto& c : cases) {
    Buffer b(c.size);
    EXPECT_EQ(swprintf_s(b.data(), c.size, u"%s", u"abc"), c.answer) << c.size;
    EXPECT_EQ(b.Text(), c.text) << c.size;
  }
  Buffer b(4);
  EXPECT_EQ(swprintf_s(b.data(), 4, nullptr), -1);
  EXPECT_EQ(b.Text(), u"");
  EXPECT_EQ(swprintf_s(b.data(), 0, u"x"), -1);
  EXPECT_EQ(swprintf_s(nullptr, 4, u"x"), -1);
  EXPECT_EQ(swprintf_s(b.data(), 4, u"%y"), -1);
  EXPECT_EQ(b.Text(), u"");
}

TEST_F(EntryPoints, SnwprintfSCutsToCountOrTruncates) {
  struct Case {
    std::size_t size;
    std::size_t count;
    int answer;
    std::u16string text;
  } cases[] = {
      {10, _TRUNCATE, 5, u"hello"},
      {6, _TRUNCATE, 5, u"hello"},
      {3, _TRUNCATE, -1, u"he"},
      {10, 2, -1, u"he"},   // cut at count, terminated
      {10, 5, 5, u"hello"},
      {10, 9, 5, u"hello"},
      {5, 5, -1, u""},      // the count fits no terminator: an empty text
      {4, 9, -1, u""},
  };
  for (const auto& c : cases) {
    Buffer b(c.size);
    EXPECT_EQ(_snwprintf_s(b.data(), c.size, c.count, u"%s", u"hello"), c.answer) << c.size << " " << c.count;
    EXPECT_EQ(b.Text(), c.text) << c.size << " " << c.count;
  }
  EXPECT_EQ(_snwprintf_s(nullptr, 0, 0, u"x"), 0);
  EXPECT_EQ(_snwprintf_s(nullptr, 4, 2, u"x"), -1);
  Buffer b(4);
  EXPECT_EQ(_snwprintf_s(b.data(), 4, _TRUNCATE, nullptr), -1);
  EXPECT_EQ(b.Text(), u"");
}

TEST_F(EntryPoints, WsprintfStopsAt1024Units) {
  std::u16string longText(2000, u'a');
  Buffer b(1100);
  EXPECT_EQ(wsprintfW(b.data(), u"%s", longText.c_str()), 1023);
  EXPECT_EQ(b.Text(), longText.substr(0, 1023));
  EXPECT_EQ(b.units[1024], kSentinel);
  EXPECT_EQ(wsprintfW(b.data(), u"%d-%s", 42, u"x"), 4);
  EXPECT_EQ(b.Text(), u"42-x");
  EXPECT_EQ(wsprintfW(b.data(), nullptr), -1);
  EXPECT_EQ(wsprintfW(nullptr, u"x"), -1);
}

TEST_F(EntryPoints, StringCchAndCbPrintf) {
  struct Case {
    std::size_t cch;
    HRESULT answer;
    std::u16string text;
  } cases[] = {
      {8, S_OK, u"abc"},
      {4, S_OK, u"abc"},
      {3, STRSAFE_E_INSUFFICIENT_BUFFER, u"ab"},
      {1, STRSAFE_E_INSUFFICIENT_BUFFER, u""},
  };
  for (const auto& c : cases) {
    Buffer b(c.cch);
    EXPECT_EQ(StringCchPrintfW(b.data(), c.cch, u"%s", u"abc"), c.answer) << c.cch;
    EXPECT_EQ(b.Text(), c.text) << c.cch;
    Buffer bytes(c.cch);
    EXPECT_EQ(StringCbPrintfW(bytes.data(), c.cch * sizeof(WCHAR) + 1, u"%s", u"abc"), c.answer) << c.cch;
    EXPECT_EQ(bytes.Text(), c.text) << c.cch;
  }
  Buffer b(4);
  EXPECT_EQ(StringCchPrintfW(b.data(), 0, u"x"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(b.units[0], kSentinel);
  EXPECT_EQ(StringCchPrintfW(b.data(), static_cast<std::size_t>(STRSAFE_MAX_CCH) + 1, u"x"),
            STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(StringCbPrintfW(b.data(), 1, u"x"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(StringCchPrintfW(nullptr, 4, u"x"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(StringCchPrintfW(b.data(), 4, nullptr), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(b.Text(), u"");
  EXPECT_EQ(StringCchPrintfW(b.data(), 4, u"%y"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(b.Text(), u"");
}

TEST_F(EntryPoints, NarrowEntryPoints) {
  char buffer[5] = "####";
  EXPECT_EQ(_snprintf(buffer, 4, "%s", "abcd"), 4);
  EXPECT_EQ(std::string(buffer, 5), std::string("abcd\0", 5));
  EXPECT_EQ(_snprintf(buffer, 3, "%S", u"\u00E9x"), 3);  // two bytes of UTF-8 and one
  EXPECT_EQ(_snprintf(buffer, 2, "%d", 123), -1);
  EXPECT_EQ(_scprintf("%hs|%ls", "ab", u"cd"), 5);
  EXPECT_EQ(_snprintf(nullptr, 0, "%d", 1234), 4);
  EXPECT_EQ(_vscprintf(nullptr, nullptr), -1);
}

namespace {

// A va_list source that notes every text the engine reads and leaves the values as they are.
class TextNotingArgs final : public tlm::platform::VaListArgs {
 public:
  explicit TextNotingArgs(va_list args) : VaListArgs(args) {}
  const char16_t* NextWideText() override {
    const char16_t* text = VaListArgs::NextWideText();
    seen.push_back(text);
    return text;
  }
  std::vector<const void*> seen;
};

struct Measured {
  int length;
  std::vector<const void*> texts;
};

Measured Measure(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  TextNotingArgs source(args);
  const int length = tlm::platform::FormatW(nullptr, 0, format, source);
  va_end(args);
  return {length, source.seen};
}

}  // namespace

// A measuring run of the engine over an extended va_list source gives the printed length and
// hands every text to the source; the caller's va_list is not consumed.
TEST_F(EntryPoints, MeasuringRunOverAnExtendedArgumentSource) {
  const char16_t* text = u"text";
  const std::int64_t big = std::int64_t{1} << 40;
  Measured m = Measure(u"%zd %s|%a", big, text, 1.0);
  EXPECT_EQ(m.length, _scwprintf(u"%zd %s|%a", big, text, 1.0));
  EXPECT_EQ(m.length, 25);  // "1099511627776 text|0x1p+0"
  ASSERT_EQ(m.texts.size(), 1u);
  EXPECT_EQ(m.texts[0], text);
  EXPECT_EQ(Measure(u"%n", nullptr).length, -1);
}
