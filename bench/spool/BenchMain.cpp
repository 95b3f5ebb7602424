// The main of the spooling benchmarks: each job spooled beside the same bytes written with
// fwrite, and the ratio of the two printed after the run.
#include <benchmark/benchmark.h>

#include "../RatioReporter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tlm::bench::RatioReporter reporter({{"SpoolPclXlJob/10", "FwritePclXlJob/10"},
                                      {"SpoolPclXlJob/100", "FwritePclXlJob/100"},
                                      {"SpoolPclXlJob/1000", "FwritePclXlJob/1000"},
                                      {"SpoolPclXlJobInPages/100", "FwritePclXlJob/100"},
                                      {"MakePclXlJob/100", "FwritePclXlJob/100"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
