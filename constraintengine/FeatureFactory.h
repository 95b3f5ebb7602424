// FeatureFactory: the address of a feature setting, from a bare feature enum or an address; the
// feature operand of the first-generation constraint-definition operations.
#pragma once

#include "DataModelIds.h"
#include "FeatureIdWithContext.h"

class FeatureFactory {
 public:
  /// The feature at the root (the job): the path [feature].
  FeatureFactory(DataModelIds::tagFeatureEnum feature);  // NOLINT: operands convert implicitly
  FeatureFactory(FeatureIdWithContext const& address) : m_address(address) {}
  FeatureFactory(FeatureFactory const& other) = default;

  operator FeatureIdWithContext const&() const { return m_address; }  // NOLINT: read as the address
  FeatureIdWithContext const& GetFeatureIdWithContext() const { return m_address; }

 private:
  FeatureIdWithContext m_address;
};
