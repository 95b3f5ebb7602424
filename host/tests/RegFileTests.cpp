// tlmhost reg export and import: the file an export writes (through links, keeping mode and owner,
// never onto a device or FIFO), and an export that comes back whole through an import.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::ReadWholeFile;
using tlm::testing::TlmhostRun;

// Runs tlmhost's reg commands against a temporary root and checks exit codes, exact messages, the
// files left on disk and the registry that results. The fixture seeds one small key before a test
// body runs, and the tests then export it, import scripts, or build larger trees of their own.
// Some checks go through a further tlmhost run; others open the keys with the registry API inside
// the test process, so that process has to look at the same root as the commands it started. The
// import tests share one pattern: write a script, import it, then look for keys that must be there
// or must not.
class RegFile : public ::testing::Test {
 protected:
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(root_.Path(), std::move(args)); }
  // The /y switch lets the export overwrite an existing file without asking, which the link test
  // needs because its target already exists.
  TlmhostRun Export(const fs::path& file) {
    return Tlmhost({"reg", "export", "HKCU\\Software\\File", file.string(), "/y"});
  }
  // A fatal failure here keeps the test body from running, so the tests can count on the value a
  // holding b.
  void SetUp() override { ASSERT_EQ(Tlmhost({"reg", "add", "HKCU\\Software\\File", "/v", "a", "/d", "b"}).exitCode, 0); }
  tlm::testing::TempRoot root_;
};

// Follows links, so a link reports its target's mode. If stat fails, the zeroed struct gives mode
// 0, which does not match the 0640 expected by the callers.
mode_t ModeOf(const fs::path& file) {
  struct stat st {};
  stat(file.c_str(), &st);
  return st.st_mode & 07777;
}

TEST_F(RegFile, ExportWritesThroughLinksAndKeepsModeAndOwner) {
  fs::path target = root_.Path() / "target.reg", link = root_.Path() / "link.reg";
  std::ofstream(target) << "old";
  // Set explicitly because the mode a new file gets depends on the umask of whoever runs the test.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // Giving a file to another user takes root's rights, so the ownership half is checked only in a
  // run as root.
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(target.c_str(), 4321, 4321), 0);
  }
  fs::create_symlink(target, link);

  TlmhostRun run = Export(link);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // An export that renamed a new file over the link would turn the link into a regular file and
  // fail here.
  EXPECT_TRUE(fs::is_symlink(link));
  // FF FE is the UTF-16 little-endian byte order mark; finding it at the start also shows that
  // "old" was overwritten.
  EXPECT_EQ(ReadWholeFile(target).substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(ModeOf(target), 0640u);
  if (root) {
    struct stat st {};
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
  }

  // A new file gets what the user's umask leaves.
  mode_t old = umask(027);
  // The child inherits the umask of this process: 0666 without the bits of 027 leaves 0640. The
  // old umask is put back before the assertion, since a failing ASSERT returns at once and would
  // leave the changed mask to later tests.
  run = Export(root_.Path() / "new.reg");
  umask(old);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ModeOf(root_.Path() / "new.reg"), 0640u);

  // A Windows path goes through the machine's drive mapping.
  ASSERT_EQ(Tlmhost({"reg", "export", "HKCU\\Software\\File", "C:\\Users\\drive.reg"}).exitCode, 0);
  EXPECT_TRUE(fs::is_regular_file(root_.Path() / "c" / "Users" / "drive.reg"));
  // No temporary file is left beside a target.
  for (const auto& entry : fs::directory_iterator(root_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".reg."), std::string::npos) << entry.path();
}

TEST_F(RegFile, ExportRefusesWhatIsNoRegularFile) {
  fs::path fifo = root_.Path() / "fifo.reg", dangling = root_.Path() / "dangling.reg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Even the directory "nowhere" is missing, so the link cannot be resolved to a file or to a
  // place where one could be created.
  fs::create_symlink(root_.Path() / "nowhere" / "x.reg", dangling);
  struct Case {
    fs::path file;
    std::string err;
  };
  const Case cases[] = {
      {fifo, "ERROR: Unable to write " + fifo.string() + ": is a FIFO.\n"},
      {dangling, "ERROR: Unable to write " + dangling.string() + ": is a symbolic link that leads to no file.\n"},
      {"/dev/zero", "ERROR: Unable to write /dev/zero: is a device.\n"},
  };
  for (const Case& c : cases) {
    TlmhostRun run = Export(c.file);  // returns at once: a FIFO is never opened
    EXPECT_EQ(run.exitCode, 1) << c.file;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  // The refused exports must also leave the FIFO and the link in place, not replace them with
  // regular files.
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(dangling));
  // Nor is a FIFO read by an import.
  TlmhostRun import = Tlmhost({"reg", "import", fifo.string()});
  EXPECT_EQ(import.exitCode, 1);
  EXPECT_EQ(import.err, "ERROR: Error opening the file " + fifo.string() + ": is a FIFO.\n");
}

TEST_F(RegFile, AnExportComesBackWholeThroughAnImportIntoAFreshRoot) {
  HKEY key = nullptr, sub = nullptr;
  // The key name holds a non-ASCII letter, so the round trip also covers the text encoding of key
  // names.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Trip\\\u00c4rger", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // Sizes are in bytes, and text is spelled out as little-endian UTF-16 units: 'a', 0 is one
  // character and a closing 0, 0 its terminator. A null name sets the key's default value. "Odd"
  // holds a single byte, half a character, so it cannot come back intact as quoted text. A failing
  // ASSERT leaves just the lambda, not the test.
  auto set = [&](const char16_t* name, DWORD type, std::vector<BYTE> data) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  };
  set(u"Text", REG_SZ, {'a', 0, '"', 0, '\\', 0, 0, 0});
  set(u"Lines", REG_SZ, {'a', 0, '\n', 0, 'b', 0, 0, 0});  // a line end inside: written as hex
  set(nullptr, REG_SZ, {0, 0});
  set(u"Count", REG_DWORD, {1, 2, 3, 4});
  set(u"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
  set(u"Env", REG_EXPAND_SZ, {'%', 0, 'X', 0, '%', 0, 0, 0});
  set(u"List", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0});
  set(u"Empty", REG_BINARY, {});
  set(u"Odd", REG_SZ, {'a'});
  set(u"Quoted \"name\"", REG_NONE, {0xde, 0xad});
  // The cast wraps at 256, so the bytes run 0 to 255 and then 0 to 43, which covers each byte
  // value at least once.
  std::vector<BYTE> wide(300);
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<BYTE>(i);
  set(u"Wide", REG_BINARY, wide);  // wrapped over several lines
  // Creates two levels in one call and gives them no values, so the export has to carry keys that
  // hold nothing.
  ASSERT_EQ(RegCreateKeyExW(key, u"Sub\\Deeper", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
  RegCloseKey(sub);
  RegCloseKey(key);

  fs::path first = root_.Path() / "first.reg", second = root_.Path() / "second.reg";
  ASSERT_EQ(Tlmhost({"reg", "export", "HKCU\\Software\\Trip", first.string()}).exitCode, 0);
  {
    // The inner scope ends the second root's life before the files are compared. Both .reg files
    // lie under root_, so they outlast it.
    tlm::testing::TempRoot fresh;
    TlmhostRun import = tlm::testing::RunTlmhost(fresh.Path(), {"reg", "import", first.string()});
    ASSERT_EQ(import.exitCode, 0) << import.err;
    EXPECT_EQ(import.out, "The operation completed successfully.\n");
    TlmhostRun again = tlm::testing::RunTlmhost(fresh.Path(), {"reg", "export", "HKCU\\Software\\Trip", second.string()});
    ASSERT_EQ(again.exitCode, 0) << again.err;
  }
  // Points this process, and through the environment its children, at root_ again after the second
  // root has been in use.
  tlm::platform::SystemRoot::Use(root_.Path());
  setenv("TLM_ROOT", root_.Path().c_str(), 1);
  std::string exported = ReadWholeFile(first);
  // Two empty files would compare equal too, so the size shows first that something substantial
  // was exported.
  EXPECT_GT(exported.size(), 1000u);
  // Byte equality also covers the order of keys and values, not just their content.
  EXPECT_EQ(ReadWholeFile(second), exported);
}

TEST_F(RegFile, ImportDeletesWhatTheFileSaysAndRefusesAMalformedFileWhole) {
  ASSERT_EQ(Tlmhost({"reg", "add", "HKCU\\Software\\Gone\\Sub", "/v", "x", "/d", "1"}).exitCode, 0);
  fs::path file = root_.Path() / "changes.reg";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // import starts. Each call truncates the file, and binary mode keeps the bytes as given.
  auto write = [&](const std::string& text) { std::ofstream(file, std::ios::binary) << text; };
  // The hex(2) data continues over a backslash line end: 41,00 is the letter A and 00,00 its
  // terminator, stored as REG_EXPAND_SZ. The dword 2a comes back as 0x2a.
  write("REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software\\Gone]\n\n[HKEY_CURRENT_USER\\Software\\File]\n\"a\"=-\n"
        "; a comment\n\"n\"=dword:0000002a\n\"h\"=hex(2):41,00,\\\n  00,00\n");
  TlmhostRun run = Tlmhost({"reg", "import", file.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Gone", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // Comparing the whole output also proves that "a", seeded by SetUp, was removed by the line
  // "a"=-.
  EXPECT_EQ(Tlmhost({"reg", "query", "HKCU\\Software\\File"}).out,
            "\nHKEY_CURRENT_USER\\Software\\File\n    n    REG_DWORD    0x2a\n    h    REG_EXPAND_SZ    A\n\n");

  struct Case {
    std::string text, why;
  };
  // Most of these name the key New before the fault, so an import that wrote as it parsed would
  // leave it behind. Nine hex digits are one too many for a dword, and C0 80 is an overlong form
  // that UTF-8 forbids. The UTF-16 text passes its length, 28 bytes, because it contains NULs; its
  // 00 D8 is the unit D800, a surrogate without its partner.
  const Case malformed[] = {
      {"not a registry file\n", "not a registry script"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\New]\n\"v\"=dword:123456789\n", "line 3: dword: needs one to eight hex digits"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\New]\n\"v\"=hex:0g\n", "line 3: hex data must be pairs"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\New]\n\"v\"=hex:01,\\\n", "line 3: the file ends inside hex data"},
      {"REGEDIT4\n\"v\"=\"x\"\n", "line 2: a value outside a key"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\New]\n\"v=\"x\"\n", "line 3: a value name must be followed by ="},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\New\n", "line 2: a key name must be closed with ]"},
      // Text that is not UTF-8 (or UTF-16) is refused, not read as U+FFFD.
      {"REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\New\xFF]\n", "line 3: text that is not valid UTF-8"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\New]\n\"v\"=\"\xC0\x80\"\n", "line 3: text that is not valid UTF-8"},
      {std::string("\xFF\xFE" "R\0E\0G\0E\0D\0I\0T\0" "4\0\n\0[\0\x00\xD8]\0\n\0", 28),
       "line 2: text that is not valid UTF-16"},
  };
  for (const Case& c : malformed) {
    write(c.text);
    TlmhostRun refused = Tlmhost({"reg", "import", file.string()});
    EXPECT_EQ(refused.exitCode, 1) << c.text;
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find(c.why), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("nothing was imported"), std::string::npos) << refused.err;
    // A failed open yields no handle, so nothing has to be closed here.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << c.text;
  }
}

// A path of `levels` names below `top`: "top\\K\\K...".
std::string DeepKey(const std::string& top, std::size_t levels) {
  std::string path = top;
  for (std::size_t i = 0; i < levels; ++i) path += "\\K";
  return path;
}

TEST_F(RegFile, TheDeepestTreeIsQueriedExportedAndDeletedWhole) {
  // HKCU is the hive's root, Software level 1: 511 more reach the deepest level, 512.
  const std::string deepest = DeepKey("HKCU\\Software\\Deep", 510);
  ASSERT_EQ(Tlmhost({"reg", "add", deepest, "/v", "v", "/d", "x"}).exitCode, 0);
  // One name more makes level 513, just past the limit.
  TlmhostRun refused = Tlmhost({"reg", "add", deepest + "\\K"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err,
            "ERROR: The parameter is incorrect. The key is nested too deeply: a registry key may be at most 512 levels "
            "deep.\n");

  TlmhostRun query = Tlmhost({"reg", "query", "HKCU\\Software\\Deep", "/s"});
  ASSERT_EQ(query.exitCode, 0) << query.err;
  std::size_t lines = 0;
  for (char c : query.out) lines += c == '\n';
  // The 511 keys are Deep itself and the 510 names below it.
  EXPECT_EQ(lines, 1u + 511u + 2u);  // a blank line first, a line a key, the value and a blank line
  TlmhostRun search = Tlmhost({"reg", "query", "HKCU\\Software\\Deep", "/v", "v", "/s"});
  EXPECT_NE(search.out.find("End of search: 1 match(es) found."), std::string::npos) << search.out;

  fs::path file = root_.Path() / "deep.reg";
  ASSERT_EQ(Tlmhost({"reg", "export", "HKCU\\Software\\Deep", file.string()}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"reg", "delete", "HKCU\\Software\\Deep", "/f"}).exitCode, 0);
  // Shows that the tree is really gone, so that finding the deepest value afterwards can be
  // credited to the import.
  EXPECT_EQ(Tlmhost({"reg", "query", "HKCU\\Software\\Deep"}).exitCode, 1);
  ASSERT_EQ(Tlmhost({"reg", "import", file.string()}).exitCode, 0);
  EXPECT_EQ(Tlmhost({"reg", "query", deepest, "/v", "v"}).exitCode, 0);
}

TEST_F(RegFile, AnImportIsWholeOrNothing) {
  fs::path file = root_.Path() / "changes.reg";
  auto write = [&](const std::string& text) { std::ofstream(file, std::ios::binary) << text; };
  using namespace std::string_literals;
  // A first key that would be written, then what the file gets wrong.
  const std::string first = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\New]\n\"a\"=\"1\"\n";
  struct Case {
    std::string rest, why;
  };
  // The s suffix keeps the text after an embedded NUL, where a plain literal would be cut off. The
  // limits are probed closely where possible: 256 characters against 255, and Software plus 512
  // names makes 513 levels against 512.
  const Case cases[] = {
      {"[HKEY_CURRENT_USER\\Software\\Two]\n\"" + std::string(20000, 'n') + "\"=\"x\"\n",
       "line 5: a value name longer than 16383 characters"},
      {"[HKEY_CURRENT_USER\\Software\\" + std::string(256, 'k') + "]\n", "line 4: a key name longer than 255 characters"},
      {"[HKEY_CURRENT_USER\\Software\\N\0x]\n"s, "line 4: a NUL inside a key name"},
      {"[HKEY_CURRENT_USER\\Software\\Two]\n\"n\0x\"=\"x\"\n"s, "line 5: a NUL inside a quoted name or text"},
      {"[HKEY_CURRENT_USER\\Software\\Two]\n\"n\"=\"x\0y\"\n"s, "line 5: a NUL inside a quoted name or text"},
      {"[HKEY_CURRENT_USER\\Software\\\\Two]\n", "line 4: Invalid key name HKEY_CURRENT_USER\\Software\\\\Two"},
      {"[HKEY_NOWHERE\\Two]\n", "line 4: Invalid key name HKEY_NOWHERE\\Two"},
      {"[" + DeepKey("HKEY_CURRENT_USER\\Software", 30000) + "]\n\"v\"=\"x\"\n", "line 4: a key deeper than 512 levels"},
      {"[" + DeepKey("HKEY_CURRENT_USER\\Software", 512) + "]\n", "line 4: a key deeper than 512 levels"},
      {"[" + DeepKey("HKEY_USERS\\.DEFAULT", 513) + "]\n", "line 4: a key deeper than 512 levels"},
  };
  for (const Case& c : cases) {
    write(first + c.rest);
    TlmhostRun refused = Tlmhost({"reg", "import", file.string()});
    EXPECT_EQ(refused.exitCode, 1) << c.why;
    EXPECT_EQ(refused.out, "");
    // The message may repeat a very long name, so a failure prints just its first 300 characters.
    EXPECT_NE(refused.err.find(c.why), std::string::npos) << refused.err.substr(0, 300);
    EXPECT_NE(refused.err.find("nothing was imported"), std::string::npos) << refused.err.substr(0, 300);
    // New comes from the valid opening lines, so its absence shows that they were not applied
    // either.
    EXPECT_EQ(Tlmhost({"reg", "query", "HKCU\\Software\\New"}).exitCode, 1) << c.why;
  }
  // A change the registry refuses half-way undoes what came before it, in both hives.
  write(first + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Mine]\n\"b\"=\"2\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE]\n");
  TlmhostRun refused = Tlmhost({"reg", "import", file.string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "ERROR: Line 6 of " + file.string() + ": Access is denied. Nothing was imported.\n");
  EXPECT_EQ(Tlmhost({"reg", "query", "HKCU\\Software\\New"}).exitCode, 1);
  EXPECT_EQ(Tlmhost({"reg", "query", "HKLM\\SOFTWARE\\Mine"}).exitCode, 1);
  // The same script without the deletion goes through, which pins the earlier refusal on that one
  // line.
  write(first + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Mine]\n\"b\"=\"2\"\n");
  EXPECT_EQ(Tlmhost({"reg", "import", file.string()}).exitCode, 0);
  EXPECT_EQ(Tlmhost({"reg", "query", "HKCU\\Software\\New", "/v", "a"}).exitCode, 0);
  EXPECT_EQ(Tlmhost({"reg", "query", "HKLM\\SOFTWARE\\Mine", "/v", "b"}).exitCode, 0);
}

// The subkeys of HKCU\Software\Many, read in this process.
DWORD ManyKeys() {
  HKEY key = nullptr;
  // A missing key counts as zero subkeys, which is how a killed import that left nothing shows up.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Many", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD subkeys = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  return subkeys;
}

TEST_F(RegFile, AKilledImportLeavesNothingOrEverything) {
  constexpr int kKeys = 20000;
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (int i = 0; i < kKeys; ++i)
    text += "[HKEY_CURRENT_USER\\Software\\Many\\K" + std::to_string(i) + "]\r\n\"v\"=dword:00000001\r\n\r\n";
  fs::path file = root_.Path() / "many.reg";
  std::ofstream(file, std::ios::binary) << text;
  std::srand(static_cast<unsigned>(getpid()));
  int whole = 0;
  for (int round = 0; round < 6; ++round) {
    pid_t pid = tlm::testing::StartTlmhost({"reg", "import", file.string()});
    ASSERT_GT(pid, 0);
    // Waits between 0.1 and just under 2.6 seconds, so that the kill can land at different stages
    // of the import.
    usleep(static_cast<useconds_t>(100000 + std::rand() % 2500000));
    // SIGKILL cannot be caught, so the import gets no chance to clean up. A child that has already
    // finished stays a zombie until waitpid, so the pid still belongs to it.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    DWORD keys = ManyKeys();
    EXPECT_TRUE(keys == 0 || keys == kKeys) << "round " << round << ": " << keys << " keys";
    // The keys must go before the next round; otherwise it would find all 20000 whatever its own
    // import did.
    if (keys == kKeys) {
      ++whole;
      ASSERT_EQ(Tlmhost({"reg", "delete", "HKCU\\Software\\Many", "/f"}).exitCode, 0);
    }
  }
  // The registry still works: a whole import afterwards lands whole.
  ASSERT_EQ(Tlmhost({"reg", "import", file.string()}).exitCode, 0);
  EXPECT_EQ(ManyKeys(), static_cast<DWORD>(kKeys));
}

// Two imports that change the same two hives in opposite orders both land: their transactions
// are begun in one order, so neither waits for the other until it gives up.
TEST_F(RegFile, ImportsOfTwoHivesInEitherOrderBothLand) {
  // Writes 3000 keys to the first hive and then 3000 to the second. The name prefixes the keys as
  // well as the file, so the two scripts share parent keys but no leaf keys.
  auto file = [&](const std::string& name, const std::string& first, const std::string& second) {
    std::string text = "REGEDIT4\n";
    for (int i = 0; i < 3000; ++i) text += "[" + first + "\\" + name + std::to_string(i) + "]\n\"v\"=dword:1\n";
    for (int i = 0; i < 3000; ++i) text += "[" + second + "\\" + name + std::to_string(i) + "]\n\"v\"=dword:1\n";
    fs::path path = root_.Path() / (name + ".reg");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  };
  fs::path a = file("A", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Both", "HKEY_CURRENT_USER\\Software\\Both");
  fs::path b = file("B", "HKEY_CURRENT_USER\\Software\\Both", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Both");
  // Both are started before either is waited for, so that they can overlap.
  pid_t first = tlm::testing::StartTlmhost({"reg", "import", a.string()});
  pid_t second = tlm::testing::StartTlmhost({"reg", "import", b.string()});
  for (pid_t pid : {first, second}) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status has meaning only after a normal exit, so that is checked first; death by a
    // signal fails too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // B2999 and A2999 are the last keys of their scripts, each in the hive its script changes
  // second.
  EXPECT_EQ(Tlmhost({"reg", "query", "HKLM\\SOFTWARE\\Both\\B2999", "/v", "v"}).exitCode, 0);
  EXPECT_EQ(Tlmhost({"reg", "query", "HKCU\\Software\\Both\\A2999", "/v", "v"}).exitCode, 0);
}

}  // namespace
