// The main of the model commands' in-process benchmarks: the shared sample printer is released
// before the program ends, not among the libraries' own teardown.
#include <benchmark/benchmark.h>

#include "SamplePrinter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tlm::bench::ReleaseSamplePrinter();
  return 0;
}
