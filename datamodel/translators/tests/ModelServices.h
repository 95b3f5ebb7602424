// ModelServices: what the data model gives a settings instance to report through, for the
// translator tests, benchmarks and fuzz targets: policies from the dictionary rows, the
// feature-change and event managers, upgrade services and the filter creator.
#pragma once

#include <memory>
#include <vector>

#include "AttributeFilter.h"
#include "AttributeFilterCreator.h"
#include "EventObserverManager.h"
#include "FeatureChangeObserverManager.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "IObserver.h"
#include "SettingsContext.h"
#include "TranslatorUpgradeServices.h"

namespace translator_model {

/// Policies from the dictionary rows; no feature goes to a job ticket; the features listed are
/// required.
class Policies : public FeaturePolicies {
 public:
  Policies() : FeaturePolicies(DataModelIds::DM_MODE_DOC_AND_DEVICE) {}
  bool IsRequired(FeatureIdWithContext const& feature) const override {
    for (LONG required : m_required)
      if (feature.GetFeatureId().GetFeatureEnum() == required) return true;
    return false;
  }
  bool IsReadOnly(FeatureIdWithContext const&, bool) const override { return false; }
  bool IsExportableToJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsImportableFromJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsPrintedToJotf(FeatureIdWithContext const&) const override { return false; }

  std::vector<LONG> m_required;
};

/// The services of one data model in document-and-device mode; any number of settings
/// instances may report through them.
struct ModelServices {
  /// The context of a settings instance that reports through these services and takes imports.
  SettingsContext Context(DataModelIds::SettingsEnum instance,
                          DataModelIds::IncludeOrExcludeContextsEnum contexts = DataModelIds::IOECONTEXT_INCLUSIVE) {
    return SettingsContext(instance, &observers, &events, &creator, nullptr, nullptr, &policies, &upgrades, true,
                           contexts);
  }

  /// The filter of `kind`, selecting directly, as the data model makes it.
  std::unique_ptr<AttributeFilter> Filter(
      DataModelIds::FeaturesParticipatingInFormatEnum kind,
      DataModelIds::IncludeOrExcludeContextsEnum contexts = DataModelIds::IOECONTEXT_INCLUSIVE) {
    return creator.CreateAttributeFilter(kind, contexts, DataModelIds::IOEFE_INCLUSIVE);
  }

  /// Registers `observer` for every change of every setting of every instance.
  void ObserveEveryChange(IObserver& observer) {
    auto any = std::make_unique<FeatureIdWithContext>();
    any->PushSetting(FeatureId());
    observers.RegisterObserver(observer, DataModelIds::SETTINGS_ANY,
                               FeatureChangeObserverManager::SharedPath(any.release()),
                               FeatureChangeId(DataModelIds::FEAT_CHANGE_ANY), 26007);
  }

  /// Registers `observer` for the upgrades of everything imported into current settings.
  void ObserveUpgrades(IObserver& observer) {
    FeatureIdWithContext any;
    any.PushSetting(FeatureId());
    upgrades.RegisterUpgradeObserver(observer, DataModelIds::SETTINGS_CURRENT, any, 26007);
  }

  Policies policies;
  FeatureChangeObserverManager observers{CXString(u"DataModelFeatureChangeObserverManager")};
  EventObserverManager events{CXString(u"DataModelEventObserverManager")};
  TranslatorUpgradeServices upgrades{events};
  AttributeFilterCreator creator{&policies, DataModelIds::DM_MODE_DOC_AND_DEVICE};
};

}  // namespace translator_model
