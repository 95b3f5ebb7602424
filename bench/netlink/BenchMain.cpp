// The main of the network library benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
