// SettableClock: one atomic moment; its lowest value means "not set".
#include "SettableClock.h"

#include <atomic>
#include <ctime>
#include <limits>

namespace {
constexpr std::int64_t kNotSet = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> g_setMoment{kNotSet};
}  // namespace

std::int64_t SettableClock::Now() {
  std::int64_t const moment = g_setMoment.load(std::memory_order_acquire);
  return moment != kNotSet ? moment : static_cast<std::int64_t>(std::time(nullptr));
}

void SettableClock::Set(std::int64_t secondsSince1970) {
  // The sentinel itself cannot be set; it is the earliest moment and means "not set".
  g_setMoment.store(secondsSince1970 == kNotSet ? kNotSet + 1 : secondsSince1970, std::memory_order_release);
}

void SettableClock::Clear() { g_setMoment.store(kNotSet, std::memory_order_release); }

bool SettableClock::IsSet() { return g_setMoment.load(std::memory_order_acquire) != kNotSet; }
