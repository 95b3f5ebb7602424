// Benchmarks of CXString's hot paths: copies (one pointer and one atomic count), appends into the
// capacity steps, and formatting with its size estimate.
#include <benchmark/benchmark.h>

#include "CXString.h"

namespace {

void BM_CXStringCopy(benchmark::State& state) {
  const CXString source(u"PrinterDriverData\\TlmDeviceSettings");
  for (auto _ : state) {
    CXString copy(source);
    benchmark::DoNotOptimize(static_cast<LPCWSTR>(copy));
  }
}
BENCHMARK(BM_CXStringCopy);

void BM_CXStringCopyOnWrite(benchmark::State& state) {
  const CXString source(u"PrinterDriverData\\TlmDeviceSettings");
  for (auto _ : state) {
    CXString copy(source);
    copy.SetAt(0, u'p');
    benchmark::DoNotOptimize(static_cast<LPCWSTR>(copy));
  }
}
BENCHMARK(BM_CXStringCopyOnWrite);

void BM_CXStringAppend(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CXString text;
    for (int i = 0; i < count; ++i) text += u'x';
    benchmark::DoNotOptimize(text.GetLength());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CXStringAppend)->Arg(16)->Arg(256)->Arg(4096);

void BM_CXStringFormat(benchmark::State& state) {
  const CXString name(u"Tray2");
  for (auto _ : state) {
    CXString text;
    text.Format(u"%s: %d sheets of %ls, %.2f mm", static_cast<LPCWSTR>(name), 250, u"A4", 210.0);
    benchmark::DoNotOptimize(text.GetLength());
  }
}
BENCHMARK(BM_CXStringFormat);

}  // namespace
