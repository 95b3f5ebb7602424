// SharedFeatureIdSet: membership, intersection, copies and order of shared feature-id sets, in
// either of their two forms (feature numbers, or the std::set of shared ids).
#include "SharedFeatureIdSet.h"

#include <algorithm>
#include <functional>

// Holds a set of features in one of two forms, an ascending vector of distinct numbers or a
// std::set of shared ids, and m_bExpanded tells which one is in use. Operations read that flag and
// work on the current form; the change goes one way, from numbers to std::set, in Expanded. Copies
// point to the same storage, so an insertion, removal or expansion through one shows in the
// others. The binary searches and merges depend on the numbers staying sorted and distinct.
SharedFeatureIdSet::SharedFeatureIdSet() : m_storage(SharedPtr<Storage>::Make()) { Elements().m_bExpanded = true; }

SharedFeatureIdSet::SharedFeatureIdSet(FeatureEnums features) : m_storage(SharedPtr<Storage>::Make()) {
  std::sort(features.begin(), features.end());
  features.erase(std::unique(features.begin(), features.end()), features.end());
  Elements().m_compact = std::move(features);
}

SharedFeatureIdSet::FeatureEnums SharedFeatureIdSet::SortedNumbers(std::vector<FeatureId> const& features) {
  FeatureEnums numbers;
  numbers.reserve(features.size());
  for (FeatureId const& feature : features) numbers.push_back(feature.GetFeatureEnum());
  SortNumbers(numbers);
  return numbers;
}

// The greater_equal test also catches equal neighbours: 3, 5, 5 goes on to be sorted and stripped
// of the repeat, while 3, 5, 9 returns untouched.
void SharedFeatureIdSet::SortNumbers(FeatureEnums& numbers) {
  // Features mostly come in ascending order: only a list out of order is sorted.
  if (std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<>()) == numbers.end()) return;
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

// Delegating to the default constructor marks the storage as expanded before the elements are
// swapped in.
SharedFeatureIdSet::SharedFeatureIdSet(FeatureIdSet& elements) : SharedFeatureIdSet() {
  Elements().m_set.swap(elements);
}

SharedFeatureIdSet::~SharedFeatureIdSet() = default;

SharedFeatureIdSet::FeatureIdSet& SharedFeatureIdSet::Expanded() const {
  Storage& storage = Elements();
  if (!storage.m_bExpanded) {
    FeatureIdSet made;
    // The numbers ascend, so the end is the right hint for each insertion and no search is needed.
    for (DataModelIds::tagFeatureEnum feature : storage.m_compact)
      made.insert(made.end(), SharedFeatureId::Make<FeatureId>(feature));
    // The elements are built in a local first; if an allocation throws, the storage still holds
    // its numbers and flag unchanged.
    storage.m_set.swap(made);
    // The numbers must go, since GetSize adds the sizes of both forms. Swapping with a temporary
    // also releases the vector's memory.
    FeatureEnums().swap(storage.m_compact);
    storage.m_bExpanded = true;
  }
  return storage.m_set;
}

bool SharedFeatureIdSet::IsFeatureIdInSet(FeatureId const& feature) const {
  Storage const& storage = Elements();
  if (!storage.m_bExpanded)
    return std::binary_search(storage.m_compact.begin(), storage.m_compact.end(), feature.GetFeatureEnum());
  // The comparator accepts a plain number, so the lookup needs no shared id of its own.
  return storage.m_set.count(static_cast<LONG>(feature.GetFeatureEnum())) > 0;
}

bool SharedFeatureIdSet::IsFeatureIdInSet(SharedFeatureId const& feature) const {
  return feature.Get() && IsFeatureIdInSet(*feature.Get());
}

// The std::set iterates by feature enum, so both forms yield the same ascending list. Equality and
// ordering rely on this to compare sets of different forms.
SharedFeatureIdSet::FeatureEnums SharedFeatureIdSet::GetFeatureEnums() const {
  Storage const& storage = Elements();
  if (!storage.m_bExpanded) return storage.m_compact;
  FeatureEnums enums;
  enums.reserve(storage.m_set.size());
  for (SharedFeatureId const& feature : storage.m_set) enums.push_back(feature.Get()->GetFeatureEnum());
  return enums;
}

namespace {

DataModelIds::tagFeatureEnum NumberOf(SharedFeatureIdSet::SharedFeatureId const& feature) {
  return feature.Get()->GetFeatureEnum();
}
DataModelIds::tagFeatureEnum NumberOf(DataModelIds::tagFeatureEnum feature) { return feature; }

/// The union of two ascending runs of distinct numbers, as numbers.
template <typename Features>
void MergeNumbers(SharedFeatureIdSet::FeatureEnums& mine, Features const& features) {
  if (mine.empty()) {
    mine.reserve(features.size());
    for (auto const& feature : features) mine.push_back(NumberOf(feature));
    return;
  }
  SharedFeatureIdSet::FeatureEnums merged;
  merged.reserve(mine.size() + features.size());
  // With 2, 5, 9 in `mine` and 5, 7 coming in, 2 is copied, the own 5 is skipped in favour of the
  // incoming one, 7 follows, and the tail adds 9.
  auto own = mine.begin();
  for (auto const& feature : features) {
    DataModelIds::tagFeatureEnum const number = NumberOf(feature);
    while (own != mine.end() && *own < number) merged.push_back(*own++);
    if (own != mine.end() && *own == number) ++own;
    merged.push_back(number);
  }
  merged.insert(merged.end(), own, mine.end());
  mine.swap(merged);
}

}  // namespace

// In the std::set form an element already present keeps its shared id; in the compact form the
// incoming ids are dropped and their numbers kept.
void SharedFeatureIdSet::Insert(FeatureIdSet const& features) {
  Storage& storage = Elements();
  if (storage.m_bExpanded) {
    storage.m_set.insert(features.begin(), features.end());
    return;
  }
  MergeNumbers(storage.m_compact, features);
}

void SharedFeatureIdSet::Insert(FeatureEnums const& features) {
  Storage& storage = Elements();
  if (storage.m_bExpanded) {
    for (DataModelIds::tagFeatureEnum number : features)
      storage.m_set.insert(storage.m_set.end(), SharedFeatureId::Make<FeatureId>(number));
    return;
  }
  MergeNumbers(storage.m_compact, features);
}

bool SharedFeatureIdSet::Erase(DataModelIds::tagFeatureEnum feature) {
  Storage& storage = Elements();
  if (!storage.m_bExpanded) {
    // lower_bound may stop at a larger number, hence the equality test: looking for 4 in 2, 5
    // stops at 5 and returns false.
    auto found = std::lower_bound(storage.m_compact.begin(), storage.m_compact.end(), feature);
    if (found == storage.m_compact.end() || *found != feature) return false;
    storage.m_compact.erase(found);
    return true;
  }
  auto found = storage.m_set.find(static_cast<LONG>(feature));
  if (found == storage.m_set.end()) return false;
  storage.m_set.erase(found);
  return true;
}

// The result takes the form of this set, whatever form `other` has, and neither operand is
// expanded.
SharedFeatureIdSet SharedFeatureIdSet::GetIntersection(SharedFeatureIdSet const& other) const {
  Storage const& storage = Elements();
  if (!storage.m_bExpanded) {
    FeatureEnums common;
    for (DataModelIds::tagFeatureEnum feature : storage.m_compact) {
      if (other.IsFeatureIdInSet(FeatureId(feature))) common.push_back(feature);
    }
    return SharedFeatureIdSet(std::move(common));
  }
  FeatureIdSet common;
  for (SharedFeatureId const& feature : storage.m_set) {
    if (other.IsFeatureIdInSet(*feature.Get())) common.insert(common.end(), feature);
  }
  return SharedFeatureIdSet(common);
}

SharedFeatureIdSet SharedFeatureIdSet::CreateDeepCopy(SharedFeatureIdSet const& set) {
  Storage const& storage = set.Elements();
  if (!storage.m_bExpanded) return SharedFeatureIdSet(storage.m_compact);
  // The private constructor empties its argument, so it is given a local copy and the source keeps
  // its elements.
  FeatureIdSet elements(storage.m_set);
  return SharedFeatureIdSet(elements);
}

bool SharedFeatureIdSet::operator==(SharedFeatureIdSet const& other) const {
  // Comparing sizes first spares building two lists of numbers when they differ.
  return GetSize() == other.GetSize() && GetFeatureEnums() == other.GetFeatureEnums();
}

bool SharedFeatureIdSet::operator<(SharedFeatureIdSet const& other) const {
  FeatureEnums const a = GetFeatureEnums();
  FeatureEnums const b = other.GetFeatureEnums();
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}
