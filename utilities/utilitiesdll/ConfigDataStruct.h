// ConfigDataStruct: one entry of a configuration policy: a feature, its setting and how the
// setting is enforced.
#pragma once

#include "CXString.h"

/// A plain value; lists of it keep the order of the features in the policy.
struct ConfigDataStruct {
  CXString m_sFeatureName;
  CXString m_sSetting;
  CXString m_sBehavior;
};
