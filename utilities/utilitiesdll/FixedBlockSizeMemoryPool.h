// FixedBlockSizeMemoryPool: a named pool of fixed-size blocks whose allocations are plain heap
// allocations, with its block list (MemoryPoolDescriptor) and dump texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tlmwin/types.h"

/// The block geometry, name and free-block list of one pool.
struct MemoryPoolDescriptor {
  void* m_pFreeBlockList;  ///< first free block; each free block's first word links the next
  WCHAR m_szName[64];      ///< at most 63 characters, zero-filled behind the terminator
  std::uint64_t m_ui64ObjectSize;
  std::uint64_t m_ui64BlockSize;       ///< the object size, at least 8 bytes
  std::uint64_t m_ui64BlocksPerChunk;  ///< as asked for, at least 2
};

/// A named pool for objects of one size.
class FixedBlockSizeMemoryPool {
 public:
  /// Sets up the pool and its block list; a name longer than 63 characters is cut.
  FixedBlockSizeMemoryPool(WCHAR const* name, std::uint64_t objectSize, std::uint64_t blocksPerChunk, bool flag);
  /// Hands free blocks left over to the process-wide store.
  ~FixedBlockSizeMemoryPool();

  FixedBlockSizeMemoryPool(FixedBlockSizeMemoryPool const&) = delete;
  FixedBlockSizeMemoryPool& operator=(FixedBlockSizeMemoryPool const&) = delete;

  /// A plain heap allocation of `size` bytes; the caller frees it with ::operator delete.
  void* AllocateFromPool(std::size_t size);

  /// "No statistics collected for " and the pool's name. Like every text of the pool: answers the
  /// characters needed with the terminator and copies the text only into a buffer that holds it.
  std::uint64_t GetStatisticsDisplayString(WCHAR* buffer, std::uint32_t size) const;
  /// The block list's line, a space and the statistics text; "Object is not initialized!" for a
  /// pool that is not alive. `flag` changes nothing.
  std::uint64_t GetDumpDisplayString(WCHAR* buffer, std::uint32_t size, bool flag) const;

  /// Sets up a block list in `storage` and answers it.
  static MemoryPoolDescriptor* InitializeBlock(MemoryPoolDescriptor* storage, WCHAR const* name,
                                               std::uint64_t objectSize, std::uint64_t blocksPerChunk);
  /// The block list's line ("MemoryPool-%s: %s New %ld-byte chunks of ..."), as the texts above.
  static std::uint64_t FormatDumpLine(MemoryPoolDescriptor const& descriptor, WCHAR* buffer, std::uint32_t count);

 private:
  static constexpr int kAlive = 89;
  static constexpr int kDestroyed = -77;

  int m_state;
  WCHAR m_szName[64];
  MemoryPoolDescriptor m_block;
  std::uint64_t m_ui64Allocations;
  std::uint64_t m_ui64Frees;
  bool m_bFlag;
};
