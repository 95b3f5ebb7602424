// FeaturePriority: building, adjusting, comparing and showing priorities.
#include "FeaturePriority.h"

#include "TalmoUtilities.h"

FeaturePriority::FeaturePriority(bool immutable, std::vector<std::uint32_t> const& numbers) {
  m_levels.reserve(numbers.size() + 3);
  m_levels.push_back(immutable ? FCPE_IMMUTABLE : FCPE_MUTABLE);
  m_levels.push_back(FCPE_NON_USER_INTENDED_CHANGE);
  m_levels.push_back(FCPE_NON_FEATURE_SYNC);
  m_levels.insert(m_levels.end(), numbers.begin(), numbers.end());
}

void FeaturePriority::SetFeatureChangePriority(FeatureChangePriorityEnum value) {
  if (!IsInitialized() || value < FCPE_IMMUTABLE || value > FCPE_NON_FEATURE_SYNC) return;
  std::size_t const level = static_cast<std::size_t>(value) / 2;
  if (level < m_levels.size()) m_levels[level] = static_cast<std::uint32_t>(value);
}

bool FeaturePriority::operator==(FeaturePriority const& other) const {
  if (this == &other) return true;
  return IsInitialized() && other.IsInitialized() && m_levels == other.m_levels;
}

bool FeaturePriority::operator<(FeaturePriority const& other) const {
  if (this == &other || !IsInitialized() || !other.IsInitialized()) return false;
  return other.m_levels < m_levels;
}

bool FeaturePriority::operator>(FeaturePriority const& other) const {
  if (this == &other || !IsInitialized() || !other.IsInitialized()) return false;
  return m_levels < other.m_levels;
}

CXString FeaturePriority::GetDumpDisplayString(bool) const {
  if (!IsInitialized()) return CXString(u"FeaturePriority: NOT INITIALIZED");
  CXString text(m_levels[0] == FCPE_IMMUTABLE ? u"FeaturePriority: 0(immutable)" : u"FeaturePriority: 1(mutable)");
  if (m_levels.size() > 1) {
    text += m_levels[1] == FCPE_USER_INTENDED_CHANGE ? u".2(user-intended-change)" : u".3(non-user-intended-change)";
  }
  if (m_levels.size() > 2) text += m_levels[2] == FCPE_FEATURE_SYNC ? u".4(feature-sync)" : u".5(non-feature-sync)";
  for (std::size_t i = 3; i < m_levels.size(); ++i) {
    text += TalmoUtilities::SafeFormatString(u".%ld", static_cast<long>(m_levels[i]));
  }
  return text;
}
