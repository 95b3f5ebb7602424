// SharedFeatureIdIndexedSets: the indexed collection of shared feature-id sets.
#include "SharedFeatureIdIndexedSets.h"

SharedFeatureIdIndexedSets::SharedFeatureIdIndexedSets()
    : m_sets(new std::vector<SharedFeatureIdSet>(1)) {}

SharedFeatureIdIndexedSets::SharedFeatureIdIndexedSets(SharedFeatureIdSet const& set)
    : m_sets(new std::vector<SharedFeatureIdSet>(1, set)) {}

SharedFeatureIdIndexedSets::SharedFeatureIdIndexedSets(SharedPtr<SharedFeatureIdSet::FeatureIdSet> const& set)
    : m_sets(new std::vector<SharedFeatureIdSet>(1, SharedFeatureIdSet(set))) {}

SharedFeatureIdIndexedSets::SharedFeatureIdIndexedSets(SharedFeatureIdSet::FeatureIdSet& elements)
    : m_sets(new std::vector<SharedFeatureIdSet>(1, SharedFeatureIdSet(elements))) {}

SharedFeatureIdIndexedSets::~SharedFeatureIdIndexedSets() = default;

bool SharedFeatureIdIndexedSets::AreAllEmpty() const {
  for (SharedFeatureIdSet const& set : Sets()) {
    if (!set.IsEmpty()) return false;
  }
  return true;
}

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

SharedFeatureIdSet::FeatureIdSet SharedFeatureIdIndexedSets::Merged() const {
  SharedFeatureIdSet::FeatureIdSet merged;
  for (SharedFeatureIdSet const& set : Sets()) merged.insert(set.GetSetRef().begin(), set.GetSetRef().end());
  return merged;
}

SharedFeatureIdSet SharedFeatureIdIndexedSets::GetIntersection(SharedFeatureIdIndexedSets const& other) const {
  SharedFeatureIdSet::FeatureIdSet mine = Merged();
  SharedFeatureIdSet::FeatureIdSet const theirs = other.Merged();
  SharedFeatureIdSet::FeatureIdSet common;
  for (SharedFeatureIdSet::SharedFeatureId const& element : mine) {
    if (theirs.count(element) != 0) common.insert(common.end(), element);
  }
  return SharedFeatureIdSet(common);
}

SharedFeatureIdIndexedSets SharedFeatureIdIndexedSets::CreateDeepCopy(SharedFeatureIdIndexedSets const& sets) {
  SharedFeatureIdSet::FeatureIdSet first(sets.Sets()[0].GetSetRef());
  SharedFeatureIdIndexedSets copy(first);
  for (unsigned int index = 1; index < sets.GetNumSharedFeatureIdSets(); ++index)
    copy.SetSharedFeatureIdSet(SharedFeatureIdSet::CreateDeepCopy(sets.Sets()[index]), index);
  return copy;
}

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
  sets.push_back(set);
}
