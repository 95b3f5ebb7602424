// Benchmarks of the driver's own dictionaries, built from the generated tables: the time each of
// the three takes to build, what a new thread pays on first use of all three through its storage,
// and the heap each holds once built (counter "heap_bytes").
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

#include "CapabilityDictionary.h"
#include "CapabilityId.h"
#include "FeatureDictionary.h"
#include "FeatureId.h"
#include "ValueDictionary.h"
#include "ValueId.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' allocator interface (the compiler ships no header for it here).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The bytes of heap in use now. The sanitizers' allocator keeps its own count; glibc's otherwise.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Builds one dictionary per iteration; the heap it holds is measured once, outside the timing.
template <class Dictionary>
void BM_Construction(benchmark::State& state) {
  for (auto _ : state) {
    Dictionary dictionary;
    benchmark::DoNotOptimize(&dictionary);
  }
  std::size_t before = HeapInUse();
  auto kept = std::make_unique<Dictionary>();
  state.counters["heap_bytes"] = static_cast<double>(HeapInUse() - before);
}
BENCHMARK_TEMPLATE(BM_Construction, FeatureDictionary)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Construction, ValueDictionary)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Construction, CapabilityDictionary)->Unit(benchmark::kMicrosecond);

// A new thread's first use of the three dictionaries, as every thread that reaches the data model
// pays it: each is built in the thread's storage and freed when the thread ends. The time is
// taken inside the thread, without starting and ending it; the heap counter is what the thread's
// storage holds before it ends.
void BM_FirstUseOnANewThread(benchmark::State& state) {
  std::size_t held = 0;
  for (auto _ : state) {
    double seconds = 0;
    std::thread thread([&held, &seconds] {
      auto start = std::chrono::steady_clock::now();
      std::size_t before = HeapInUse();
      // Each question is answered from its dictionary, which is built for it.
      benchmark::DoNotOptimize(FeatureId::DoesFeatureIdExist(DataModelIds::FE_TLMD_JOB));
      benchmark::DoNotOptimize(ValueId::DoesValueIdExist(static_cast<DataModelIds::tagValueEnum>(ValueId::kWildcardValue)));
      benchmark::DoNotOptimize(CapabilityId::DoesCapabilityIdExist(FeatureId(DataModelIds::FE_COPIES),
                                                                   DataModelIds::CAPTYPE_INT_RANGE));
      held = HeapInUse() - before;
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    thread.join();
    state.SetIterationTime(seconds);
  }
  state.counters["heap_bytes"] = static_cast<double>(held);
}
BENCHMARK(BM_FirstUseOnANewThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
