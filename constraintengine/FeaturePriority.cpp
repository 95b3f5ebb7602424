// FeaturePriority: building, adjusting, comparing and showing priorities.
#include "FeaturePriority.h"

#include <algorithm>

#include "TalmoUtilities.h"

// Builds a priority as three fixed leading levels followed by the creator's numbers, then lets
// single leading levels be replaced and whole sequences be compared. The operators turn the
// lexicographical order round, so the sequence that comes first is the greater priority. The
// storage is chosen from m_uiSize alone, so the size must be set and m_deeper resized before
// Levels() is written through.
FeaturePriority::FeaturePriority(bool immutable, std::vector<std::uint32_t> const& numbers)
    : m_uiSize(static_cast<std::uint32_t>(numbers.size() + 3)) {
  if (m_uiSize > kInlineLevels) m_deeper.resize(m_uiSize);
  std::uint32_t* levels = Levels();
  levels[0] = immutable ? FCPE_IMMUTABLE : FCPE_MUTABLE;
  levels[1] = FCPE_NON_USER_INTENDED_CHANGE;
  levels[2] = FCPE_NON_FEATURE_SYNC;
  std::copy(numbers.begin(), numbers.end(), levels + 3);
}

int FeaturePriority::CompareLevels(FeaturePriority const& other) const {
  std::uint32_t const* a = Levels();
  std::uint32_t const* b = other.Levels();
  std::size_t const common = std::min(m_uiSize, other.m_uiSize);
  for (std::size_t i = 0; i < common; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  // With equal common levels the shorter sequence comes first: 1.3.5 ranks above 1.3.5.7.
  return m_uiSize == other.m_uiSize ? 0 : (m_uiSize < other.m_uiSize ? -1 : 1);
}

void FeaturePriority::SetFeatureChangePriority(FeatureChangePriorityEnum value) {
  if (!IsInitialized() || value < FCPE_IMMUTABLE || value > FCPE_NON_FEATURE_SYNC) return;
  // Halving pairs the values with their level: 0 and 1 give level 0, 2 and 3 level 1, 4 and 5
  // level 2.
  std::size_t const level = static_cast<std::size_t>(value) / 2;
  if (level < m_uiSize) Levels()[level] = static_cast<std::uint32_t>(value);
}

bool FeaturePriority::operator==(FeaturePriority const& other) const {
  if (this == &other) return true;
  // Two separate uninitialized priorities are therefore unequal, although neither is lower or
  // higher.
  return IsInitialized() && other.IsInitialized() && CompareLevels(other) == 0;
}

bool FeaturePriority::operator<(FeaturePriority const& other) const {
  if (this == &other || !IsInitialized() || !other.IsInitialized()) return false;
  return CompareLevels(other) > 0;
}

bool FeaturePriority::operator>(FeaturePriority const& other) const {
  if (this == &other || !IsInitialized() || !other.IsInitialized()) return false;
  return CompareLevels(other) < 0;
}

CXString FeaturePriority::GetDumpDisplayString(bool) const {
  if (!IsInitialized()) return CXString(u"FeaturePriority: NOT INITIALIZED");
  std::uint32_t const* levels = Levels();
  CXString text(levels[0] == FCPE_IMMUTABLE ? u"FeaturePriority: 0(immutable)" : u"FeaturePriority: 1(mutable)");
  if (m_uiSize > 1) {
    text += levels[1] == FCPE_USER_INTENDED_CHANGE ? u".2(user-intended-change)" : u".3(non-user-intended-change)";
  }
  if (m_uiSize > 2) text += levels[2] == FCPE_FEATURE_SYNC ? u".4(feature-sync)" : u".5(non-feature-sync)";
  for (std::size_t i = 3; i < m_uiSize; ++i) {
    text += TalmoUtilities::SafeFormatString(u".%ld", static_cast<long>(levels[i]));
  }
  return text;
}
