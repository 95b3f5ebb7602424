// IsNotLovOfLoaSettingIdWithContext: picks the paths that do not name a list of collections.
#pragma once

#include "SettingIdWithContextOperator.h"

/// True for a path that is not a list of values whose items are lists of attributes.
class IsNotLovOfLoaSettingIdWithContext : public SettingIdWithContextOperator {
 public:
  using SettingIdWithContextOperator::operator();
  bool operator()(SharedPath& path) const override { return !path->IsListOfValuesOfListOfAttributes(); }
};
