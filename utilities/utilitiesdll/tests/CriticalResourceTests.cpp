// Tests of CriticalResource and OwnedCriticalResource: re-entrancy, exclusion across threads,
// release on exceptions and the contention report.
#include "CriticalResource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/ui.h"

namespace {

using namespace std::chrono_literals;

// Whether another thread can take the lock within a second.
bool FreeForOtherThreads(CriticalResource& resource) {
  auto taken = std::async(std::launch::async, [&resource] { OwnedCriticalResource owner(resource, __FILE__, __LINE__); });
  return taken.wait_for(1s) == std::future_status::ready;
}

TEST(CriticalResource, NestedScopesOnOneThreadDoNotBlock) {
  CriticalResource resource(u"Nested");
  {
    OwnedCriticalResource outer(resource, __FILE__, __LINE__, false);
    volatile CriticalResource& asVolatile = resource;
    OwnedCriticalResource inner(asVolatile, u"wide source", 2, false);
    resource.acquireOwnership(false);
    resource.releaseOwnership();
  }
  EXPECT_TRUE(FreeForOtherThreads(resource));
}

TEST(CriticalResource, ExcludesOtherThreads) {
  CriticalResource resource(u"Counter");
  long counter = 0;  // plain: only the lock keeps the increments whole
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        OwnedCriticalResource owner(resource, __FILE__, __LINE__);
        ++counter;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 80000);

  std::atomic<bool> entered{false};
  std::thread waiter;
  {
    OwnedCriticalResource owner(resource, __FILE__, __LINE__);
    waiter = std::thread([&] {
      OwnedCriticalResource other(resource, __FILE__, __LINE__);
      entered = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(entered);
  }
  waiter.join();
  EXPECT_TRUE(entered);
}

TEST(CriticalResource, AnExceptionLeavesTheLockFree) {
  CriticalResource resource(u"Throwing");
  try {
    OwnedCriticalResource owner(resource, __FILE__, __LINE__);
    OwnedCriticalResource again(resource, __FILE__, __LINE__);
    throw std::runtime_error("inside");
  } catch (std::runtime_error const&) {
  }
  EXPECT_TRUE(FreeForOtherThreads(resource));
}

class CriticalResourceContention : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root_;
  tlm::platform::ScopedRecordingMessageBoxHost host_;
};

TEST_F(CriticalResourceContention, ReportedOnceWhenAnotherThreadHoldsTheLock) {
  CriticalResource resource(u"Reported");
  { OwnedCriticalResource free(resource, __FILE__, __LINE__, true); }
  EXPECT_TRUE(host_->Calls().empty());  // no contention, no box

  std::atomic<bool> entered{false};
  std::thread contender;
  {
    OwnedCriticalResource owner(resource, __FILE__, __LINE__);
    contender = std::thread([&] {
      OwnedCriticalResource other(resource, __FILE__, __LINE__, true);
      entered = true;
    });
    for (int i = 0; i < 500 && host_->Calls().empty(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(entered);  // after the box the contender waits for the lock
  }
  contender.join();
  EXPECT_TRUE(entered);
  const auto calls = host_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].text.find(u"Thread contention encountered for this resource. Just an FYI."), std::u16string::npos);
  EXPECT_EQ(calls[0].caption.rfind(u"CriticalResource.", 0), 0u);
}

}  // namespace
