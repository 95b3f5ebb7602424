// FixedBlockSizeMemoryPool: pool set-up, dump texts and the process-wide store that takes over the
// free blocks of destroyed pools.
#include "FixedBlockSizeMemoryPool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "CXString.h"
#include "CriticalResource.h"
#include "TalmoUtilities.h"

namespace {

constexpr int kStoreAlive = 99;
constexpr int kStoreTornDown = -67;

// Block lists ordered by block size, then by blocks per chunk.
struct DescriptorOrder {
  bool operator()(MemoryPoolDescriptor const* a, MemoryPoolDescriptor const* b) const {
    if (a->m_ui64BlockSize != b->m_ui64BlockSize) return a->m_ui64BlockSize < b->m_ui64BlockSize;
    return a->m_ui64BlocksPerChunk < b->m_ui64BlocksPerChunk;
  }
};

// The store's state lives apart from it, so that pools destroyed after the store's tear-down
// can still read that it is gone.
constinit int g_storeState = 0;

// The free-block store of the process: raw chunks and the lists of free blocks handed over by
// destroyed pools, under one lock. Lists of equal geometry are all kept.
struct FreeBlockStore {
  FreeBlockStore() { g_storeState = kStoreAlive; }
  ~FreeBlockStore() {
    for (void* chunk : chunks) ::operator delete(chunk);
    for (MemoryPoolDescriptor* list : lists) delete list;
    g_storeState = kStoreTornDown;
    lists.clear();
  }

  CriticalResource lock{u"FixedBlockSizeMemoryPool"};
  std::vector<void*> chunks;
  std::multiset<MemoryPoolDescriptor*, DescriptorOrder> lists;
};

FreeBlockStore g_store;

// Copies a text into a caller's buffer when it holds the whole text; answers the characters
// needed with the terminator.
std::uint64_t CopyOut(CXString const& text, WCHAR* buffer, std::uint32_t count) {
  const std::uint64_t needed = static_cast<std::uint64_t>(text.GetLength()) + 1;
  if (buffer != nullptr && count >= needed && count <= 2147483647u)
    std::memcpy(buffer, static_cast<LPCWSTR>(text), needed * sizeof(WCHAR));
  return needed;
}

void CopyName(WCHAR (&target)[64], WCHAR const* name) {
  std::fill(std::begin(target), std::end(target), WCHAR(0));
  int i = 0;
  for (; name != nullptr && i < 64 && name[i] != 0; ++i) target[i] = name[i];
  if (i == 64) target[63] = 0;
}

CXString StatisticsText(WCHAR const* name) { return CXString(u"No statistics collected for ") + name; }

// The descriptor's line. "%ld" reads a 32-bit long, as the format's platform defines it, so each
// size is passed as one.
CXString DumpLine(MemoryPoolDescriptor const& descriptor) {
  return TalmoUtilities::formatString(
      u"MemoryPool-%s: %s New %ld-byte chunks of %ld blocks of %ld bytes for %ld-byte objects.", descriptor.m_szName,
      descriptor.m_pFreeBlockList ? u"Has free blocks." : u"Needs memory!",
      static_cast<LONG>(descriptor.m_ui64BlocksPerChunk * descriptor.m_ui64BlockSize),
      static_cast<LONG>(descriptor.m_ui64BlocksPerChunk), static_cast<LONG>(descriptor.m_ui64BlockSize),
      static_cast<LONG>(descriptor.m_ui64ObjectSize));
}

}  // namespace

FixedBlockSizeMemoryPool::FixedBlockSizeMemoryPool(WCHAR const* name, std::uint64_t objectSize,
                                                   std::uint64_t blocksPerChunk, bool flag)
    : m_state(kAlive), m_ui64Allocations(0), m_ui64Frees(0), m_bFlag(flag) {
  CopyName(m_szName, name);
  InitializeBlock(&m_block, name ? name : u"", objectSize, blocksPerChunk);
}

FixedBlockSizeMemoryPool::~FixedBlockSizeMemoryPool() {
  m_state = kDestroyed;
  if (g_storeState != kStoreAlive) return;
  OwnedCriticalResource owner(g_store.lock, __FILE__, __LINE__, false);
  if (m_block.m_pFreeBlockList == nullptr) return;
  try {
    auto* list = new MemoryPoolDescriptor;
    InitializeBlock(list, u"Unassigned/Available", m_block.m_ui64ObjectSize, m_block.m_ui64BlocksPerChunk);
    list->m_pFreeBlockList = m_block.m_pFreeBlockList;
    try {
      g_store.lists.insert(list);
    } catch (...) {
      delete list;
      throw;
    }
    m_block.m_pFreeBlockList = nullptr;
  } catch (std::bad_alloc const&) {
    // The blocks belong to the store's chunks, which are freed at unload all the same.
  }
}

void* FixedBlockSizeMemoryPool::AllocateFromPool(std::size_t size) { return ::operator new(size); }

std::uint64_t FixedBlockSizeMemoryPool::GetStatisticsDisplayString(WCHAR* buffer, std::uint32_t size) const {
  return CopyOut(StatisticsText(m_szName), buffer, size);
}

std::uint64_t FixedBlockSizeMemoryPool::GetDumpDisplayString(WCHAR* buffer, std::uint32_t size, bool) const {
  if (m_state != kAlive) return CopyOut(CXString(u"Object is not initialized!"), buffer, size);
  return CopyOut(DumpLine(m_block) + u" " + StatisticsText(m_szName), buffer, size);
}

MemoryPoolDescriptor* FixedBlockSizeMemoryPool::InitializeBlock(MemoryPoolDescriptor* storage, WCHAR const* name,
                                                                std::uint64_t objectSize,
                                                                std::uint64_t blocksPerChunk) {
  storage->m_pFreeBlockList = nullptr;
  storage->m_ui64ObjectSize = objectSize;
  storage->m_ui64BlockSize = std::max<std::uint64_t>(objectSize, 8);
  storage->m_ui64BlocksPerChunk = blocksPerChunk > 1 ? blocksPerChunk : 2;
  CopyName(storage->m_szName, name);
  return storage;
}

std::uint64_t FixedBlockSizeMemoryPool::FormatDumpLine(MemoryPoolDescriptor const& descriptor, WCHAR* buffer,
                                                       std::uint32_t count) {
  return CopyOut(DumpLine(descriptor), buffer, count);
}
