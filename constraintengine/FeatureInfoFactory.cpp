// FeatureInfo::CreateFeatureInfo: the record class for an address by its feature's syntax. Of the
// typed records only the list of collections exists yet; every other syntax is answered with an
// empty pointer, so its conditions see no record.
#include "ContextFeatureInfo.h"

SharedPtr<FeatureInfo> FeatureInfo::CreateFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine) {
  if (!address.IsFeatJob() && address.GetFeatureId().IsListOfValuesOfListOfAttributes()) {
    return SharedPtr<FeatureInfo>(new ContextFeatureInfo(address, engine));
  }
  return SharedPtr<FeatureInfo>();
}
