// DefaultValueSetterForFeatureRef: one setting of a set back to its default.
#include "DefaultValueSetterForFeatureRef.h"

#include "AttributeFilter.h"
#include "DataModelFeatureServices.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureRef.h"

void DefaultValueSetterForFeatureRef::operator()(SharedPath const& path) const {
  SettingIdWithContext const* setting = path.Get();
  if (!setting) return;
  // The wildcard job path stands for "every setting" in a set; it names no setting itself.
  FeatureIdWithContext const wildcard{FeatureId(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kWildcardFeature))};
  if (setting->IsEqual(wildcard)) return;
  if (!m_pFilter->IsParticipatingInImport(*setting, true)) return;
  auto const* feature = dynamic_cast<FeatureIdWithContext const*>(setting);
  if (!feature) return;
  m_pServices->GetFeature(*feature)->SetToDefaultValue();
}
