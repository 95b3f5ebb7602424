// The main of the start-up benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
