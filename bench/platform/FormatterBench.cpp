// The wide formatter against glibc's swprintf on the same formats and arguments
// (BM_FormatW_x beside BM_Swprintf_x), so the ratio of each pair can be read.
#include <benchmark/benchmark.h>

#include <cwchar>

#include "tlmwin/text.h"

namespace {

constexpr std::size_t kUnits = 256;

// Our %s is a UTF-16 text; glibc's wide %ls is the same text as wchar_t.
void BM_FormatW_Mixed(benchmark::State& state) {
  char16_t buffer[kUnits];
  for (auto _ : state) {
    int n = _snwprintf(buffer, kUnits, u"%s %d %08X %.3f", u"document.txt", -1234, 0xBEEFu, 3.14159);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_FormatW_Mixed);

void BM_Swprintf_Mixed(benchmark::State& state) {
  wchar_t buffer[kUnits];
  for (auto _ : state) {
    int n = std::swprintf(buffer, kUnits, L"%ls %d %08X %.3f", L"document.txt", -1234, 0xBEEFu, 3.14159);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_Swprintf_Mixed);

void BM_FormatW_Integers(benchmark::State& state) {
  char16_t buffer[kUnits];
  for (auto _ : state) {
    int n = _snwprintf(buffer, kUnits, u"%d %u %x %lld %-8d|%+05d", 42, 4000000000u, 0xABCDu, -9000000000LL, 7, 3);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_FormatW_Integers);

void BM_Swprintf_Integers(benchmark::State& state) {
  wchar_t buffer[kUnits];
  for (auto _ : state) {
    int n = std::swprintf(buffer, kUnits, L"%d %u %x %lld %-8d|%+05d", 42, 4000000000u, 0xABCDu, -9000000000LL, 7, 3);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_Swprintf_Integers);

void BM_FormatW_Texts(benchmark::State& state) {
  char16_t buffer[kUnits];
  for (auto _ : state) {
    int n = _snwprintf(buffer, kUnits, u"%s|%-20s|%.5s", u"Printer", u"Tray 1", u"Letter size");
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_FormatW_Texts);

void BM_Swprintf_Texts(benchmark::State& state) {
  wchar_t buffer[kUnits];
  for (auto _ : state) {
    int n = std::swprintf(buffer, kUnits, L"%ls|%-20ls|%.5ls", L"Printer", L"Tray 1", L"Letter size");
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_Swprintf_Texts);

void BM_FormatW_Floats(benchmark::State& state) {
  char16_t buffer[kUnits];
  for (auto _ : state) {
    int n = _snwprintf(buffer, kUnits, u"%f %e %.2g", 210.0 / 25.4, 6.02214076e23, 0.000125);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_FormatW_Floats);

void BM_Swprintf_Floats(benchmark::State& state) {
  wchar_t buffer[kUnits];
  for (auto _ : state) {
    int n = std::swprintf(buffer, kUnits, L"%f %e %.2g", 210.0 / 25.4, 6.02214076e23, 0.000125);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_Swprintf_Floats);

}  // namespace
