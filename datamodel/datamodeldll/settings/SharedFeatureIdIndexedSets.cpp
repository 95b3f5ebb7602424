// SharedFeatureIdIndexedSets: the indexed collection of shared feature-id sets.
#include "SharedFeatureIdIndexedSets.h"

#include <algorithm>
#include <iterator>

// Keeps a vector of feature-id sets behind a shared pointer, answers questions across the whole
// vector and hands out single sets by index. The membership and size queries walk the sets in
// order, while the intersection first flattens each side into one sorted list of numbers through
// Merged. Both constructors start with one set and nothing here shrinks the vector, which is why
// index 0 can be used without a check.
SharedFeatureIdIndexedSets::SharedFeatureIdIndexedSets()
    : m_sets(new std::vector<SharedFeatureIdSet>(1)) {}

SharedFeatureIdIndexedSets::SharedFeatureIdIndexedSets(SharedFeatureIdSet const& set)
    : m_sets(new std::vector<SharedFeatureIdSet>(1, set)) {}

SharedFeatureIdIndexedSets::~SharedFeatureIdIndexedSets() = default;

bool SharedFeatureIdIndexedSets::AreAllEmpty() const {
  for (SharedFeatureIdSet const& set : Sets()) {
    if (!set.IsEmpty()) return false;
  }
  return true;
}

// A feature held by two sets counts twice: {1, 2} and {2, 3} give 4.
std::uint64_t SharedFeatureIdIndexedSets::GetTotalSize() const {
  std::uint64_t total = 0;
  for (SharedFeatureIdSet const& set : Sets()) total += set.GetSize();
  return total;
}

bool SharedFeatureIdIndexedSets::IsFeatureIdInAnySet(FeatureId const& feature) const {
  for (SharedFeatureIdSet const& set : Sets()) {
    if (set.IsFeatureIdInSet(feature)) return true;
  }
  return false;
}

bool SharedFeatureIdIndexedSets::IsFeatureIdInAnySet(SharedFeatureIdSet::SharedFeatureId const& feature) const {
  return feature.Get() && IsFeatureIdInAnySet(*feature.Get());
}

SharedFeatureIdSet::FeatureEnums SharedFeatureIdIndexedSets::Merged() const {
  SharedFeatureIdSet::FeatureEnums merged;
  for (SharedFeatureIdSet const& set : Sets()) {
    SharedFeatureIdSet::FeatureEnums const enums = set.GetFeatureEnums();
    merged.insert(merged.end(), enums.begin(), enums.end());
  }
  // Sorting comes first because std::unique drops only adjacent repeats: {1, 5} and {3, 5} arrive
  // as 1, 5, 3, 5 and leave as 1, 3, 5.
  std::sort(merged.begin(), merged.end());
  merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
  return merged;
}

// The set index plays no part: a feature in set 0 here and in set 2 of `other` is common to both.
SharedFeatureIdSet SharedFeatureIdIndexedSets::GetIntersection(SharedFeatureIdIndexedSets const& other) const {
  SharedFeatureIdSet::FeatureEnums const mine = Merged();
  SharedFeatureIdSet::FeatureEnums const theirs = other.Merged();
  SharedFeatureIdSet::FeatureEnums common;
  std::set_intersection(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(common));
  return SharedFeatureIdSet(std::move(common));
}

SharedFeatureIdIndexedSets SharedFeatureIdIndexedSets::CreateDeepCopy(SharedFeatureIdIndexedSets const& sets) {
  SharedFeatureIdIndexedSets copy(SharedFeatureIdSet::CreateDeepCopy(sets.Sets()[0]));
  // The index equals the copy's current size on each pass, so every call appends.
  for (unsigned int index = 1; index < sets.GetNumSharedFeatureIdSets(); ++index)
    copy.SetSharedFeatureIdSet(SharedFeatureIdSet::CreateDeepCopy(sets.Sets()[index]), index);
  return copy;
}

// A write through the reference for an index past the end changes set 0.
SharedFeatureIdSet& SharedFeatureIdIndexedSets::GetSharedFeatureIdSetRef(unsigned int index) {
  return index < Sets().size() ? Sets()[index] : Sets()[0];
}

SharedFeatureIdSet const& SharedFeatureIdIndexedSets::GetSharedFeatureIdSetRef(unsigned int index) const {
  return index < Sets().size() ? Sets()[index] : Sets()[0];
}

void SharedFeatureIdIndexedSets::SetSharedFeatureIdSet(SharedFeatureIdSet const& set, unsigned int index) {
  std::vector<SharedFeatureIdSet>& sets = Sets();
  if (index < sets.size()) {
    sets[index] = set;
    return;
  }
  while (sets.size() < index) sets.emplace_back();
  // With one set and index 3, the loop appends two empty sets, so this one lands at 3.
  sets.push_back(set);
}
