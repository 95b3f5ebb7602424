// The main of the GTK front end's benchmarks (run them under a display, e.g. xvfb-run): filling
// the list with 1000 rows through the port (the view's model detached) beside the same fill with
// the model attached, and a reload per keystroke on 1000 entries through the desktop beside the
// presenters' headless reloads; the ratios are printed after the run.
#include <gtk/gtk.h>

#include <cstdio>

#include "../RatioReporter.h"

int main(int argc, char** argv) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("bench_faxbookgtk: no display (run it under xvfb-run)\n", stderr);
    return 1;
  }
  return tlm::bench::RunWithRatios(argc, argv,
                                   {
                                       {"BM_GtkFill_Detached", "BM_GtkFill_Attached"},
                                       {"BM_GtkSession_TypeAndClear", "BM_Headless_TypeAndClear"},
                                   });
}
