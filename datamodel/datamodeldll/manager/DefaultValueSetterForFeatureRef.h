// DefaultValueSetterForFeatureRef: sets each setting of a set that a filter lets through back to
// its default, through the setting's feature reference.
#pragma once

#include "SettingIdWithContextOperator.h"

class AttributeFilter;
class DataModelFeatureServices;

class DefaultValueSetterForFeatureRef : public SettingIdWithContextOperator {
 public:
  /// Neither is owned; both outlive the setter.
  DefaultValueSetterForFeatureRef(DataModelFeatureServices* services, AttributeFilter* filter)
      : m_pServices(services), m_pFilter(filter) {}

  using SettingIdWithContextOperator::operator();
  /// Leaves the wildcard job path, paths the filter keeps out and non-feature paths alone.
  void operator()(SharedPath const& path) const override;

 private:
  DataModelFeatureServices* m_pServices;
  AttributeFilter* m_pFilter;
};
