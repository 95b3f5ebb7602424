// RunLimitReport: which constraints an engine refused a further run because they had run the
// limit's number of times within one user-initiated change, so that a caller can tell a change
// after which every constraint had its say from one the engine gave up on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct RunLimitReport {
  /// Runs of one constraint within one user-initiated change, on either engine; a further run is
  /// refused.
  static constexpr std::uint32_t kMaxRunsPerChange = 50;

  /// The constraints refused, each once, in ascending order: ids of MkII constraints, numbers
  /// (registration indexes) of first-generation ones.
  std::vector<std::uint32_t> constraints;

  bool IsLimitReached() const { return !constraints.empty(); }
  void Add(std::uint32_t constraint) {
    auto const at = std::lower_bound(constraints.begin(), constraints.end(), constraint);
    if (at == constraints.end() || *at != constraint) constraints.insert(at, constraint);
  }
};
