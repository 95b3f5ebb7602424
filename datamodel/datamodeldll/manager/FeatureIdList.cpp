// FeatureIdList: distinct features in insertion order.
#include "FeatureIdList.h"

#include <algorithm>

void FeatureIdList::AddFeature(FeatureId const& feature) {
  if (!IsFeatureInList(feature)) m_features.push_back(feature);
}

bool FeatureIdList::IsFeatureInList(FeatureId const& feature) const {
  return std::any_of(m_features.begin(), m_features.end(),
                     [&](FeatureId const& held) { return held.GetFeatureEnum() == feature.GetFeatureEnum(); });
}

bool FeatureIdList::operator==(FeatureIdList const& other) const {
  return std::equal(m_features.begin(), m_features.end(), other.m_features.begin(), other.m_features.end(),
                    [](FeatureId const& a, FeatureId const& b) { return a.GetFeatureEnum() == b.GetFeatureEnum(); });
}
