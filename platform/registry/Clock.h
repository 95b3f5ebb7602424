// The registry's clock: last-write times as FILETIME counts (100 ns since 1601-01-01 UTC).
#pragma once

#include <chrono>
#include <cstdint>

#include "tlmwin/types.h"

namespace tlm::platform::registry {

/// The current time as a FILETIME count.
inline std::int64_t CurrentFileTime() {
  constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000LL;
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  auto sinceUnixEpoch = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  return kUnixEpochAsFileTime + sinceUnixEpoch.count();
}

/// A FILETIME count as the Win32 structure.
inline FILETIME ToFileTime(std::int64_t count) {
  auto bits = static_cast<std::uint64_t>(count);
  return FILETIME{static_cast<DWORD>(bits & 0xFFFFFFFFu), static_cast<DWORD>(bits >> 32)};
}

}  // namespace tlm::platform::registry
