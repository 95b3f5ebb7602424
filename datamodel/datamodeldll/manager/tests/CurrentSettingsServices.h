// CurrentSettingsServices: the fake feature services of the model's tests with real current
// settings and upgrade services, and no feature defaults of their own.
#pragma once

#include <memory>

#include "../../settings/tests/FakeDataModelServices.h"
#include "Settings.h"
#include "TranslatorUpgradeServices.h"

/// The current settings announce through the fake's observer managers and create their filters
/// and defaults through the services themselves.
class CurrentSettingsServices : public FakeDataModelServices {
 public:
  CurrentSettingsServices()
      : m_upgrade(GetEventObserverManagerRef()),
        m_current(SettingsContext(SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), &GetFeatureChangeObserverManagerRef(),
                                  &GetEventObserverManagerRef(), this, nullptr, this, &GetFeaturePoliciesRef(), &m_upgrade,
                                  true, DataModelIds::IOECONTEXT_EXCLUSIVE)) {}

  using FakeDataModelServices::GetTranslatorUpgradeServicesRef;
  TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() override { return m_upgrade; }
  Settings& GetCurrentSettingsRef() override { return m_current; }
  std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(FeatureIdWithContext const&) const override {
    return nullptr;
  }

 private:
  TranslatorUpgradeServices m_upgrade;
  Settings m_current;
};
