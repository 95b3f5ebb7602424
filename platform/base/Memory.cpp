// Local, global and heap memory. Every block carries its size in a header, so that the size
// queries and re-allocations work; a "moveable" block is never moved, its handle is its address.
#include "tlmwin/memory.h"

#include <cstdlib>
#include <cstring>

#include "tlmwin/errors.h"

namespace {

struct alignas(16) BlockHeader {
  SIZE_T size;
  SIZE_T magic;
};
constexpr SIZE_T kMagic = 0x544C4D4D454D3031ull;  // identifies our blocks

BlockHeader* HeaderOf(LPCVOID p) {
  if (!p) return nullptr;
  auto* h = const_cast<BlockHeader*>(static_cast<const BlockHeader*>(p) - 1);
  return h->magic == kMagic ? h : nullptr;
}

void* Allocate(SIZE_T bytes, bool zero) {
  if (bytes > (SIZE_MAX >> 1)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* h = static_cast<BlockHeader*>(zero ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                           : std::malloc(sizeof(BlockHeader) + bytes));
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  h->size = bytes;
  h->magic = kMagic;
  return h + 1;
}

void* Reallocate(void* p, SIZE_T bytes, bool zero) {
  BlockHeader* h = HeaderOf(p);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  SIZE_T old = h->size;
  auto* n = static_cast<BlockHeader*>(std::realloc(h, sizeof(BlockHeader) + bytes));
  if (!n) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  n->size = bytes;
  if (zero && bytes > old) std::memset(reinterpret_cast<BYTE*>(n + 1) + old, 0, bytes - old);
  return n + 1;
}

// Frees a block; answers null on success and the pointer when it was not ours.
void* Release(void* p) {
  if (!p) return nullptr;
  BlockHeader* h = HeaderOf(p);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return p;
  }
  h->magic = 0;
  std::free(h);
  return nullptr;
}

SIZE_T SizeOf(LPCVOID p) {
  BlockHeader* h = HeaderOf(p);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return h->size;
}

HANDLE const kProcessHeap = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7E0000));

}  // namespace

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) { return Allocate(uBytes, uFlags & LMEM_ZEROINIT); }
HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) { return Reallocate(hMem, uBytes, uFlags & LMEM_ZEROINIT); }
HLOCAL LocalFree(HLOCAL hMem) { return Release(hMem); }
SIZE_T LocalSize(HLOCAL hMem) { return SizeOf(hMem); }
LPVOID LocalLock(HLOCAL hMem) { return HeaderOf(hMem) ? hMem : nullptr; }
BOOL LocalUnlock(HLOCAL hMem) { return FALSE; }
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) { return Allocate(dwBytes, uFlags & GMEM_ZEROINIT); }
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) { return Reallocate(hMem, dwBytes, uFlags & GMEM_ZEROINIT); }
HGLOBAL GlobalFree(HGLOBAL hMem) { return Release(hMem); }
SIZE_T GlobalSize(HGLOBAL hMem) { return SizeOf(hMem); }
LPVOID GlobalLock(HGLOBAL hMem) { return HeaderOf(hMem) ? hMem : nullptr; }
BOOL GlobalUnlock(HGLOBAL hMem) { return FALSE; }
HANDLE GetProcessHeap() { return kProcessHeap; }

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  if (hHeap != kProcessHeap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return Allocate(dwBytes, dwFlags & HEAP_ZERO_MEMORY);
}

LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  if (hHeap != kProcessHeap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return Reallocate(lpMem, dwBytes, dwFlags & HEAP_ZERO_MEMORY);
}

BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) {
  if (hHeap != kProcessHeap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return Release(lpMem) == nullptr;
}

SIZE_T HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem) {
  if (hHeap != kProcessHeap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<SIZE_T>(-1);
  }
  return lpMem ? SizeOf(lpMem) : static_cast<SIZE_T>(-1);
}
