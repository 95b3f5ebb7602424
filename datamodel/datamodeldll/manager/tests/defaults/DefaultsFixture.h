// A data model's feature services for the default-settings tests: the fake services with real
// current settings, upgrade services and a supported-feature manager; every filter asked for is
// recorded and answered with a filter of every feature. DefaultsModel wires them to default
// settings over the capability tests' vocabulary.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "AllFeaturesAttributeFilter.h"
#include "AttributeBytesListTranslator.h"
#include "CapabilitiesManager.h"
#include "CurrentSettingsServices.h"
#include "DefaultSettings.h"
#include "FeatureRefComponents.h"
#include "IntegerFeatureRef.h"
#include "Settings.h"
#include "SupportedFeatureNotificationManager.h"
#include "TranslatorUpgradeServices.h"
#include "../capabilities/CapabilityFixture.h"

class DefaultsServices : public CurrentSettingsServices {
 public:
  using FilterRequest = std::tuple<DataModelIds::FeaturesParticipatingInFormatEnum,
                                   DataModelIds::IncludeOrExcludeContextsEnum, DataModelIds::IncludeOrExcludeFeaturesEnum>;

  DefaultsServices()
      : m_supported(*this, m_capabilities),
        m_capabilities(*this, DataModelIds::DM_MODE_DOC_AND_DEVICE, false, &GetFeatureChangeObserverManagerRef()) {}

  SupportedFeatureNotificationManager& GetSupportedFeatureNotificationManager() override { return m_supported; }
  std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum features,
                                                         DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                         DataModelIds::IncludeOrExcludeFeaturesEnum meaning) override {
    filterRequests.emplace_back(features, contexts, meaning);
    return std::make_unique<AllFeaturesAttributeFilter>(&GetFeaturePoliciesRef(), DataModelIds::IOECONTEXT_INCLUSIVE,
                                                        DataModelIds::IOEFE_INCLUSIVE, false);
  }
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaultSettings(
      DataModelIds::FeaturesParticipatingInFormatEnum features, DataModelIds::DefaultSettingsEnum kind) override {
    return std::make_unique<AttributeBytesListTranslator>(
        CreateAttributeFilter(features, DataModelIds::IOECONTEXT_INCLUSIVE, DataModelIds::IOEFE_INCLUSIVE),
        defaults->GetSettings(kind));
  }

  CapabilitiesManager& GetCapabilitiesRef() override { return m_capabilities; }
  CapabilitiesManager const& GetCapabilitiesRef() const override { return m_capabilities; }
  DefaultSettings& GetDefaultSettingsRef() override { return *defaults; }
  DefaultSettings const& GetDefaultSettingsRef() const override { return *defaults; }
  void ClearPrevious() override { ++clearPreviousCalls; }
  /// The data model's own operation, not the fake's refusal.
  void SetToDefaultValues(SetOfSettingIds const& settings, DataModelIds::FeaturesParticipatingInFormatEnum features,
                          DataModelIds::IncludeOrExcludeContextsEnum contexts,
                          DataModelIds::IncludeOrExcludeFeaturesEnum meaning) override {
    DataModelFeatureServices::SetToDefaultValues(settings, features, contexts, meaning);
  }
  /// An integer reference over the current settings; a path equal to `failAt` fails instead.
  std::unique_ptr<FeatureRef> GetFeature(FeatureIdWithContext const& path) override {
    featuresAsked.push_back(path);
    if (failAt && failAt->IsEqual(path)) throw std::runtime_error("the store failed");
    FeatureRefComponents const components(*this, GetCurrentSettingsRef(), GetFeaturePoliciesRef(), m_capabilities,
                                          *defaults);
    return std::make_unique<IntegerFeatureRef>(components, path);
  }

  SupportedFeatureNotificationManager& Supported() { return m_supported; }
  int clearPreviousCalls = 0;
  std::vector<FeatureIdWithContext> featuresAsked;
  std::optional<FeatureIdWithContext> failAt;

  DefaultSettings* defaults = nullptr;
  std::vector<FilterRequest> filterRequests;

 private:
  SupportedFeatureNotificationManager m_supported;
  CapabilitiesManager m_capabilities;
};

/// The capability vocabulary, the services and the default settings over them, wired to each other.
class DefaultsModel {
 protected:
  DefaultsModel()
      : defaults(&services, &services.GetFeaturePoliciesRef(), &services.GetFeatureChangeObserverManagerRef(),
                 &services.GetEventObserverManagerRef()) {
    services.defaults = &defaults;
  }

  caps_fixture::CapabilityFixture dictionaries;
  DefaultsServices services;
  DefaultSettings defaults;
};
