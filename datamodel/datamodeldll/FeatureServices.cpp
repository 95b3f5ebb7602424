// FeatureServices: debug texts of the data model's enumerations.
#include "FeatureServices.h"

#include "DataModelIds.h"

CXString FeatureServices::GetDebugDisplayStringForSpecScopeEnum(LONG scope) {
  switch (scope) {
    case DataModelIds::ESS_CPSS_DEFINED:
      return CXString(u"ESS_CPSS_DEFINED");
    case DataModelIds::ESS_DRIVER_DEFINED:
      return CXString(u"ESS_DRIVER_DEFINED");
    default:
      return CXString(u"UNKNOWN!");
  }
}
