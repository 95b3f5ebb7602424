// The main of the base library benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
