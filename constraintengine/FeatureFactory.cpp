// FeatureFactory: the address a feature operand names.
#include "FeatureFactory.h"

// A bare feature sits at the root, the job, which is the empty path: the address is [feature].
FeatureFactory::FeatureFactory(DataModelIds::tagFeatureEnum feature) : m_address(FeatureId(feature)) {}
