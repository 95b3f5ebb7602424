// FeatureOrderNumbers: the sorted keys of the engines' order numbers.
#include "FeatureOrderNumbers.h"

#include <algorithm>

#include "AttributeId.h"

// Looks up and stores order numbers by binary search over fixed-size keys, with a map for paths
// that do not fit one. MakeKey chooses the side: Find, Add and AddInOrder go to m_short when it
// succeeds and to m_long when it fails, so lookups and insertions agree. The binary search needs
// m_short sorted by this comparison, which ignores the number and puts a key before its longer
// extensions.
bool FeatureOrderNumbers::KeyLess::operator()(Entry const& a, Entry const& b) const {
  return std::lexicographical_compare(a.values.begin(), a.values.begin() + a.size, b.values.begin(),
                                      b.values.begin() + b.size);
}

bool FeatureOrderNumbers::MakeKey(FeatureIdWithContext const& path, Entry& entry) {
  entry.size = 0;
  for (SettingIdWithContextIterator it = path.GetIterator(); it.MoreAttributeIds();) {
    // A fifth element ends the attempt: the entry then holds just the first four and must not be
    // used as a key.
    if (entry.size == kKeyElements) return false;
    entry.values[entry.size++] = it.GetNext().GetValueForChecksum();
  }
  return true;
}

LONG FeatureOrderNumbers::FindKey(Entry const& key) const {
  auto found = std::lower_bound(m_short.begin(), m_short.end(), key, KeyLess());
  // lower_bound stops at the first entry not less than the key, so the key is present exactly when
  // it is not less than that entry either.
  return found == m_short.end() || KeyLess()(key, *found) ? 0 : found->number;
}

LONG FeatureOrderNumbers::Find(FeatureIdWithContext const& path) const {
  Entry key;
  if (!MakeKey(path, key)) {
    auto found = m_long.find(path);
    return found == m_long.end() ? 0 : found->second;
  }
  return FindKey(key);
}

LONG FeatureOrderNumbers::Find(FeatureId const* first, FeatureId const* last) const {
  Entry key;
  for (FeatureId const* feature = first; feature != last; ++feature) {
    if (feature->GetFeatureEnum() == FeatureId::kJobFeature) continue;  // as a path leaves it out
    if (key.size == kKeyElements) {
      FeatureIdWithContext path;
      for (FeatureId const* each = first; each != last; ++each) path.PushFeature(*each);
      return Find(path);
    }
    key.values[key.size++] = feature->GetValueForChecksum();
  }
  return FindKey(key);
}

void FeatureOrderNumbers::Add(FeatureIdWithContext const& path, LONG number) {
  Entry key;
  if (!MakeKey(path, key)) {
    m_long.emplace(path, number);
    return;
  }
  auto found = std::lower_bound(m_short.begin(), m_short.end(), key, KeyLess());
  // An equal key keeps its older number, as emplace does for long paths above.
  if (found != m_short.end() && !KeyLess()(key, *found)) return;
  key.number = number;
  m_short.insert(found, key);
}

void FeatureOrderNumbers::AddInOrder(std::vector<FeatureIdWithContext> const& paths, LONG first) {
  std::size_t const before = m_short.size();
  m_short.reserve(before + paths.size());
  LONG number = first;
  for (FeatureIdWithContext const& path : paths) {
    Entry key;
    if (MakeKey(path, key)) {
      key.number = number;
      m_short.push_back(key);
    } else {
      m_long.emplace(path, number);
    }
    // The number advances for duplicates and long paths too: paths A, B, A from 10 take 10, 11,
    // 12, and A keeps 10. TakeInOrder depends on this link to position.
    ++number;
  }
  // The entries held before come first among equal keys, then the new ones in their turn: the
  // first of each key is the one Add would have kept.
  std::stable_sort(m_short.begin() + static_cast<std::ptrdiff_t>(before), m_short.end(), KeyLess());
  std::inplace_merge(m_short.begin(), m_short.begin() + static_cast<std::ptrdiff_t>(before), m_short.end(),
                     KeyLess());
  auto equal = [](Entry const& a, Entry const& b) { return !KeyLess()(a, b) && !KeyLess()(b, a); };
  m_short.erase(std::unique(m_short.begin(), m_short.end(), equal), m_short.end());
}

bool FeatureOrderNumbers::TakeInOrder(FeatureOrderNumbers const& built, LONG builtFirst, LONG first) {
  if (!IsEmpty()) return false;
  // Numbers follow the paths' positions: only the first of them differs.
  LONG const shift = first - builtFirst;
  m_short = built.m_short;
  // Adding one amount leaves the keys and their order intact: built from 1 and taken from 101,
  // number 3 becomes 103.
  for (Entry& entry : m_short) entry.number += shift;
  m_long = built.m_long;
  for (auto& entry : m_long) entry.second += shift;
  return true;
}
