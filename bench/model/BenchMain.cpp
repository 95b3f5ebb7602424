// The main of the data-model library benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
