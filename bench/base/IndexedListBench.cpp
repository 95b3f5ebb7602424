// Benchmarks of the indexed list of 2,000 settings: writing its state and reading it back, each
// reported with its ratio to a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "AttributeBytesIndexedList.h"
#include "AttributeBytesValue.h"
#include "ByteBuffer.h"

namespace {

constexpr int kSettings = 2000;

AttributeBytesIndexedList MakeSettings() {
  AttributeBytesIndexedList list;
  for (LONG i = 0; i < kSettings; ++i) {
    AttributeBytesFeatureId id(i);
    switch (i % 4) {
      case 0: list.SetAttributeBytes(id, AttributeBytesIntegerValue(i * 3)); break;
      case 1: list.SetAttributeBytes(id, AttributeBytesBooleanValue(i % 3 == 0)); break;
      case 2: list.SetAttributeBytes(id, AttributeBytesOptionValue(AttributeBytesValueId(i + 5000))); break;
      default: list.SetAttributeBytes(id, AttributeBytesStringValue(u"Tray 2 Letter")); break;
    }
  }
  return list;
}

using Clock = std::chrono::steady_clock;

// Runs `work` per iteration and sets the counter of its time over that of copying `bytes`.
template <class Work>
void RunWithMemcpyRatio(benchmark::State& state, ByteBuffer const& bytes, Work work) {
  std::vector<unsigned char> target(bytes.size());
  Clock::duration workTime{}, copyTime{};
  for (auto _ : state) {
    auto start = Clock::now();
    work();
    auto middle = Clock::now();
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
    auto end = Clock::now();
    workTime += middle - start;
    copyTime += end - middle;
  }
  state.counters["ratio_to_memcpy"] =
      copyTime.count() > 0 ? static_cast<double>(workTime.count()) / static_cast<double>(copyTime.count()) : 0.0;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.SetItemsProcessed(state.iterations() * kSettings);
}

void BM_IndexedListEncode2000(benchmark::State& state) {
  const AttributeBytesIndexedList list = MakeSettings();
  ByteBuffer bytes;
  list.GetAttributeBytesIndexedListState(bytes);
  RunWithMemcpyRatio(state, bytes, [&] {
    ByteBuffer out;
    list.GetAttributeBytesIndexedListState(out);
    benchmark::DoNotOptimize(out.data());
  });
}
BENCHMARK(BM_IndexedListEncode2000);

void BM_IndexedListDecode2000(benchmark::State& state) {
  ByteBuffer bytes;
  MakeSettings().GetAttributeBytesIndexedListState(bytes);
  RunWithMemcpyRatio(state, bytes, [&] {
    AttributeBytesIndexedList list(bytes);
    benchmark::DoNotOptimize(list.GetNumberOfAttributeBytes());
  });
}
BENCHMARK(BM_IndexedListDecode2000);

}  // namespace
