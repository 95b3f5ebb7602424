// Tests of UTF8Ini: UTF-8 texts through the ANSI profile functions, the argument checks and the
// size rules, and files read and written by Python's configparser.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "CXString.h"
#include "ConfigTestSupport.h"
#include "OutsideTool.h"
#include "TempRoot.h"
#include "UTF8Ini.h"
#include "tlmwin/profile.h"
#include "tlmwin/unicode.h"

namespace {

using Entry = std::tuple<std::string, std::string, std::string>;  // section, key, value (UTF-8)

constexpr char16_t kFile[] = u"C:\\Config\\settings.ini";

class Utf8IniTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\Config")); }
  std::u16string Get(char16_t const* section, char16_t const* key, unsigned long size = 256) {
    std::vector<char16_t> buffer(size + 1, u'X');
    unsigned long got = ini_.GetPrivateProfileStringW(section, key, u"", buffer.data(), size, kFile);
    EXPECT_EQ(buffer[got], u'\0');
    return std::u16string(buffer.data(), got);
  }

  tlm::testing::TempRoot root_;
  UTF8Ini ini_;
};

TEST_F(Utf8IniTest, CharactersOutsideTheAnsiPageRoundTripAsUtf8) {
  ASSERT_TRUE(
      ini_.WritePrivateProfileStringW(u"Gr\u00fc\u00dfe", u"Schl\u00fcssel", u"\u65e5\u672c \U0001F600 \u20ac", kFile));
  EXPECT_EQ(configtest::ReadFile(kFile),
            "[Gr\xc3\xbc\xc3\x9f"
            "e]\r\nSchl\xc3\xbcssel=\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 \xe2\x82\xac\r\n");
  EXPECT_EQ(Get(u"GR\u00dc\u00dfE", u"schl\u00dcssel"), u"\u65e5\u672c \U0001F600 \u20ac");
}

TEST_F(Utf8IniTest, LongValuesAreCutAtSizeMinusOne) {
  std::u16string value;
  for (int i = 0; i < 300; ++i) value += static_cast<char16_t>(u'\u00e0' + i % 20);
  ASSERT_TRUE(ini_.WritePrivateProfileStringW(u"s", u"k", value.c_str(), kFile));
  struct Case {
    unsigned long size;
    unsigned long answer;
  };
  for (Case c : {Case{256, 255}, Case{512, 300}, Case{301, 300}, Case{300, 299}, Case{1, 0}}) {
    EXPECT_EQ(Get(u"s", u"k", c.size), value.substr(0, c.answer)) << c.size;
  }
}

TEST_F(Utf8IniTest, ArgumentChecks) {
  ASSERT_TRUE(ini_.WritePrivateProfileInt(u"s", u"n", -12, kFile));
  EXPECT_EQ(Get(u"s", u"n"), u"-12");
  EXPECT_EQ(ini_.GetPrivateProfileIntW(u"s", u"n", 7, kFile), static_cast<unsigned int>(-12));
  EXPECT_EQ(ini_.GetPrivateProfileIntW(u"s", u"", 7, kFile), 7u);
  EXPECT_EQ(ini_.GetPrivateProfileIntW(nullptr, u"n", 7, kFile), 7u);
  EXPECT_FALSE(ini_.WritePrivateProfileStringW(u"", u"k", u"v", kFile));
  EXPECT_FALSE(ini_.WritePrivateProfileStringW(u"s", u"", u"v", kFile));
  char16_t buffer[4] = {u'X', u'X', u'X', u'X'};
  EXPECT_EQ(ini_.GetPrivateProfileStringW(u"s", nullptr, u"", buffer, 4, kFile), 0u);
  EXPECT_EQ(ini_.GetPrivateProfileStringW(u"s", u"n", u"", buffer, 0, kFile), 0u);
  EXPECT_EQ(buffer[0], u'X');
  EXPECT_EQ(ini_.GetPrivateProfileStringW(u"s", u"missing", nullptr, buffer, 4, kFile), 0u);
  EXPECT_EQ(buffer[0], u'\0');
}

TEST_F(Utf8IniTest, NullTextRemovesTheKeyAndNullKeyTheSection) {
  ASSERT_TRUE(ini_.WritePrivateProfileStringW(u"s", u"a", u"1", kFile));
  ASSERT_TRUE(ini_.WritePrivateProfileStringW(u"s", u"b", u"2", kFile));
  ASSERT_TRUE(ini_.WritePrivateProfileStringW(u"s", u"a", nullptr, kFile));
  EXPECT_EQ(configtest::ReadFile(kFile), "[s]\r\nb=2\r\n");
  ASSERT_TRUE(ini_.WritePrivateProfileStringW(u"s", nullptr, nullptr, kFile));
  EXPECT_EQ(configtest::ReadFile(kFile), "");
}

TEST_F(Utf8IniTest, StructsAndTheirZeroFill) {
  unsigned char data[3] = {9, 9, 9};
  EXPECT_FALSE(ini_.GetPrivateProfileStructW(u"none", u"k", data, sizeof data, kFile));
  EXPECT_EQ(data[0] + data[1] + data[2], 0);
  unsigned char stored[3] = {0xC3, 0x01, 0x7F};
  ASSERT_TRUE(ini_.WritePrivateProfileStructW(u"s", u"st", stored, sizeof stored, kFile));
  EXPECT_EQ(Get(u"s", u"st"), u"C3017F43");
  EXPECT_TRUE(ini_.GetPrivateProfileStructW(u"s", u"st", data, sizeof data, kFile));
  EXPECT_EQ(std::vector<unsigned char>(data, data + 3), std::vector<unsigned char>(stored, stored + 3));
}

TEST_F(Utf8IniTest, SectionsAndSectionNames) {
  char16_t const entries[] = u"cl\u00e9=\u00e9t\u00e9\0b=2\0";
  ASSERT_TRUE(ini_.WritePrivateProfileSectionW(u"\u00c9", entries, kFile));
  ASSERT_TRUE(ini_.WritePrivateProfileStringW(u"z", u"k", u"v", kFile));
  char16_t buffer[32];
  unsigned long got = ini_.GetPrivateProfileSectionW(u"\u00e9", buffer, 32, kFile);
  EXPECT_EQ(std::u16string(buffer, got), std::u16string(u"cl\u00e9=\u00e9t\u00e9\0b=2\0", 12));
  EXPECT_EQ(ini_.GetPrivateProfileSectionW(u"\u00e9", buffer, 8, kFile), 6u);  // cut, two nulls
  EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"cl\u00e9=\u00e9t\0\0", 8));
  // Names: the count is the ANSI call's (bytes); each name goes whole while it fits in size - 2 bytes.
  EXPECT_EQ(ini_.GetPrivateProfileSectionNamesW(buffer, sizeof buffer, kFile), 5u);  // "\xc3\x89\0z\0"
  EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"\u00c9\0z\0\0", 5));
  EXPECT_EQ(ini_.GetPrivateProfileSectionNamesW(buffer, 6, kFile), 5u);
  EXPECT_EQ(std::u16string(buffer, 3), std::u16string(u"\u00c9\0\0", 3));
}

// ---- Python's configparser reads what we write and we read what it writes --------------------

const std::vector<Entry> kEntries = {
    {"G\xc3\xa9n\xc3\xa9ral", "Cl\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x98\x80"},
    {"G\xc3\xa9n\xc3\xa9ral", "Name", "Wert mit \xc3\x9cmlaut"},
    {"G\xc3\xa9n\xc3\xa9ral", "Empty", ""},
    {"Other section", "two words", "a=b ; not a comment"},
    {"Other section", "Percent", "100% \xe2\x82\xac"},
};

std::set<Entry> Lowered(std::vector<Entry> const& entries) {
  std::set<Entry> out;
  for (auto const& [section, key, value] : entries) {
    std::string lower = key;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // configparser lower-cases with str.lower(), which also folds the non-ASCII letters
    out.emplace(section, tlm::platform::Utf16ToUtf8(tlm::platform::Downcase(tlm::platform::Utf8ToUtf16(lower))), value);
  }
  return out;
}

/// The entries that configparser reads from a file: "section\tkey\tvalue" lines.
std::optional<std::set<Entry>> ReadWithConfigParser(std::filesystem::path const& path) {
  static const std::string kScript =
      "import configparser,sys\n"
      "p=configparser.ConfigParser(interpolation=None,strict=False)\n"
      "p.read(sys.argv[1],encoding='utf-8')\n"
      "for s in p.sections():\n"
      "  for k,v in p.items(s,raw=True):\n"
      "    sys.stdout.buffer.write(('%s\\t%s\\t%s\\n'%(s,k,v)).encode('utf-8'))\n";
  auto output = tlm::testing::RunTool({"python3", "-c", kScript, path.string()});
  if (!output) return std::nullopt;
  std::set<Entry> entries;
  std::size_t start = 0;
  while (start < output->size()) {
    std::size_t end = output->find('\n', start);
    std::string line = output->substr(start, end - start);
    start = end + 1;
    std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    entries.emplace(line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1));
  }
  return entries;
}

TEST_F(Utf8IniTest, ConfigParserReadsWhatWeWrite) {
  for (auto const& [section, key, value] : kEntries) {
    std::u16string s = tlm::platform::Utf8ToUtf16(section), k = tlm::platform::Utf8ToUtf16(key),
                   v = tlm::platform::Utf8ToUtf16(value);
    ASSERT_TRUE(ini_.WritePrivateProfileStringW(s.c_str(), k.c_str(), v.c_str(), kFile));
  }
  auto read = ReadWithConfigParser(tlm::platform::MapPath(kFile));
  if (!read) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(*read, Lowered(kEntries));
}

TEST_F(Utf8IniTest, WeReadWhatConfigParserWrites) {
  static const std::string kScript =
      "import configparser,sys\n"
      "p=configparser.ConfigParser(interpolation=None,strict=False)\n"
      "args=sys.argv[2:]\n"
      "for i in range(0,len(args),3):\n"
      "  if not p.has_section(args[i]): p.add_section(args[i])\n"
      "  p.set(args[i],args[i+1],args[i+2])\n"
      "with open(sys.argv[1],'w',encoding='utf-8') as f: p.write(f)\n";
  std::vector<std::string> argv = {"python3", "-c", kScript, tlm::platform::MapPath(kFile).string()};
  for (auto const& [section, key, value] : kEntries) argv.insert(argv.end(), {section, key, value});
  if (!tlm::testing::RunTool(argv)) GTEST_SKIP() << "python3 is not installed";
  for (auto const& entry : Lowered(kEntries)) {
    std::u16string s = tlm::platform::Utf8ToUtf16(std::get<0>(entry)),
                   k = tlm::platform::Utf8ToUtf16(std::get<1>(entry));
    EXPECT_EQ(tlm::platform::Utf16ToUtf8(Get(s.c_str(), k.c_str())), std::get<2>(entry)) << std::get<1>(entry);
  }
  // The key names as the profile functions list them (through the ANSI call: UTF-8 bytes).
  char buffer[512];
  std::vector<char> file = CXString(kFile).GetAsMultiByte();
  DWORD got = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, file.data());
  EXPECT_EQ(std::string(buffer, got), std::string("G\xc3\xa9n\xc3\xa9ral\0Other section\0", 24));
}

}  // namespace
