// The main of the LAN-fax phonebook benchmarks: each phonebook operation runs beside SQLite doing
// the same work on a table of the same rows, and after the run the ratio of each pair is printed.
#include "../RatioReporter.h"

int main(int argc, char** argv) {
  return tlm::bench::RunWithRatios(argc, argv,
                                   {
                                       {"BM_Phonebook_Load1000", "BM_Sqlite_Load1000"},
                                       {"BM_Phonebook_FilteredReloads", "BM_Sqlite_FilteredReloads"},
                                       {"BM_Phonebook_DeleteAllAddAll/iterations:2",
                                        "BM_Sqlite_DeleteAllAddAll/iterations:2"},
                                   });
}
