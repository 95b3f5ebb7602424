// Mutexes: ownership and re-entrancy, abandonment, names shared between processes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <thread>

#include "KernelTestSupport.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"

using tlm::testing::HelperProcess;
using tlm::testing::Quoted;
using tlm::testing::ReadAll;
using tlm::testing::SplitNul;
using tlm::testing::TempRoot;
using tlm::testing::WaitForFile;

namespace {

// What the helper reported once it owned the mutex: whether the name existed, and its wait result.
std::vector<std::string> WaitForReport(const std::filesystem::path& file) {
  if (!WaitForFile(file)) return {};
  return SplitNul(ReadAll(file));
}

double ThreadCpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

DWORD WINAPI TakeAndReturn(LPVOID mutex) {
  return WaitForSingleObject(static_cast<HANDLE>(mutex), 0);
}

}  // namespace

TEST(Mutex, OwnerMayTakeItAgainAndMustReleaseAsOften) {
  TempRoot root;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  for (int i = 0; i < 3; ++i) {
    DWORD other = 0;
    std::thread([&] { other = WaitForSingleObject(mutex, 0); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT) << "with " << 3 - i << " levels held";
    EXPECT_TRUE(ReleaseMutex(mutex));
  }
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(mutex);
}

TEST(Mutex, OnlyTheOwningThreadMayRelease) {
  TempRoot root;
  HANDLE mutex = CreateMutexExW(nullptr, nullptr, CREATE_MUTEX_INITIAL_OWNER, MUTEX_ALL_ACCESS);
  BOOL released = TRUE;
  DWORD error = 0;
  std::thread([&] {
    released = ReleaseMutex(mutex);
    error = GetLastError();
  }).join();
  EXPECT_FALSE(released);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(Mutex, ThreadThatExitsOwningItAbandonsIt) {
  TempRoot root;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, TakeAndReturn, mutex, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // abandonment is reported once
  ReleaseMutex(mutex);
  // In a wait for several objects the abandoned mutex's index is reported.
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE pair[] = {event, mutex};
  std::thread(TakeAndReturn, mutex).join();  // a std::thread abandons it just the same
  EXPECT_EQ(WaitForMultipleObjects(2, pair, TRUE, 1000), WAIT_ABANDONED_0 + 1);
  ReleaseMutex(mutex);
  for (HANDLE h : {thread, mutex, event}) CloseHandle(h);
}

TEST(Mutex, NamedMutexIsOneObjectInTheProcess) {
  TempRoot root;
  HANDLE first = CreateMutexW(nullptr, TRUE, u"Global\\TlmKernelMutex");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateMutexW(nullptr, TRUE, u"Global\\TlmKernelMutex");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\TlmKernelMutex");
  ASSERT_NE(opened, nullptr);
  DWORD other = 0;
  std::thread([&] { other = WaitForSingleObject(opened, 0); }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(second));  // the initial ownership of the second call was not granted again
  std::thread([&] {
    other = WaitForSingleObject(opened, 0);
    ReleaseMutex(opened);
  }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);

  // "Global\" is a namespace of its own.
  SetLastError(0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"TlmKernelMutex"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  for (HANDLE h : {first, second, opened}) CloseHandle(h);
}

TEST(Mutex, NamesStayInsideTheLocksFolder) {
  TempRoot root;
  struct Case {
    std::u16string name;
    DWORD error;  // 0: created
  } cases[] = {
      {u"../../escape", 0},
      {u"/etc/passwd", 0},
      {u"..", 0},
      {u"Local\\..\\x", ERROR_PATH_NOT_FOUND},
      {u"Global\\", ERROR_INVALID_NAME},
      {std::u16string(260, u'\u00e9'), 0},  // long names end in a hash, within NAME_MAX
      {std::u16string(261, u'x'), ERROR_FILENAME_EXCED_RANGE},
  };
  std::vector<HANDLE> open;
  for (const auto& c : cases) {
    SetLastError(0);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, c.name.c_str());
    EXPECT_EQ(mutex == nullptr, c.error != 0) << tlm::platform::Utf16ToUtf8(c.name);
    EXPECT_EQ(GetLastError(), c.error) << tlm::platform::Utf16ToUtf8(c.name);
    if (mutex) open.push_back(mutex);
  }
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path())) {
    if (entry.path().parent_path().filename() != "locks") continue;
    ++files;
    EXPECT_LE(entry.path().filename().string().size(), 255u);
  }
  EXPECT_EQ(files, 4);
  EXPECT_FALSE(std::filesystem::exists(root.Path().parent_path() / "escape"));
  for (HANDLE h : open) CloseHandle(h);
}

TEST(Mutex, HolderInAnotherProcessBlocksUntilKilledThenWaitAnswersAbandoned) {
  TempRoot root;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\TlmKernelShared");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  std::filesystem::path ready = root.Path() / "ready";
  HelperProcess holder(u"mutex hold Global\\TlmKernelShared " + Quoted(ready));
  ASSERT_TRUE(holder.Started());
  auto report = WaitForReport(ready);
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0], "existed");  // the helper's CreateMutexW saw ERROR_ALREADY_EXISTS
  EXPECT_EQ(report[1], std::to_string(WAIT_OBJECT_0));

  // Waiting for a mutex of another process polls with pauses, it does not spin.
  double cpuBefore = ThreadCpuSeconds();
  EXPECT_EQ(WaitForSingleObject(mutex, 300), WAIT_TIMEOUT);
  EXPECT_LT(ThreadCpuSeconds() - cpuBefore, 0.15);

  ASSERT_TRUE(TerminateProcess(holder.Process(), 9));  // SIGKILL: no clean-up in the holder
  EXPECT_EQ(holder.ExitCode(), 9u);
  EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(Mutex, ReleaseInAnotherProcessHandsItOverCleanly) {
  TempRoot root;
  std::filesystem::path ready = root.Path() / "ready";
  HelperProcess holder(u"mutex release TlmKernelHandover " + Quoted(ready));
  ASSERT_TRUE(holder.Started());
  ASSERT_EQ(WaitForReport(ready).size(), 2u);
  // The mutex exists only in the helper so far; OpenMutexW finds it there.
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"Local\\TlmKernelHandover");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(holder.ExitCode(), 0u);
  CloseHandle(mutex);
  // With no process holding it open, the mutex is gone, even though its lock file stays.
  SetLastError(0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"TlmKernelHandover"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Mutex, ProcessThatExitsOwningItAbandonsIt) {
  TempRoot root;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"TlmKernelExit");
  std::filesystem::path ready = root.Path() / "ready";
  HelperProcess holder(u"mutex exit TlmKernelExit " + Quoted(ready));
  ASSERT_TRUE(holder.Started());
  EXPECT_EQ(holder.ExitCode(), 0u);
  EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_ABANDONED);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  // A new mutex of the same name after every handle closed starts clean.
  HANDLE fresh = CreateMutexW(nullptr, FALSE, u"TlmKernelExit");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_OBJECT_0);
  ReleaseMutex(fresh);
  CloseHandle(fresh);
}
