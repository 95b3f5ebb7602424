// Tests of the private-profile functions: reads and their size rules, writes and deletes, struct
// values, file names, refused names and concurrent writers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/profile.h"

namespace {

namespace fs = std::filesystem;

// Exercises the profile functions against real files: each test runs on a new fixture whose root_
// member is constructed before SetUp creates the C:\Data folder. The helpers put raw bytes on disk
// and read them back through MapPath, while the functions under test receive the Windows spelling
// of the path. A test can therefore check both what a call answers and the exact bytes it leaves
// behind. Most tests share C:\Data\t.ini, so within a test the order of calls matters: later
// expectations build on what earlier writes left.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(tlm::platform::MapPath(u"C:\\Data")); }

  // Replaces the whole file. Binary mode keeps \r\n and lone \n exactly as the test spells them,
  // and the unnamed stream closes at the end of the statement, so the bytes are on disk before the
  // next call reads them.
  static void WriteFile(const std::string& text, const char16_t* name = u"C:\\Data\\t.ini") {
    std::ofstream(tlm::platform::MapPath(name), std::ios::binary) << text;
  }
  // Returns the raw bytes, line ends included. A file that can't be opened gives an empty string,
  // so a missing file and an empty one look alike here; tests that care use fs::exists.
  static std::string ReadFile(const char16_t* name = u"C:\\Data\\t.ini") {
    std::ifstream in(tlm::platform::MapPath(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Fits single values: the string is built up to the first null, so a double-null list would come
  // back as its first item. The returned length is dropped, and the last error stays readable
  // after the call.
  static std::string Get(const char* section, const char* key, const char* def = "") {
    char buffer[256];
    GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, kFile);
    return buffer;
  }
  /// The items of a double-null list answered with `count` characters.
  static std::vector<std::string> Items(const char* buffer, DWORD count) {
    std::vector<std::string> items;
    // The bound is tested before *p, so nothing past the answered count is read. The step uses the
    // item just added: for "ab\0cd\0" with count 6, p goes 0, 3, 6 and stops.
    for (const char* p = buffer; p < buffer + count && *p; p += items.back().size() + 1) items.emplace_back(p);
    return items;
  }

  // Must name the same file as the UTF-16 defaults of WriteFile and ReadFile, or the helpers and
  // the tested calls would work on different files.
  static constexpr const char* kFile = "C:\\Data\\t.ini";
  tlm::testing::TempRoot root_;
};

// A FIFO or a folder where the file belongs is not read (a FIFO would wait for a writer, a device
// might never end): reads answer the default at once, and a write refuses rather than replace it.
TEST_F(ProfileTest, SomethingOtherThanAFileIsNeitherReadNorReplaced) {
  fs::path const fifo = tlm::platform::MapPath(u"C:\\Data\\fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(tlm::platform::MapPath(u"C:\\Data\\folder.ini"));
  for (char const* file : {"C:\\Data\\fifo.ini", "C:\\Data\\folder.ini"}) {
    SCOPED_TRACE(file);
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "dflt", buffer, sizeof buffer, file), 4u);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", file));
  }
  // Checks the type and not mere existence, since a write that ended in a rename would leave an
  // ordinary file under the same name.
  EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO stays";
}

TEST_F(ProfileTest, ReadsValuesWithoutCaseTrimmedAndUnquoted) {
  // Mixes \r\n and lone \n on purpose; both must end a line, or the [Other] section would not be
  // found.
  WriteFile("; a comment\r\n[Main]\r\n  Name = Value one \r\nquoted=\"in quotes\"\r\nempty=\r\n[Other]\nname=2\n");
  EXPECT_EQ(Get("MAIN", "name"), "Value one");
  EXPECT_EQ(Get(" main ", " NAME "), "Value one");
  EXPECT_EQ(Get("Main", "quoted"), "in quotes");
  // A key that is present with nothing after the = answers the empty string; the default is for
  // absent keys.
  EXPECT_EQ(Get("Main", "empty", "dflt"), "");
  EXPECT_EQ(Get("other", "NAME"), "2");
  EXPECT_EQ(Get("Main", "missing", "fallback  "), "fallback");  // trailing blanks of the default go
  // Has to follow the lookup of the missing key directly, because the next profile call may set
  // another last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Get("Main", "; a comment", "none"), "none");
}

TEST_F(ProfileTest, MissingFileAnswersTheDefault) {
  char buffer[16];
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "dflt", buffer, sizeof buffer, "C:\\Data\\none.ini"), 4u);
  EXPECT_STREQ(buffer, "dflt");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The default passes through unsigned: -7 comes back as 4294967289, which a caller casts back to
  // int.
  EXPECT_EQ(GetPrivateProfileIntA("s", "k", -7, "C:\\Data\\none.ini"), static_cast<UINT>(-7));
  EXPECT_EQ(GetPrivateProfileSectionNamesA(buffer, sizeof buffer, "C:\\Data\\none.ini"), 0u);
  // The buffer still held "dflt" from the first read, so a null here proves that an empty list is
  // written out and not just answered with 0.
  EXPECT_EQ(buffer[0], '\0');
}

// The size rules of Windows: a value is cut to nSize - 1, a double-null list to nSize - 2.
TEST_F(ProfileTest, TruncationRules) {
  WriteFile("[ab]\r\nkey=hello\r\nk2=x\r\n[cd]\r\n");
  struct Case {
    const char* section;
    const char* key;
    DWORD size;
    DWORD answer;
    std::string bytes;  // the first `answer` + 2 characters written (or fewer when size is smaller)
  };
  // A null key asks for the key names of a section, a null section for the section names. The list
  // "ab\0cd\0\0" takes 7 characters, so size 7 holds it whole and answers 6, leaving out the final
  // null. At size 6 it no longer fits and is cut to 6 - 2 = 4 characters, "ab\0c", plus two nulls.
  // Sizes are given to std::string because a plain literal would end at its first null.
  const Case cases[] = {
      {"ab", "key", 16, 5, std::string("hello\0", 6)},
      {"ab", "key", 6, 5, std::string("hello\0", 6)},
      {"ab", "key", 5, 4, std::string("hell\0", 5)},
      {"ab", "key", 2, 1, std::string("h\0", 2)},
      {"ab", "key", 1, 0, std::string("\0", 1)},
      {"ab", "nokey", 3, 2, std::string("de\0", 3)},  // the default "def" cut too
      {nullptr, nullptr, 16, 6, std::string("ab\0cd\0\0", 7)},
      {nullptr, nullptr, 7, 6, std::string("ab\0cd\0\0", 7)},
      {nullptr, nullptr, 6, 4, std::string("ab\0c\0\0", 6)},
      {nullptr, nullptr, 4, 2, std::string("ab\0\0", 4)},
      {nullptr, nullptr, 2, 0, std::string("\0\0", 2)},
      {nullptr, nullptr, 1, 0, std::string("\0", 1)},
      {"ab", nullptr, 16, 7, std::string("key\0k2\0\0", 8)},
      {"ab", nullptr, 5, 3, std::string("key\0\0", 5)},
      {"cd", nullptr, 16, 0, std::string("\0\0", 2)},
  };
  for (const Case& c : cases) {
    // Longer than the largest size in the table, 16, so buffer[c.size] below is always inside the
    // string and still holds the filler unless the call overran.
    std::string buffer(32, 'X');
    DWORD got = GetPrivateProfileStringA(c.section, c.key, "def", buffer.data(), c.size, kFile);
    SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + (c.key ? c.key : "(null)") + " size " +
                 std::to_string(c.size));
    EXPECT_EQ(got, c.answer);
    EXPECT_EQ(buffer.substr(0, c.bytes.size()), c.bytes);
    EXPECT_EQ(buffer[c.size], 'X');  // nothing past the buffer
  }
  char untouched = 'X';
  // With size 0 there is no room even for the terminating null, so the buffer must not be touched.
  EXPECT_EQ(GetPrivateProfileStringA("ab", "key", "", &untouched, 0, kFile), 0u);
  EXPECT_EQ(untouched, 'X');
}

TEST_F(ProfileTest, WideFormsCountCharacters) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"S\u00e9", u"Cl\u00e9", u"\u20ac\u00e9t\u00e9", u"C:\\Data\\t.ini"));
  // The file holds UTF-8: the value takes 8 bytes on disk but is 4 UTF-16 characters, and the wide
  // reads below count the latter.
  EXPECT_EQ(ReadFile(), "[S\xc3\xa9]\r\nCl\xc3\xa9=\xe2\x82\xac\xc3\xa9t\xc3\xa9\r\n");
  char16_t buffer[8];
  EXPECT_EQ(GetPrivateProfileStringW(u"s\u00c9", u"CL\u00c9", u"", buffer, 8, u"c:\\data\\T.INI"), 4u);
  EXPECT_EQ(std::u16string(buffer), u"\u20ac\u00e9t\u00e9");
  EXPECT_EQ(GetPrivateProfileStringW(u"S\u00e9", u"Cl\u00e9", u"", buffer, 3, u"C:\\Data\\t.ini"), 2u);
  EXPECT_EQ(std::u16string(buffer), u"\u20ac\u00e9");
  // The answer 3 is the two characters of the name and its null; the second null, which ends the
  // list, is not counted.
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 8, u"C:\\Data\\t.ini"), 3u);
  EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"S\u00e9\0\0", 4));
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
  WriteFile("; header comment\n[A]\nx=1\n; note\n\n[B]\ny=2\n");
  ASSERT_TRUE(WritePrivateProfileStringA("a", "X", "10", kFile));  // the key keeps its spelling
  ASSERT_TRUE(WritePrivateProfileStringA("A", "z", "3", kFile));   // after the last line, before the blank
  ASSERT_TRUE(WritePrivateProfileStringA("C", "w", "4", kFile));
  // A write gives the whole file \r\n line ends, including lines it did not change. A new section
  // goes at the end with no blank line before it.
  EXPECT_EQ(ReadFile(), "; header comment\r\n[A]\r\nx=10\r\n; note\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("B", "y", nullptr, kFile));      // null value: key gone
  ASSERT_TRUE(WritePrivateProfileStringA("a", nullptr, nullptr, kFile));  // null key: section gone
  // Removing [A] takes its comment and trailing blank line along, while the header comment, which
  // precedes any section, stays. [B] remains as an empty section after losing its last key.
  EXPECT_EQ(ReadFile(), "; header comment\r\n[B]\r\n[C]\r\nw=4\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("Gone", "k", nullptr, kFile));        // nothing to delete is success
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, kFile));  // the flush answers FALSE
}

TEST_F(ProfileTest, DeletingInAMissingFileCreatesNothing) {
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", nullptr, "C:\\Data\\new.ini"));
  EXPECT_FALSE(fs::exists(tlm::platform::MapPath(u"C:\\Data\\new.ini")));
  // A missing file is created by a write, but a missing folder is not; the error names the path
  // and not the file.
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", "C:\\NoFolder\\new.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(ProfileTest, RefusesNamesThatWouldChangeTheFilesStructure) {
  WriteFile("[s]\r\nk=v\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Each entry would read back as something else: a line break starts a new line, here a whole
  // [admin] section, a ] ends the header early, an = splits the key, a leading [ or ; turns the
  // key into a header or comment, and blanks trim to no name at all.
  const Case refused[] = {
      {"s", "k", "v\r\n[admin]\r\nrole=all"},
      {"s]x", "k", "v"},
      {"s\nt", "k", "v"},
      {"s", "a=b", "v"},
      {"s", "[t]", "v"},
      {"s", ";k", "v"},
      {"s", "  ", "v"},
      {nullptr, "k", "v"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, kFile)) << (c.key ? c.key : "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // The written \0 and the one the compiler adds to a literal form the double null that ends the
  // list. One bad line refuses the whole section, so a=1 is not written either.
  const char lines[] = "a=1\0[evil]\0";
  EXPECT_FALSE(WritePrivateProfileSectionA("s", lines, kFile));
  EXPECT_EQ(ReadFile(), "[s]\r\nk=v\r\n");
}

TEST_F(ProfileTest, Numbers) {
  WriteFile("[n]\na=42\nb= -5\nc=0x1F\nd=12abc\ne=abc\nf=\ng=4294967297\n");
  struct Case {
    const char* key;
    UINT expected;
  };
  // Digits are read up to the first other character, so 12abc gives 12 and abc gives 0. The
  // default 99 serves a missing key and also an empty value, unlike the string read. 4294967297 is
  // 2^32 + 1 and wraps to 1.
  const Case cases[] = {
      {"a", 42}, {"b", static_cast<UINT>(-5)}, {"c", 31}, {"d", 12}, {"e", 0}, {"f", 99}, {"g", 1}, {"missing", 99}};
  for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileIntA("n", c.key, 99, kFile), c.expected) << c.key;
}

TEST_F(ProfileTest, SectionsAsLists) {
  WriteFile("[s]\nk1 = v1\n; comment\nloose line\nk2=v2\n[t]\n");
  char buffer[64];
  DWORD got = GetPrivateProfileSectionA("S", buffer, sizeof buffer, kFile);
  // Comment lines are left out and blanks around the = are dropped, but a line without an = is
  // kept as it stands.
  EXPECT_EQ(Items(buffer, got), (std::vector<std::string>{"k1=v1", "loose line", "k2=v2"}));
  const char lines[] = "x=1\0y=2\0";
  // Replaces the section's whole body, so the old comment and loose line go too; the header and
  // the following section stay.
  ASSERT_TRUE(WritePrivateProfileSectionA("s", lines, kFile));
  EXPECT_EQ(ReadFile(), "[s]\r\nx=1\r\ny=2\r\n[t]\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionA("t", nullptr, kFile));
  EXPECT_EQ(ReadFile(), "[s]\r\nx=1\r\ny=2\r\n");
  // The full list needs 9 characters. With 6 it is cut to 4, "x=1\0", and two nulls follow, which
  // is why three nulls stand at the end.
  EXPECT_EQ(GetPrivateProfileSectionA("s", buffer, 6, kFile), 4u);  // cut as every list is
  EXPECT_EQ(std::string(buffer, 6), std::string("x=1\0\0\0", 6));
}

TEST_F(ProfileTest, StructsCarryAChecksum) {
  const unsigned char data[] = {0x01, 0xAB, 0xFF, 0x10};
  ASSERT_TRUE(WritePrivateProfileStructA("s", "k", const_cast<unsigned char*>(data), sizeof data, kFile));
  // Two hex digits per byte, then the low byte of the sum, so 4 bytes are stored as 10 digits.
  EXPECT_EQ(Get("s", "k"), "01ABFF10BB");  // 0x01 + 0xAB + 0xFF + 0x10 = 0x1BB
  unsigned char back[4] = {};
  ASSERT_TRUE(GetPrivateProfileStructA("s", "k", back, sizeof back, kFile));
  EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
  // The caller's size must equal the stored one; a smaller buffer gets an error and not a
  // shortened struct. The error code tells this case from a wrong checksum.
  EXPECT_FALSE(GetPrivateProfileStructA("s", "k", back, 3, kFile));  // another size
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
  WritePrivateProfileStringA("s", "k", "01abff10bc", kFile);  // lower case is read, the sum is wrong
  EXPECT_FALSE(GetPrivateProfileStructA("s", "k", back, sizeof back, kFile));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  WritePrivateProfileStringA("s", "k", "01abff10bb", kFile);
  EXPECT_TRUE(GetPrivateProfileStructA("s", "k", back, sizeof back, kFile));
  // A null struct deletes the key, as a null value does in the string form.
  ASSERT_TRUE(WritePrivateProfileStructA("s", "k", nullptr, 0, kFile));
  EXPECT_EQ(Get("s", "k", "gone"), "gone");
}

TEST_F(ProfileTest, BareNamesLieInTheWindowsFolder) {
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "v", "bare.ini"));
  EXPECT_TRUE(fs::exists(tlm::platform::WindowsDirectory() / "bare.ini"));
  EXPECT_EQ(GetPrivateProfileIntW(u"s", u"k", 5, u"BARE.INI"), 0u);  // present, and no number
  ASSERT_TRUE(WritePrivateProfileStringA("s", "n", "8", nullptr));   // null is win.ini
  EXPECT_TRUE(fs::exists(tlm::platform::WindowsDirectory() / "win.ini"));
}

TEST_F(ProfileTest, ByteOrderMarkIsKeptAndIgnored) {
  WriteFile("\xEF\xBB\xBF[s]\nk=v\n");
  // Without skipping the mark, the first line would not begin with [ and the section would not be
  // found.
  EXPECT_EQ(Get("s", "k"), "v");
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "w", kFile));
  EXPECT_EQ(ReadFile(), "\xEF\xBB\xBF[s]\r\nk=w\r\n");
}

TEST_F(ProfileTest, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < 25; ++i) {
        std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
        // Keys differ by thread and index, so no writer overwrites another's key. A write that
        // read the file before another's change landed, and saved after it, would drop that key
        // and lower the count below.
        WritePrivateProfileStringA("s", key.c_str(), "v", kFile);
      }
    });
  }
  for (std::thread& w : writers) w.join();
  // Roomy enough for the 100 names, which take 561 characters with their nulls, so a count under
  // 100 can't come from truncation.
  char buffer[4096];
  DWORD got = GetPrivateProfileStringA("s", nullptr, "", buffer, sizeof buffer, kFile);
  EXPECT_EQ(Items(buffer, got).size(), 100u);
  for (const auto& entry : fs::directory_iterator(tlm::platform::MapPath(u"C:\\Data")))
    EXPECT_EQ(entry.path().filename(), "t.ini");  // no temporary file is left
}

// A list of changes is made in order and whole, or, when one of them would be refused, not at all.
TEST_F(ProfileTest, ChangesAreMadeTogetherOrNotAtAll) {
  WriteFile("[keep]\r\nk=v\r\n[old]\r\ngone=1\r\n[s]\r\na=1\r\nb=2\r\n");
  constexpr char16_t kWide[] = u"C:\\Data\\t.ini";
  // Null values and null keys delete here as in the single-change function. The order shows in the
  // last two entries: c is first 3, then 4, and the file ends with one c=4.
  tlm::platform::ProfileChange const changes[] = {
      {u"s", u"a", u"10"},       // a value replaced
      {u"s", u"b", nullptr},     // a key removed
      {u"old", nullptr, nullptr},  // a section removed
      {u"new", u"c", u"3"},      // a section made
      {u"new", u"c", u"4"},      // a later change of the same key wins
  };
  ASSERT_TRUE(tlm::platform::WritePrivateProfileChangesW(changes, 5, kWide));
  EXPECT_EQ(ReadFile(), "[keep]\r\nk=v\r\n[s]\r\na=10\r\n[new]\r\nc=4\r\n");

  std::string const before = ReadFile();
  // The first change is valid on its own and the second has a line break. The value of a must stay
  // 10, which shows that the list is judged before anything is saved.
  tlm::platform::ProfileChange const refused[] = {{u"s", u"a", u"11"}, {u"s", u"x", u"line\nbreak"}};
  EXPECT_FALSE(tlm::platform::WritePrivateProfileChangesW(refused, 2, kWide));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ReadFile(), before) << "nothing of a refused list is written";
  // A null list is refused when the count says it has entries, but with count 0 there is nothing
  // to do and the call succeeds without changing the file.
  EXPECT_FALSE(tlm::platform::WritePrivateProfileChangesW(nullptr, 1, kWide));
  EXPECT_TRUE(tlm::platform::WritePrivateProfileChangesW(nullptr, 0, kWide));
  EXPECT_EQ(ReadFile(), before);
}

// A writer killed between making its temporary and renaming it leaves the temporary behind; the
// next writer of the file, which holds the folder's lock as every writer does, removes it. Files
// that only look alike stay.
TEST_F(ProfileTest, TemporariesOfKilledWritersGoWithTheNextWrite) {
  WriteFile("[s]\r\nk=v\r\n");
  fs::path const folder = tlm::platform::MapPath(u"C:\\Data");
  // The names that go are a dot, the target's file name, .tlmini. and exactly six characters.
  std::vector<std::string> const left = {".t.ini.tlmini.Ab3xYz", ".t.ini.tlmini.000000"};
  // Each misses one part of that pattern: the marker, the suffix length (8 instead of 6), the
  // target's name, or the leading dot. A looser match would delete files belonging to others, such
  // as the temporary of u.ini.
  std::vector<std::string> const kept = {".t.ini.backup", ".t.ini.tlmini.toolong7", ".u.ini.tlmini.Ab3xYz", "t.ini.tlmini.Ab3xYz"};
  for (auto const& name : left) std::ofstream(folder / name) << "[half";
  for (auto const& name : kept) std::ofstream(folder / name) << "x";
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "w", kFile));
  for (auto const& name : left) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (auto const& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
  EXPECT_EQ(Get("s", "k"), "w");
}

}  // namespace
