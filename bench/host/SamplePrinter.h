// The sample printer the model commands' benchmarks share, installed once a process in a root
// of its own.
#pragma once

namespace tlm::bench {

/// Destroys the printer's model and removes its root: called by the main once the benchmarks
/// have run, while the libraries the model uses are still whole.
void ReleaseSamplePrinter();

}  // namespace tlm::bench
