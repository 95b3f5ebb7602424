// PeakHeap: the most heap the program held, above what it held when the meter started, while
// the meter ran; read from the sanitizer allocator, so only sanitized builds can measure.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TLM_PEAK_HEAP_MEASURES 1
// The sanitizer runtime's allocator interface (g++ ships the runtime, not its header).
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
}
#else
#define TLM_PEAK_HEAP_MEASURES 0
#endif

namespace state_fixture {

/// One meter at a time; the allocator's hooks stay installed for the program's life.
class PeakHeap {
 public:
  static constexpr bool kMeasures = TLM_PEAK_HEAP_MEASURES != 0;

  PeakHeap() {
#if TLM_PEAK_HEAP_MEASURES
    static bool const installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    (void)installed;
    Base() = __sanitizer_get_current_allocated_bytes();
    Peak() = Base();
    Running() = true;
#endif
  }
  ~PeakHeap() { Running() = false; }
  PeakHeap(PeakHeap const&) = delete;
  PeakHeap& operator=(PeakHeap const&) = delete;

  /// Bytes above the start at the highest point so far.
  std::size_t Bytes() const { return Peak() - Base(); }

 private:
  static std::atomic<bool>& Running() {
    static std::atomic<bool> running{false};
    return running;
  }
  static std::size_t& Base() {
    static std::size_t base = 0;
    return base;
  }
  static std::atomic<std::size_t>& Peak() {
    static std::atomic<std::size_t> peak{0};
    return peak;
  }
#if TLM_PEAK_HEAP_MEASURES
  static void OnMalloc(const volatile void*, std::size_t) {
    if (!Running()) return;
    std::size_t const now = __sanitizer_get_current_allocated_bytes();
    std::size_t seen = Peak();
    while (now > seen && !Peak().compare_exchange_weak(seen, now)) {
    }
  }
  static void OnFree(const volatile void*) {}
#endif
};

}  // namespace state_fixture
