// DevmodeInMemoryCache: the process's scored store of first-level merged DEVMODEs, one store per
// first-level registry path, so that a repeated merge in one process reads no registry at all.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "ByteBuffer.h"
#include "CXString.h"

/// One object per process; every member takes the cache's lock, so any thread may call.
class DevmodeInMemoryCache {
 public:
  static constexpr std::size_t kCapacity = 100;
  static constexpr std::size_t kEvictionBatch = 20;

  /// The process's cache, made on first use.
  static DevmodeInMemoryCache& GetInstance();

  /// The bytes stored for `hash` below `path`; a hit counts as a use.
  bool Lookup(CXString const& path, std::uint32_t hash, ByteBuffer& bytes);
  /// Drops the store of `path` when it got its first entry before `clearedTick`; true then.
  bool DropIfStale(CXString const& path, std::uint32_t clearedTick);
  /// Drops every entry of `path`.
  void Drop(CXString const& path);
  /// Stores `bytes` for `hash`; past the capacity the lowest-scored entries leave.
  void Insert(CXString const& path, std::uint32_t hash, ByteBuffer const& bytes);
  /// Entries stored for `path` (for listings).
  std::size_t CountOf(CXString const& path);

  DevmodeInMemoryCache() = default;
  DevmodeInMemoryCache(DevmodeInMemoryCache const&) = delete;
  DevmodeInMemoryCache& operator=(DevmodeInMemoryCache const&) = delete;

 private:
  struct Entry {
    ByteBuffer bytes;
    std::int64_t created = 0;
    std::int64_t lastUse = 0;
    std::int64_t hits = 0;
  };
  /// Scores favour many hits and recent use: 4 x hits - age - 3 x idle time.
  struct ScoredStore {
    std::int64_t clock = 0;
    std::map<std::uint32_t, Entry> entries;
    std::int64_t Score(Entry const& entry) const {
      return 4 * entry.hits - (clock - entry.created) - 3 * (clock - entry.lastUse);
    }
    void Evict(std::uint32_t keep);
  };

  std::mutex lock_;
  std::map<std::u16string, ScoredStore> stores_;
  std::map<std::u16string, std::uint32_t> firstEntryTicks_;
};
