// SharedFeatureIdSet: a set of feature ids ordered by feature enum, shared by reference count so
// that caches, list references and notifications hand it around without copying.
#pragma once

#include <cstdint>
#include <set>

#include "AttributeIdCompare.h"
#include "FeatureId.h"
#include "SharedPtr.h"

/// Copies share the set; CreateDeepCopy gives an independent one.
class SharedFeatureIdSet {
 public:
  using SharedFeatureId = SharedPtr<FeatureId const, AttributeIdCompare>;
  /// Orders by feature enum; also looks up by the enum itself.
  struct FeatureEnumLess {
    using is_transparent = void;
    bool operator()(SharedFeatureId const& a, SharedFeatureId const& b) const {
      return a.Get()->GetFeatureEnum() < b.Get()->GetFeatureEnum();
    }
    bool operator()(SharedFeatureId const& a, LONG b) const { return a.Get()->GetFeatureEnum() < b; }
    bool operator()(LONG a, SharedFeatureId const& b) const { return a < b.Get()->GetFeatureEnum(); }
  };
  using FeatureIdSet = std::set<SharedFeatureId, FeatureEnumLess>;

  /// A new empty set.
  SharedFeatureIdSet();
  SharedFeatureIdSet(SharedFeatureIdSet const& other) = default;
  SharedFeatureIdSet& operator=(SharedFeatureIdSet const& other) = default;
  ~SharedFeatureIdSet();

  bool IsEmpty() const { return m_set.Get()->empty(); }
  std::uint64_t GetSize() const { return m_set.Get()->size(); }
  /// Whether an element has the feature's enum.
  bool IsFeatureIdInSet(FeatureId const& feature) const;
  bool IsFeatureIdInSet(SharedFeatureId const& feature) const;
  /// A new set of this set's elements whose enum is also in `other`.
  SharedFeatureIdSet GetIntersection(SharedFeatureIdSet const& other) const;
  /// A new set of the same (still shared) elements.
  static SharedFeatureIdSet CreateDeepCopy(SharedFeatureIdSet const& set);

  /// Same size and the same enums in order.
  bool operator==(SharedFeatureIdSet const& other) const;
  /// Lexicographic by enum; a proper prefix is less.
  bool operator<(SharedFeatureIdSet const& other) const;

  FeatureIdSet& GetSetRef() { return *m_set.Get(); }
  FeatureIdSet const& GetSetRef() const { return *m_set.Get(); }

 private:
  friend class FeatureListCache;
  friend class SharedFeatureIdIndexedSets;
  /// A new set with the elements, which leave `elements`.
  explicit SharedFeatureIdSet(FeatureIdSet& elements);
  /// Shares `set`.
  explicit SharedFeatureIdSet(SharedPtr<FeatureIdSet> const& set) : m_set(set) {}

  SharedPtr<FeatureIdSet> m_set;
};
