// Events and the wait functions: reset modes, names, wait-any order, wait-all, timeouts, errors.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"

using tlm::testing::TempRoot;

namespace {

// Unnamed events, closed at the end of a test.
struct Events {
  std::vector<HANDLE> handles;
  Events(int count, BOOL manualReset, BOOL initialState = FALSE) {
    for (int i = 0; i < count; ++i) handles.push_back(CreateEventW(nullptr, manualReset, initialState, nullptr));
  }
  ~Events() {
    for (HANDLE h : handles) CloseHandle(h);
  }
  HANDLE operator[](int i) const { return handles[i]; }
  DWORD Count() const { return static_cast<DWORD>(handles.size()); }
};

}  // namespace

TEST(Event, ManualResetStaysSetAutoResetReleasesOneWait) {
  TempRoot root;
  Events manual(1, TRUE), automatic(1, FALSE);
  EXPECT_EQ(WaitForSingleObject(manual[0], 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(manual[0]));
  EXPECT_EQ(WaitForSingleObject(manual[0], 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual[0], 0), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(manual[0]));
  EXPECT_EQ(WaitForSingleObject(manual[0], 0), WAIT_TIMEOUT);

  ASSERT_TRUE(SetEvent(automatic[0]));
  ASSERT_TRUE(SetEvent(automatic[0]));  // setting twice still releases one wait
  EXPECT_EQ(WaitForSingleObjectEx(automatic[0], 0, TRUE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic[0], 0), WAIT_TIMEOUT);

  Events initiallySet(1, FALSE, TRUE);
  EXPECT_EQ(WaitForSingleObject(initiallySet[0], 0), WAIT_OBJECT_0);
  HANDLE flags = CreateEventExW(nullptr, nullptr, CREATE_EVENT_MANUAL_RESET | CREATE_EVENT_INITIAL_SET, EVENT_ALL_ACCESS);
  EXPECT_EQ(WaitForSingleObject(flags, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(flags, 0), WAIT_OBJECT_0);
  CloseHandle(flags);
  EXPECT_EQ(CreateEventExW(nullptr, nullptr, 0x80, EVENT_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Event, SetFromAnotherThreadWakesAnInfiniteWait) {
  TempRoot root;
  Events event(1, FALSE);
  std::thread setter([&] {
    Sleep(30);
    SetEvent(event[0]);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event[0], INFINITE), WAIT_OBJECT_0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
  setter.join();
}

TEST(Event, NamedEventsAreSharedWithinTheProcess) {
  TempRoot root;
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"Local\\TlmKernelEvent");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateEventW(nullptr, FALSE, TRUE, u"TlmKernelEvent");  // "Local\" is the default
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(second, first);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);  // the existing event's state holds
  SetEvent(first);
  HANDLE opened = OpenEventW(SYNCHRONIZE, FALSE, u"TlmKernelEvent");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);

  struct Case {
    const char16_t* name;
    DWORD error;
  } failures[] = {
      {u"TlmKernelEvent2", ERROR_FILE_NOT_FOUND},  // no such event
      {u"tlmkernelevent", ERROR_FILE_NOT_FOUND},   // object names are compared with case
      {u"Global\\TlmKernelEvent", ERROR_FILE_NOT_FOUND},
      {u"Local\\a\\b", ERROR_PATH_NOT_FOUND},
      {u"", ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : failures) {
    SetLastError(0);
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, c.name), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // A name in use by a mutex is not an event's.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"TlmKernelShared");
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"TlmKernelShared"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  for (HANDLE h : {first, second, opened, mutex}) CloseHandle(h);
  // Once every handle is closed the name is free again.
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"TlmKernelEvent"), nullptr);
}

TEST(Wait, AnyAnswersTheFirstSignalledHandleInArgumentOrderAndTakesOnlyIt) {
  TempRoot root;
  Events events(4, FALSE);
  SetEvent(events[3]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(events.Count(), events.handles.data(), FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(events.Count(), events.handles.data(), FALSE, 0), WAIT_OBJECT_0 + 3);
  EXPECT_EQ(WaitForMultipleObjects(events.Count(), events.handles.data(), FALSE, 0), WAIT_TIMEOUT);

  // A handle given twice is fine for wait-any; the first position answers.
  HANDLE twice[] = {events[2], events[0], events[2]};
  SetEvent(events[2]);
  EXPECT_EQ(WaitForMultipleObjects(3, twice, FALSE, 0), WAIT_OBJECT_0);
}

TEST(Wait, AllTakesEveryObjectAtOnceOrNone) {
  TempRoot root;
  Events events(3, FALSE);
  SetEvent(events[0]);
  SetEvent(events[2]);
  EXPECT_EQ(WaitForMultipleObjects(events.Count(), events.handles.data(), TRUE, 20), WAIT_TIMEOUT);
  // The failed wait consumed nothing.
  EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(events[2], 0), WAIT_OBJECT_0);

  SetEvent(events[0]);
  SetEvent(events[2]);
  std::thread late([&] {
    Sleep(30);
    SetEvent(events[1]);
  });
  EXPECT_EQ(WaitForMultipleObjects(events.Count(), events.handles.data(), TRUE, 5000), WAIT_OBJECT_0);
  late.join();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(events[i], 0), WAIT_TIMEOUT) << i;
}

TEST(Wait, AllNeverHandsOutAnAutoResetEventTwice) {
  TempRoot root;
  // Two threads wait for all of {shared, own}; one SetEvent of `shared` may satisfy only one.
  Events shared(1, FALSE), own(2, TRUE, TRUE);
  std::atomic<int> satisfied{0};
  auto waiter = [&](int i) {
    HANDLE both[] = {shared[0], own[i]};
    if (WaitForMultipleObjects(2, both, TRUE, 300) == WAIT_OBJECT_0) ++satisfied;
  };
  std::thread a(waiter, 0), b(waiter, 1);
  Sleep(20);
  SetEvent(shared[0]);
  a.join();
  b.join();
  EXPECT_EQ(satisfied.load(), 1);
}

TEST(Wait, TimesOutAfterTheGivenTime) {
  TempRoot root;
  Events event(1, TRUE);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event[0], 60), WAIT_TIMEOUT);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(60));
  EXPECT_LT(waited, std::chrono::seconds(2));
}

TEST(Wait, BadArgumentsFail) {
  TempRoot root;
  Events events(2, TRUE);
  HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777770));
  std::vector<HANDLE> tooMany(65, events[0]);
  HANDLE duplicate[] = {events[0], events[1], events[0]};
  HANDLE withBad[] = {events[0], bogus};
  HANDLE none = nullptr;
  struct Case {
    const char* what;
    DWORD count;
    const HANDLE* handles;
    BOOL all;
    DWORD error;
  } cases[] = {
      {"closed handle", 1, &closed, FALSE, ERROR_INVALID_HANDLE},
      {"unknown handle", 2, withBad, FALSE, ERROR_INVALID_HANDLE},
      {"null handle", 1, &none, FALSE, ERROR_INVALID_HANDLE},
      {"no handles", 0, events.handles.data(), FALSE, ERROR_INVALID_PARAMETER},
      {"65 handles", 65, tooMany.data(), FALSE, ERROR_INVALID_PARAMETER},
      {"one object twice in wait-all", 3, duplicate, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(closed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ResetEvent(bogus));
  // A handle of another kind is no event.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  EXPECT_FALSE(SetEvent(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(mutex);
}

TEST(Wait, SixtyFourHandlesAreAllowed) {
  TempRoot root;
  Events events(64, TRUE);
  SetEvent(events[63]);
  EXPECT_EQ(WaitForMultipleObjects(64, events.handles.data(), FALSE, 0), WAIT_OBJECT_0 + 63);
  for (HANDLE h : events.handles) SetEvent(h);
  EXPECT_EQ(WaitForMultipleObjects(64, events.handles.data(), TRUE, 0), WAIT_OBJECT_0);
}
