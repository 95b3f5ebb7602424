// FeaturePriority: the rank of a feature in constraint rectification: mutability, kind of change,
// synchronisation, then the creator's order numbers, compared lexicographically; the smaller
// sequence is the higher priority. An empty sequence is an uninitialized priority.
#pragma once

#include <cstddef>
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

  bool IsInitialized() const { return m_uiSize != 0; }
  bool IsImmutable() const { return IsInitialized() && Levels()[0] == FCPE_IMMUTABLE; }
  /// Sets the level the value belongs to; nothing on an uninitialized priority or outside 0 to 5.
  void SetFeatureChangePriority(FeatureChangePriorityEnum value);
  std::vector<std::uint32_t> GetLevels() const { return {Levels(), Levels() + m_uiSize}; }

  /// All three are false when either side is uninitialized (but a priority equals itself).
  bool operator==(FeaturePriority const& other) const;
  /// This one has the lower priority: the other's sequence comes first lexicographically.
  bool operator<(FeaturePriority const& other) const;
  bool operator>(FeaturePriority const& other) const;

  CXString GetDumpDisplayString(bool) const;
  virtual void Dump(bool, std::uint64_t) const {}

 private:
  // Priorities are copied on every comparison of a constraint run: the levels of a usual depth
  // live in the object itself, and only a deeper one takes a heap block.
  static constexpr std::size_t kInlineLevels = 10;

  std::uint32_t const* Levels() const { return m_uiSize > kInlineLevels ? m_deeper.data() : m_inline; }
  std::uint32_t* Levels() { return m_uiSize > kInlineLevels ? m_deeper.data() : m_inline; }
  /// The levels ordered lexicographically: negative when this one's come first.
  int CompareLevels(FeaturePriority const& other) const;

  std::uint32_t m_uiSize = 0;
  std::uint32_t m_inline[kInlineLevels] = {};
  std::vector<std::uint32_t> m_deeper;
};
