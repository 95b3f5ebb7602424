// tlmhost reg, run as its own process: add, query, delete and export against the registry API.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"
#include "tlmwin/errors.h"
#include "tlmwin/identity.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

extern char** environ;

namespace {

using RegRun = tlm::testing::TlmhostRun;
using tlm::testing::ReadWholeFile;

// Runs "tlmhost reg ARGS..." with no terminal on its input.
RegRun RunTlmhostReg(const std::filesystem::path& dir, std::vector<std::string> args) {
  // The list is taken by value, so putting "reg" in front leaves the caller's arguments as they
  // were.
  args.insert(args.begin(), "reg");
  return tlm::testing::RunTlmhost(dir, std::move(args));
}

// Reads a value through the registry API in the test process, so a command's result is checked
// without relying on reg query. A failed read gives an empty vector, just as a value without data
// does; a caller that must tell them apart looks at the type. A null value name reads the default
// value, and the type may be null if it is not wanted.
std::vector<BYTE> GetBytes(HKEY root, const char16_t* key, const char16_t* value, DWORD* type) {
  DWORD size = 0;
  // The first call passes no buffer and only learns the size; the second one fills a buffer of
  // that size.
  if (RegGetValueW(root, key, value, RRF_RT_ANY, type, nullptr, &size) != ERROR_SUCCESS) return {};
  std::vector<BYTE> data(size);
  if (RegGetValueW(root, key, value, RRF_RT_ANY, type, data.data(), &size) != ERROR_SUCCESS) return {};
  // The second call puts the number of bytes it really wrote in size, which may be less than the
  // first call announced.
  data.resize(size);
  return data;
}

// The bytes of UTF-16 text as the registry stores them, low byte first: U+00FC becomes FC 00. No
// terminator is added, so a caller that expects one includes it in the text.
std::vector<BYTE> Utf16Bytes(std::u16string_view text) {
  std::vector<BYTE> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return bytes;
}

// Each test has a root of its own, and so an empty start for its keys. The commands and the direct
// API calls in the tests work on the same registry.
class RegCommand : public ::testing::Test {
 protected:
  RegRun Reg(std::vector<std::string> args) { return RunTlmhostReg(root_.Path(), std::move(args)); }
  tlm::testing::TempRoot root_;
};

}  // namespace

// SQLite loads with the registry's first key, not with the layer: a command that reads no key
// never maps it (the loader's own trace of the files it opens), one that reads a key does.
TEST_F(RegCommand, SqliteLoadsWithTheFirstKeyOnly) {
  ::setenv("LD_DEBUG", "files", 1);
  // The child inherits LD_DEBUG, and the loader then writes the name of each library it opens to
  // the standard error, which ends up in err. The variable is unset right after the two runs so
  // that later ones have only their own messages there.
  RegRun version = tlm::testing::RunTlmhost(root_.Path(), {"--version"});
  RegRun query = Reg({"query", "HKLM\\SOFTWARE"});
  ::unsetenv("LD_DEBUG");
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.err.find("libsqlite3"), std::string::npos) << version.err;
  EXPECT_EQ(query.exitCode, 0) << query.err;
  // Nothing was added before this query, so SOFTWARE and its Classes subkey are there from the
  // start in a new registry.
  EXPECT_NE(query.out.find("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes"), std::string::npos) << query.out;
  EXPECT_NE(query.err.find("libsqlite3"), std::string::npos) << query.err;
}

// A key of HKLM found missing is recorded beside the database: a later process asking for it
// (in any case) while the database is unchanged is answered without loading SQLite; a key made
// after it was recorded is found, and a record that is not kept as the database is (a link, one
// others may write, one cut short) is not believed.
TEST_F(RegCommand, MissingMachineKeyAnsweredWithoutTheDatabaseUntilItChanges) {
  // Runs a reg command under the loader's trace and tells whether it mapped SQLite. The exit code
  // is checked as well, since an answer from the record must be the same as the one from the
  // database.
  auto sqliteLoaded = [&](std::vector<std::string> args, int expectedExit) {
    ::setenv("LD_DEBUG", "files", 1);
    RegRun run = Reg(std::move(args));
    ::unsetenv("LD_DEBUG");
    EXPECT_EQ(run.exitCode, expectedExit) << run.out << run.err;
    return run.err.find("libsqlite3") != std::string::npos;
  };
  std::filesystem::path record = root_.Path() / "registry.absent";
  // Found missing once the database has been left alone for longer than the record's quiet time
  // (the first opening of a database may still write its files).
  auto recordMissing = [&] {
    // At most three tries, each after 200 ms of quiet. If a record is already there the loop does
    // nothing, so a caller that wants a new one removes the old file first.
    for (int attempt = 0; attempt < 3 && !std::filesystem::is_regular_file(record); ++attempt) {
      ::usleep(200 * 1000);
      EXPECT_TRUE(sqliteLoaded({"query", "HKLM\\SOFTWARE\\Talmo\\utility\\http"}, 1));
    }
    return std::filesystem::is_regular_file(record);
  };
  // Adding a key makes the database and the parent Talmo, so the query below misses only the last
  // part of its path.
  ASSERT_EQ(Reg({"add", "HKLM\\SOFTWARE\\Talmo\\present", "/f"}).exitCode, 0);
  ASSERT_TRUE(recordMissing());
  // The answer is still "not found", exit code 1, but now it comes from the record alone.
  EXPECT_FALSE(sqliteLoaded({"query", "HKLM\\SOFTWARE\\Talmo\\utility\\http"}, 1));
  EXPECT_FALSE(sqliteLoaded({"query", "hklm\\software\\TALMO\\Utility\\HTTP"}, 1));
  // A key that exists is not in the record, so the database has to be opened for it.
  EXPECT_TRUE(sqliteLoaded({"query", "HKLM\\SOFTWARE\\Talmo\\present"}, 0));  // listed keys only

  // The good record's content is kept so that the cases below can write it back with one defect
  // each. Were the content wrong too, a refusal would not show which defect caused it.
  std::string text;
  {
    std::ifstream in(record, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  struct Case {
    const char* what;
    std::function<void()> spoil;
  };
  std::filesystem::path copy = root_.Path() / "elsewhere";
  // The mode is set in a step of its own because a file made by the stream has the umask applied,
  // which commonly removes the write permission for others.
  Case cases[] = {
      {"a link", [&] {
         std::ofstream(copy, std::ios::binary) << text;
         std::filesystem::remove(record);
         std::filesystem::create_symlink(copy, record);
       }},
      {"writable by others", [&] {
         std::ofstream(record, std::ios::binary) << text;
         std::filesystem::permissions(record, std::filesystem::perms(0666));
       }},
      {"cut short", [&] { std::ofstream(record, std::ios::binary) << text.substr(0, text.size() - 1); }},
  };
  for (Case const& c : cases) {
    // Each case starts without a record. Otherwise the second case would write through the link
    // left by the first, and the third could inherit the open mode of the second and be refused
    // for that instead of its length.
    std::filesystem::remove(record);
    c.spoil();
    // The key is still missing, so the exit code stays 1; only the loading of SQLite shows that
    // the record was passed over and the database asked.
    EXPECT_TRUE(sqliteLoaded({"query", "HKLM\\SOFTWARE\\Talmo\\utility\\http"}, 1)) << c.what;
  }

  // Recorded again, then the key is made: the database changed, so it is found.
  std::filesystem::remove(record);
  // The last spoiled record was removed just above, so this waits for one newly written.
  ASSERT_TRUE(recordMissing());
  EXPECT_FALSE(sqliteLoaded({"query", "HKLM\\SOFTWARE\\Talmo\\utility\\http"}, 1));
  ASSERT_EQ(Reg({"add", "HKLM\\SOFTWARE\\Talmo\\utility\\http", "/v", "StallTimeout", "/t", "REG_DWORD", "/d", "5",
                 "/f"})
                .exitCode,
            0);
  // The record written before the add still names this key as missing. Believing it after the
  // database changed would give exit code 1 here.
  RegRun found = Reg({"query", "HKLM\\SOFTWARE\\Talmo\\utility\\http"});
  EXPECT_EQ(found.exitCode, 0) << found.err;
  EXPECT_NE(found.out.find("StallTimeout"), std::string::npos) << found.out;
}

TEST_F(RegCommand, AddStoresTheBytesEachTypeStandsFor) {
  struct Case {
    std::string type;
    std::string data;
    DWORD storedType;
    std::vector<BYTE> stored;
  };
  // The texts are built with an explicit length, since a plain literal would stop at its first
  // null. The list a\0bc is typed with a backslash and a zero and is stored as six units: a, null,
  // b, c and two closing nulls. 0x100000000 is 2 to the power 32, so only the fifth byte of the
  // QWORD is set. One type is given in lower case, which is accepted as well.
  const Case cases[] = {
      {"REG_SZ", "Gr\xc3\xbc\xc3\x9f" "e", REG_SZ, Utf16Bytes(std::u16string(u"Gr\u00fc\u00dfe\0", 6))},
      {"REG_EXPAND_SZ", "%TEMP%", REG_EXPAND_SZ, Utf16Bytes(std::u16string(u"%TEMP%\0", 7))},
      {"REG_MULTI_SZ", "a\\0bc", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"a\0bc\0\0", 6))},
      {"REG_DWORD", "10", REG_DWORD, {10, 0, 0, 0}},
      {"reg_dword", "0xDEADbeef", REG_DWORD, {0xEF, 0xBE, 0xAD, 0xDE}},
      {"REG_DWORD_BIG_ENDIAN", "0x01020304", REG_DWORD_BIG_ENDIAN, {1, 2, 3, 4}},
      {"REG_QWORD", "0x100000000", REG_QWORD, {0, 0, 0, 0, 1, 0, 0, 0}},
      {"REG_BINARY", "00ff10Ab", REG_BINARY, {0x00, 0xFF, 0x10, 0xAB}},
      {"REG_NONE", "", REG_NONE, {}},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Every case gets a value name of its own, because add without /f refuses a value that already
    // exists.
    std::string value = "value" + std::to_string(index++);
    RegRun run = Reg({"add", "HKLM\\SOFTWARE\\Types", "/v", value, "/t", c.type, "/d", c.data});
    ASSERT_EQ(run.exitCode, 0) << c.type << run.err;
    EXPECT_EQ(run.out, "The operation completed successfully.\n");
    // 99 is not a type the cases expect. REG_NONE is 0 and its data is empty, so starting from 0
    // would let a read that failed pass for that case.
    DWORD type = 99;
    std::u16string name = tlm::platform::Utf8ToUtf16(value);
    EXPECT_EQ(GetBytes(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Types", name.c_str(), &type), c.stored) << c.type;
    EXPECT_EQ(type, c.storedType) << c.type;
  }
  // Without a name the data is the default value; without /t it is text.
  ASSERT_EQ(Reg({"add", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Types", "/d", "plain"}).exitCode, 0);
  DWORD type = 0;
  EXPECT_EQ(GetBytes(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Types", nullptr, &type),
            Utf16Bytes(std::u16string(u"plain\0", 6)));
  EXPECT_EQ(type, REG_SZ);
}

TEST_F(RegCommand, QueryShowsValuesAndSubkeys) {
  // Empty is made after Sub but listed before it: subkeys come sorted by name, while values keep
  // the order they were added in, with the default value last here.
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\Q", "/v", "Name", "/d", "text"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\Q", "/v", "Count", "/t", "REG_DWORD", "/d", "10"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\Q", "/v", "List", "/t", "REG_MULTI_SZ", "/d", "a\\0b"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\Q", "/ve", "/t", "REG_BINARY", "/d", "0aff"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\Q\\Sub", "/v", "Big", "/t", "REG_QWORD", "/d", "0x1f"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\Q\\Empty"}).exitCode, 0);

  // With /s the same listing goes on into each subkey.
  const std::string keyAndSubkeys =
      "\nHKEY_CURRENT_USER\\Software\\Q\n"
      "    Name    REG_SZ    text\n"
      "    Count    REG_DWORD    0xa\n"
      "    List    REG_MULTI_SZ    a\\0b\n"
      "    (Default)    REG_BINARY    0AFF\n"
      "\n"
      "HKEY_CURRENT_USER\\Software\\Q\\Empty\n"
      "HKEY_CURRENT_USER\\Software\\Q\\Sub\n";

  RegRun run = Reg({"query", "HKCU\\Software\\Q"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, keyAndSubkeys);

  run = Reg({"query", "HKCU\\Software\\Q", "/s"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, keyAndSubkeys +
                         "    Big    REG_QWORD    0x1f\n"
                         "\n");

  // Switches and value names match in any case. The name is printed as it was typed, "count", and
  // not as it is stored.
  run = Reg({"query", "HKCU\\Software\\Q", "/V", "count"});
  EXPECT_EQ(run.out, "\nHKEY_CURRENT_USER\\Software\\Q\n    count    REG_DWORD    0xa\n\n");
  // With /v and /s only keys that hold the value are printed, followed by a count of the matches;
  // Q and Empty do not appear.
  run = Reg({"query", "HKCU\\Software", "/v", "Big", "/s"});
  EXPECT_EQ(run.out,
            "\nHKEY_CURRENT_USER\\Software\\Q\\Sub\n    Big    REG_QWORD    0x1f\n\n"
            "End of search: 1 match(es) found.\n");
}

TEST_F(RegCommand, DeleteValuesAndKeys) {
  // One add makes every missing key of the path, so D and Sub exist after this without a value of
  // their own.
  ASSERT_EQ(Reg({"add", "HKLM\\SOFTWARE\\D\\Sub\\Deeper", "/v", "x", "/d", "1"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKLM\\SOFTWARE\\D", "/v", "a", "/d", "1"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKLM\\SOFTWARE\\D", "/v", "b", "/d", "2"}).exitCode, 0);
  ASSERT_EQ(Reg({"add", "HKLM\\SOFTWARE\\D", "/ve", "/d", "3"}).exitCode, 0);

  // Without /f and without a terminal to ask, nothing is deleted.
  RegRun refused = Reg({"delete", "HKLM\\SOFTWARE\\D", "/v", "a"});
  EXPECT_EQ(refused.exitCode, 1);
  // rfind with position 0 only looks at the start of the text, so this asks whether the message
  // begins with "ERROR: ".
  EXPECT_EQ(refused.err.rfind("ERROR: ", 0), 0u);
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\D", "/v", "a"}).exitCode, 0);

  EXPECT_EQ(Reg({"delete", "HKLM\\SOFTWARE\\D", "/v", "a", "/f"}).exitCode, 0);
  RegRun missing = Reg({"query", "HKLM\\SOFTWARE\\D", "/v", "a"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "ERROR: The system was unable to find the specified registry key or value.\n");
  // /ve removes the default value only. That leaves b for /va, which takes the remaining values
  // but no subkeys.
  EXPECT_EQ(Reg({"delete", "HKLM\\SOFTWARE\\D", "/ve", "/f"}).exitCode, 0);
  EXPECT_EQ(Reg({"delete", "HKLM\\SOFTWARE\\D", "/va", "/f"}).exitCode, 0);
  // The key itself stays without values. Only its direct subkey is listed, not Deeper below it.
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\D"}).out, "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\D\nHKEY_LOCAL_MACHINE\\SOFTWARE\\D\\Sub\n");

  // Deleting a key takes its whole tree along, here Sub and Deeper.
  EXPECT_EQ(Reg({"delete", "HKLM\\SOFTWARE\\D", "/f"}).exitCode, 0);
  HKEY key = nullptr;
  // Opened in the test process, which sees the deletion made by the other process.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\D", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Reg({"delete", "HKLM\\SOFTWARE\\D", "/f"}).exitCode, 1);
  // A root key cannot be deleted, even with /f.
  EXPECT_EQ(Reg({"delete", "HKLM", "/f"}).exitCode, 1);
}

// A deleted value leaves no trace in the database files: its bytes are wiped from the freed
// space, not only unlinked (the machine's database and the user's hive alike).
TEST_F(RegCommand, ADeletedValueLeavesNoBytesInTheDatabaseFiles) {
  // Stored as REG_BINARY, this text lies in the database byte for byte. As REG_SZ it would be
  // UTF-16, and the search below would not find it even if it had been left behind.
  const std::string secret = "wiped-secret-4711-wiped-secret-4711";
  for (const char* key : {"HKLM\\SOFTWARE\\Wiped", "HKCU\\Software\\Wiped"}) {
    ASSERT_EQ(Reg({"add", key, "/v", "kept", "/d", "stays"}).exitCode, 0);
    ASSERT_EQ(Reg({"add", key, "/v", "gone", "/t", "REG_BINARY", "/d",
                   [&] {
                     std::string hex;
                     // Two hex digits for each byte, the high half first: "w" is 0x77 and gives
                     // "77", "i" is 0x69 and gives "69".
                     for (unsigned char c : secret) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
                     return hex;
                   }()})
                  .exitCode,
              0);
    ASSERT_EQ(Reg({"delete", key, "/v", "gone", "/f"}).exitCode, 0);
  }
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.Path())) {
    const std::string name = entry.path().filename().string();
    // The write-ahead log is searched too, since SQLite may hold changed pages there before they
    // reach the database file.
    if (!entry.is_regular_file() || !(name.ends_with(".db") || name.ends_with(".db-wal"))) continue;
    ++files;
    EXPECT_EQ(ReadWholeFile(entry.path()).find(secret), std::string::npos) << entry.path();
  }
  // The machine's database and the user's hive make two files at least. Without this check the
  // test would pass if the loop had found nothing to search.
  EXPECT_GE(files, 2);
}

TEST_F(RegCommand, ExportWritesTheEditorsFormat) {
  // The key is made through the API, since reg add ends text with a null and so could not store
  // the value "Cut".
  HKEY key = nullptr, sub = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Export", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  auto set = [&](HKEY k, const char16_t* name, DWORD type, std::vector<BYTE> data) {
    ASSERT_EQ(RegSetValueExW(k, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  };
  set(key, u"Path", REG_SZ, Utf16Bytes(std::u16string(u"C:\\Temp \"x\"\0", 12)));
  set(key, u"Count", REG_DWORD, {10, 0, 0, 0});
  set(key, nullptr, REG_SZ, Utf16Bytes(std::u16string(u"d\0", 2)));
  set(key, u"Raw", REG_BINARY, {0x01, 0xab});
  set(key, u"Env", REG_EXPAND_SZ, Utf16Bytes(std::u16string(u"%A%\0", 4)));
  set(key, u"List", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"a\0\0", 3)));
  set(key, u"Big", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0});
  set(key, u"Cut", REG_SZ, {'a', 0});  // no terminator: only hex shows it whole
  ASSERT_EQ(RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
  RegCloseKey(sub);
  RegCloseKey(key);

  std::filesystem::path file = root_.Path() / "export.reg";
  RegRun run = Reg({"export", "HKCU\\Software\\Export", file.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Only REG_SZ with its terminator and REG_DWORD get a readable form; in text, backslashes and
  // quotes are escaped. REG_BINARY is plain hex, and other types carry their number in hex: 2 for
  // REG_EXPAND_SZ, 7 for REG_MULTI_SZ, b for REG_QWORD. "Cut" is text without a terminator and
  // falls back to hex(1). Values keep the order they were set in.
  std::u16string expected =
      u"Windows Registry Editor Version 5.00\r\n"
      u"\r\n"
      u"[HKEY_CURRENT_USER\\Software\\Export]\r\n"
      u"\"Path\"=\"C:\\\\Temp \\\"x\\\"\"\r\n"
      u"\"Count\"=dword:0000000a\r\n"
      u"@=\"d\"\r\n"
      u"\"Raw\"=hex:01,ab\r\n"
      u"\"Env\"=hex(2):25,00,41,00,25,00,00,00\r\n"
      u"\"List\"=hex(7):61,00,00,00,00,00\r\n"
      u"\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
      u"\"Cut\"=hex(1):61,00\r\n"
      u"\r\n"
      u"[HKEY_CURRENT_USER\\Software\\Export\\Sub]\r\n"
      u"\r\n";
  // FF FE is the byte-order mark of little-endian UTF-16, which the file starts with.
  std::vector<BYTE> bytes = {0xFF, 0xFE};
  for (BYTE b : Utf16Bytes(expected)) bytes.push_back(b);
  std::string written = ReadWholeFile(file);
  EXPECT_EQ(std::vector<BYTE>(written.begin(), written.end()), bytes);

  // An existing file is replaced only with /y; no temporary file is left behind.
  { std::ofstream(file, std::ios::binary) << "old"; }
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\Export", file.string()}).exitCode, 1);
  EXPECT_EQ(ReadWholeFile(file), "old");
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\Export", file.string(), "/y"}).exitCode, 0);
  written = ReadWholeFile(file);
  EXPECT_EQ(std::vector<BYTE>(written.begin(), written.end()), bytes);
  // A leftover would be called export.reg. with something after the last dot; the finished file
  // has no such dot and does not match.
  for (const auto& entry : std::filesystem::directory_iterator(root_.Path()))
    EXPECT_EQ(entry.path().filename().string().find("export.reg."), std::string::npos) << entry.path();
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\Missing", file.string(), "/y"}).exitCode, 1);
}

TEST_F(RegCommand, WrongUseAnswersErrorAndChangesNothing) {
  // The value 1 is the witness: the last check reads it back after all the refused commands.
  ASSERT_EQ(Reg({"add", "HKLM\\SOFTWARE\\W", "/v", "n", "/t", "REG_DWORD", "/d", "1"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    std::string errorStart;
  };
  // Several commands carry /f, so that it is the bad data or type that stops them and not the
  // existing value. 4294967296 is one more than a DWORD holds, "abc" is an odd number of hex
  // digits, and a\0\0b has an empty string inside the list.
  const Case cases[] = {
      {{}, "ERROR: Invalid syntax."},
      {{"frobnicate", "HKLM"}, "ERROR: Invalid syntax."},
      {{"query"}, "ERROR: Invalid syntax."},
      {{"query", "HKXX\\SOFTWARE"}, "ERROR: Invalid key name."},
      {{"query", "HKLM\\SOFTWARE\\Nothing"}, "ERROR: The system was unable to find"},
      {{"query", "HKLM\\SOFTWARE\\W", "/v", "n", "/ve"}, "ERROR: Invalid syntax."},
      {{"add", "HKLM\\SOFTWARE\\W", "/v", "n", "/t", "REG_DWORD", "/d", "2"}, "ERROR: Value n exists"},
      {{"add", "HKLM\\SOFTWARE\\W", "/v", "n", "/t", "REG_DWORD", "/d", "12z", "/f"}, "ERROR: Invalid data"},
      {{"add", "HKLM\\SOFTWARE\\W", "/v", "n", "/t", "REG_DWORD", "/d", "4294967296", "/f"}, "ERROR: Invalid data"},
      {{"add", "HKLM\\SOFTWARE\\W", "/v", "n", "/t", "REG_BINARY", "/d", "abc", "/f"}, "ERROR: Invalid data"},
      {{"add", "HKLM\\SOFTWARE\\W", "/v", "n", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b", "/f"}, "ERROR: Invalid data"},
      {{"add", "HKLM\\SOFTWARE\\W", "/v", "n", "/t", "REG_WHAT", "/d", "1", "/f"}, "ERROR: Invalid type"},
      {{"add", "HKLM\\SOFTWARE\\W", "/v", "n", "/v", "m"}, "ERROR: Invalid syntax."},
      {{"add", "HKLM"}, "ERROR: Invalid key name."},
      {{"delete", "HKLM\\SOFTWARE\\W", "/v", "n", "/va", "/f"}, "ERROR: Invalid syntax."},
      {{"export", "HKLM\\SOFTWARE\\W"}, "ERROR: Invalid syntax."},
  };
  for (const Case& c : cases) {
    RegRun run = Reg(c.args);
    std::string shown;
    for (const auto& arg : c.args) shown += arg + " ";
    EXPECT_EQ(run.exitCode, 1) << shown;
    // Only the start of the message is compared, as some go on with details.
    EXPECT_EQ(run.err.rfind(c.errorStart, 0), 0u) << shown << "-> " << run.err;
    EXPECT_EQ(run.out, "") << shown;
  }
  // Still the four bytes of 1, so neither the add of 2 nor the refused delete got through.
  EXPECT_EQ(GetBytes(HKEY_LOCAL_MACHINE, u"SOFTWARE\\W", u"n", nullptr), (std::vector<BYTE>{1, 0, 0, 0}));
}

// For each way of naming a hive, a key at level 512 can be made and one at 513 is refused with a
// message giving the limit.
TEST_F(RegCommand, EveryHiveTakesKeys512LevelsDeepAndSaysWhenOneIsDeeper) {
  // A path of `levels` names "K\\K..." below `top`.
  auto deep = [](std::string top, std::size_t levels) {
    // With two levels, HKCR becomes HKCR\K\K.
    for (std::size_t i = 0; i < levels; ++i) top += "\\K";
    return top;
  };
  const std::string tooDeep =
      "ERROR: The parameter is incorrect. The key is nested too deeply: a registry key may be at most 512 levels deep.\n";
  // HKU with this SID is the full name of the hive that HKCU stands for, so the limit is tried
  // through both names.
  const std::string sid = tlm::platform::Utf16ToUtf8(tlm::platform::CurrentUserSid());
  struct Case {
    std::string top;      // a key at level 1 of its hive, or HKCR (HKLM\SOFTWARE\Classes, level 2)
    std::size_t deepest;  // names below `top` that reach level 512
  };
  // The level of `top` and the names below it add up to 512: 1 + 511 for the Software keys, 2 +
  // 510 for HKCR.
  const Case cases[] = {
      {"HKLM\\SOFTWARE", 511},          {"HKCU\\Software", 511}, {"HKU\\" + sid + "\\Software", 511},
      {"HKU\\.DEFAULT\\Software", 511}, {"HKCR", 510},
  };
  for (const Case& c : cases) {
    // A single add makes the whole chain of keys.
    RegRun deepest = Reg({"add", deep(c.top, c.deepest), "/v", "v", "/d", "x", "/f"});
    EXPECT_EQ(deepest.exitCode, 0) << c.top << "\n" << deepest.err;
    RegRun deeper = Reg({"add", deep(c.top, c.deepest + 1)});
    EXPECT_EQ(deeper.exitCode, 1) << c.top;
    EXPECT_EQ(deeper.out, "") << c.top;
    EXPECT_EQ(deeper.err, tooDeep) << c.top;
    // Deleting the first K removes the whole chain. HKCU and the SID name the same hive, so
    // without this the second of them would find its keys already made.
    EXPECT_EQ(Reg({"delete", deep(c.top, 1), "/f"}).exitCode, 0) << c.top;
  }
  // Another refused parameter keeps the system's text alone.
  EXPECT_EQ(Reg({"add", "HKCU\\" + std::string(256, 'k')}).err, "ERROR: The parameter is incorrect.\n");
}
