// The main of the print-ticket document benchmarks: each runs beside libxml2 doing the same work,
// and the ratios (ours over libxml2's) are printed after the run.
#include "../RatioReporter.h"

int main(int argc, char** argv) {
  return tlm::bench::RunWithRatios(argc, argv,
                                   {{"BM_TicketFeatureQueries/20", "BM_Libxml2FeatureQueries/20"},
                                    {"BM_TicketFeatureQueries/200", "BM_Libxml2FeatureQueries/200"},
                                    {"BM_TicketConstruction/200", "BM_Libxml2ReadMemory/200"}});
}
