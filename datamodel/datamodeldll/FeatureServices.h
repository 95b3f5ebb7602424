// FeatureServices: the feature-services interface of the data model. So far only its debug texts
// of enumerations are here; the interface itself joins them when the data-model manager is built.
#pragma once

#include "CXString.h"
#include "tlmwin/types.h"

class FeatureServices {
 public:
  /// "ESS_CPSS_DEFINED", "ESS_DRIVER_DEFINED", or "UNKNOWN!" for any other number.
  static CXString GetDebugDisplayStringForSpecScopeEnum(LONG scope);
};
