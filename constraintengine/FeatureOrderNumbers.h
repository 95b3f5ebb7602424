// FeatureOrderNumbers: the order numbers the constraint engines give feature paths, kept as a
// sorted vector of compact keys (the elements' checksum values) instead of a tree of path copies.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "FeatureIdWithContext.h"

class FeatureOrderNumbers {
 public:
  /// The number of a path, 0 when it has none. Paths are told apart as LessThan does.
  LONG Find(FeatureIdWithContext const& path) const;
  /// Find of the path these features make in turn (a job feature adds nothing to a path), without
  /// making the path unless it is too long for a key.
  LONG Find(FeatureId const* first, FeatureId const* last) const;
  /// Stores the number unless the path has one already (the older number stays).
  void Add(FeatureIdWithContext const& path, LONG number);
  /// Adds first, first + 1, ... to the paths in turn, as Add does one by one.
  void AddInOrder(std::vector<FeatureIdWithContext> const& paths, LONG first);
  /// What AddInOrder of the same paths from `first` makes here, taken from `built`, which that
  /// call made from `builtFirst` when it was empty; false (and nothing taken) when this one is not.
  bool TakeInOrder(FeatureOrderNumbers const& built, LONG builtFirst, LONG first);
  bool IsEmpty() const { return m_short.empty() && m_long.empty(); }
  std::size_t GetCount() const { return m_short.size() + m_long.size(); }

 private:
  /// Paths of up to this many elements are held as keys; longer ones (rare) as paths.
  static constexpr std::size_t kKeyElements = 4;
  struct Entry {
    std::array<std::uint32_t, kKeyElements> values{};
    std::uint32_t size = 0;
    LONG number = 0;
  };
  struct KeyLess {
    bool operator()(Entry const& a, Entry const& b) const;
  };
  struct PathLess {
    bool operator()(FeatureIdWithContext const& a, FeatureIdWithContext const& b) const { return a.LessThan(b); }
  };
  /// The key of a short path; false when the path is too long for one.
  static bool MakeKey(FeatureIdWithContext const& path, Entry& entry);
  /// The number of a key, 0 when none.
  LONG FindKey(Entry const& key) const;

  std::vector<Entry> m_short;  // sorted by KeyLess, one entry a key
  std::map<FeatureIdWithContext, LONG, PathLess> m_long;
};
