// The wide formatter against glibc's swprintf on the same formats and arguments
// (BM_FormatW_x beside BM_Swprintf_x), so the ratio of each pair can be read.
#include <benchmark/benchmark.h>

#include <cwchar>

#include "tlmwin/text.h"

namespace {

constexpr std::size_t kUnits = 256;

// Both formatters of a pair run through this loop, so that they differ only in the call.
template <typename Char, typename Format>
void Measure(benchmark::State& state, Format format) {
  Char buffer[kUnits];
  for (auto _ : state) {
    int n = format(buffer);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}

// Our %s is a UTF-16 text; glibc's wide %ls is the same text as wchar_t.
void BM_FormatW_Mixed(benchmark::State& state) {
  Measure<char16_t>(state, [](char16_t* out) {
    return _snwprintf(out, kUnits, u"%s %d %08X %.3f", u"document.txt", -1234, 0xBEEFu, 3.14159);
  });
}
BENCHMARK(BM_FormatW_Mixed);

void BM_Swprintf_Mixed(benchmark::State& state) {
  Measure<wchar_t>(state, [](wchar_t* out) {
    return std::swprintf(out, kUnits, L"%ls %d %08X %.3f", L"document.txt", -1234, 0xBEEFu, 3.14159);
  });
}
BENCHMARK(BM_Swprintf_Mixed);

void BM_FormatW_Integers(benchmark::State& state) {
  Measure<char16_t>(state, [](char16_t* out) {
    return _snwprintf(out, kUnits, u"%d %u %x %lld %-8d|%+05d", 42, 4000000000u, 0xABCDu, -9000000000LL, 7, 3);
  });
}
BENCHMARK(BM_FormatW_Integers);

void BM_Swprintf_Integers(benchmark::State& state) {
  Measure<wchar_t>(state, [](wchar_t* out) {
    return std::swprintf(out, kUnits, L"%d %u %x %lld %-8d|%+05d", 42, 4000000000u, 0xABCDu, -9000000000LL, 7, 3);
  });
}
BENCHMARK(BM_Swprintf_Integers);

void BM_FormatW_Texts(benchmark::State& state) {
  Measure<char16_t>(state, [](char16_t* out) {
    return _snwprintf(out, kUnits, u"%s|%-20s|%.5s", u"Printer", u"Tray 1", u"Letter size");
  });
}
BENCHMARK(BM_FormatW_Texts);

void BM_Swprintf_Texts(benchmark::State& state) {
  Measure<wchar_t>(state, [](wchar_t* out) {
    return std::swprintf(out, kUnits, L"%ls|%-20ls|%.5ls", L"Printer", L"Tray 1", L"Letter size");
  });
}
BENCHMARK(BM_Swprintf_Texts);

void BM_FormatW_Floats(benchmark::State& state) {
  Measure<char16_t>(state, [](char16_t* out) {
    return _snwprintf(out, kUnits, u"%f %e %.2g", 210.0 / 25.4, 6.02214076e23, 0.000125);
  });
}
BENCHMARK(BM_FormatW_Floats);

void BM_Swprintf_Floats(benchmark::State& state) {
  Measure<wchar_t>(state, [](wchar_t* out) {
    return std::swprintf(out, kUnits, L"%f %e %.2g", 210.0 / 25.4, 6.02214076e23, 0.000125);
  });
}
BENCHMARK(BM_Swprintf_Floats);

}  // namespace
