// Tests of OperatingSystem: version, architecture, locale, display and session answers against
// host profiles set by the test; modules and version blocks; file and folder operations.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ExceptionClasses.h"
#include "OperatingSystem.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/files.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

extern char** environ;

namespace fs = std::filesystem;
using tlm::platform::HostProfile;

namespace {

std::u16string Str(CXString const& s) { return std::u16string(static_cast<LPCWSTR>(s), s.GetLength()); }

class OperatingSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCaches(); }
  void TearDown() override { ResetCaches(); }
  static void ResetCaches() {
    OperatingSystem::m_eOS = OperatingSystem::OSUnknown;
    OperatingSystem::m_b64bitOS = OperatingSystem::TriUnknown;
  }
  // A Windows path below the mapped drive C: of the test's root.
  CXString WinPath(std::string const& relative) {
    fs::path linux = root_.Path() / "c" / relative;
    return CXString(tlm::platform::UnmapPath(linux).c_str());
  }
  fs::path Linux(std::string const& relative) { return root_.Path() / "c" / relative; }
  tlm::testing::TempRoot root_;
};

struct VersionCase {
  const char* major;
  const char* minor;
  const char* product;
  const char* architecture;
  const char16_t* expected;
};

TEST_F(OperatingSystemTest, DetectsTheOperatingSystemTypeFromTheProfile) {
  const VersionCase cases[] = {
      {"5", "0", "workstation", "x64", u"Win2000"},
      {"5", "1", "workstation", "x86", u"WinXP32"},
      {"5", "1", "workstation", "x64", u"WinXP64"},
      {"5", "2", "workstation", "x64", u"WinXP64"},
      {"5", "2", "workstation", "x86", u"Other"},
      {"5", "2", "server", "x86", u"WinServer2003_32"},
      {"5", "2", "server", "ia64", u"WinServer2003_64"},
      {"6", "0", "workstation", "x86", u"Vista32"},
      {"6", "0", "workstation", "x64", u"Vista64"},
      {"6", "0", "server", "x86", u"WinServer2008_32"},
      {"6", "0", "domain_controller", "x64", u"WinServer2008_64"},
      {"6", "1", "server", "x64", u"Win7_64"},
      {"6", "1", "workstation", "x86", u"Win7_32"},
      {"6", "2", "workstation", "x64", u"Other"},
      {"6", "3", "workstation", "x64", u"Other"},
      {"5", "3", "workstation", "x64", u"Other"},
      {"10", "0", "workstation", "x64", u"Other"},
  };
  for (const VersionCase& c : cases) {
    HostProfile::Set("system", "major_version", c.major);
    HostProfile::Set("system", "minor_version", c.minor);
    HostProfile::Set("system", "product_type", c.product);
    HostProfile::Set("system", "architecture", c.architecture);
    ResetCaches();
    OperatingSystem os;
    SCOPED_TRACE(std::string(c.major) + "." + c.minor + " " + c.product + " " + c.architecture);
    EXPECT_EQ(Str(os.GetOSEnumAsString(OperatingSystem::OSUnknown)), c.expected);
  }
}

TEST_F(OperatingSystemTest, VersionComparisonsServerAndDisplayText) {
  struct Case {
    const char* major;
    const char* minor;
    bool vista;
    bool win7;
    bool atLeast6_2;
  } const cases[] = {{"5", "1", false, false, false},
                     {"6", "0", true, false, false},
                     {"6", "1", true, true, false},
                     {"6", "3", true, true, true},
                     {"10", "0", true, true, true}};
  for (const Case& c : cases) {
    HostProfile::Set("system", "major_version", c.major);
    HostProfile::Set("system", "minor_version", c.minor);
    SCOPED_TRACE(std::string(c.major) + "." + c.minor);
    EXPECT_EQ(OperatingSystem::IsOsVersionVistaOrLater(), c.vista);
    EXPECT_EQ(OperatingSystem::IsOsVersionWin7OrLater(), c.win7);
    EXPECT_EQ(OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 2), c.atLeast6_2);
  }
  HostProfile::Set("system", "product_type", "server");
  EXPECT_TRUE(OperatingSystem::IsServerOS(false));
  HostProfile::Set("system", "product_type", "workstation");
  EXPECT_FALSE(OperatingSystem::IsServerOS(true));
  EXPECT_FALSE(OperatingSystem::IsServerOsVersion());

  HostProfile::Set("system", "major_version", "10");
  HostProfile::Set("system", "minor_version", "0");
  HostProfile::Set("system", "build_number", "19045");
  HostProfile::Set("system", "service_pack", "");
  EXPECT_EQ(Str(OperatingSystem::GetDisplayableOsVersion()), u"Windows 10.0, build 19045 (64 bit)");
  HostProfile::Set("system", "major_version", "6");
  HostProfile::Set("system", "minor_version", "1");
  HostProfile::Set("system", "build_number", "7601");
  HostProfile::Set("system", "service_pack", "Service Pack 1");
  HostProfile::Set("system", "architecture", "x86");
  ResetCaches();
  EXPECT_EQ(Str(OperatingSystem::GetDisplayableOsVersion()), u"Windows 6.1, build 7601 (32 bit) with Service Pack 1");
}

TEST_F(OperatingSystemTest, TypeZeroMeansTheCurrentSystemAndSupportListsMatchSubstrings) {
  HostProfile::Set("system", "major_version", "6");
  HostProfile::Set("system", "minor_version", "0");
  HostProfile::Set("system", "product_type", "workstation");
  OperatingSystem os;
  EXPECT_EQ(Str(os.GetOSEnumAsString(OperatingSystem::OSUnknown)), u"Vista64");
  EXPECT_EQ(Str(os.GetOSEnumAsString(static_cast<OperatingSystem::OperatingSystemType>(2))), u"Other");
  CXString list(u"Vista32;Win7_64");
  EXPECT_FALSE(os.IsOSSupported(list, true, OperatingSystem::OSVista64));
  EXPECT_TRUE(os.IsOSSupported(list, false, OperatingSystem::OSVista64));
  EXPECT_TRUE(os.IsOSSupported(list, true, OperatingSystem::OSWin7_64));
  EXPECT_FALSE(os.IsOSSupported(CXString(u"Vista64"), false, OperatingSystem::OSUnknown));
}

TEST_F(OperatingSystemTest, ArchitectureIsCachedPerProcess) {
  const struct {
    const char* architecture;
    bool is64;
  } cases[] = {{"x64", true}, {"ia64", true}, {"x86", false}, {"arm64", false}};
  for (const auto& c : cases) {
    HostProfile::Set("system", "architecture", c.architecture);
    ResetCaches();
    EXPECT_EQ(OperatingSystem::Is64BitProcess(), c.is64) << c.architecture;
  }
  HostProfile::Set("system", "architecture", "x64");
  EXPECT_FALSE(OperatingSystem::Is64BitProcess());  // still the cached answer of the last case
}

TEST_F(OperatingSystemTest, LocaleAnswersFollowTheUsersLocale) {
  const struct {
    const char* lcid;
    const char* measurement;
    bool english;
    bool metric;
  } cases[] = {
      {"1033", "imperial", true, false},  // United States, country 1
      {"4105", "metric", true, true},     // Canada, country 2
      {"2058", "metric", true, true},     // Mexico, country 52
      {"2057", "metric", false, true},    // United Kingdom, country 44
      {"1031", "metric", false, true},    // Germany, country 49
      {"1028", "metric", false, true},    // Taiwan, country 886
  };
  for (const auto& c : cases) {
    HostProfile::Set("locale", "user_lcid", c.lcid);
    HostProfile::Set("locale", "measurement", c.measurement);
    OperatingSystem os;
    SCOPED_TRACE(c.lcid);
    EXPECT_EQ(os.UseEnglishPaperSizes(), c.english);
    EXPECT_EQ(os.IsMetricCountry(), c.metric);
  }
}

TEST_F(OperatingSystemTest, LocaleAnswersAreKeptForTheObjectsLife) {
  HostProfile::Set("locale", "user_lcid", "1033");
  HostProfile::Set("locale", "measurement", "imperial");
  OperatingSystem os;
  EXPECT_TRUE(os.UseEnglishPaperSizes());
  EXPECT_FALSE(os.IsMetricCountry());
  HostProfile::Set("locale", "user_lcid", "1031");
  HostProfile::Set("locale", "measurement", "metric");
  EXPECT_TRUE(os.UseEnglishPaperSizes());
  EXPECT_FALSE(os.IsMetricCountry());
  EXPECT_EQ(os.GetCodePage(), 1252);
}

TEST_F(OperatingSystemTest, HighContrastFollowsTheProfile) {
  for (const char* value : {"on", "off"}) {
    HostProfile::Set("ui", "high_contrast", value);
    OperatingSystem os;
    EXPECT_EQ(os.IsHighContrastAccessibilityEnabled(), std::string(value) == "on") << value;
  }
}

// The system's libraries ("UxTheme.dll", "ieframe.dll" in the system folder) are the platform's,
// which answer from the host profile.
TEST_F(OperatingSystemTest, ThemeFollowsTheProfileAndIsKeptForTheObjectsLife) {
  for (const char* value : {"on", "off"}) {
    HostProfile::Set("ui", "themes", value);
    OperatingSystem os;
    EXPECT_EQ(os.IsUiThemeEnabled(), std::string(value) == "on") << value;
    HostProfile::Set("ui", "themes", std::string(value) == "on" ? "off" : "on");
    EXPECT_EQ(os.IsUiThemeEnabled(), std::string(value) == "on") << "kept for the object's life";
  }
}

TEST_F(OperatingSystemTest, ProtectedModeFollowsTheBrowserLibrarysAnswer) {
  for (const char* value : {"on", "off"}) {
    HostProfile::Set("session", "protected_mode", value);
    OperatingSystem os;
    EXPECT_EQ(os.IsIeProtectedModeProcess(), std::string(value) == "on") << value;
  }
}

// Runs the protected-mode child as the 64-bit print host "splwow64.exe" (its command line names it);
// its exit code: 11 protected, 10 not, other: failure.
int RunAsPrintHost() {
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string name = "C:\\Windows\\System32\\splwow64.exe";
  std::string filter = "--gtest_filter=ProtectedModeChild.Report";
  std::string flag = "TLM_PROTECTED_MODE_CHILD=1";
  std::vector<char*> env{flag.data()};
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(nullptr);
  char* argv[] = {name.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProtectedModeChild, Report) {
  if (!std::getenv("TLM_PROTECTED_MODE_CHILD")) GTEST_SKIP() << "runs only as the child of the test below";
  std::_Exit(OperatingSystem().IsIeProtectedModeProcess() ? 11 : 10);
}

// Where the browser library cannot tell, the print host tries a write below the user's store: a
// write that goes through means no protected mode; one that the registry refuses means it.
TEST_F(OperatingSystemTest, ProtectedModeOfThePrintHostIsTestedWithAWriteToTheUsersStore) {
  HostProfile::Set("session", "protected_mode", "unknown");
  EXPECT_FALSE(OperatingSystem().IsIeProtectedModeProcess()) << "not the print host: the library's answer";
  ASSERT_EQ(RunAsPrintHost(), 10);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo\\PrinterDriver\\IEProtectedModeTest", 0, KEY_READ,
                          &key),
            ERROR_SUCCESS);
  WCHAR data[8] = {};
  DWORD size = sizeof data, type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Data", nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::u16string(data), u"1");
  RegCloseKey(key);

  // A refused write: the store's key cannot be made below a volatile parent.
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Talmo"), ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RunAsPrintHost(), 11);
}

TEST_F(OperatingSystemTest, SessionProtocolsAndIds) {
  const struct {
    const char* remote;
    int protocol;
    bool console;
    bool ica;
    bool rdp;
  } cases[] = {{"off", 0, true, false, false}, {"ica", 1, false, true, false}, {"rdp", 2, false, false, true}};
  for (const auto& c : cases) {
    HostProfile::Set("session", "remote", c.remote);
    SCOPED_TRACE(c.remote);
    EXPECT_EQ(OperatingSystem::GetTerminalServicesClientProtocol(), c.protocol);
    EXPECT_TRUE(OperatingSystem::IsTerminalServicesOrCitrixSession());
    EXPECT_EQ(OperatingSystem::IsRdpTerminalServicesConsoleSession(), c.console);
    EXPECT_EQ(OperatingSystem::IsIcaCitrixSession(), c.ica);
    EXPECT_EQ(OperatingSystem::IsRdpTerminalServicesSession(), c.rdp);
  }
  HostProfile::Set("session", "id", "3");
  EXPECT_EQ(OperatingSystem::GetTerminalServicesSessionId(), 3);
  EXPECT_FALSE(OperatingSystem::IsCitrixPresenationServer4x());
}

TEST_F(OperatingSystemTest, BrowserVersionNeedsFourPieces) {
  const struct {
    const char16_t* text;
    bool valid;
    WORD parts[4];
  } cases[] = {{u"8.0.6001.18702", true, {8, 0, 6001, 18702}},
               {u"8.0.6001", false, {8, 0, 6001, 0}},
               {u"11.0.19041.1.5", true, {11, 0, 19041, 1}}};
  for (const auto& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Internet Explorer", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    std::u16string text(c.text);
    RegSetValueExW(key, u"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * 2));
    RegCloseKey(key);
    OperatingSystem os;
    WORD v[4] = {};
    EXPECT_EQ(os.GetInternetExplorerVersion(v[0], v[1], v[2], v[3]), c.valid);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.parts[i]) << i;
  }
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Internet Explorer");
  OperatingSystem missing;
  WORD v[4] = {1, 1, 1, 1};
  EXPECT_FALSE(missing.GetInternetExplorerVersion(v[0], v[1], v[2], v[3]));
}

TEST_F(OperatingSystemTest, LowPermissionsWhenTheMakersUserKeyCannotBeOpened) {
  EXPECT_TRUE(OperatingSystem::IsThreadWithLowPermissions()) << "the key does not exist yet";
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_FALSE(OperatingSystem::IsThreadWithLowPermissions());
}

TEST_F(OperatingSystemTest, ModuleUsesAreCounted) {
  OperatingSystem os;
  EXPECT_EQ(os.LoadModule(CXString(u"tlmplatform.dll"), false), GetModuleHandleW(u"tlmplatform.dll"));
  HMODULE module = os.GetCurrentModule();  // two uses now
  ASSERT_NE(module, nullptr);
  EXPECT_THROW(os.LoadModule(CXString(u"tlmplatform.dll"), true), ExceptionOperatingSystemFailure)
      << "one use still held after releasing one";
  os.ReleaseModule();
  EXPECT_EQ(os.GetCurrentModule(), module);
  os.ReleaseModule();
  EXPECT_THROW(os.LoadModule(CXString(u"Z:\\no\\such\\library.dll")), ExceptionOperatingSystemFailure);
  EXPECT_EQ(os.LoadModule(CXString(u"Z:\\no\\such\\library.dll"), false), nullptr);
  EXPECT_NE(Str(os.GetNameOfModule(GetModuleHandleW(u"tlmplatform.dll"), false)).find(u"tlmplatform"),
            std::u16string::npos);
}

TEST_F(OperatingSystemTest, TheFirstVersionBlockAnswersEveryLaterQuestionOfTheObject) {
  fs::create_directories(Linux("v"));
  const struct {
    const char* name;
    const char* record;
  } files[] = {{"v/a.dll", "[fixed]\nFileVersion = 5.173.11.0\n[translation]\nLanguage = 0x0407\nCodePage = 1252\n"},
               {"v/b.dll", "[fixed]\nFileVersion = 1.2.3.4\n"}};
  for (const auto& f : files) {
    std::ofstream(Linux(f.name)) << "x";
    std::ofstream(Linux(std::string(f.name) + ".version")) << f.record;
  }
  std::ofstream(Linux("v/none.dll")) << "x";
  CXString a = WinPath("v/a.dll"), b = WinPath("v/b.dll"), none = WinPath("v/none.dll");

  OperatingSystem first;
  ULONGLONG version = 0;
  ASSERT_TRUE(first.GetFileVersion(a, version));
  EXPECT_EQ(version, 0x000500AD000B0000ull);
  ASSERT_TRUE(first.GetFileVersion(b, version));
  EXPECT_EQ(version, 0x000500AD000B0000ull) << "the block of the first file is kept";
  EXPECT_EQ(first.GetFileLanguage(b), 0x04E40407u);
  EXPECT_EQ(Str(first.GetDisplayableFileVersion(none)), u"5.173.11.0");

  OperatingSystem second;
  EXPECT_EQ(Str(second.GetDisplayableFileVersion(b)), u"1.2.3.4");
  EXPECT_EQ(second.GetFileLanguage(b), 0x04B00409u) << "the record's default translation";
  OperatingSystem third;
  EXPECT_EQ(Str(third.GetDisplayableFileVersion(none)), u"??.??.??.??");
  EXPECT_FALSE(third.GetFileVersion(none, version));
  EXPECT_THROW(third.GetFileLanguage(none), ExceptionOperatingSystemFailure);
  EXPECT_EQ(third.GetFileVersionBlock(none), nullptr);
  EXPECT_NE(third.GetFileVersionBlock(a), nullptr);
}

TEST_F(OperatingSystemTest, CreatesEveryMissingComponentOfAnAbsolutePath) {
  CXString path = WinPath("a/b/c") + u"\\";
  EXPECT_TRUE(OperatingSystem::CreateDirectoryW(path));
  EXPECT_TRUE(fs::is_directory(Linux("a/b/c")));
  EXPECT_TRUE(OperatingSystem::CreateDirectoryW(path)) << "an existing folder";
  EXPECT_FALSE(OperatingSystem::CreateDirectoryW(CXString(u"rel-missing\\child"))) << "relative path";
}

TEST_F(OperatingSystemTest, DeleteDirectoryWithAPatternKeepsTheCurrentFolderAndStaysInTheTree) {
  fs::create_directories(Linux("tree/sub/deeper"));
  fs::create_directories(Linux("outside"));
  for (const char* name : {"tree/a.tmp", "tree/b.txt", "tree/sub/c.tmp", "tree/sub/deeper/d.tmp"})
    std::ofstream(Linux(name)) << "x";
  std::ofstream(Linux("outside/keep.tmp")) << "x";
  fs::create_directory_symlink(Linux("outside"), Linux("tree/sub/link"));
  fs::path before = fs::current_path();

  EXPECT_TRUE(OperatingSystem::DeleteDirectory(WinPath("tree"), CXString(u"*.tmp")));
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(fs::exists(Linux("tree/a.tmp")));
  EXPECT_FALSE(fs::exists(Linux("tree/sub/c.tmp")));
  EXPECT_FALSE(fs::exists(Linux("tree/sub/deeper"))) << "emptied folders go";
  EXPECT_TRUE(fs::exists(Linux("tree/b.txt"))) << "files the pattern does not match stay";
  EXPECT_TRUE(fs::exists(Linux("tree/sub/link"))) << "a link is not a match";
  EXPECT_TRUE(fs::exists(Linux("outside/keep.tmp"))) << "the walk never follows a link";

  EXPECT_TRUE(OperatingSystem::DeleteDirectory(WinPath("tree"), CXString(u"*")));
  EXPECT_FALSE(fs::exists(Linux("tree")));
  EXPECT_TRUE(fs::exists(Linux("outside/keep.tmp")));
  EXPECT_FALSE(OperatingSystem::DeleteDirectory(WinPath("tree"), CXString(u"*"))) << "a missing folder";
}

TEST_F(OperatingSystemTest, WholeTreeDeletesAndCopies) {
  fs::create_directories(Linux("src/sub"));
  fs::create_directories(Linux("outside"));
  std::ofstream(Linux("src/one.txt")) << "1";
  std::ofstream(Linux("src/sub/two.txt")) << "2";
  std::ofstream(Linux("outside/keep.txt")) << "k";
  fs::create_directory_symlink(Linux("outside"), Linux("src/link"));

  EXPECT_TRUE(OperatingSystem::CopyDirectoryUsingShell(WinPath("src"), WinPath("dst")));
  EXPECT_TRUE(fs::exists(Linux("dst/sub/two.txt")));
  EXPECT_TRUE(fs::is_symlink(Linux("dst/link"))) << "links are copied as links";

  std::ofstream held(Linux("src/one.txt"), std::ios::app);  // this process still holds a file
  EXPECT_TRUE(OperatingSystem::DeleteDirUsingSelfDeletingDll(WinPath("src")));
  EXPECT_FALSE(fs::exists(Linux("src")));
  EXPECT_TRUE(OperatingSystem::DeleteDirectoryUsingShell(WinPath("dst")));
  EXPECT_FALSE(fs::exists(Linux("dst")));
  EXPECT_TRUE(fs::exists(Linux("outside/keep.txt")));
  EXPECT_FALSE(OperatingSystem::DeleteDirectoryUsingShell(WinPath("dst"))) << "already gone";
  EXPECT_FALSE(OperatingSystem::DeleteDirectoryUsingShell(CXString(u"C:\\"))) << "a drive is refused";
  EXPECT_FALSE(OperatingSystem::DeleteDirectoryUsingShell(CXString(u"Z:\\"))) << "the file-system root is refused";
  CXString holdsTheRoot(tlm::platform::UnmapPath(root_.Path().parent_path()).c_str());
  EXPECT_FALSE(OperatingSystem::DeleteDirectoryUsingShell(holdsTheRoot)) << "a folder that holds the system root";
  EXPECT_TRUE(fs::exists(root_.Path() / "c"));
  fs::create_directories(Linux("loop/in"));
  EXPECT_FALSE(OperatingSystem::CopyDirectoryUsingShell(WinPath("loop"), WinPath("loop/in/copy")))
      << "a copy into itself";
}

TEST_F(OperatingSystemTest, FileStateQueries) {
  fs::create_directories(Linux("f"));
  std::ofstream(Linux("f/file.txt")) << "x";
  OperatingSystem os;
  CXString file = WinPath("f/file.txt"), missing = WinPath("f/missing.txt");
  EXPECT_TRUE(os.FileExists(file));
  EXPECT_FALSE(os.FileExists(missing));
  EXPECT_TRUE(os.FileIsReadOnly(missing));
  EXPECT_TRUE(os.IsFileInUse(missing));
  EXPECT_FALSE(os.IsFileInUse(file));
  EXPECT_FALSE(os.FileIsReadOnly(file));
  os.SetFileReadonlyHidden(file, true);
  EXPECT_EQ(GetFileAttributesW(file) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(OperatingSystem::DeleteFileW(file)) << "read-only";
  os.SetFileReadonlyHidden(file, false);
  EXPECT_FALSE(os.FileIsReadOnly(file));
  FILETIME written{};
  EXPECT_TRUE(OperatingSystem::GetFileModifiedTime(file, &written));
  EXPECT_NE(written.dwHighDateTime, 0u);
  EXPECT_FALSE(OperatingSystem::GetFileModifiedTime(file, nullptr));
  EXPECT_FALSE(OperatingSystem::GetFileCreationTime(missing, &written));
  EXPECT_TRUE(OperatingSystem::DeleteFileW(file));
}

TEST_F(OperatingSystemTest, SystemFoldersAndTemporaryNames) {
  EXPECT_EQ(Str(OperatingSystem::GetWindowsDirectoryW()), u"C:\\Windows");
  EXPECT_EQ(Str(OperatingSystem::GetSystemDirectoryW()), u"C:\\Windows\\System32");
  CXString temp = OperatingSystem::GetTempPathW();
  ASSERT_FALSE(temp.IsEmpty());
  EXPECT_EQ(temp[temp.GetLength() - 1], u'\\');
  OperatingSystem os;
  CXString name = os.GetTempFileNameW(CXString(u"tlm"), 0);
  EXPECT_TRUE(os.FileExists(name));
  EXPECT_EQ(Str(os.GetColorDirectoryPath()), u"C:\\Windows\\System32\\spool\\drivers\\color");
  EXPECT_FALSE(OperatingSystem::GetCurrentDirectoryW().IsEmpty());
}

TEST_F(OperatingSystemTest, ForegroundAcrossProcesses) {
  HWND window = tlm::platform::WindowTable::Create(u"dialog");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(OperatingSystem::SetForegroundWindowAcrossProcesses(window, true));
  EXPECT_EQ(GetForegroundWindow(), window);
  tlm::platform::WindowTable::Destroy(window);
  EXPECT_FALSE(OperatingSystem::SetForegroundWindowAcrossProcesses(window, false));
}

}  // namespace
