// FeatureFactory: the address a feature operand names.
#include "FeatureFactory.h"

// The root feature 1 is the wildcard: the address matches the feature wherever it sits.
FeatureFactory::FeatureFactory(DataModelIds::tagFeatureEnum feature)
    : m_address(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kWildcardFeature))) {
  m_address.PushFeature(FeatureId(feature));
}
