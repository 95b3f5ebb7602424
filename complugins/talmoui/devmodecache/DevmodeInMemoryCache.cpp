// The process's scored in-memory store of first-level merged DEVMODEs.
#include "DevmodeInMemoryCache.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "tlmwin/kernel.h"

namespace {

// Each registry path has its own store of entries by hash, plus the tick at which that store got
// its first entry. Lookups and inserts raise an entry's score, a full store evicts its lowest
// scores, and a clearing newer than the first-entry tick drops the store whole. One lock covers
// all stores.
std::u16string KeyOf(CXString const& path) { return std::u16string(static_cast<LPCWSTR>(path)); }

}  // namespace

DevmodeInMemoryCache& DevmodeInMemoryCache::GetInstance() {
  // A function-local object: made once under the language's own creation lock.
  static DevmodeInMemoryCache instance;
  return instance;
}

bool DevmodeInMemoryCache::Lookup(CXString const& path, std::uint32_t hash, ByteBuffer& bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  auto store = stores_.find(KeyOf(path));
  if (store == stores_.end()) return false;
  auto entry = store->second.entries.find(hash);
  if (entry == store->second.entries.end()) return false;
  // The clock moves only when a new hash is inserted, so age and idle time are counted in
  // insertions, not in seconds.
  entry->second.lastUse = store->second.clock;
  ++entry->second.hits;
  bytes = entry->second.bytes;
  return true;
}

bool DevmodeInMemoryCache::DropIfStale(CXString const& path, std::uint32_t clearedTick) {
  std::lock_guard<std::mutex> guard(lock_);
  auto tick = firstEntryTicks_.find(KeyOf(path));
  if (tick == firstEntryTicks_.end() || tick->second >= clearedTick) return false;
  // The store goes first because its key is borrowed from the tick's own map node, which the next
  // line destroys.
  stores_.erase(tick->first);
  firstEntryTicks_.erase(tick);
  return true;
}

void DevmodeInMemoryCache::Drop(CXString const& path) {
  std::lock_guard<std::mutex> guard(lock_);
  stores_.erase(KeyOf(path));
  firstEntryTicks_.erase(KeyOf(path));
}

void DevmodeInMemoryCache::Insert(CXString const& path, std::uint32_t hash, ByteBuffer const& bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  std::u16string key = KeyOf(path);
  ScoredStore& store = stores_[key];
  auto found = store.entries.find(hash);
  if (found != store.entries.end()) {
    found->second.bytes = bytes;
    found->second.lastUse = store.clock;
    ++found->second.hits;
  } else {
    store.entries[hash] = Entry{bytes, store.clock, store.clock, 0};
    // The 101st entry triggers the eviction of 20, which leaves 81. The new hash is passed along
    // so that it survives.
    if (store.entries.size() > kCapacity) store.Evict(hash);
    ++store.clock;
  }
  // emplace leaves an existing tick alone, so a store is judged by its oldest insertion until it
  // is dropped.
  firstEntryTicks_.emplace(key, ::GetTickCount());
}

std::size_t DevmodeInMemoryCache::CountOf(CXString const& path) {
  std::lock_guard<std::mutex> guard(lock_);
  auto store = stores_.find(KeyOf(path));
  return store == stores_.end() ? 0 : store->second.entries.size();
}

// Removes the batch of lowest scores, never `keep`; equal scores leave in ascending hash order.
void DevmodeInMemoryCache::ScoredStore::Evict(std::uint32_t keep) {
  std::vector<std::pair<std::int64_t, std::uint32_t>> ranked;
  ranked.reserve(entries.size());
  for (auto const& [hash, entry] : entries)
    if (hash != keep) ranked.emplace_back(Score(entry), hash);
  std::size_t count = std::min(kEvictionBatch, ranked.size());
  // Only the lowest scores need sorting. An entry with 5 hits, created 90 and last used 10
  // insertions ago, scores 20 - 90 - 30 = -100.
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(count), ranked.end());
  for (std::size_t i = 0; i < count; ++i) entries.erase(ranked[i].second);
}
