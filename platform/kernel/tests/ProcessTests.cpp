// Processes and command lines: CreateProcessW's argument vector, folders and environment, exit
// codes, TerminateProcess, OpenProcess, CommandLineToArgvW, GetCommandLineW.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "KernelTestSupport.h"
#include "TempRoot.h"
#include "tlmwin/commandline.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"

using tlm::platform::UnmapPath;
using tlm::platform::Utf16ToUtf8;
using tlm::testing::HelperPath;
using tlm::testing::HelperProcess;
using tlm::testing::Quoted;
using tlm::testing::ReadAll;
using tlm::testing::SplitNul;
using tlm::testing::TempRoot;

namespace {

std::vector<std::u16string> Split(const std::u16string& line) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::u16string> out;
  for (int i = 0; argv && i < count; ++i) out.emplace_back(argv[i]);
  LocalFree(argv);
  return out;
}

}  // namespace

TEST(CommandLine, SplitsByWindowsRules) {
  TempRoot root;
  // Windows' documented examples (after the program name), and the program-name rules.
  struct Case {
    std::u16string line;
    std::vector<std::u16string> arguments;
  } cases[] = {
      {uR"(p "abc" d e)", {u"p", u"abc", u"d", u"e"}},
      {uR"(p a\\b d"e f"g h)", {u"p", uR"(a\\b)", u"de fg", u"h"}},
      {uR"(p a\\\"b c d)", {u"p", uR"(a\"b)", u"c", u"d"}},
      {uR"(p a\\\\"b c" d e)", {u"p", uR"(a\\b c)", u"d", u"e"}},
      {uR"(p a"b"" c d)", {u"p", uR"(ab")", u"c", u"d"}},
      {uR"(p "a b c" d e)", {u"p", u"a b c", u"d", u"e"}},
      {uR"(p "ab\"c" "\\" d)", {u"p", uR"(ab"c)", uR"(\)", u"d"}},
      {uR"("C:\Program Files\x.exe" "" x)", {uR"(C:\Program Files\x.exe)", u"", u"x"}},
      {uR"("C:\dir\" arg)", {uR"(C:\dir\)", u"arg"}},  // no backslash rules in the program name
      {u"  p q", {u"", u"p", u"q"}},                    // leading blanks: an empty program name
      {u"p\tq   ", {u"p", u"q"}},                        // trailing blanks are ignored
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.line), c.arguments) << Utf16ToUtf8(c.line);

  // An empty line stands for the program itself.
  auto self = Split(u"");
  ASSERT_EQ(self.size(), 1u);
  EXPECT_EQ(self[0], UnmapPath(std::filesystem::read_symlink("/proc/self/exe")));
  int count = 0;
  EXPECT_EQ(CommandLineToArgvW(nullptr, &count), nullptr);
  EXPECT_EQ(CommandLineToArgvW(u"x", nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CommandLine, QuotedArgumentsComeBackWholeWhateverTheyHold) {
  TempRoot root;
  const std::u16string values[] = {
      u"",
      u"plain",
      u"two words",
      u"  leading blanks",
      u"trailing blanks  ",
      u"tab\there\t",
      u"line\nbreak",
      u"\"",
      u"\"\"",
      uR"(a"b)",
      uR"(Other" "/q)",              // would add an option and name another printer
      uR"(x" /dd /m "y)",
      uR"(ends\)",                   // would escape its own closing quote
      uR"(ends\\\)",
      uR"(\\server\share\)",
      uR"(back\"quote)",
      uR"(\\\"\\)",
      uR"(C:\Program Files\x\)",
      u"%1 %%",
      u"Drucker B\u00fcro \u2013 \u6771\u4eac",
      u"\U0001F5A8 printer",
  };
  for (const auto& value : values) {
    SCOPED_TRACE(Utf16ToUtf8(value));
    std::u16string quoted = tlm::platform::QuoteCommandLineArgument(value);
    EXPECT_EQ(Split(u"p " + quoted + u" " + quoted + u"\t" + quoted + u" end"),
              (std::vector<std::u16string>{u"p", value, value, value, u"end"}));
  }
  // Every argument is enclosed in quotes, so a value keeps the form the driver's command lines name.
  struct Form {
    std::u16string value, quoted;
  } forms[] = {
      {u"Office", u"\"Office\""},
      {u"", u"\"\""},
      {uR"(a"b)", uR"("a\"b")"},
      {uR"(dir\)", uR"("dir\\")"},
      {uR"(a\b)", uR"("a\b")"},
  };
  for (const auto& f : forms) EXPECT_EQ(tlm::platform::QuoteCommandLineArgument(f.value), f.quoted);
}

TEST(CommandLine, GetCommandLineWSplitsBackIntoTheProgramsArguments) {
  TempRoot root;
  auto expected = SplitNul(ReadAll("/proc/self/cmdline"));
  auto split = Split(GetCommandLineW());
  ASSERT_EQ(split.size(), expected.size());
  for (std::size_t i = 0; i < split.size(); ++i) EXPECT_EQ(Utf16ToUtf8(split[i]), expected[i]);
  EXPECT_EQ(GetCommandLineW(), GetCommandLineW());  // one string for the life of the process
}

TEST(Process, ArgumentsArriveExactlyWithoutAShell) {
  TempRoot root;
  std::filesystem::path out = root.Path() / "args";
  // Spaces, quotes, trailing backslashes, an empty argument, shell syntax and non-ASCII text.
  HelperProcess helper(u"argv " + Quoted(out) +
                       uR"( "a b" "say \"hi\"" "trail\\" back\slash "" ;echo$HOME|x>y `z` )" + u"\u00e9\u20ac");
  ASSERT_TRUE(helper.Started());
  EXPECT_EQ(helper.ExitCode(), 0u);
  std::vector<std::string> expected = {"a b", "say \"hi\"", "trail\\", "back\\slash", "", ";echo$HOME|x>y",
                                       "`z`", "\xC3\xA9\xE2\x82\xAC"};
  auto received = SplitNul(ReadAll(out));
  // The helper reports its argv, then what its own GetCommandLineW splits back into.
  std::vector<std::string> twice = expected;
  twice.push_back("--");
  twice.insert(twice.end(), expected.begin(), expected.end());
  EXPECT_EQ(received, twice);
}

TEST(Process, ApplicationNameFolderAndEnvironmentBlockAreUsed) {
  TempRoot root;
  std::filesystem::path out = root.Path() / "env";
  std::u16string application = UnmapPath(HelperPath());
  std::u16string line = u"ignored-name env " + Quoted(out) + u" TLM_PROBE";
  const char16_t block[] = u"TLM_PROBE=from block\0=C:=C:\\\0OTHER=1\0";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                             const_cast<char16_t*>(block), u"c:\\windows\\SYSTEM32", &startup, &info))
      << GetLastError();
  ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  auto report = SplitNul(ReadAll(out));
  ASSERT_EQ(report.size(), 2u);
  EXPECT_TRUE(std::filesystem::equivalent(report[0], root.Path() / "c/Windows/System32"));
  EXPECT_EQ(report[1], "from block");
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);

  // Without a block the child gets this process's environment with SetEnvironmentVariableW's changes.
  ASSERT_TRUE(SetEnvironmentVariableW(u"TLM_PROBE", u"from parent"));
  std::filesystem::remove(out);
  HelperProcess inherits(u"env " + Quoted(out) + u" TLM_PROBE");
  ASSERT_TRUE(inherits.Started());
  EXPECT_EQ(inherits.ExitCode(), 0u);
  report = SplitNul(ReadAll(out));
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[1], "from parent");
  SetEnvironmentVariableW(u"TLM_PROBE", nullptr);
}

TEST(Process, ExitCodesWaitsAndTermination) {
  TempRoot root;
  HelperProcess exits(u"exit 7");
  ASSERT_TRUE(exits.Started());
  EXPECT_EQ(exits.ExitCode(), 7u);
  EXPECT_EQ(GetProcessId(exits.Process()), exits.Info().dwProcessId);
  EXPECT_EQ(WaitForSingleObject(exits.Info().hThread, 0), WAIT_OBJECT_0);  // the main thread ended too
  DWORD threadCode = 0;
  GetExitCodeThread(exits.Info().hThread, &threadCode);
  EXPECT_EQ(threadCode, 7u);

  HelperProcess sleeps(u"sleep 20000");
  ASSERT_TRUE(sleeps.Started());
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(sleeps.Process(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(sleeps.Process(), 20), WAIT_TIMEOUT);
  HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, sleeps.Info().dwProcessId);
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(TerminateProcess(sleeps.Process(), 42));
  EXPECT_EQ(WaitForSingleObject(opened, 10000), WAIT_OBJECT_0);
  GetExitCodeProcess(opened, &code);
  EXPECT_EQ(code, 42u);
  EXPECT_FALSE(TerminateProcess(sleeps.Process(), 1));  // it has ended
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(opened);
}

TEST(Process, OpenProcessWatchesAProcessTheLayerDidNotStart) {
  TempRoot root;
  std::string helper = HelperPath().string();
  char* argv[] = {helper.data(), const_cast<char*>("sleep"), const_cast<char*>("20000"), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv, environ), 0);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE,
                               static_cast<DWORD>(pid));
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(GetProcessId(process), static_cast<DWORD>(pid));
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(process, 20), WAIT_TIMEOUT);
  ASSERT_TRUE(TerminateProcess(process, 3));
  EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  GetExitCodeProcess(process, &code);
  EXPECT_EQ(code, 3u);
  CloseHandle(process);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  for (DWORD bad : {0u, 0x7FFFFFF0u}) {
    SetLastError(0);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, bad), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(Process, StartFailuresAnswerWindowsErrors) {
  TempRoot root;
  std::filesystem::path plain = root.Path() / "c" / "plain.txt";
  std::ofstream(plain) << "not a program";
  std::u16string helper = u"\"" + UnmapPath(HelperPath()) + u"\"";
  struct Case {
    const char* what;
    std::u16string line;
    const char16_t* folder;
    DWORD error;
  } cases[] = {
      {"missing program", u"C:\\nosuch\\prog.exe x", nullptr, ERROR_FILE_NOT_FOUND},
      {"bare name found nowhere", u"tlm-no-such-program", nullptr, ERROR_FILE_NOT_FOUND},
      {"not executable", u"C:\\plain.txt", nullptr, ERROR_ACCESS_DENIED},
      {"missing folder", helper + u" exit 0", u"C:\\nosuch", ERROR_DIRECTORY},
      {"empty command line", u"", nullptr, ERROR_INVALID_PARAMETER},
  };
  for (auto& c : cases) {
    PROCESS_INFORMATION info{};
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(nullptr, c.line.data(), nullptr, nullptr, FALSE, 0, nullptr, c.folder, nullptr, &info))
        << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  std::u16string line = helper + u" exit 0";
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD code = 0;
  EXPECT_FALSE(GetExitCodeProcess(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777770)), &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Process, BareNamesAreFoundInTheProgramsFolder) {
  TempRoot root;
  std::filesystem::path out = root.Path() / "args";
  std::u16string line = u"PLATFORM_KERNEL_HELPER.EXE argv " + Quoted(out) + u" found";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(SplitNul(ReadAll(out)).front(), "found");
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
}

// A job ends the child it holds and, when the child leads its own group, the child's children too.
TEST(Process, AJobEndsItsProcessAndTheProcessGroup) {
  TempRoot root;
  std::filesystem::path pidFile = root.Path() / "grandchild.pid";
  std::u16string line = u"/bin/sh -c " + Quoted("sleep 60 & echo $! > " + pidFile.string() + "; wait");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
                             &startup, &info));
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(AssignProcessToJobObject(job, info.hProcess));
  pid_t grandchild = 0;
  for (int i = 0; i < 500 && grandchild == 0; ++i) {
    std::ifstream(pidFile) >> grandchild;
    if (grandchild == 0) Sleep(10);
  }
  ASSERT_GT(grandchild, 0);
  int watch = static_cast<int>(syscall(SYS_pidfd_open, grandchild, 0));
  ASSERT_GE(watch, 0);

  ASSERT_TRUE(TerminateJobObject(job, 9));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  EXPECT_EQ(code, 9u);
  struct pollfd ended {watch, POLLIN, 0};
  EXPECT_EQ(poll(&ended, 1, 10000), 1) << "the child's own child is still running";
  close(watch);
  EXPECT_FALSE(CreateJobObjectW(nullptr, u"Named"));
  EXPECT_FALSE(AssignProcessToJobObject(job, GetCurrentProcess()));
  CloseHandle(job);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
}
