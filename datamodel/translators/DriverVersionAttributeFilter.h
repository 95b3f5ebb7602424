// DriverVersionAttributeFilter: the attribute filter of the attributes that record which driver
// version wrote a set of settings, for one kind of driver data.
#pragma once

#include "AttributeFilter.h"
#include "DriverVersionAttributes.h"

class DriverVersionAttributeFilter : public AttributeFilter {
 public:
  DriverVersionAttributeFilter(FeaturePolicies const* policies, DataModelIds::IncludeOrExcludeContextsEnum contexts,
                               DataModelIds::IncludeOrExcludeFeaturesEnum features,
                               DriverVersionAttributes::KindOfDriverDataEnum kindOfDriverData);

  bool IsParticipatingInExport(SettingIdWithContext const& setting, bool isList) const override;
  bool IsParticipatingInImport(SettingIdWithContext const& setting, bool isList) const override;
  std::unique_ptr<AttributeFilter> Clone() const override;

  DriverVersionAttributes::KindOfDriverDataEnum GetKindOfDriverData() const { return m_eKindOfDriverData; }
  /// The filter's user sets its own kind of driver data before use.
  void SetKindOfDriverData(DriverVersionAttributes::KindOfDriverDataEnum kind) { m_eKindOfDriverData = kind; }

 private:
  DriverVersionAttributes::KindOfDriverDataEnum m_eKindOfDriverData;
};
