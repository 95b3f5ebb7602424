// FeaturePriority: the rank of a feature in constraint rectification: mutability, kind of change,
// synchronisation, then the creator's order numbers, compared lexicographically; the smaller
// sequence is the higher priority. An empty sequence is an uninitialized priority.
#pragma once

#include <cstdint>
#include <vector>

#include "CXString.h"

class FeaturePriority {
 public:
  /// The six level values: mutability (0, 1), kind of change (2, 3), synchronisation (4, 5).
  enum FeatureChangePriorityEnum : LONG {
    FCPE_IMMUTABLE = 0,
    FCPE_MUTABLE = 1,
    FCPE_USER_INTENDED_CHANGE = 2,
    FCPE_NON_USER_INTENDED_CHANGE = 3,
    FCPE_FEATURE_SYNC = 4,
    FCPE_NON_FEATURE_SYNC = 5,
  };

  FeaturePriority() = default;
  /// 0 or 1 by the flag, then 3 and 5, then the numbers.
  FeaturePriority(bool immutable, std::vector<std::uint32_t> const& numbers);
  FeaturePriority(FeaturePriority const& other) = default;
  FeaturePriority& operator=(FeaturePriority const& other) = default;
  virtual ~FeaturePriority() = default;

  bool IsInitialized() const { return !m_levels.empty(); }
  bool IsImmutable() const { return IsInitialized() && m_levels[0] == FCPE_IMMUTABLE; }
  /// Sets the level the value belongs to; nothing on an uninitialized priority or outside 0 to 5.
  void SetFeatureChangePriority(FeatureChangePriorityEnum value);
  std::vector<std::uint32_t> const& GetLevels() const { return m_levels; }

  /// All three are false when either side is uninitialized (but a priority equals itself).
  bool operator==(FeaturePriority const& other) const;
  /// This one has the lower priority: the other's sequence comes first lexicographically.
  bool operator<(FeaturePriority const& other) const;
  bool operator>(FeaturePriority const& other) const;

  CXString GetDumpDisplayString(bool) const;
  virtual void Dump(bool, std::uint64_t) const {}

 private:
  std::vector<std::uint32_t> m_levels;
};
