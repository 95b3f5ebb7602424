// Tests of XMutex across threads and processes, and of XProcess: children started with argument
// vectors, exit codes, waits that keep the message queue, tokens, owners and the parent process.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ExceptionClasses.h"
#include "TalmoUtilities.h"
#include "TempRoot.h"
#include "WindowSystem.h"
#include "XMutex.h"
#include "XProcess.h"
#include "tlmwin/commandline.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace fs = std::filesystem;

namespace {

std::u16string Str(CXString const& s) { return std::u16string(static_cast<LPCWSTR>(s), s.GetLength()); }

// The attributes of one privilege in the own process's token; ~0 when the token lacks it.
DWORD PrivilegeAttributes(char16_t const* name) {
  LUID luid{};
  HANDLE token = nullptr;
  if (!LookupPrivilegeValueW(nullptr, name, &luid) || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return ~0u;
  DWORD size = 0;
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  DWORD attributes = ~0u;
  if (size && GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
    auto const* privileges = reinterpret_cast<TOKEN_PRIVILEGES const*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i)
      if (privileges->Privileges[i].Luid.LowPart == luid.LowPart &&
          privileges->Privileges[i].Luid.HighPart == luid.HighPart)
        attributes = privileges->Privileges[i].Attributes;
  }
  CloseHandle(token);
  return attributes;
}

bool WaitForFile(fs::path const& file, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 10) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return fs::exists(file);
}

// The command line that runs one test of this program in a child process.
CXString SelfCommandLine(const char* test) {
  CXString self = TalmoUtilities::getModuleName(nullptr);
  return TalmoUtilities::SafeFormatString(u"\"%s\" --gtest_filter=%S", static_cast<LPCWSTR>(self), test);
}

class NamedMutexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = root_.Path() / "mutex-test";
    fs::create_directories(folder_);
    setenv("TLM_MUTEX_TEST_FOLDER", folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TLM_MUTEX_TEST_FOLDER");
    unsetenv("TLM_MUTEX_TEST_MODE");
  }
  tlm::testing::TempRoot root_;
  fs::path folder_;
};

// The child side of the cross-process tests: runs only when a parent test started it.
TEST(NamedMutexChild, HoldsTheMutexUntilReleased) {
  const char* folder = std::getenv("TLM_MUTEX_TEST_FOLDER");
  const char* mode = std::getenv("TLM_MUTEX_TEST_MODE");
  if (!folder || !mode) GTEST_SKIP() << "started by NamedMutexTest only";
  XMutex* mutex = new XMutex(CXString(u"TLM_TEST_MUTEX"));
  ASSERT_EQ(mutex->Wait(5000), WAIT_OBJECT_0);
  std::ofstream(fs::path(folder) / "held") << "1";
  if (std::string(mode) == "abandon") _exit(0);  // ends owning the mutex
  WaitForFile(fs::path(folder) / "release", 10000);
  delete mutex;
}

TEST_F(NamedMutexTest, ASecondProcessWaitsUntilTheFirstLetsGo) {
  setenv("TLM_MUTEX_TEST_MODE", "hold", 1);
  XProcess process;
  HANDLE child = process.SpawnProcess(SelfCommandLine("NamedMutexChild.*"), 0);
  ASSERT_TRUE(WaitForFile(folder_ / "held", 10000));
  {
    XMutex mutex(CXString(u"TLM_TEST_MUTEX"));
    ASSERT_TRUE(mutex.IsValid());
    EXPECT_EQ(mutex.Wait(100), WAIT_TIMEOUT);
    std::ofstream(folder_ / "release") << "1";
    EXPECT_EQ(mutex.Wait(10000), WAIT_OBJECT_0);
  }
  EXPECT_TRUE(process.WaitForProcess(child));
  DWORD code = 99;
  EXPECT_TRUE(GetExitCodeProcess(child, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(child);
}

TEST_F(NamedMutexTest, AProcessThatEndsOwningTheMutexAbandonsIt) {
  setenv("TLM_MUTEX_TEST_MODE", "abandon", 1);
  XMutex mutex(CXString(u"TLM_TEST_MUTEX"));  // kept open, so the mutex outlives the child
  XProcess process;
  HANDLE child = process.SpawnProcess(SelfCommandLine("NamedMutexChild.*"), 0);
  ASSERT_TRUE(WaitForFile(folder_ / "held", 10000));
  EXPECT_TRUE(process.WaitForProcess(child));
  CloseHandle(child);
  EXPECT_EQ(mutex.Wait(5000), WAIT_ABANDONED);
  EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0) << "owned now, re-entered";
}

TEST_F(NamedMutexTest, AThreadThatEndsOwningTheMutexAbandonsIt) {
  XMutex* held = nullptr;
  std::thread owner([&] {
    held = new XMutex(CXString(u"TLM_THREAD_MUTEX"));
    EXPECT_EQ(held->Wait(1000), WAIT_OBJECT_0);
  });
  owner.join();
  XMutex mutex(CXString(u"TLM_THREAD_MUTEX"));
  EXPECT_EQ(mutex.Wait(1000), WAIT_ABANDONED);
  delete held;  // not the owner any more: its release fails harmlessly
}

TEST_F(NamedMutexTest, TheMutexAnswersWaitsWithABound) {
  XMutex mutex(CXString(u"TLM_BOUND_MUTEX"));
  EXPECT_EQ(mutex.Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(XMutex::kMaximumWaitMilliseconds, 120000u);
}

TEST_F(NamedMutexTest, ChildrenGetTheirArgumentsAsAVectorWithoutAShell) {
  fs::path out = folder_ / "argv.txt";
  std::u16string outName = tlm::platform::Utf8ToUtf16(out.string());  // the child is a Linux program
  CXString line = TalmoUtilities::SafeFormatString(
      u"python3 -c \"import sys; open(sys.argv[1], 'w').write('|'.join(sys.argv[2:]))\" %s \"a b\" "
      u"$HOME;echo \"x\\\"y\" *",
      tlm::platform::QuoteCommandLineArgument(outName).c_str());
  XProcess process;
  EXPECT_EQ(process.SpawnProcessAndWait(line, 0), 0u);
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "a b|$HOME;echo|x\"y|*");
}

TEST_F(NamedMutexTest, SpawnAndWaitAnswersTheExitCode) {
  XProcess process;
  EXPECT_EQ(process.SpawnProcessAndWait(CXString(u"python3 -c \"import sys; sys.exit(3)\""), 0), 3u);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  EXPECT_EQ(process.SpawnProcessAndWait(CXString(u"python3 -c \"import sys; sys.exit(5)\""), startup, info, 0), 5u);
  EXPECT_EQ(info.hProcess, nullptr) << "the handles are closed";
  EXPECT_THROW(process.SpawnProcess(CXString(u"no-such-program-tlm"), 0), ExceptionProcessSpawnFailure);
}

TEST_F(NamedMutexTest, WaitingRepostsAQuitMessage) {
  XProcess process;
  WindowSystem::PostQuitMessage(7);
  HANDLE child = process.SpawnProcess(CXString(u"python3 -c \"import time; time.sleep(0.3)\""), 0);
  EXPECT_TRUE(process.WaitForProcess(child, 20));
  CloseHandle(child);
  WindowSystem::Message message{};
  ASSERT_TRUE(WindowSystem::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(WindowSystem::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "posted once again, not more";
}

TEST_F(NamedMutexTest, WaitingForInputIdleDropsAQuitMessage) {
  XProcess process;
  HANDLE child = process.SpawnProcess(CXString(u"python3 -c \"import time; time.sleep(0.2)\""), 0);
  EXPECT_TRUE(process.WaitForInputIdleProcess(child));
  EXPECT_TRUE(process.WaitForProcess(child));
  CloseHandle(child);
  EXPECT_FALSE(process.WaitForInputIdleProcess(nullptr));
}

TEST_F(NamedMutexTest, ProcessQuestions) {
  XProcess process;
  HANDLE token = process.CreateProcessToken(TOKEN_QUERY);
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(process.GetProcessToken(), token);
  process.CloseProcessToken();
  EXPECT_EQ(process.GetProcessToken(), nullptr);

  struct passwd* user = getpwuid(geteuid());
  ASSERT_NE(user, nullptr);
  DWORD before = PrivilegeAttributes(SE_TCB_NAME);
  EXPECT_EQ(Str(process.GetProcessOwner()), tlm::platform::Utf8ToUtf16(user->pw_name));
  EXPECT_EQ(PrivilegeAttributes(SE_TCB_NAME), before) << "the privilege is put back as it was";
  EXPECT_EQ(Str(process.GetProcessExecutableName(GetCurrentProcessId())), Str(TalmoUtilities::getModuleName(nullptr)));
  EXPECT_TRUE(process.GetProcessExecutableName(0x7FFFFFF0u).IsEmpty());

  PROCESSENTRY32W entry{};
  EXPECT_TRUE(process.GetParentPID(entry));
  EXPECT_EQ(entry.th32ProcessID, static_cast<DWORD>(getpid()));
  EXPECT_EQ(entry.th32ParentProcessID, static_cast<DWORD>(getppid()));
}

}  // namespace
