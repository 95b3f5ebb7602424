// PathSetNodeAllocator: the calling thread's lists of free path-set nodes, emptied when the
// thread ends.
#include "PathSetNodeAllocator.h"

namespace {

constexpr std::size_t kSizes = PathSetNodes::kLargestKept / 8;

/// Trivially destructible, so that it stays usable while the thread's other objects are
/// destroyed after the lists were emptied: a closed list frees what it is given.
struct FreeLists {
  void* heads[kSizes];
  std::size_t counts[kSizes];
  bool registered;
  bool closed;
};
thread_local FreeLists t_lists{};

std::size_t IndexOf(std::size_t size) { return (size + 7) / 8 - 1; }

/// Frees every kept node when the thread ends and closes the lists.
struct ListsCloser {
  ~ListsCloser() {
    for (std::size_t index = 0; index < kSizes; ++index) {
      while (void* block = t_lists.heads[index]) {
        t_lists.heads[index] = *static_cast<void**>(block);
        ::operator delete(block);
      }
      t_lists.counts[index] = 0;
    }
    t_lists.closed = true;
  }
  void Touch() {}
};

}  // namespace

void* PathSetNodes::Take(std::size_t size) {
  std::size_t const index = IndexOf(size);
  if (void* block = t_lists.heads[index]) {
    t_lists.heads[index] = *static_cast<void**>(block);
    --t_lists.counts[index];
    return block;
  }
  // A kept node is always a block of the whole step, so that any size of the step can reuse it.
  return ::operator new((index + 1) * 8);
}

void PathSetNodes::Give(void* block, std::size_t size) noexcept {
  if (!block) return;
  std::size_t const index = IndexOf(size);
  if (t_lists.closed || t_lists.counts[index] >= kKeptPerSize) {
    ::operator delete(block);
    return;
  }
  if (!t_lists.registered) {
    // The closer is made on the thread's first kept node, so that the thread's end frees them.
    static thread_local ListsCloser closer;
    closer.Touch();
    t_lists.registered = true;
  }
  *static_cast<void**>(block) = t_lists.heads[index];
  t_lists.heads[index] = block;
  ++t_lists.counts[index];
}

std::size_t PathSetNodes::KeptCount() noexcept {
  std::size_t kept = 0;
  for (std::size_t count : t_lists.counts) kept += count;
  return kept;
}
