// PathSetNodeAllocator: the allocator of the path sets' table nodes. Each thread keeps the small
// nodes its sets let go in lists of its own and hands them to the next set it fills.
#pragma once

#include <cstddef>
#include <new>

/// The calling thread's lists of free nodes, by size in steps of 8 bytes up to kLargestKept;
/// larger blocks, and blocks beyond kKeptPerSize of one size, go to the heap as usual. A large
/// set freed at once would otherwise leave the heap thousands of small chunks, which the next
/// block of a kilobyte or more makes the allocator merge first, and which new nodes are then
/// carved from again one by one.
namespace PathSetNodes {
constexpr std::size_t kLargestKept = 64;
constexpr std::size_t kKeptPerSize = 4096;
/// A block of `size` bytes: a kept node when the thread has one, else from the heap.
void* Take(std::size_t size);
/// Keeps the block for the thread's next node of its size, or frees it.
void Give(void* block, std::size_t size) noexcept;
/// The nodes of every size the calling thread keeps now.
std::size_t KeptCount() noexcept;
}  // namespace PathSetNodes

/// Stateless: every instance takes from and gives to the calling thread's lists, so sets that
/// swap, move or copy their tables need no allocator of their own.
template <class T>
struct PathSetNodeAllocator {
  using value_type = T;
  PathSetNodeAllocator() noexcept = default;
  template <class U>
  PathSetNodeAllocator(PathSetNodeAllocator<U> const&) noexcept {}
  T* allocate(std::size_t count) {
    if (count == 1 && sizeof(T) <= PathSetNodes::kLargestKept) return static_cast<T*>(PathSetNodes::Take(sizeof(T)));
    return static_cast<T*>(::operator new(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    if (count == 1 && sizeof(T) <= PathSetNodes::kLargestKept) {
      PathSetNodes::Give(block, sizeof(T));
      return;
    }
    ::operator delete(block);
  }
  template <class U>
  bool operator==(PathSetNodeAllocator<U> const&) const noexcept {
    return true;
  }
};
