// ConstraintEngineMkIIHost: the answers that go through the data model's services.
#include "ConstraintEngineMkIIHost.h"

#include "AttributeValue.h"
#include "DataModelFeatureServices.h"
#include "FeatureInfo.h"
#include "DeferSettingsNotifications.h"
#include "ListOfValuesSettingsReference.h"

ConstraintEngineMkIIHost::~ConstraintEngineMkIIHost() = default;

bool ConstraintEngineMkIIHost::IsFeatureSupported(FeatureIdWithContext const& feature) {
  return m_pServices->IsFeatureSupported(feature, true);
}

ListOfValuesSettingsReference ConstraintEngineMkIIHost::GetSupportedValues(FeatureIdWithContext const&) {
  return ListOfValuesSettingsReference();
}

std::unique_ptr<DeferSettingsNotifications> ConstraintEngineMkIIHost::DeferCurrentSettingsNotifications() {
  return m_pServices->GetDeferSettingsNotificationsAutoPtr(DataModelIds::SETTINGS_CURRENT);
}

void ConstraintEngineMkIIHost::BeginMassSet() { m_pServices->BeginMassSet(); }

void ConstraintEngineMkIIHost::EndMassSet() { m_pServices->EndMassSet(); }

// Nothing is constrained yet: no values and no records are handed out.
SharedPtr<AttributeValue> ConstraintEngineMkIIHost::GetCurrentValue(SettingIdWithContext const&) { return {}; }
SharedPtr<AttributeValue> ConstraintEngineMkIIHost::GetDefaultValue(FeatureIdWithContext const&) { return {}; }
SharedPtr<AttributeValue> ConstraintEngineMkIIHost::GetSpecifiedDefaultValue(FeatureIdWithContext const&) { return {}; }
IConstraintEngineMkIIHost::SharedFeatureInfo ConstraintEngineMkIIHost::GetParentLevelFeatureInfo(
    FeatureIdWithContext const&) {
  return {};
}
