// MemoryPoolAllocatorServices: allocation of arrays of pooled objects.
#include "MemoryPoolAllocatorServices.h"

#include <cstdint>
#include <new>

void* MemoryPoolAllocatorServices::AllocateObjectsFromPool(std::size_t objectSize, std::size_t count) {
  if (objectSize != 0 && count > SIZE_MAX / objectSize) throw std::bad_alloc();  // the product would wrap
  return ::operator new(objectSize * count);
}
