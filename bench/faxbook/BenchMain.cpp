// The main of the phonebook editor benchmarks: the reload of a full book per keystroke (engine
// scan and row fill apart), sorting its rows beside std::sort of the same records, and CSV import
// and export beside Python's csv module on the same file, and a scripted session of the main
// window beside the same reloads on the bare view-model; the ratios are printed after the run.
#include "../RatioReporter.h"

int main(int argc, char** argv) {
  return tlm::bench::RunWithRatios(argc, argv,
                                   {
                                       {"BM_ListView_SortByName", "BM_StdSort_SortByName"},
                                       {"BM_Csv_Export1000", "BM_Python_Write1000/manual_time"},
                                       {"BM_Csv_Import1000/iterations:3", "BM_Python_Read1000/manual_time"},
                                       {"BM_Csv_Parse1000", "BM_Python_Read1000/manual_time"},
                                       {"BM_Session_OpenTypeAndClear", "BM_Bare_OpenAndReloads"},
                                   });
}
