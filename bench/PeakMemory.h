// Benchmark helper: the process's resident memory as the kernel reports it, and its peak reset,
// so that a benchmark reads the peak of its own run rather than of the whole process.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace tlm::bench {

/// Makes the process's peak resident size its present one.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

/// A line of /proc/self/status in megabytes: "VmHWM:" the peak, "VmRSS:" the present size.
inline double StatusMegabytes(char const* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  std::string const name(field);
  while (std::getline(status, line))
    if (line.rfind(name, 0) == 0) return std::atof(line.c_str() + name.size()) / 1024.0;
  return 0;
}

/// The peak resident size in megabytes since the last ResetPeak.
inline double PeakMegabytes() { return StatusMegabytes("VmHWM:"); }

}  // namespace tlm::bench
