// Tests of the per-thread caches: hits, misses and replacement, the eviction rules of the
// limited cache, name-space separation, and clean-up of every cache at thread end.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "AttributeBytesValue.h"
#include "GenericCache.h"
#include "GlobalCaches.h"
#include "UtilitiesDllPerThreadStorage.h"

namespace {

AttributeBytesIndexedList ListWith(LONG feature) {
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesIntegerValue(feature)));
  return list;
}

GenericCacheSettings Limited(std::uint32_t capacity, std::uint32_t eviction) {
  GenericCacheSettings settings;
  settings.limitEnabled = true;
  settings.capacity = capacity;
  settings.evictionCount = eviction;
  return settings;
}

// Fills all four caches of the calling thread.
void FillEveryCache() {
  GlobalCaches::XDevmodePropertyList properties;
  properties.emplace_back(new GlobalCaches::XDevmodeProperty(7, SharedPtr<ByteBuffer>(new ByteBuffer(3, 0xAB))));
  GlobalCaches::AddXDevmodePropertyBagCacheEntry(1, properties);
  GlobalCaches::AddXDevmodeAttributeBytesIndexedListCacheEntry(u"", AttributeBytesNameSpacesId(1), 2, ListWith(2));
  GlobalCaches::AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(3, ListWith(3));
  GlobalCaches::AddPCLHalftonesCacheEntry(u"pattern", GlobalCaches::PCLHalftone(tagSIZE{8, 8}, ByteBuffer(8, 1)));
}

}  // namespace

TEST(GenericCache, AddLookupAndReplaceWithoutAdvancingTheTick) {
  GenericCache<unsigned long, std::string> cache;
  std::string out;
  EXPECT_FALSE(cache.Lookup(1, out));
  cache.Add(1, "one");
  EXPECT_EQ(cache.GetTick(), 1);
  cache.Add(1, "uno");
  EXPECT_EQ(cache.GetTick(), 1);
  ASSERT_TRUE(cache.Lookup(1, out));
  EXPECT_EQ(out, "uno");
  EXPECT_EQ(cache.GetStats(1)->hits, 2u) << "with the defaults (capacity = eviction count) uses are counted";
}

TEST(GenericCache, LimitedCacheEvictsTheLowestScoreAndSparesTheNewEntry) {
  GenericCache<char, int> cache(Limited(3, 1));
  cache.Add('A', 1);
  cache.Add('B', 2);
  cache.Add('C', 3);
  int out = 0;
  EXPECT_TRUE(cache.Lookup('A', out));
  EXPECT_TRUE(cache.Lookup('A', out));
  cache.Add('D', 4);
  EXPECT_EQ(cache.Size(), 3u);
  EXPECT_FALSE(cache.Contains('B'));
  EXPECT_TRUE(cache.Contains('A'));
  EXPECT_TRUE(cache.Contains('C'));
  EXPECT_TRUE(cache.Contains('D'));
}

TEST(GenericCache, CapacityEqualToEvictionCountKeepsOnlyTheNewKeyAndCapacityZeroDisables) {
  GenericCache<int, int> full(Limited(2, 2));
  full.Add(1, 1);
  full.Add(2, 2);
  full.Add(3, 3);
  EXPECT_EQ(full.Size(), 1u);
  EXPECT_TRUE(full.Contains(3));

  GenericCache<int, int> disabled(Limited(0, 0));
  disabled.Add(1, 1);
  int out = 0;
  EXPECT_EQ(disabled.Size(), 0u);
  EXPECT_FALSE(disabled.Lookup(1, out));
}

TEST(GlobalCaches, EntriesAreSeenOnTheirOwnThreadOnly) {
  AttributeBytesIndexedList out;
  EXPECT_FALSE(GlobalCaches::CheckDeviceSettingsManagerAttributeBytesIndexedListCache(0x1234, out));
  GlobalCaches::AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(0x1234, ListWith(5));
  ASSERT_TRUE(GlobalCaches::CheckDeviceSettingsManagerAttributeBytesIndexedListCache(0x1234, out));
  EXPECT_EQ(out.GetIntegerValue(AttributeBytesFeatureId(5), nullptr), 5);

  bool seenElsewhere = true;
  std::thread([&] {
    AttributeBytesIndexedList other;
    seenElsewhere = GlobalCaches::CheckDeviceSettingsManagerAttributeBytesIndexedListCache(0x1234, other);
  }).join();
  EXPECT_FALSE(seenElsewhere);
}

TEST(GlobalCaches, NameSpacesKeepSeparateCachesAndTheOtherKindsRoundTrip) {
  GlobalCaches::AddXDevmodeAttributeBytesIndexedListCacheEntry(u"unused", AttributeBytesNameSpacesId(1), 99, ListWith(1));
  AttributeBytesIndexedList out;
  EXPECT_TRUE(GlobalCaches::CheckXDevmodeAttributeBytesIndexedListCache(AttributeBytesNameSpacesId(1), 99, out));
  EXPECT_FALSE(GlobalCaches::CheckXDevmodeAttributeBytesIndexedListCache(AttributeBytesNameSpacesId(2), 99, out));

  FillEveryCache();
  GlobalCaches::XDevmodePropertyList const* properties = GlobalCaches::CheckXDevmodePropertyBagCache(1);
  ASSERT_NE(properties, nullptr);
  ASSERT_EQ(properties->size(), 1u);
  EXPECT_EQ((*properties)[0]->first, 7);
  EXPECT_EQ(GlobalCaches::CheckXDevmodePropertyBagCache(2), nullptr);
  GlobalCaches::PCLHalftone halftone;
  ASSERT_TRUE(GlobalCaches::CheckPCLHalftonesCache(u"pattern", halftone));
  EXPECT_EQ(halftone.first.cx, 8);
  EXPECT_EQ(halftone.second.size(), 8u);
  EXPECT_FALSE(GlobalCaches::CheckPCLHalftonesCache(u"Pattern", halftone));
}

// The caches outlive the plug-in that fills them (the plug-in unloads and loads again within one
// process): a property list is kept as the cache's own copy, made here, never as records shared
// with the caller, whose release code may be gone by the time the cache lets go.
TEST(GlobalCaches, APropertyListIsKeptAsTheCachesOwnCopy) {
  GlobalCaches::XDevmodePropertyList properties;
  properties.emplace_back(new GlobalCaches::XDevmodeProperty(9, SharedPtr<ByteBuffer>(new ByteBuffer(2, 0x11))));
  GlobalCaches::AddXDevmodePropertyBagCacheEntry(41, properties);
  GlobalCaches::XDevmodePropertyList const* cached = GlobalCaches::CheckXDevmodePropertyBagCache(41);
  ASSERT_NE(cached, nullptr);
  ASSERT_EQ(cached->size(), 1u);
  EXPECT_NE((*cached)[0].Get(), properties[0].Get());
  EXPECT_NE((*cached)[0]->second.Get(), properties[0]->second.Get());
  EXPECT_EQ((*cached)[0]->first, 9);
  EXPECT_EQ(*(*cached)[0]->second.Get(), ByteBuffer(2, 0x11));
  // The caller's records change and go; the cache's stay as they were.
  (*properties[0]->second.Get())[0] = 0x22;
  properties.clear();
  EXPECT_EQ(*(*cached)[0]->second.Get(), ByteBuffer(2, 0x11));
}

// The attribute-byte lists are kept as the caches' own copies too: the caller's records, made by
// a library that may unload before the thread ends, are never shared with the cache.
TEST(GlobalCaches, AnAttributeByteListIsKeptAsTheCachesOwnCopy) {
  // A list that shows its shared records.
  struct Shown : AttributeBytesIndexedList {
    using AttributeBytesIndexedList::GetNextAttributeBytesSharedPtr;
  };
  auto firstRecord = [](Shown const& list) {
    std::unique_ptr<AttributeBytesListIterator> at = list.GetIterator();
    return list.GetNextAttributeBytesSharedPtr(*at);
  };
  struct Case {
    char const* cache;
    void (*add)(AttributeBytesIndexedList const&);
    bool (*lookup)(AttributeBytesIndexedList&);
  } const cases[] = {
      {"indexed lists",
       [](AttributeBytesIndexedList const& l) {
         GlobalCaches::AddXDevmodeAttributeBytesIndexedListCacheEntry(u"", AttributeBytesNameSpacesId(1), 51, l);
       },
       [](AttributeBytesIndexedList& l) {
         return GlobalCaches::CheckXDevmodeAttributeBytesIndexedListCache(AttributeBytesNameSpacesId(1), 51, l);
       }},
      {"device settings", [](AttributeBytesIndexedList const& l) {
         GlobalCaches::AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(52, l);
       },
       [](AttributeBytesIndexedList& l) { return GlobalCaches::CheckDeviceSettingsManagerAttributeBytesIndexedListCache(52, l); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.cache);
    Shown given;
    given.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(5), AttributeBytesIntegerValue(5)));
    c.add(given);
    Shown found;
    ASSERT_TRUE(c.lookup(found));
    ASSERT_EQ(found.GetNumberOfAttributeBytes(), 1u);
    EXPECT_NE(firstRecord(found).Get(), firstRecord(given).Get());
    EXPECT_TRUE(*firstRecord(found).Get() == *firstRecord(given).Get());
  }
}

TEST(GlobalCaches, EveryCacheGoesWithItsThread) {
  const std::size_t before = UtilitiesDllPerThreadStorage::GetAllocatedObjectCount();
  for (int i = 0; i < 3; ++i) {
    std::thread([] {
      FillEveryCache();
      EXPECT_NE(GlobalCaches::CheckXDevmodePropertyBagCache(1), nullptr);
    }).join();
  }
  // The leak checker of the sanitizer build reports any cache that outlived its thread.
  EXPECT_EQ(UtilitiesDllPerThreadStorage::GetAllocatedObjectCount(), before);
}

// However many distinct DEVMODEs pass through a thread (a spooler's thread merges every user's),
// each per-thread cache keeps a bounded number of entries; an entry just added is found.
TEST(GlobalCaches, EveryCacheStaysBoundedHoweverManyDistinctEntriesPass) {
  std::thread([] {
    constexpr unsigned long kDistinct = 20000;
    GlobalCaches::XDevmodePropertyList properties;
    properties.emplace_back(new GlobalCaches::XDevmodeProperty(7, SharedPtr<ByteBuffer>(new ByteBuffer(16, 0xAB))));
    for (unsigned long crc = 1; crc <= kDistinct; ++crc) {
      GlobalCaches::AddXDevmodePropertyBagCacheEntry(crc, properties);
      GlobalCaches::AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(crc, ListWith(3));
      GlobalCaches::AddXDevmodeAttributeBytesIndexedListCacheEntry(u"", AttributeBytesNameSpacesId(1), crc, ListWith(2));
      // Name spaces come from the DEVMODE too: their number is bounded as well.
      GlobalCaches::AddXDevmodeAttributeBytesIndexedListCacheEntry(
          u"", AttributeBytesNameSpacesId(static_cast<LONG>(crc % 5000 + 2)), crc, ListWith(2));
      EXPECT_NE(GlobalCaches::CheckXDevmodePropertyBagCache(crc), nullptr);
    }
    auto* bags = static_cast<GlobalCaches::XDevmodePropertyBagCache*>(UtilitiesDllPerThreadStorage::GetXDevmodePropertyBagCache());
    auto* settings = static_cast<GlobalCaches::DeviceSettingsManagerCache*>(UtilitiesDllPerThreadStorage::GetDeviceSettingsManagerCache());
    auto* lists = static_cast<GlobalCaches::XDevmodeAttributeBytesIndexedListCache*>(
        UtilitiesDllPerThreadStorage::GetXDevmodeAttributeBytesIndexedListCache());
    EXPECT_LE(bags->Size(), 1024u);
    EXPECT_LE(settings->Size(), 1024u);
    EXPECT_LE(lists->GetNumberOfCaches(), 64u);
    MultipleCache::PerIdCache* one = lists->Find(AttributeBytesNameSpacesId(1));
    ASSERT_NE(one, nullptr);
    EXPECT_LE(one->Size(), 1024u);
    AttributeBytesIndexedList out;
    EXPECT_TRUE(GlobalCaches::CheckDeviceSettingsManagerAttributeBytesIndexedListCache(kDistinct, out));
  }).join();
}
