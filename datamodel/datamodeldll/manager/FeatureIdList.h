// FeatureIdList: a small ordered list of distinct features (the features a value belongs to, the
// features that share values).
#pragma once

#include <vector>

#include "FeatureId.h"

/// Features in insertion order; AddFeature keeps them distinct by enum.
class FeatureIdList {
 public:
  FeatureIdList() = default;
  explicit FeatureIdList(FeatureId const& feature) { m_features.push_back(feature); }
  explicit FeatureIdList(DataModelIds::tagFeatureEnum feature) { m_features.emplace_back(feature); }
  FeatureIdList(FeatureIdList const& other) = default;
  FeatureIdList(FeatureIdList&& other) noexcept = default;
  FeatureIdList& operator=(FeatureIdList const& other) = default;
  FeatureIdList& operator=(FeatureIdList&& other) noexcept = default;

  /// Appends unless a feature of the same enum is present.
  void AddFeature(FeatureId const& feature);
  void AddFeature(DataModelIds::tagFeatureEnum feature) { AddFeature(FeatureId(feature)); }
  bool IsFeatureInList(FeatureId const& feature) const;

  unsigned int GetNumberOfFeatures() const { return static_cast<unsigned int>(m_features.size()); }
  /// A copy of the feature at `index`, which must be below GetNumberOfFeatures.
  FeatureId GetFeature(unsigned int index) const { return m_features[index]; }

  /// Same features in the same order.
  bool operator==(FeatureIdList const& other) const;

  void Dump(bool verbose) const {}

 private:
  std::vector<FeatureId> m_features;
};
