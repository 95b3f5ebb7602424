// FeaturePriority: the rank of a feature in constraint rectification: a sequence of unsigned
// numbers compared lexicographically, the smaller sequence being the higher priority. Only the
// order is here; the engine computes the levels.
#pragma once

#include <vector>

class FeaturePriority {
 public:
  FeaturePriority() = default;
  explicit FeaturePriority(std::vector<unsigned int> levels) : m_levels(std::move(levels)) {}

  std::vector<unsigned int> const& GetLevels() const { return m_levels; }
  bool operator<(FeaturePriority const& other) const { return m_levels < other.m_levels; }
  bool operator==(FeaturePriority const& other) const { return m_levels == other.m_levels; }

 private:
  std::vector<unsigned int> m_levels;
};
