// Critical sections, interlocked operations, TLS slots, thread-exit callbacks and threads.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"

using tlm::testing::TempRoot;

namespace {

// Whether another thread can enter the section right now.
bool OtherThreadCanEnter(CRITICAL_SECTION& section) {
  BOOL entered = FALSE;
  std::thread([&] {
    entered = TryEnterCriticalSection(&section);
    if (entered) LeaveCriticalSection(&section);
  }).join();
  return entered;
}

}  // namespace

TEST(CriticalSection, IsReentrantAndHeldUntilLeftAsOftenAsEntered) {
  TempRoot root;
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));  // the owner may enter again without waiting
  for (int left = 0; left < 3; ++left) {
    EXPECT_FALSE(OtherThreadCanEnter(section)) << "after leaving " << left << " of 3 times";
    LeaveCriticalSection(&section);
  }
  EXPECT_TRUE(OtherThreadCanEnter(section));
  DeleteCriticalSection(&section);
}

TEST(CriticalSection, ExcludesOtherThreads) {
  TempRoot root;
  CRITICAL_SECTION section;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 4000));
  long counter = 0;  // plain, so that a lock that lets two threads in loses counts
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&section);
        long seen = counter;
        if (i % 1000 == 0) std::this_thread::yield();
        counter = seen + 1;
        LeaveCriticalSection(&section);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&section);
  EXPECT_EQ(section.Lock, nullptr);
}

TEST(Interlocked, AnswersOldOrNewValuesAsWindowsDoes) {
  TempRoot root;
  LONG volatile value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&value, -4), 9);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 4), 5);  // no match: unchanged
  EXPECT_EQ(value, 5);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 5), 5);
  EXPECT_EQ(value, 1);

  LONGLONG volatile big = 0x100000000LL;
  EXPECT_EQ(InterlockedIncrement64(&big), 0x100000001LL);
  EXPECT_EQ(InterlockedExchangeAdd64(&big, 0x100000000LL), 0x100000001LL);
  EXPECT_EQ(InterlockedCompareExchange64(&big, 7, 0x200000001LL), 0x200000001LL);
  EXPECT_EQ(InterlockedExchange64(&big, 3), 7);
  EXPECT_EQ(InterlockedDecrement64(&big), 2);

  int a = 0, b = 0;
  PVOID volatile pointer = &a;
  EXPECT_EQ(InterlockedExchangePointer(&pointer, &b), &a);
  EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &a, &a), &b);  // no match
  EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &a, &b), &b);
  EXPECT_EQ(pointer, &a);
}

TEST(Interlocked, EveryIncrementUnderContentionAnswersAUniqueValue) {
  TempRoot root;
  constexpr int kThreads = 8, kEach = 20000;
  LONG volatile counter = 0;
  LONGLONG volatile total = 0;
  std::vector<std::vector<LONG>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        seen[t].push_back(InterlockedIncrement(&counter));
        InterlockedExchangeAdd64(&total, 3);
        // A compare-exchange loop adding 1 must not lose updates either.
        LONGLONG old;
        do old = InterlockedCompareExchange64(&total, 0, 0);  // an atomic read
        while (InterlockedCompareExchange64(&total, old + 1, old) != old);
      }
    });
  for (auto& t : threads) t.join();
  std::set<LONG> values;
  for (const auto& list : seen) values.insert(list.begin(), list.end());
  EXPECT_EQ(counter, kThreads * kEach);
  EXPECT_EQ(values.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(*values.begin(), 1);
  EXPECT_EQ(*values.rbegin(), kThreads * kEach);
  EXPECT_EQ(total, 4LL * kThreads * kEach);
}

TEST(Tls, ValuesArePerThreadAndFreeingClearsThemEverywhere) {
  TempRoot root;
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int mine = 1, theirs = 2;
  ASSERT_TRUE(TlsSetValue(slot, &mine));
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(TlsGetValue(slot), &mine);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));  // Windows clears it on success

  void* seenFirst = &mine;
  std::thread([&] {
    seenFirst = TlsGetValue(slot);  // a new thread starts with null
    TlsSetValue(slot, &theirs);
  }).join();
  EXPECT_EQ(seenFirst, nullptr);
  EXPECT_EQ(TlsGetValue(slot), &mine);

  ASSERT_TRUE(TlsFree(slot));
  DWORD again = TlsAlloc();
  if (again == slot) {
    EXPECT_EQ(TlsGetValue(again), nullptr);  // the old value went with the free
  }
  TlsFree(again);

  struct Case {
    DWORD index;
  } bad[] = {{slot}, {1088}, {TLS_OUT_OF_INDEXES}};
  for (const auto& c : bad) {
    if (c.index == again) continue;
    SetLastError(0);
    EXPECT_EQ(TlsGetValue(c.index), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.index;
    EXPECT_FALSE(TlsSetValue(c.index, &mine)) << c.index;
    EXPECT_FALSE(TlsFree(c.index)) << c.index;
  }
}

TEST(Tls, OffersAsManySlotsAsWindowsThenRunsOut) {
  TempRoot root;
  std::vector<DWORD> slots;
  for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;) slots.push_back(slot);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_GE(slots.size(), 1088u - 8u);  // a few may be in use by other tests of this process
  ASSERT_TRUE(TlsSetValue(slots.back(), &slots));
  EXPECT_EQ(TlsGetValue(slots.back()), &slots);
  for (DWORD slot : slots) EXPECT_TRUE(TlsFree(slot));
}

namespace {

// A library's per-thread clean-up: counts the calls and what the exiting thread still had in TLS.
struct DetachProbe {
  DWORD slot = TlsAlloc();
  std::atomic<int> calls{0};
  std::atomic<int> valuesSeen{0};
  static void OnDetach(void* owner) {
    auto* probe = static_cast<DetachProbe*>(owner);
    ++probe->calls;
    if (TlsGetValue(probe->slot) == probe) ++probe->valuesSeen;
  }
  ~DetachProbe() { TlsFree(slot); }
};

DWORD WINAPI TouchTls(LPVOID parameter) {
  auto* probe = static_cast<DetachProbe*>(parameter);
  TlsSetValue(probe->slot, probe);
  return 0;
}

void* TouchTlsPthread(void* parameter) {
  TouchTls(parameter);
  return nullptr;
}

}  // namespace

TEST(ThreadDetach, RunsOnExitOfEveryKindOfThreadAndNeverAfterUnregistering) {
  TempRoot root;
  DetachProbe probe;
  tlm::platform::RegisterThreadDetach(&probe, DetachProbe::OnDetach);

  std::thread(TouchTls, &probe).join();
  pthread_t raw;
  ASSERT_EQ(pthread_create(&raw, nullptr, TouchTlsPthread, &probe), 0);
  pthread_join(raw, nullptr);
  HANDLE ours = CreateThread(nullptr, 0, TouchTls, &probe, 0, nullptr);
  ASSERT_NE(ours, nullptr);
  ASSERT_EQ(WaitForSingleObject(ours, 5000), WAIT_OBJECT_0);
  CloseHandle(ours);
  EXPECT_EQ(probe.calls.load(), 3);
  EXPECT_EQ(probe.valuesSeen.load(), 3);  // the callback still sees the thread's TLS values

  tlm::platform::UnregisterThreadDetach(&probe);
  std::thread(TouchTls, &probe).join();
  EXPECT_EQ(probe.calls.load(), 3);
}

TEST(ThreadDetach, ThreadHandleIsSignalledOnlyAfterTheCallbacksRan) {
  TempRoot root;
  static std::atomic<bool> finished;
  finished = false;
  tlm::platform::ThreadDetachRegistration registration(&finished, [](void*) {
    Sleep(50);
    finished = true;
  });
  DetachProbe probe;
  HANDLE thread = CreateThread(nullptr, 0, TouchTls, &probe, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(finished.load());
  CloseHandle(thread);
}

namespace {

struct Gate {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> seenId{0};
  std::atomic<bool> ran{false};
  ~Gate() { CloseHandle(go); }
};

DWORD WINAPI WaitAtGate(LPVOID parameter) {
  auto* gate = static_cast<Gate*>(parameter);
  gate->seenId = GetCurrentThreadId();
  gate->ran = true;
  WaitForSingleObject(gate->go, INFINITE);
  return 1234;
}

}  // namespace

TEST(Thread, ExitCodeIsStillActiveUntilTheThreadReturns) {
  TempRoot root;
  Gate gate;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 64 * 1024, WaitAtGate, &gate, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(GetThreadId(thread), id);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
  SetEvent(gate.go);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(gate.seenId.load(), id);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 1234u);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
  CloseHandle(thread);
}

TEST(Thread, SuspendedThreadRunsOnlyAfterResume) {
  TempRoot root;
  Gate gate;
  SetEvent(gate.go);
  HANDLE thread = CreateThread(nullptr, 0, WaitAtGate, &gate, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  Sleep(30);
  EXPECT_FALSE(gate.ran.load());
  EXPECT_EQ(ResumeThread(thread), 1u);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(gate.ran.load());
  EXPECT_EQ(ResumeThread(thread), 0u);
  CloseHandle(thread);
  EXPECT_EQ(ResumeThread(thread), static_cast<DWORD>(-1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Thread, PriorityIsAcceptedAndRemembered) {
  TempRoot root;
  Gate gate;
  HANDLE thread = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr);
  for (HANDLE target : {thread, GetCurrentThread()}) {
    EXPECT_EQ(GetThreadPriority(target), THREAD_PRIORITY_NORMAL);
    for (int priority : {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_ABOVE_NORMAL,
                         THREAD_PRIORITY_TIME_CRITICAL}) {
      EXPECT_TRUE(SetThreadPriority(target, priority));
      EXPECT_EQ(GetThreadPriority(target), priority);
    }
    EXPECT_FALSE(SetThreadPriority(target, 3));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(SetThreadPriority(target, THREAD_PRIORITY_NORMAL));
  }
  SetEvent(gate.go);
  WaitForSingleObject(thread, 5000);
  CloseHandle(thread);
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_ERROR_RETURN);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Thread, IdsAndPseudoHandles) {
  TempRoot root;
  EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)));
  EXPECT_EQ(GetCurrentThread(), reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)));
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  EXPECT_EQ(GetProcessId(GetCurrentProcess()), static_cast<DWORD>(getpid()));
  EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 10), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SwitchToThread());
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
