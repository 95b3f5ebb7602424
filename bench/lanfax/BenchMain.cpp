// The main of the LAN-fax phonebook benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
