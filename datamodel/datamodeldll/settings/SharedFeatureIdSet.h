// SharedFeatureIdSet: a set of feature ids ordered by feature enum, shared by reference count so
// that caches, list references and notifications hand it around without copying. A set made
// from feature numbers keeps only the numbers until a caller asks for its std::set.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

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

  using FeatureEnums = std::vector<DataModelIds::tagFeatureEnum>;

  /// A new empty set.
  SharedFeatureIdSet();
  /// A new set of these features, kept as their numbers (sorted, each once) until GetSetRef.
  explicit SharedFeatureIdSet(FeatureEnums features);
  /// The features' numbers in ascending order, each once: the order and content of a set of them.
  static FeatureEnums SortedNumbers(std::vector<FeatureId> const& features);
  /// Puts the numbers in ascending order, each once; numbers already so are only checked.
  static void SortNumbers(FeatureEnums& numbers);
  SharedFeatureIdSet(SharedFeatureIdSet const& other) = default;
  SharedFeatureIdSet& operator=(SharedFeatureIdSet const& other) = default;
  ~SharedFeatureIdSet();

  bool IsEmpty() const { return Elements().m_set.empty() && Elements().m_compact.empty(); }
  std::uint64_t GetSize() const { return Elements().m_set.size() + Elements().m_compact.size(); }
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

  /// The numbers of the elements in order, whichever form the set has.
  FeatureEnums GetFeatureEnums() const;
  /// The numbers themselves while the set is kept as numbers, else null; valid until the set
  /// (any copy of it) changes.
  FeatureEnums const* GetCompactFeatureEnums() const {
    return Elements().m_bExpanded ? nullptr : &Elements().m_compact;
  }
  /// Adds the elements this set lacks (a set still in numbers takes their numbers).
  void Insert(FeatureIdSet const& features);
  /// The same for features given as numbers, sorted and each once.
  void Insert(FeatureEnums const& features);
  /// Removes the element with the feature's enum; true when there was one.
  bool Erase(DataModelIds::tagFeatureEnum feature);

  /// The std::set of the elements. A set kept as numbers makes its elements first and keeps
  /// them from then on, so that a reference taken here sees every later change.
  FeatureIdSet& GetSetRef() { return Expanded(); }
  FeatureIdSet const& GetSetRef() const { return Expanded(); }

 private:
  friend class FeatureListCache;
  friend class SharedFeatureIdIndexedSets;
  /// The elements of every copy: in numbers until expanded, then in the std::set alone.
  struct Storage {
    FeatureIdSet m_set;
    FeatureEnums m_compact;
    bool m_bExpanded = false;
  };

  /// A new set with the elements, which leave `elements`.
  explicit SharedFeatureIdSet(FeatureIdSet& elements);

  Storage& Elements() const { return *m_storage.Get(); }
  FeatureIdSet& Expanded() const;

  SharedPtr<Storage> m_storage;
};
