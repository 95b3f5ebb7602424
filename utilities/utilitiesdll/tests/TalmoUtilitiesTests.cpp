// TalmoUtilities: Base64 against coreutils, safe formatting of bad arguments, UTF-8 bounds,
// strings, decimal walking, paths, the folder walk, registry and file names, debug texts and
// the no-hang message box.
#include "TalmoUtilities.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "ExceptionClasses.h"
#include "OutsideTool.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace fs = std::filesystem;
namespace tu = TalmoUtilities;

namespace {

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }
std::string Utf8(const WCHAR* s) { return tlm::platform::Utf16ToUtf8(tlm::platform::View16(s)); }
CXString Text(std::string const& s) { return CXString(tlm::platform::Utf8ToUtf16(s).c_str()); }

std::string Encode(std::vector<unsigned char> const& data, DWORD flags) {
  int needed = tu::Base64EncodeGetRequiredLength(static_cast<int>(data.size()), flags);
  std::u16string out(static_cast<std::size_t>(needed), u'?');
  int length = needed;
  static const unsigned char kNone = 0;
  if (!tu::Base64Encode(data.empty() ? &kNone : data.data(), static_cast<int>(data.size()), out.data(), &length, flags))
    return "<failed>";
  EXPECT_LE(length, needed);
  out.resize(static_cast<std::size_t>(length));
  return tlm::platform::Utf16ToUtf8(out);
}

std::vector<unsigned char> Decode(std::string const& text) {
  std::u16string wide = tlm::platform::Utf8ToUtf16(text);
  int length = tu::Base64DecodeGetRequiredLength(static_cast<int>(wide.size()));
  std::vector<unsigned char> out(static_cast<std::size_t>(length) + 1);
  if (!tu::Base64Decode(wide.c_str(), static_cast<int>(wide.size()), out.data(), &length)) return {0xEE};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string Replace(std::string text, std::string const& from, std::string const& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A page that cannot be read: formatting must answer empty instead of faulting on it.
class UnreadablePage {
 public:
  UnreadablePage() { page_ = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0); }
  ~UnreadablePage() { ::munmap(page_, 4096); }
  UnreadablePage(UnreadablePage const&) = delete;
  UnreadablePage& operator=(UnreadablePage const&) = delete;
  template <class T>
  T const* As() const {
    return static_cast<T const*>(page_);
  }

 private:
  void* page_;
};

}  // namespace

TEST(TalmoUtilitiesBase64, AgreesWithCoreutils) {
  std::mt19937 random(11);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 120; ++n) lengths.push_back(n);
  for (std::size_t n : {171u, 1000u, 4095u}) lengths.push_back(n);
  for (std::size_t n : lengths) {
    std::vector<unsigned char> data(n);
    for (auto& b : data) b = static_cast<unsigned char>(random());
    std::string input(data.begin(), data.end());
    auto flat = tlm::testing::RunTool({"base64", "-w", "0"}, {}, input);
    auto lines = tlm::testing::RunTool({"base64", "-w", "76"}, {}, input);
    ASSERT_TRUE(flat && lines) << "coreutils base64 is needed";
    std::string expectedFlat = tlm::testing::Chomp(*flat);
    EXPECT_EQ(Encode(data, tu::ATL_BASE64_FLAG_NOCRLF), expectedFlat) << n;
    std::string unpadded = expectedFlat;
    unpadded.erase(std::remove(unpadded.begin(), unpadded.end(), '='), unpadded.end());
    EXPECT_EQ(Encode(data, tu::ATL_BASE64_FLAG_NOCRLF | tu::ATL_BASE64_FLAG_NOPAD), unpadded) << n;
    // Lines of 76 with CRLF and no break after the last line; a whole last line of 57 bytes keeps
    // the break of the empty line after it, as the ATL routine writes it.
    std::string expectedLines = Replace(tlm::testing::Chomp(*lines), "\n", "\r\n");
    if (n > 0 && n % 57 == 0) expectedLines += "\r\n";
    EXPECT_EQ(Encode(data, 0), expectedLines) << n;
    EXPECT_EQ(Decode(*lines), data) << n;
    EXPECT_EQ(Decode(unpadded), data) << n;
  }
}

TEST(TalmoUtilitiesBase64, EdgesOfTheInterface) {
  const unsigned char abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(Encode({abc, abc + 3}, 0), "YWJj");
  EXPECT_EQ(Encode({abc, abc + 2}, 0), "YWI=");
  EXPECT_EQ(Encode({abc, abc + 2}, tu::ATL_BASE64_FLAG_NOPAD), "YWI");
  struct Case {
    int length;
    DWORD flags;
    int expected;
  } required[] = {{0, 0, 2}, {0, 2, 0}, {1, 0, 6}, {1, 1, 6}, {1, 3, 4}, {3, 2, 4}, {57, 2, 76}, {57, 0, 80}, {58, 0, 84}};
  for (auto const& c : required)
    EXPECT_EQ(tu::Base64EncodeGetRequiredLength(c.length, c.flags), c.expected) << c.length << "/" << c.flags;
  try {
    tu::Base64EncodeGetRequiredLength(600000000, 0);
    ADD_FAILURE() << "no exception";
  } catch (ExceptionInvalidArgument const& e) {
    EXPECT_TRUE(e.GetExceptionMesage().IsEmpty());
    EXPECT_EQ(Utf8(e.GetExceptionLocationFunctionName()), "TalmoUtilities::Base64EncodeGetRequiredLength");
  }
  EXPECT_EQ(tu::Base64EncodeGetRequiredLength(536870911, tu::ATL_BASE64_FLAG_NOCRLF), 715827884);

  WCHAR out[8];
  int length = 3;  // too small for "YWJj"
  EXPECT_EQ(tu::Base64Encode(abc, 3, out, &length, 0), 0);
  EXPECT_EQ(tu::Base64Encode(nullptr, 3, out, &length, 0), 0);
  EXPECT_EQ(tu::Base64Encode(abc, 3, nullptr, &length, 0), 0);

  // Decoding skips foreign characters, stops at a zero, and reports the length it needs.
  EXPECT_EQ(Decode("Y W\r\nJ*j"), (std::vector<unsigned char>{'a', 'b', 'c'}));
  const WCHAR withZero[] = u"YWJj\0YWJj";
  unsigned char bytes[8];
  int n = 8;
  EXPECT_EQ(tu::Base64Decode(withZero, 9, bytes, &n), 1);
  EXPECT_EQ(n, 3);
  n = 2;
  EXPECT_EQ(tu::Base64Decode(u"YWJjYWJj", 8, bytes, &n), 0);
  EXPECT_EQ(n, 6);
  n = 0;
  EXPECT_EQ(tu::Base64Decode(u"YWJj", 4, nullptr, &n), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(tu::Base64Decode(nullptr, 4, bytes, &n), 0);
  EXPECT_EQ(tu::Base64Decode(u"YWJj", 4, bytes, nullptr), 0);
}

TEST(TalmoUtilitiesFormat, SafeFormattingNeverFaults) {
  UnreadablePage page;
  EXPECT_EQ(Utf8(tu::SafeFormatString(u"%s=%d", u"x", 5)), "x=5");
  EXPECT_EQ(Utf8(tu::SafeFormatString(u"%s", page.As<WCHAR>())), "");
  EXPECT_EQ(Utf8(tu::SafeFormatString(u"%d %S", 1, page.As<char>())), "");
  EXPECT_EQ(Utf8(tu::SafeFormatString(u"%s", reinterpret_cast<const WCHAR*>(0x10))), "");
  EXPECT_EQ(Utf8(tu::SafeFormatString(u"%wZ", page.As<UNICODE_STRING>())), "");
  EXPECT_EQ(Utf8(tu::SafeFormatString(u"%s", static_cast<const WCHAR*>(nullptr))), "(null)");
  EXPECT_EQ(Utf8(tu::SafeFormatString(static_cast<const WCHAR*>(nullptr))), "");
  EXPECT_EQ(Utf8(tu::SafeFormatString(page.As<WCHAR>())), "");
  EXPECT_EQ(Utf8(tu::SafeFormatString("%s and %S", u"wide", "narrow")), "wide and narrow");
  EXPECT_EQ(Utf8(tu::SafeFormatString(page.As<char>(), 1)), "");
  EXPECT_EQ(Utf8(tu::GetFormatStringFromVariableArgList(static_cast<const char*>(nullptr))), "!");
  EXPECT_EQ(Utf8(tu::GetFormatStringFromVariableArgList(page.As<char>())), "!");
  EXPECT_EQ(Utf8(tu::GetFormatStringFromVariableArgList(page.As<WCHAR>())), "!");
  EXPECT_EQ(Utf8(tu::GetFormatStringFromVariableArgList(u"%s text")), "%s text");
  EXPECT_EQ(Utf8(tu::GetFormatStringFromVariableArgList("narrow")), "narrow");
}

// Every size prefix and conversion of the platform's printf grammar, in the wide and the narrow
// forms: the text equals the engine's own print of the same format.
TEST(TalmoUtilitiesFormat, SafeFormattingFollowsTheEngineGrammar) {
  const std::int64_t big = (std::int64_t{1} << 40) + 5;
  const struct {
    const char* format;
    const char* expected;
  } integers[] = {
      {"%zd %s", "1099511627781 text"},   {"%jd %s", "1099511627781 text"}, {"%td %s", "1099511627781 text"},
      {"%Id %s", "1099511627781 text"},   {"%I64d %s", "1099511627781 text"}, {"%zu %s", "1099511627781 text"},
  };
  for (const auto& c : integers) {
    const std::u16string wide = tlm::platform::Utf8ToUtf16(c.format);
    EXPECT_EQ(Utf8(tu::SafeFormatString(wide.c_str(), big, u"text")), c.expected) << c.format;
    EXPECT_EQ(Utf8(tu::SafeFormatString(c.format, big, u"text")), c.expected) << c.format;
    EXPECT_EQ(Utf8(tu::formatString(wide.c_str(), big, u"text")), c.expected) << c.format;
  }
  EXPECT_EQ(Utf8(tu::SafeFormatString(u"%zd %s", std::size_t{5}, u"text")), "5 text");

  const struct {
    const char16_t* format;
    double value;
  } floats[] = {{u"%a", 1.0}, {u"%A", -0.1}, {u"%.3a", 3.14159}, {u"%F", 1e300}, {u"%F|%%", 2.5}, {u"%20A", 1e-300}};
  for (const auto& c : floats) {
    WCHAR engine[1024];
    const int n = _snwprintf(engine, 1024, c.format, c.value);
    ASSERT_GT(n, 0);
    const CXString safe = tu::SafeFormatString(c.format, c.value);
    EXPECT_EQ(std::u16string(safe, safe.GetLength()), std::u16string(engine, static_cast<std::size_t>(n)));
  }
}

TEST(TalmoUtilitiesFormat, FormatStringAtAndBeyondTheFixedBuffer) {
  for (int length : {0, 1, 2046, 2047, 2048, 5000}) {
    std::u16string text(static_cast<std::size_t>(length), u'q');
    CXString wide = tu::formatString(u"%s", text.c_str());
    EXPECT_EQ(wide.GetLength(), length);
    std::string narrowFormat = "%s" + std::string(static_cast<std::size_t>(length), 'n');
    CXString narrow = tu::formatString(narrowFormat.c_str(), u"w");
    EXPECT_EQ(narrow.GetLength(), length + 1);
  }
  EXPECT_EQ(Utf8(tu::formatString(u"%d-%s", 7, u"x")), "7-x");
  EXPECT_EQ(Utf8(tu::formatString(static_cast<const WCHAR*>(nullptr))), "");
}

TEST(TalmoUtilitiesFormat, LastErrorTexts) {
  EXPECT_EQ(Utf8(tu::FormatLastErrorDisplayString(5)).rfind("GetLastError() = 5/0x5: Access is denied.", 0), 0u);
  EXPECT_EQ(Utf8(tu::FormatLastErrorDisplayString(0)).rfind("GetLastError(): ", 0), 0u);
  SetLastError(0);
  EXPECT_EQ(Utf8(tu::FormatLastErrorDisplayString(0x2345678)), "GetLastError() = 36984440/0x2345678: Unknown value");
  EXPECT_EQ(GetLastError(), 0x2345678u);
  EXPECT_EQ(Utf8(tu::GetDisplayableFileVersion(0x0005000D000B0000ull)), "5.13.11.0");
  EXPECT_EQ(Utf8(tu::GetDisplayableFileVersion(0xFFFF000100020003ull)), "65535.1.2.3");
  EXPECT_TRUE(tu::HkeyString(HKEY_LOCAL_MACHINE).IsEmpty());
  EXPECT_TRUE(tu::DevmodeModeString(1).IsEmpty());
}

TEST(TalmoUtilitiesConversion, Utf8NeverReadsPastItsInput) {
  struct Case {
    std::string bytes;
    DWORD count;
    std::vector<unsigned char> expected;
  } cases[] = {
      {"a", 1, {'a', 0}},
      {std::string("a\0", 2), 2, {'a', 0, 0, 0}},
      {std::string("a\0", 2), 0xFFFFFFFF, {'a', 0, 0, 0}},
      {"\xC3\xA9", 2, {0xE9, 0}},
      {std::string("\xC3\0", 2), 2, {0xFD, 0xFF, 0, 0}},
      {"ab", 2, {'a', 0, 'b', 0}},
      {std::string("", 1), 0xFFFFFFFF, {0, 0}},
      {"", 0, {}},
      {"\xF0\x9F\x98\x80", 4, {0x3D, 0xD8, 0x00, 0xDE}},
  };
  for (auto const& c : cases) {
    // An allocation of exactly the input, so that a read past it is caught.
    std::vector<char> exact(c.bytes.begin(), c.bytes.end());
    char const* text = exact.empty() ? "" : exact.data();
    ByteBuffer out = tu::UTF8_Decode(text, c.count);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.end()), c.expected) << c.bytes;
  }
  EXPECT_TRUE(tu::UTF8_Decode(nullptr, 3).empty());
  EXPECT_TRUE(tu::UTF8_Decode("abc", 0x80000000u).empty());

  struct EncodeCase {
    std::u16string text;
    DWORD count;
    std::vector<unsigned char> expected;
  } encodes[] = {
      {u"\u00e9", 1, {0xC3, 0xA9}},
      {u"\u00e9", 0xFFFFFFFF, {0xC3, 0xA9, 0}},
      {u"ab", 1, {'a'}},
      {u"x", 0, {}},
  };
  for (auto const& c : encodes) {
    ByteBuffer out = tu::UTF8_Encode(c.text.c_str(), c.count);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.end()), c.expected);
  }
  EXPECT_TRUE(tu::UTF8_Encode(nullptr, 1).empty());
}

TEST(TalmoUtilitiesConversion, AnsiConversionsTerminate) {
  char out[8];
  EXPECT_EQ(tu::WideCharStrToMultiByteStr(u"abc", out, sizeof out), 4);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(tu::WideCharStrToMultiByteStr(u"abc", nullptr, 0), 4);
  EXPECT_EQ(tu::WideCharStrToMultiByteStr(u"abc", out, 0), 0);
  std::fill(std::begin(out), std::end(out), 'z');
  EXPECT_EQ(tu::WideCharStrToMultiByteStr(u"abcdef", out, 3), 0);
  EXPECT_EQ(out[2], 0);
  WCHAR wide[8];
  EXPECT_EQ(tu::MultiByteStrToWideCharStr("abc", wide, 8), 4);
  EXPECT_EQ(std::u16string(wide), u"abc");
  EXPECT_EQ(tu::MultiByteStrToWideCharStr("abc", nullptr, 0), 4);
  EXPECT_EQ(tu::MultiByteStrToWideCharStr("abcdef", wide, 2), 0);
  EXPECT_EQ(wide[1], 0);
}

TEST(TalmoUtilitiesStrings, ReplaceAndSearch) {
  struct Case {
    const char *text, *pattern, *replacement, *expected;
  } cases[] = {
      {"aaa", "a", "aa", "aaa"},     {"abcabc", "b", "x", "axcaxc"}, {"aaab", "ab", "b", "b"},
      {"text", "", "x", "text"},     {"", "a", "b", ""},             {"a.b.c", ".", "", "abc"},
  };
  for (auto const& c : cases)
    EXPECT_EQ(Utf8(tu::replaceSubString(Text(c.text), Text(c.pattern), Text(c.replacement))), c.expected) << c.text;
  // Replacements that keep creating the pattern ("abb": "ab" -> "bbaa" -> "bbbbaab" ...) would grow
  // without end: refused instead of hanging. Those that create it a bounded number of times still run.
  EXPECT_THROW(tu::replaceSubString(Text("abb"), Text("ab"), Text("bbaa")), ExceptionInvalidArgument);
  EXPECT_EQ(Utf8(tu::replaceSubString(Text("aabb"), Text("ab"), Text("bbb"))), "bbbbbb");

  const char text[] = "abcab\0ab";
  struct Search {
    const char* pattern;
    std::uint64_t length;
    int expected;  // offset, or -1 for none
  } searches[] = {{"ab", 8, 0}, {"ca", 8, 2}, {"ab", 1, -1}, {"cab", 4, -1}, {"cab", 5, 2},
                  {"", 0, 0},   {"ab\0", 8, 0}, {"b", 8, 1}, {"x", 8, -1}};
  for (auto const& s : searches) {
    char* hit = tu::SafeStrStrA(text, s.pattern, s.length);
    EXPECT_EQ(hit ? static_cast<int>(hit - text) : -1, s.expected) << s.pattern << "/" << s.length;
  }
  // The zero byte ends the search: the occurrence after it is not found.
  const char tail[] = "\0ab";
  EXPECT_EQ(tu::SafeStrStrA(tail, "ab", 3), nullptr);
  EXPECT_EQ(tu::SafeStrStrA(nullptr, "a", 3), nullptr);
}

TEST(TalmoUtilitiesStrings, ReplaceIntoAByteBuffer) {
  struct Case {
    std::string source;
    const char *pattern, *replacement;
    std::string expected;
    unsigned count;
  } cases[] = {
      {"a-b-c", "-", "+", "a+b+c", 2},
      {"a-b-c", "-", "--", "a--b--c", 2},
      {"a--b", "--", "", "ab", 1},
      {"abc", "x", "y", "abc", 0},
      {"abc", "", "y", "abc", 0},
      {"abc", nullptr, "y", "abc", 0},
      {"abc", "b", nullptr, "abc", 0},
      {std::string("ab\0ab", 5), "ab", "X", std::string("X\0ab", 4), 1},
      {"aaaa", "aa", "b", "bb", 2},
  };
  for (auto const& c : cases) {
    ByteBuffer out(2, 0x7F);  // what was there stays in front
    unsigned n = tu::ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(
        c.source.data(), static_cast<DWORD>(c.source.size()), c.pattern, c.replacement, out);
    EXPECT_EQ(n, c.count) << c.source;
    EXPECT_EQ(std::string(out.begin(), out.end()), "\x7F\x7F" + c.expected) << c.source;
  }
}

TEST(TalmoUtilitiesStrings, SplitsSeparatedLists) {
  auto split = [](const char* text, bool inOrder, bool trim, std::vector<CXString> out = {}) {
    tu::parseCharacterSeparatedStrings(out, Text(text), u',', inOrder, trim);
    std::string joined;
    for (auto const& s : out) joined += "[" + Utf8(s) + "]";
    return joined;
  };
  EXPECT_EQ(split("a,,b", false, false), "[b][a]");
  EXPECT_EQ(split("a,,b", true, false), "[a][b]");
  EXPECT_EQ(split(" a , b ,  ", true, true), "[a][b]");
  EXPECT_EQ(split(" a , b ", true, false), "[ a ][ b ]");
  EXPECT_EQ(split("", true, false), "");
  EXPECT_EQ(split("one", false, false), "[one]");
  // What the caller had in the vector keeps its place and order.
  EXPECT_EQ(split("c,d", true, false, {CXString(u"x"), CXString(u"y")}), "[x][y][c][d]");
  EXPECT_EQ(split("c,d", false, false, {CXString(u"x"), CXString(u"y")}), "[x][y][d][c]");
}

TEST(TalmoUtilitiesStrings, WalksCharactersAndDecimalNumbers) {
  const WCHAR* cursor = u"ab";
  int remaining = 1;
  WCHAR c = 0;
  EXPECT_TRUE(tu::WalkBufferToGetNextCharacter(cursor, remaining, c));
  EXPECT_EQ(c, u'a');
  EXPECT_FALSE(tu::WalkBufferToGetNextCharacter(cursor, remaining, c));
  EXPECT_EQ(remaining, 0);

  struct Case {
    const char16_t* text;
    int remaining;
    tu::NegativeNumAllowedEnum allowed;
    bool ok;
    int value;
    int consumed;
  } cases[] = {
      {u"-5", 2, tu::NegativeNumNotAllowed, false, 0, 0},
      {u"-5", 2, tu::NegativeNumAllowed, true, -5, 2},
      {u"+12x", 4, tu::NegativeNumNotAllowed, true, 12, 3},
      {u"abc", 3, tu::NegativeNumAllowed, false, 0, 0},
      {u"+", 1, tu::NegativeNumAllowed, false, 0, 1},
      {u"12345", 3, tu::NegativeNumNotAllowed, true, 123, 3},
      {u"7", 0, tu::NegativeNumNotAllowed, false, 0, 0},
      {u"2147483647", 10, tu::NegativeNumNotAllowed, true, INT_MAX, 10},
      {u"2147483648", 10, tu::NegativeNumNotAllowed, false, 0, 10},
      {u"-2147483648", 11, tu::NegativeNumAllowed, true, INT_MIN, 11},
      {u"-2147483649", 11, tu::NegativeNumAllowed, false, 0, 11},
      {u"99999999999999999999", 20, tu::NegativeNumNotAllowed, false, 0, 20},
      {u"007", 3, tu::NegativeNumNotAllowed, true, 7, 3},
  };
  for (auto const& t : cases) {
    const WCHAR* p = t.text;
    int rest = t.remaining;
    int value = 0;
    EXPECT_EQ(tu::WalkBufferToParseWholeDecimalNumber(p, rest, t.allowed, value), t.ok) << Utf8(t.text);
    if (t.ok) {
      EXPECT_EQ(value, t.value) << Utf8(t.text);
    }
    EXPECT_EQ(p - t.text, t.consumed) << Utf8(t.text);
    EXPECT_EQ(rest, t.remaining - t.consumed) << Utf8(t.text);
  }
}

TEST(TalmoUtilitiesPaths, NamesExtensionsAndFolders) {
  struct Case {
    const char *path, *file, *folder, *noExtension, *extension;
  } cases[] = {
      {"C:\\dir\\file.txt", "file.txt", "C:\\dir\\", "C:\\dir\\file", ".txt"},
      {"C:\\dir.x\\file", "file", "C:\\dir.x\\", "C:\\dir", ".x\\file"},
      {"a.b.txt", "a.b.txt", "", "a.b", ".txt"},
      {"noext", "noext", "", "noext", ""},
      {"C:\\dir\\", "", "C:\\dir\\", "C:\\dir\\", ""},
      {"", "", "", "", ""},
  };
  for (auto const& c : cases) {
    CXString path = Text(c.path);
    EXPECT_EQ(Utf8(tu::getFileNameFromFullPath(path)), c.file) << c.path;
    EXPECT_EQ(Utf8(tu::getPathFromFileName(path)), c.folder) << c.path;
    EXPECT_EQ(Utf8(tu::GetNameWithoutExtension(path)), c.noExtension) << c.path;
    EXPECT_EQ(Utf8(tu::GetExtensionFromFileName(path)), c.extension) << c.path;
  }
  EXPECT_EQ(Utf8(tu::GetNameWithoutExtensionOrSpaces(Text("my  file name.txt"))), "myfilename");

  CXString shared(u"abc");
  CXString copy = shared;
  WCHAR* p = tu::getCharPtr(copy);
  p[0] = u'X';
  EXPECT_EQ(Utf8(shared), "abc");
  EXPECT_EQ(Utf8(copy), "Xbc");
}

TEST(TalmoUtilitiesPaths, ModuleNames) {
  std::string base = Utf8(tu::getModuleName());
  EXPECT_NE(base.find("libtlmbase.so"), std::string::npos) << base;
  EXPECT_EQ(Utf8(tu::getModulePath()), base.substr(0, base.rfind('\\') + 1));
  std::string program = Utf8(tu::getModuleName(nullptr));
  EXPECT_NE(program.find("utilitiesdll_tests"), std::string::npos) << program;
  EXPECT_EQ(Utf8(tu::getModulePath(nullptr)).back(), '\\');
}

TEST(TalmoUtilitiesPaths, FindsFilesInATreeWithoutFollowingLinksOrMovingTheCurrentFolder) {
  tlm::testing::TempRoot root;
  fs::path walk = root.Path() / "c" / "walk";
  fs::create_directories(walk / "sub" / "deep");
  fs::create_directories(root.Path() / "c" / "outside");
  for (fs::path const& file : {walk / "a.txt", walk / "sub" / "b.txt", walk / "sub" / "deep" / "c.TXT",
                               walk / "sub" / "x.dat", root.Path() / "c" / "outside" / "o.txt"})
    std::ofstream(file) << "x";
  fs::create_directory_symlink(walk, walk / "sub" / "loop");
  fs::create_directory_symlink(root.Path() / "c" / "outside", walk / "out");
  fs::path before = fs::current_path();

  std::vector<CXString> found;
  ASSERT_TRUE(tu::FindFilesInSubdirectories(CXString(u"C:\\walk"), CXString(u"*.txt"), true, found));
  std::vector<std::string> names;
  for (auto const& f : found) names.push_back(Utf8(f));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\walk\\a.txt", "C:\\walk\\sub\\b.txt", "C:\\walk\\sub\\deep\\c.TXT"}));
  EXPECT_EQ(fs::current_path(), before);

  std::vector<CXString> bare{CXString(u"kept")};
  ASSERT_TRUE(tu::FindFilesInSubdirectories(CXString(u"C:\\walk\\sub"), CXString(u"*.*"), false, bare));
  names.clear();
  for (auto const& f : bare) names.push_back(Utf8(f));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "c.TXT", "kept", "x.dat"}));

  std::vector<CXString> none;
  EXPECT_FALSE(tu::FindFilesInSubdirectories(CXString(u"C:\\missing"), CXString(u"*.*"), true, none));
  EXPECT_FALSE(tu::FindFilesInSubdirectories(CXString(u"C:\\walk\\a.txt"), CXString(u"*.*"), true, none));
  EXPECT_TRUE(tu::FindFilesInSubdirectories(CXString(u".."), CXString(u"*.*"), true, none));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(fs::current_path(), before);
}

TEST(TalmoUtilitiesNames, RegistryKeyNames) {
  struct Case {
    const char *printer, *port, *printerKey, *portKey, *combined;
  } cases[] = {
      {"\\\\server\\share", "", "//server/share", "PrinterPorts", "//server/share\\PrinterPorts"},
      {"Printer,winspool,Ne00:", "IP_1.2.3.4\\x,y", "Printer", "PrinterPorts\\IP_1.2.3.4/x",
       "Printer\\PrinterPorts\\IP_1.2.3.4/x"},
      {"", "LPT1:", "", "PrinterPorts\\LPT1:", "PrinterPorts\\LPT1:"},
      {",x", ",y", "", "PrinterPorts", "PrinterPorts"},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(Utf8(tu::ConvertPrinterNameToRegistryKey(Text(c.printer), nullptr)), c.printerKey);
    EXPECT_EQ(Utf8(tu::ConvertPortNameToRegistryKey(Text(c.port))), c.portKey);
    EXPECT_EQ(Utf8(tu::CombinePrinterNameAndPortIntoRegistryKey(Text(c.printer), Text(c.port), nullptr)), c.combined);
  }
  EXPECT_EQ(tu::GetRegistryHiveByContext(), HKEY_CURRENT_USER);
}

TEST(TalmoUtilitiesNames, FileNamesFromPrinterNamesStayInTheirFolder) {
  struct Case {
    const char *printer, *file;
  } cases[] = {
      {"\\\\Server\\My Printer", "__server_my printer"},
      {"http://host/printers/p1", "http_host_printers_p1"},
      {"a*b?c<d>e|f\"g:h", "a_b_c_d_e_f_g_h"},
      {"CON", "_con"},
      {"com1", "_com1"},
      {"LPT9.txt", "_lpt9.txt"},
      {"nul ", "_nul "},
      {"com10", "com10"},
      {"console", "console"},
      {"..", "__"},
      {".", "_"},
      {"..\\..\\etc", "___.._etc"},
      {".hidden", "_hidden"},
      {"a.b", "a.b"},
      {"Office,winspool", "office"},
  };
  for (auto const& c : cases)
    EXPECT_EQ(Utf8(tu::ConvertPrinterNameToFilenameCompatible(Text(c.printer), nullptr)), c.file) << c.printer;
  std::mt19937 random(5);
  const char16_t alphabet[] = u"./\\:*?\"<>|aCN .Ox";
  for (int i = 0; i < 500; ++i) {
    CXString name;
    for (int k = 0, n = 1 + static_cast<int>(random() % 8); k < n; ++k) name += alphabet[random() % 17];
    std::string file = Utf8(tu::ConvertPrinterNameToFilenameCompatible(name, nullptr));
    EXPECT_EQ(file.find_first_of("/\\:*?\"<>|"), std::string::npos) << file;
    if (!file.empty()) {
      EXPECT_NE(file[0], '.') << file;
    }
  }
}

TEST(TalmoUtilitiesDebugTexts, CapabilityAndEventNames) {
  struct Capability {
    DWORD index;
    const char* name;
  } capabilities[] = {
      {0, "Unknown capability"},          {1, "DC_FIELDS"},          {7, "DC_DUPLEX"},
      {8, "Unknown capability"},          {9, "Unknown capability"}, {10, "DC_VERSION"},
      {11, "Unknown capability"},         {14, "DC_FILEDEPENDENCIES"}, {15, "Unknown capability"},
      {16, "DC_PAPERNAMES"},              {19, "DC_BINADJUST (Win9x only.)"}, {35, "DC_MEDIATYPES"},
      {36, "Unknown capability"},         {65516, "Unknown capability"}, {65517, "TLM_DC_BINS_MAPPING_STATUS"},
      {65518, "Unknown capability"},      {65524, "TLM_DC_FORMSDATABASE"}, {65535, "TLM_DC_GETOPTION"},
      {65536, "Unknown capability"},
  };
  for (auto const& c : capabilities) EXPECT_EQ(Utf8(tu::DeviceCapabilitiesString(c.index)), c.name) << c.index;
  struct Event {
    int code;
    const char *document, *xps;
  } events[] = {
      {0, "Unknown Document Event", "Unknown XPS Document Event"},
      {1, "DOCUMENTEVENT_CREATEDCPRE", "DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRE"},
      {3, "DOCUMENTEVENT_RESETDCPRE", "DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE"},
      {5, "DOCUMENTEVENT_STARTDOCPRE", "DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPOST"},
      {8, "DOCUMENTEVENT_ENDDOCPRE", "DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPRE"},
      {13, "DOCUMENTEVENT_STARTDOCPOST", "DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPOST"},
      {14, "DOCUMENTEVENT_QUERYFILTER", "DOCUMENTEVENT_QUERYFILTER"},
      {15, "Unknown Document Event", "Unknown XPS Document Event"},
      {-1, "Unknown Document Event", "Unknown XPS Document Event"},
  };
  for (auto const& e : events) {
    EXPECT_EQ(Utf8(tu::DocumentEventString(e.code)), e.document) << e.code;
    EXPECT_EQ(Utf8(tu::XpsDocumentEventString(e.code)), e.xps) << e.code;
  }
}

TEST(TalmoUtilitiesUi, NoHangBoxGoesToTheCallersSessionOnly) {
  tlm::platform::ScopedRecordingMessageBoxHost host;
  std::string process = Utf8(tu::getFileNameFromFullPath(tu::getModuleName(nullptr)));
  struct Case {
    bool interactive;
    std::string caption;
    UINT addedFlags;
  } cases[] = {
      {false, "Cap (Non-Interactive Process: " + process + ")", MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND},
      {true, "Cap (Process: " + process + ")", 0},
  };
  for (auto const& c : cases) {
    tlm::platform::SetInteractiveOverride(c.interactive);
    EXPECT_EQ(tu::MayBeANonInteractiveProcess(), !c.interactive);
    host->Clear();
    host->Script({IDNO});
    EXPECT_EQ(tu::NoHangDebugMessageBox(nullptr, u"Text", u"Cap", MB_YESNO), IDNO);
    auto calls = host->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(tlm::platform::Utf16ToUtf8(calls[0].caption), c.caption);
    EXPECT_EQ(tlm::platform::Utf16ToUtf8(calls[0].text), "Text");  // no warning about other sessions
    EXPECT_EQ(calls[0].type, MB_YESNO | c.addedFlags);
  }
  tlm::platform::SetInteractiveOverride(std::nullopt);
}

#include "tlmwin/spooler.h"

TEST(TalmoUtilitiesDevmode, FieldNamesInBitOrder) {
  struct Case {
    DWORD fields;
    const char* expected;
  } cases[] = {
      {0, ""},
      {DM_ORIENTATION, "DM_ORIENTATION"},
      {DM_COLOR | DM_PAPERSIZE, "DM_PAPERSIZE|DM_COLOR"},
      {0x1FF, "DM_ORIENTATION|DM_PAPERSIZE|DM_PAPERLENGTH|DM_PAPERWIDTH|DM_SCALE|DM_POSITION|DM_NUP|"
              "DM_DISPLAYORIENTATION\n|DM_COPIES"},
      {0x20000000, "DM_DISPLAYFIXEDOUTPUT"},
      {0xC0000000, ""},  // bits above the 30 named ones have no name
  };
  for (const auto& c : cases) {
    DEVMODEW devmode{};
    devmode.dmFields = c.fields;
    EXPECT_EQ(Utf8(tu::DevmodeDmFieldString(&devmode)), c.expected) << std::hex << c.fields;
  }
  EXPECT_EQ(Utf8(tu::DevmodeDmFieldString(nullptr)), "Undefined");
}

#include "TestPrinter.h"

// A client-side-rendered connection is keyed by its UNC name without the server's domain.
TEST(TalmoUtilitiesRegistryKeys, HiddenConnectionsUseTheirUncName) {
  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer(u"Talmo Hidden", u"Talmo Hidden Driver");
  auto setUnc = [&](std::u16string const& unc) {
    ASSERT_EQ(SetPrinterDataExW(printer.Get(), u"DsSpooler", u"UNCName", REG_SZ,
                                reinterpret_cast<BYTE*>(const_cast<char16_t*>(unc.c_str())),
                                static_cast<DWORD>((unc.size() + 1) * 2)),
              static_cast<DWORD>(ERROR_SUCCESS));
  };
  const char* hidden = "\\\\server\\\\CSR|{0123},Queue";  // the hidden form holds "\\\\CSR|"
  EXPECT_EQ(Utf8(tu::ConvertPrinterNameToRegistryKey(Text(hidden), printer.Get())), "//server//CSR|{0123}")
      << "no UNC name yet";
  setUnc(u"\\\\print1.corp.example\\Office");
  EXPECT_EQ(Utf8(tu::ConvertPrinterNameToRegistryKey(Text(hidden), printer.Get())), "//print1/Office");
  EXPECT_EQ(Utf8(tu::ConvertPrinterNameToRegistryKey(Text(hidden), nullptr)), "//server//CSR|{0123}");
  EXPECT_EQ(Utf8(tu::ConvertPrinterNameToRegistryKey(Text("\\\\print1.corp\\Plain"), printer.Get())),
            "//print1.corp/Plain")
      << "not hidden: the name itself";
  setUnc(u"\\\\print1\\Office");  // no domain to remove: the name stays
  EXPECT_EQ(Utf8(tu::ConvertPrinterNameToRegistryKey(Text(hidden), printer.Get())), "//server//CSR|{0123}");
}
