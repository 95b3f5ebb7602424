// The capability cache: touches, the clock, replacement of present keys, and eviction when bounded.
#include <gtest/gtest.h>

#include <cstdint>

#include "CacheEvictionScore.h"
#include "CapabilityCache.h"
#include "CapabilityFixture.h"
#include "FeatureIdWithContext.h"

namespace {

using namespace caps_fixture;

class CapabilityCacheTest : public ::testing::Test {
 protected:
  static CapabilityCache::SharedPath Key(LONG feature) {
    return CapabilityCache::SharedPath(new FeatureIdWithContext(Feat(feature)));
  }
  static FeatureIdWithContext Path(LONG feature) { return FeatureIdWithContext(Feat(feature)); }

  CapabilityFixture m_fixture;
  CapabilityCache m_cache{CXString(u"<IsSupported>"), 4, -1, -3};
};

TEST_F(CapabilityCacheTest, UnboundedCacheTouchesOnEveryUseAndKeepsEverything) {
  for (LONG feature : {kCopies, kMedia, kJobName, kCollate}) m_cache.Insert(Key(feature), true);
  EXPECT_EQ(m_cache.GetSize(), 4u);
  // A lookup by an equal path, not the same object.
  CapabilityCache::Entry* entry = m_cache.Find(Path(kMedia));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->created, 1u);
  EXPECT_EQ(entry->hits, 1u);
  EXPECT_EQ(entry->lastUse, 4u);
  m_cache.Find(Path(kMedia));
  EXPECT_EQ(entry->hits, 2u);
  EXPECT_EQ(m_cache.Find(Path(kMargin)), nullptr);

  // A present key: the value is replaced and the entry touched; the clock stays at 4.
  m_cache.Insert(Key(kCopies), false);
  CapabilityCache::Entry* copies = m_cache.Find(Path(kCopies));
  ASSERT_NE(copies, nullptr);
  EXPECT_FALSE(copies->value);
  EXPECT_EQ(copies->hits, 2u);
  m_cache.Insert(Key(kMargin), true);
  EXPECT_EQ(m_cache.Find(Path(kMargin))->created, 4u);
}

TEST_F(CapabilityCacheTest, ClearKeepsTheClock) {
  m_cache.Insert(Key(kCopies), true);
  m_cache.Insert(Key(kMedia), true);
  m_cache.Clear();
  EXPECT_TRUE(m_cache.IsEmpty());
  m_cache.Insert(Key(kCopies), true);
  EXPECT_EQ(m_cache.Find(Path(kCopies))->created, 2u);
}

TEST_F(CapabilityCacheTest, BoundedCacheDropsTheLowestScores) {
  struct Row {
    char const* what;
    std::uint32_t capacity;
    std::uint32_t dropCount;
    bool hitFirst;  // the first key is looked up before the third arrives
    std::vector<LONG> kept;
  };
  const Row rows[] = {
      // Scores at clock 2: the first 0 - 2 - 6 = -8, the second 0 - 1 - 3 = -4.
      {"the older idle entry goes", 2, 1, false, {kMedia, kJobName}},
      // The hit lifts the first to 4 - 2 - 0 = 2.
      {"a hit keeps an entry", 2, 1, true, {kCopies, kJobName}},
      {"capacity equal to the drop count keeps only the new entry", 2, 2, false, {kJobName}},
      {"capacity 0 keeps nothing", 0, 1, false, {}},
  };
  for (Row const& row : rows) {
    CapabilityCache cache(CXString(u"<Bounded>"), 4, -1, -3);
    cache.SetBounds(true, row.capacity, row.dropCount);
    cache.Insert(Key(kCopies), true);
    cache.Insert(Key(kMedia), true);
    if (row.hitFirst) cache.Find(Path(kCopies));
    cache.Insert(Key(kJobName), true);
    EXPECT_EQ(cache.GetSize(), row.kept.size()) << row.what;
    for (LONG feature : row.kept) EXPECT_NE(cache.Find(Path(feature)), nullptr) << row.what << " keeps " << feature;
  }
}

TEST_F(CapabilityCacheTest, BoundedCacheWithCapacityZeroFindsNothing) {
  m_cache.Insert(Key(kCopies), true);
  m_cache.SetBounds(true, 0, 0);
  EXPECT_EQ(m_cache.Find(Path(kCopies)), nullptr);
  m_cache.SetBounds(false, 0, 0);
  EXPECT_NE(m_cache.Find(Path(kCopies)), nullptr);
}

TEST_F(CapabilityCacheTest, EvictSparesTheGivenEntry) {
  m_cache.SetBounds(true, 10, 3);
  for (LONG feature : {kCopies, kMedia, kJobName}) m_cache.Insert(Key(feature), true);
  CapabilityCache::Entry const* spared = m_cache.Find(Path(kCopies));
  m_cache.Evict(3, spared);
  EXPECT_EQ(m_cache.GetSize(), 1u);
  EXPECT_NE(m_cache.Find(Path(kCopies)), nullptr);
  m_cache.Evict(0, nullptr);
  EXPECT_EQ(m_cache.GetSize(), 1u);
}

// Scores are summed in 32 bits and wrap, defined, as hit counts and the clock grow past the int
// range; both bounded caches of the model score alike.
TEST_F(CapabilityCacheTest, ScoresWrapInsteadOfOverflowing) {
  struct Row {
    std::uint32_t hits, age, idle;
    std::int32_t score;
  };
  Row const rows[] = {
      {0, 2, 6, -20},
      {1, 0, 0, 4},
      {0x20000000u, 0, 0, INT32_MIN},      // 4 * 2^29 wraps to the lowest score
      {0x7FFFFFFFu, 1, 1, -8},             // 4 * (2^31 - 1) - 1 - 3
      {0, 0xFFFFFFFFu, 0, 1},              // -1 * (2^32 - 1)
  };
  for (Row const& row : rows)
    EXPECT_EQ(CacheEvictionScore(4, -1, -3, row.hits, row.age, row.idle), row.score) << row.hits << " " << row.age;

  // An entry touched 2^31 - 1 times still scores and is evicted without overflow.
  m_cache.SetBounds(true, 2, 1);
  m_cache.Insert(Key(kCopies), true);
  m_cache.Find(Path(kCopies))->hits = 0x7FFFFFFFu;
  m_cache.Insert(Key(kMedia), true);
  m_cache.Find(Path(kMedia))->hits = 0x7FFFFFFFu;
  m_cache.Find(Path(kMedia));
  m_cache.Insert(Key(kJobName), true);
  EXPECT_EQ(m_cache.GetSize(), 2u);
  EXPECT_NE(m_cache.Find(Path(kJobName)), nullptr);
}

}  // namespace
