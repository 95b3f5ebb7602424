// Benchmarks of lists of values: the order-free comparison of two lists (IsEqualExcluding) of
// 10, 100 and 1,000 integers, reported with its ratio to sorting and comparing a std::vector of
// the same numbers, and the addition of items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "PeerRatio.h"
#include "IntegerValue.h"
#include "ListOfValues.h"

namespace {


/// Pseudo-random numbers, the same on every run.
std::vector<LONG> Numbers(std::size_t count, std::uint32_t seed) {
  std::vector<LONG> numbers;
  numbers.reserve(count);
  std::uint32_t x = seed;
  for (std::size_t i = 0; i < count; ++i) {
    x = x * 1664525u + 1013904223u;
    numbers.push_back(static_cast<LONG>(x >> 12));
  }
  return numbers;
}

std::unique_ptr<ListOfValues> ListOf(std::vector<LONG> const& numbers) {
  auto list = std::make_unique<ListOfValues>();
  for (LONG n : numbers) list->AddAttributeValue(std::make_unique<IntegerValue>(n));
  return list;
}

void BM_ListOfValuesIsEqualExcluding(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  std::vector<LONG> numbers = Numbers(count, 7);
  std::vector<LONG> shuffled = numbers;
  std::reverse(shuffled.begin(), shuffled.end());
  auto a = ListOf(numbers);
  auto b = ListOf(shuffled);
  const ListValue::AttributeIdVector none;
  RunWithPeerRatio(
      state, "ratio_to_sorted_vector", [&] { benchmark::DoNotOptimize(a->IsEqualExcluding(*b, none, true)); },
      [&] {
        std::vector<LONG> x = numbers;
        std::vector<LONG> y = shuffled;
        std::sort(x.begin(), x.end());
        std::sort(y.begin(), y.end());
        benchmark::DoNotOptimize(x == y);
      });
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_ListOfValuesIsEqualExcluding)->Arg(10)->Arg(100)->Arg(1000);

void BM_ListOfValuesAddItems(benchmark::State& state) {
  const std::vector<LONG> numbers = Numbers(100, 3);
  for (auto _ : state) {
    ListOfValues list;
    for (LONG n : numbers) list.AddAttributeValue(std::make_unique<IntegerValue>(n));
    benchmark::DoNotOptimize(list.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ListOfValuesAddItems);

}  // namespace
