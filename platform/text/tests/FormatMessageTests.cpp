// FormatMessageW: inserts from arrays and va_lists, escapes, line widths, allocated and
// caller buffers, the system message table (checked against its TSV and errors.h), and errors.
#include <gtest/gtest.h>

#include <cstdarg>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::Utf16ToUtf8;
using tlm::platform::Utf8ToUtf16;

// The message, or "<error N>" with the last error.
std::string Result(DWORD n, const char16_t* buffer) {
  if (n == 0 && GetLastError() != ERROR_SUCCESS) return "<error " + std::to_string(GetLastError()) + ">";
  return Utf16ToUtf8(std::u16string_view(buffer, n));
}

std::string FromArray(const char16_t* source, std::vector<DWORD_PTR> args, DWORD flags = 0) {
  char16_t buffer[512];
  SetLastError(ERROR_SUCCESS);
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | flags, source, 0, 0, buffer,
                           512, reinterpret_cast<va_list*>(args.data()));
  return Result(n, buffer);
}

std::string FromVaList(DWORD flags, const char16_t* source, ...) {
  va_list args;
  va_start(args, source);
  char16_t buffer[512];
  SetLastError(ERROR_SUCCESS);
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | flags, source, 0, 0, buffer, 512, &args);
  va_end(args);
  return Result(n, buffer);
}

std::string System(DWORD id, DWORD flags = FORMAT_MESSAGE_IGNORE_INSERTS, DWORD language = 0) {
  char16_t buffer[1024];
  SetLastError(ERROR_SUCCESS);
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | flags, nullptr, id, language, buffer, 1024, nullptr);
  return Result(n, buffer);
}

DWORD_PTR P(const void* p) { return reinterpret_cast<DWORD_PTR>(p); }

class FormatMessage : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root_;
};

}  // namespace

TEST_F(FormatMessage, InsertsFromAnArgumentArray) {
  struct Case {
    const char16_t* source;
    std::vector<DWORD_PTR> args;
    std::string want;
  } cases[] = {
      {u"%1 %2 %1", {P(u"Bill"), P(u"Bob")}, "Bill Bob Bill"},
      {u"%1!d! items", {static_cast<DWORD_PTR>(-5)}, "-5 items"},
      {u"[%1!08X!]", {255}, "[000000FF]"},
      {u"%1!*.*s! %4", {10, 3, P(u"abcdef"), P(u"next")}, "       abc next"},
      {u"%1!*u!|%3", {5, 42, P(u"x")}, "   42|x"},
      {u"%1!-5d!|", {7}, "7    |"},
      {u"%1!S! %2!hs!", {P("narrow"), P("n")}, "narrow n"},
      {u"%1!c!%2!C!", {u'\u00E9', 'z'}, "\xC3\xA9z"},
      {u"%1!I64u!", {static_cast<DWORD_PTR>(18446744073709551615ULL)}, "18446744073709551615"},
      {u"%1!lu!", {0xFFFFFFFFFFFFFFFFULL}, "4294967295"},
      {u"%10!s!-%1", {P(u"a"), 0, 0, 0, 0, 0, 0, 0, 0, P(u"ten")}, "ten-a"},
      {u"%1!s!%2", {P(nullptr), P(u"!")}, "(null)!"},
  };
  for (const auto& c : cases) EXPECT_EQ(FromArray(c.source, c.args), c.want) << Utf16ToUtf8(c.source);

  // %99 is the last insert: it reads the 99th slot and nothing past it.
  std::vector<DWORD_PTR> many(99, P(u"."));
  many[98] = P(u"last");
  EXPECT_EQ(FromArray(u"%99%100", many), "last.0");
}

TEST_F(FormatMessage, InsertsFromAVaList) {
  EXPECT_EQ(FromVaList(0, u"%2 %1", u"first", u"second"), "second first");
  EXPECT_EQ(FromVaList(0, u"%1!d! %2 %1!x!", 31, u"mid"), "31 mid 1f");
  EXPECT_EQ(FromVaList(0, u"[%1!*d!]", 4, 7), "[   7]");
  EXPECT_EQ(FromVaList(0, u"%1!I64d! %2!d!", static_cast<INT64>(-9000000000LL), -2), "-9000000000 -2");
  EXPECT_EQ(FromVaList(0, u"%1!*.*s!|%4!S!", 6, 2, u"abcdef", "n"), "    ab|n");
  EXPECT_EQ(FromVaList(FORMAT_MESSAGE_IGNORE_INSERTS, u"%1 %2"), "%1 %2");
}

TEST_F(FormatMessage, Escapes) {
  struct Case {
    const char16_t* source;
    std::string want;
  } cases[] = {
      {u"100%% sure", "100% sure"},    {u"a%nb", "a\r\nb"},         {u"a%rb", "a\rb"},
      {u"a%tb", "a\tb"},               {u"trail% ", "trail "},      {u"%.", "."},
      {u"a%!b", "a!b"},                {u"stop%0ignored%n", "stop"}, {u"keep\r\nbreaks\n", "keep\r\nbreaks\n"},
      {u"lone%", "lone%"},
  };
  for (const auto& c : cases) EXPECT_EQ(FromArray(c.source, {}), c.want) << Utf16ToUtf8(c.source);
  // Inserts pass through unchanged when ignored; the other escapes still apply.
  char16_t buffer[64];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS,
                           u"%1 and %2!d! stay, 100%% and%n", 0, 0, buffer, 64, nullptr);
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(buffer, n)), "%1 and %2!d! stay, 100% and\r\n");
}

TEST_F(FormatMessage, LineWidths) {
  EXPECT_EQ(FromArray(u"one\r\ntwo%nthree", {}), "one\r\ntwo\r\nthree");
  EXPECT_EQ(FromArray(u"one\r\ntwo%nthree", {}, FORMAT_MESSAGE_MAX_WIDTH_MASK), "one two\r\nthree");
  EXPECT_EQ(FromArray(u"the quick brown fox jumps", {}, 10), "the quick\r\nbrown fox\r\njumps");
  EXPECT_EQ(FromArray(u"unbreakablewordhere x", {}, 5), "unbreakablewordhere\r\nx");
  EXPECT_EQ(System(ERROR_ACCESS_DENIED, FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK),
            "Access is denied. ");
}

TEST_F(FormatMessage, AllocatedAndCallerBuffers) {
  LPWSTR allocated = nullptr;
  std::vector<DWORD_PTR> args = {P(u"world")};
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                           u"hello %1", 0, 0, reinterpret_cast<LPWSTR>(&allocated), 100,
                           reinterpret_cast<va_list*>(args.data()));
  ASSERT_EQ(n, 11u);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(std::u16string(allocated), u"hello world");
  EXPECT_GE(LocalSize(allocated), 100 * sizeof(WCHAR));  // nSize is the least it allocates
  EXPECT_EQ(LocalFree(allocated), nullptr);

  // An empty message answers 0 without allocating, and without an error.
  allocated = reinterpret_cast<LPWSTR>(1);
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, u"%0tail", 0, 0,
                           reinterpret_cast<LPWSTR>(&allocated), 0, nullptr),
            0u);
  EXPECT_EQ(allocated, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  char16_t buffer[12];
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"exactly 11!", 0, 0, buffer, 12, nullptr), 11u);
  SetLastError(0);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"exactly 11!", 0, 0, buffer, 11, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  // Messages past 128K bytes fail.
  args = {70000, P(u"x")};
  EXPECT_EQ(FromArray(u"%1!*s!", args, 0), "<error 234>");
  allocated = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                           u"%1!*s!", 0, 0, reinterpret_cast<LPWSTR>(&allocated), 0,
                           reinterpret_cast<va_list*>(args.data())),
            0u);
  EXPECT_EQ(allocated, nullptr);
}

TEST_F(FormatMessage, SystemMessages) {
  struct Case {
    DWORD id;
    std::string want;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
      {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
      {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
      {ERROR_MORE_DATA, "More data is available.\r\n"},
      {ERROR_NO_MORE_ITEMS, "No more data is available.\r\n"},
      {static_cast<DWORD>(E_ACCESSDENIED), "Access is denied.\r\n"},
      {static_cast<DWORD>(E_INVALIDARG), "The parameter is incorrect.\r\n"},
      {static_cast<DWORD>(E_FAIL), "Unspecified error\r\n"},
      {static_cast<DWORD>(E_NOINTERFACE), "No such interface supported\r\n"},
      {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application.\r\n"},
      {0x12345, "<error 317>"},
      {static_cast<DWORD>(E_UNEXPECTED) + 1, "<error 317>"},
  };
  for (const auto& c : cases) EXPECT_EQ(System(c.id), c.want) << c.id;
  std::vector<DWORD_PTR> args = {P(u"tool.exe")};
  char16_t buffer[128];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr, ERROR_BAD_EXE_FORMAT,
                           0, buffer, 128, reinterpret_cast<va_list*>(args.data()));
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(buffer, n)), "tool.exe is not a valid Win32 application.\r\n");
  EXPECT_EQ(System(ERROR_BAD_EXE_FORMAT, 0), "<error 87>");  // inserts without arguments
  EXPECT_EQ(System(ERROR_ACCESS_DENIED, FORMAT_MESSAGE_IGNORE_INSERTS, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT)),
            "Access is denied.\r\n");
  EXPECT_EQ(System(ERROR_ACCESS_DENIED, FORMAT_MESSAGE_IGNORE_INSERTS, 0x0407), "<error 1815>");
  EXPECT_EQ(System(ERROR_ACCESS_DENIED, FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_HMODULE),
            "Access is denied.\r\n");
  SetLastError(0);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 5, 0, buffer, 128,
                           nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

// The built table holds every row of its TSV, text for text.
TEST_F(FormatMessage, TableMatchesItsSource) {
  std::ifstream tsv(std::string(TLM_SOURCE_DIR) + "/platform/text/SystemMessages.tsv");
  ASSERT_TRUE(tsv);
  std::string line;
  std::getline(tsv, line);
  int rows = 0;
  while (std::getline(tsv, line)) {
    if (line.empty()) continue;
    auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    DWORD id = static_cast<DWORD>(std::stoul(line.substr(0, tab1), nullptr, 0));
    EXPECT_EQ(System(id), line.substr(tab2 + 1) + "\r\n") << line.substr(tab1 + 1, tab2 - tab1 - 1);
    ++rows;
  }
  EXPECT_GT(rows, 100);
}

// Every error code the layer declares has its message.
TEST_F(FormatMessage, EveryDeclaredErrorHasAMessage) {
  std::ifstream header(std::string(TLM_SOURCE_DIR) + "/platform/include/tlmwin/errors.h");
  ASSERT_TRUE(header);
  // Decimal codes only: the hexadecimal WAIT_ results are not error codes.
  std::regex define(R"(#define\s+((ERROR|WAIT)_\w+)\s+(\d+)L?u?\s*$)");
  std::string line;
  int codes = 0;
  while (std::getline(header, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, define)) continue;
    DWORD id = static_cast<DWORD>(std::stoul(m[3]));
    EXPECT_EQ(System(id).rfind("<error", 0), std::string::npos) << m[1];
    ++codes;
  }
  EXPECT_GT(codes, 100);
}

TEST_F(FormatMessage, BadCalls) {
  char16_t buffer[32];
  std::vector<DWORD_PTR> one = {1};
  struct Case {
    DWORD flags;
    const void* source;
    LPWSTR out;
    va_list* args;
    DWORD error;
    const char* what;
  } cases[] = {
      {FORMAT_MESSAGE_FROM_STRING, u"x", nullptr, nullptr, ERROR_INVALID_PARAMETER, "no buffer"},
      {0, u"x", buffer, nullptr, ERROR_INVALID_PARAMETER, "no source"},
      {FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_SYSTEM, u"x", buffer, nullptr, ERROR_INVALID_PARAMETER,
       "two sources"},
      {FORMAT_MESSAGE_FROM_STRING, nullptr, buffer, nullptr, ERROR_INVALID_PARAMETER, "null string"},
      {FORMAT_MESSAGE_FROM_STRING | 0x10000, u"x", buffer, nullptr, ERROR_INVALID_FLAGS, "unknown flag"},
      {FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1!d", buffer,
       reinterpret_cast<va_list*>(one.data()), ERROR_INVALID_PARAMETER, "unterminated conversion"},
      {FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1!f!", buffer,
       reinterpret_cast<va_list*>(one.data()), ERROR_INVALID_PARAMETER, "floating insert"},
      {FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1!d and more!", buffer,
       reinterpret_cast<va_list*>(one.data()), ERROR_INVALID_PARAMETER, "not one conversion"},
      {FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1!99999999999d!", buffer,
       reinterpret_cast<va_list*>(one.data()), ERROR_INVALID_PARAMETER, "width overflow"},
      {FORMAT_MESSAGE_FROM_STRING, u"%1", buffer, nullptr, ERROR_INVALID_PARAMETER, "inserts without arguments"},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(c.flags, c.source, 0, 0, c.out, 32, c.args), 0u) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}
