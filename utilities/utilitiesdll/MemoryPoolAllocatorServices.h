// MemoryPoolAllocatorServices: allocation of arrays of pooled objects.
#pragma once

#include <cstddef>

/// Allocation services of the memory pools.
class MemoryPoolAllocatorServices {
 public:
  /// A plain heap allocation of objectSize x count bytes (freed with ::operator delete); a size
  /// beyond the address range raises std::bad_alloc.
  static void* AllocateObjectsFromPool(std::size_t objectSize, std::size_t count);
};
