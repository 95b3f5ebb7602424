// SharedFeatureIdSet: membership, intersection, copies and order of shared feature-id sets.
#include "SharedFeatureIdSet.h"

#include <algorithm>

SharedFeatureIdSet::SharedFeatureIdSet() : m_set(new FeatureIdSet()) {}

SharedFeatureIdSet::SharedFeatureIdSet(FeatureIdSet& elements) : m_set(new FeatureIdSet()) { m_set.Get()->swap(elements); }

SharedFeatureIdSet::~SharedFeatureIdSet() = default;

bool SharedFeatureIdSet::IsFeatureIdInSet(FeatureId const& feature) const {
  return m_set.Get()->count(static_cast<LONG>(feature.GetFeatureEnum())) > 0;
}

bool SharedFeatureIdSet::IsFeatureIdInSet(SharedFeatureId const& feature) const {
  return feature.Get() && IsFeatureIdInSet(*feature.Get());
}

SharedFeatureIdSet SharedFeatureIdSet::GetIntersection(SharedFeatureIdSet const& other) const {
  FeatureIdSet common;
  for (SharedFeatureId const& feature : *m_set.Get()) {
    if (other.IsFeatureIdInSet(*feature.Get())) common.insert(common.end(), feature);
  }
  return SharedFeatureIdSet(common);
}

SharedFeatureIdSet SharedFeatureIdSet::CreateDeepCopy(SharedFeatureIdSet const& set) {
  FeatureIdSet elements(*set.m_set.Get());
  return SharedFeatureIdSet(elements);
}

bool SharedFeatureIdSet::operator==(SharedFeatureIdSet const& other) const {
  FeatureIdSet const& a = *m_set.Get();
  FeatureIdSet const& b = *other.m_set.Get();
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](SharedFeatureId const& x, SharedFeatureId const& y) {
           return x.Get()->GetFeatureEnum() == y.Get()->GetFeatureEnum();
         });
}

bool SharedFeatureIdSet::operator<(SharedFeatureIdSet const& other) const {
  FeatureIdSet const& a = *m_set.Get();
  FeatureIdSet const& b = *other.m_set.Get();
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), FeatureEnumLess());
}
