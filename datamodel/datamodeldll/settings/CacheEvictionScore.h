// CacheEvictionScore: the score by which the model's bounded caches choose the entries they drop
// (hits, age and idle time, each with its weight); lowest first.
#pragma once

#include <cstdint>

/// The weighted sum of an entry's hits, age and idle time. It is summed as unsigned 32-bit
/// numbers and read back as signed, so a sum past the int range wraps, defined, where plain int
/// arithmetic would overflow as hit counts and the clock grow.
inline std::int32_t CacheEvictionScore(std::int32_t hitWeight, std::int32_t ageWeight, std::int32_t idleWeight,
                                       std::uint32_t hits, std::uint32_t age, std::uint32_t idle) {
  std::uint32_t const sum = static_cast<std::uint32_t>(hitWeight) * hits + static_cast<std::uint32_t>(ageWeight) * age +
                            static_cast<std::uint32_t>(idleWeight) * idle;
  return static_cast<std::int32_t>(sum);
}
