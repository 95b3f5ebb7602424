// What one registry connection remembers between calls: where the last enumerations of keys
// stood and the last descriptions of keys, each valid while its key's change count stays.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform::registry {

using KeyId = std::int64_t;

/// Counts and longest lengths of a key, as RegQueryInfoKeyW answers them (lengths in characters
/// without terminator, data in bytes).
struct KeyInfo {
  DWORD subkeys = 0;
  DWORD maxSubkeyName = 0;
  DWORD values = 0;
  DWORD maxValueName = 0;
  DWORD maxValueData = 0;
  std::int64_t written = 0;
};

/// Where an enumeration of one key stood: the entry at `index` and its place in the key's order
/// (the value's sequence number, or the subkey's upper-cased name).
struct EnumCursor {
  KeyId key = 0;
  std::int64_t changes = -1;
  DWORD index = 0;
  std::int64_t seq = 0;
  std::vector<std::uint8_t> upper;
};

/// The description of one key as of one change count.
struct CachedInfo {
  KeyId key = 0;
  std::int64_t changes = -1;
  KeyInfo info;
};

/// A few entries of each kind, so that enumerations of several keys at once each keep their place.
struct KeyCache {
  static constexpr std::size_t kSlots = 4;
  std::array<EnumCursor, kSlots> values{};
  std::array<EnumCursor, kSlots> subkeys{};
  std::array<CachedInfo, kSlots> infos{};
  std::size_t nextValue = 0, nextSubkey = 0, nextInfo = 0;
};

}  // namespace tlm::platform::registry
