// Tests of ThreadSafeGenericCache: many threads adding and looking up at once keep exact counts,
// and every operation waits for the lock the owner gave it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CXString.h"
#include "CriticalResource.h"
#include "ThreadSafeGenericCache.h"

namespace {

struct TextLess {
  bool operator()(CXString const& a, CXString const& b) const { return a.Compare(b) < 0; }
};
using Cache = ThreadSafeGenericCache<CXString, std::uint64_t, TextLess>;

CXString Key(int n) {
  std::u16string text = u"Driver ";
  for (char c : std::to_string(n)) text.push_back(static_cast<char16_t>(c));
  return CXString(text.c_str());
}

constexpr int kThreads = 8;
constexpr int kRounds = 500;

}  // namespace

TEST(ThreadSafeGenericCache, ThreadsAddingAndLookingUpAtOnceKeepExactCounts) {
  CriticalResource lock(u"TestCache");
  Cache cache(u"TestCache", &lock);
  cache.Add(u"shared", 7);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        std::uint64_t value = 0;
        if (!cache.Lookup(u"shared", value) || value != 7) ++wrong;
        cache.Add(Key(t * kRounds + i), static_cast<std::uint64_t>(t));  // one new key per round
        cache.Add(Key(i), 1);                                             // keys every thread adds
      }
    });
  }
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(wrong.load(), 0);
  // Keys 0 .. kThreads * kRounds - 1, and "shared": each counted once by the tick.
  EXPECT_EQ(cache.Size(), static_cast<std::size_t>(kThreads * kRounds + 1));
  EXPECT_EQ(cache.GetTick(), kThreads * kRounds + 1);
  auto shared = cache.GetStats(u"shared");
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->hits, static_cast<std::uint32_t>(kThreads * kRounds)) << "no hit lost";
  EXPECT_FALSE(cache.GetStats(u"missing"));
}

TEST(ThreadSafeGenericCache, EveryOperationWaitsForTheOwnersLock) {
  CriticalResource lock(u"TestCache");
  Cache cache(u"TestCache", &lock);
  std::atomic<bool> added{false};
  std::thread adder;
  {
    OwnedCriticalResource held(lock, __FILE__, __LINE__);
    adder = std::thread([&] {
      cache.Add(u"late", 1);
      added = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(added.load()) << "the add went on while the owner held the lock";
    // The lock is re-entrant for its holder, as the owner's own calls need.
    std::uint64_t value = 0;
    EXPECT_FALSE(cache.Lookup(u"early", value));
  }
  adder.join();
  EXPECT_TRUE(added.load());
  std::uint64_t value = 0;
  EXPECT_TRUE(cache.Lookup(u"late", value));
  EXPECT_EQ(value, 1u);
}

TEST(ThreadSafeGenericCache, ReplacingAValueKeepsTheTickAndCountsAUse) {
  CriticalResource lock;
  Cache cache(u"TestCache", &lock);
  cache.Add(u"a", 1);
  cache.Add(u"a", 2);
  std::uint64_t value = 0;
  ASSERT_TRUE(cache.Lookup(u"a", value));
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(cache.GetTick(), 1);
  EXPECT_EQ(cache.GetStats(u"a")->hits, 2u);
}
