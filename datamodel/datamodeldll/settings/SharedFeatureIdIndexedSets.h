// SharedFeatureIdIndexedSets: a shared, indexed collection of shared feature-id sets, one per
// group of features; index 0 always exists.
#pragma once

#include <cstdint>
#include <vector>

#include "SharedFeatureIdSet.h"
#include "SharedPtr.h"

/// Copies share the vector of sets; CreateDeepCopy gives independent sets.
class SharedFeatureIdIndexedSets {
 public:
  /// One new empty set.
  SharedFeatureIdIndexedSets();
  /// `set` (shared) as index 0.
  explicit SharedFeatureIdIndexedSets(SharedFeatureIdSet const& set);
  SharedFeatureIdIndexedSets(SharedFeatureIdIndexedSets const& other) = default;
  SharedFeatureIdIndexedSets& operator=(SharedFeatureIdIndexedSets const& other) = default;
  ~SharedFeatureIdIndexedSets();

  unsigned int GetNumSharedFeatureIdSets() const { return static_cast<unsigned int>(Sets().size()); }
  bool AreAllEmpty() const;
  std::uint64_t GetTotalSize() const;
  /// Whether some set holds the feature's enum; a null pointer gives false.
  bool IsFeatureIdInAnySet(FeatureId const& feature) const;
  bool IsFeatureIdInAnySet(SharedFeatureIdSet::SharedFeatureId const& feature) const;
  /// The union of this collection's sets intersected with the union of the other's, by enum.
  SharedFeatureIdSet GetIntersection(SharedFeatureIdIndexedSets const& other) const;
  /// A collection whose every set is a deep copy of the source's.
  static SharedFeatureIdIndexedSets CreateDeepCopy(SharedFeatureIdIndexedSets const& sets);

  /// The set at `index`; set 0 for an index past the end.
  SharedFeatureIdSet& GetSharedFeatureIdSetRef(unsigned int index);
  SharedFeatureIdSet const& GetSharedFeatureIdSetRef(unsigned int index) const;
  /// Puts `set` (shared) at `index`, appending empty sets up to it when needed.
  void SetSharedFeatureIdSet(SharedFeatureIdSet const& set, unsigned int index);

 private:
  std::vector<SharedFeatureIdSet>& Sets() { return *m_sets.Get(); }
  std::vector<SharedFeatureIdSet> const& Sets() const { return *m_sets.Get(); }
  /// The numbers of every set's elements, sorted, each once.
  SharedFeatureIdSet::FeatureEnums Merged() const;

  SharedPtr<std::vector<SharedFeatureIdSet>> m_sets;
};
