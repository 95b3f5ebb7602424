// Tests of the per-thread storage: one object per thread made on first request, freed when the
// thread ends (threads of CreateThread and of std::thread) and at unload, the thread-local slot,
// and the per-thread fallback stacks after unload.
#include <atomic>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BasicExecutionContext.h"
#include "ExceptionClasses.h"
#include "ExecutionContextLifetime.h"
#include "LibraryAttach.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"

namespace {

using Storage = UtilitiesDllPerThreadStorage;

std::unique_ptr<ExecutionContextBase> NewContext(LPCWSTR function) {
  return std::make_unique<BasicExecutionContext>(ECIE_THREAD_DEVICE_STATUS_UPDATE, CXString(u"Worker.cpp"),
                                                 CXString(function), 1, false, CXString(u"status"));
}

// Uses the library the way a traced thread procedure does: its object, its stack, a context.
void TracedWork() {
  ExecutionContextLifetime lifetime(NewContext(u"Worker::Run"));
  ASSERT_EQ(Storage::GetExecutionContextStack().GetDepth(), 1);
}

TEST(PerThreadStorage, OneObjectPerThreadAndTheSameOnEveryRequest) {
  Storage& first = Storage::GetUtilitiesDllPerThreadStorageObject();
  EXPECT_EQ(&first, &Storage::GetUtilitiesDllPerThreadStorageObject());
  EXPECT_EQ(&Storage::GetExecutionContextStack(), &Storage::GetExecutionContextStack());
  EXPECT_NE(GetUtilitiesDllTlsData(), static_cast<unsigned long>(TLS_OUT_OF_INDEXES));
  EXPECT_EQ(TlsGetValue(GetUtilitiesDllTlsData()), &first);
  EXPECT_NE(GetUtilitiesDllModuleHandle(), nullptr);
}

TEST(PerThreadStorage, ThreadThatNeverUsedTheLibraryChangesNothing) {
  std::size_t before = Storage::GetAllocatedObjectCount();
  std::thread([] { EXPECT_EQ(TlsGetValue(GetUtilitiesDllTlsData()), nullptr); }).join();
  EXPECT_EQ(Storage::GetAllocatedObjectCount(), before);
}

TEST(PerThreadStorage, TwoThreadsAtOnceGetTwoObjects) {
  std::size_t before = Storage::GetAllocatedObjectCount();
  std::barrier<> created(3), release(3);
  Storage* objects[2] = {};
  void* slots[2] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&, i] {
      objects[i] = &Storage::GetUtilitiesDllPerThreadStorageObject();
      slots[i] = TlsGetValue(GetUtilitiesDllTlsData());
      created.arrive_and_wait();
      release.arrive_and_wait();
    });
  }
  created.arrive_and_wait();
  EXPECT_EQ(Storage::GetAllocatedObjectCount(), before + 2);
  release.arrive_and_wait();
  for (auto& t : threads) t.join();
  EXPECT_NE(objects[0], objects[1]);
  EXPECT_EQ(slots[0], objects[0]);
  EXPECT_EQ(slots[1], objects[1]);
  EXPECT_EQ(Storage::GetAllocatedObjectCount(), before);  // both freed as their threads ended
}

DWORD WINAPI ThreadProcedure(LPVOID) {
  try {
    TracedWork();
  } catch (...) {
    return 1;
  }
  return 0;
}

TEST(PerThreadStorage, ThreadEndFreesTheObjectOfCreateThreadAndStdThreads) {
  std::size_t before = Storage::GetAllocatedObjectCount();
  HANDLE thread = CreateThread(nullptr, 0, &ThreadProcedure, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD exitCode = 99;
  EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  CloseHandle(thread);
  EXPECT_EQ(Storage::GetAllocatedObjectCount(), before);

  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back(TracedWork);
  for (auto& t : threads) t.join();
  EXPECT_EQ(Storage::GetAllocatedObjectCount(), before);
}

TEST(PerThreadStorage, ThreadCleanUpOfTheCallingThreadAndAgain) {
  std::thread([] {
    std::size_t before = Storage::GetAllocatedObjectCount();
    Storage::GetExecutionContextStack();
    EXPECT_EQ(Storage::GetAllocatedObjectCount(), before + 1);
    Storage::CleanUpDueToThreadDetach(false);
    EXPECT_EQ(TlsGetValue(GetUtilitiesDllTlsData()), nullptr);
    EXPECT_EQ(Storage::GetAllocatedObjectCount(), before);
    Storage::CleanUpDueToThreadDetach(true);  // nothing left: changes nothing
    EXPECT_EQ(Storage::GetAllocatedObjectCount(), before);
    EXPECT_EQ(UtilitiesDllEntryPoint(nullptr, 0x7FFF0002u, nullptr), TRUE);  // thread attach: nothing
  }).join();
}

// Asks for the thread's object while the thread is past its exit work (its slot can no longer be
// set): the object must be given back, not left in the list for good.
struct LateRequest {
  std::atomic<int>* outcome;
  ~LateRequest() {
    try {
      Storage::GetUtilitiesDllPerThreadStorageObject();
      *outcome = 1;
    } catch (ExceptionOutOfMemory const&) {
      *outcome = 2;
    } catch (...) {
      *outcome = 3;
    }
  }
};

TEST(PerThreadStorage, RequestAfterThreadExitWorkIsRefusedAndTheLibraryRecovers) {
  std::size_t before = Storage::GetAllocatedObjectCount();
  std::atomic<int> outcome{0};
  std::thread([&] {
    thread_local LateRequest late{&outcome};  // made first, so it goes after the platform's exit work
    (void)late;
    TlsGetValue(GetUtilitiesDllTlsData());  // arms the platform's per-thread record
  }).join();
  EXPECT_EQ(outcome.load(), 2);
  EXPECT_EQ(Storage::GetAllocatedObjectCount(), before);

  // Degraded now: traced functions get a fallback stack, until a thread's object is made again.
  std::thread([] {
    ExecutionContextStack* fallback = &Storage::GetExecutionContextStack();
    Storage::GetUtilitiesDllPerThreadStorageObject();
    ExecutionContextStack* own = &Storage::GetExecutionContextStack();
    EXPECT_NE(own, fallback);
    EXPECT_EQ(own, &Storage::GetExecutionContextStack());
  }).join();
  EXPECT_EQ(Storage::GetAllocatedObjectCount(), before);
}

// The library's unload, run from a thread that never had an object while two others keep
// theirs; the library is brought back up afterwards for the rest of the program.
TEST(PerThreadStorage, UnloadFreesEveryObjectAndLaterRequestsUseFallbackStacks) {
  Storage::GetExecutionContextStack();  // the main thread has one as well
  std::barrier<> created(3), unloaded(3);
  std::vector<std::thread> holders;
  for (int i = 0; i < 2; ++i) {
    holders.emplace_back([&] {
      // A context left on the stack: the unload must free it with the stack.
      Storage::GetExecutionContextStack().PushContext(ExecutionContextStack::ContextPointer(NewContext(u"Holder::Wait").release(), true));
      created.arrive_and_wait();
      unloaded.arrive_and_wait();  // from here on the thread must not use the library
    });
  }
  created.arrive_and_wait();
  ASSERT_GE(Storage::GetAllocatedObjectCount(), 3u);

  std::thread([] { Storage::CleanUpDueToProcessDetach(); }).join();
  EXPECT_EQ(Storage::GetAllocatedObjectCount(), 0u);
  EXPECT_EQ(GetUtilitiesDllTlsData(), static_cast<unsigned long>(TLS_OUT_OF_INDEXES));
  Storage::CleanUpDueToProcessDetach();  // a second unload finds nothing to do

  EXPECT_THROW(Storage::GetExecutionContextStack(), ExceptionAccessPriorToInitialization);
  EXPECT_THROW(Storage::GetUtilitiesDllPerThreadStorageObject(), ExceptionAccessPriorToInitialization);
  ExecutionContextStack& mainFallback = Storage::GetExecutionContextStack();
  EXPECT_EQ(mainFallback.GetDepth(), 0);

  // Each thread has a fallback of its own: contexts pushed on one never show on another.
  std::barrier<> pushed(2);
  ExecutionContextStack* seen[2] = {};
  int depths[2] = {};
  std::vector<std::thread> users;
  for (int i = 0; i < 2; ++i) {
    users.emplace_back([&, i] {
      ExecutionContextLifetime lifetime(NewContext(u"User::Run"));
      seen[i] = &Storage::GetExecutionContextStack();
      pushed.arrive_and_wait();
      depths[i] = Storage::GetExecutionContextStack().GetDepth();
    });
  }
  for (auto& t : users) t.join();
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[0], &mainFallback);
  EXPECT_EQ(depths[0], 1);
  EXPECT_EQ(depths[1], 1);
  EXPECT_EQ(mainFallback.GetDepth(), 0);
  EXPECT_EQ(Storage::GetAllocatedObjectCount(), 0u);

  unloaded.arrive_and_wait();
  for (auto& t : holders) t.join();  // their thread ends find no slot and leave everything alone

  Storage::InitializeDueToProcessAttach();
  EXPECT_NE(GetUtilitiesDllTlsData(), static_cast<unsigned long>(TLS_OUT_OF_INDEXES));
  EXPECT_EQ(Storage::GetExecutionContextStack().GetDepth(), 0);
  EXPECT_NE(&Storage::GetExecutionContextStack(), &mainFallback);
  EXPECT_EQ(Storage::GetAllocatedObjectCount(), 1u);
}

}  // namespace
