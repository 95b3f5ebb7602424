// SpecialPagesDataSource: its registrations, the state features that follow the lists, the
// cover option and insert capabilities published on support, and the merge of imported older
// special pages.
#include "SpecialPagesDataSource.h"

#include <memory>

#include "BooleanFeatureRef.h"
#include "CurrentBuildDriverVersion.h"
#include "DataModelObserverInterfaces.h"
#include "DriverVersionAttributes.h"
#include "FeatureChangeNotification.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "NotificationBundle.h"
#include "NotificationBundleIterator.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "SpecialPageFeatures.h"
#include "SpecialPagesServices.h"
#include "UpgradeServices.h"

using namespace special_pages;
using namespace DataModelIds;

namespace {

// Publishes the features that tell whether a job has page exceptions or inserts, and starts the
// merge of imported special pages. In the capabilities phase, support changes add the state
// features, their defaults, the cover option and the insert placements through the kept
// integrator. Once current settings exist, value changes of the two lists refresh the state
// features through the kept feature services. Import notifications may come in either phase and
// are served by whichever of the two pointers fits the settings concerned. A support or value
// change that arrives before its pointer is set is ignored.
constexpr unsigned int kSupportPriority = OBSERVER_PRIORITY_FEATURE_SYNC + 10;  // 26017
constexpr unsigned int kSyncPriority = OBSERVER_PRIORITY_FEATURE_SYNC;         // 26007

/// The versions whose special pages need no merge: from after 5125.300 up to 5126, and from 5130.
bool NeedsNoMerge(DriverVersion const& version) {
  if (version == gkoCurrentBuildDriverVersion) return true;
  // Both bounds are exclusive: 5125.301 needs no merge, while 5125.300.0.0 itself and 5126.0.0.0
  // do, unless one of them is the current build.
  if (DriverVersion(5125, 300, 0, 0) < version && version < DriverVersion(5126, 0, 0, 0)) return true;
  return !(version < DriverVersion(5130, 0, 0, 0));
}

bool IsFeature(SettingIdWithContext const& path, LONG feature) {
  // The type test has to precede the cast, because only a setting with a feature id type may be
  // read as a FeatureId.
  return !path.IsFeatJob() && path.GetSetting().GetAttributeIdType() == AttributeId::AIE_FEATUREID &&
         static_cast<FeatureId const&>(path.GetSetting()).GetFeatureEnum() == feature;
}

}  // namespace

SpecialPagesDataSource::~SpecialPagesDataSource() = default;

void SpecialPagesDataSource::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) {
  for (LONG feature : {kPageOverrides, kInsertSheet, kCoverFront, kCoverBack}) {
    interfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), PathOf(feature),
                                FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), kSupportPriority);
    // Imports into the default settings are watched for all four features, though
    // ProcessImportedSpecialPages acts on the two lists alone.
    interfaces.RegisterUpgradeObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), PathOf(feature), kSyncPriority);
  }
}

void SpecialPagesDataSource::SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
    SourceDataIntegratorInterfaces& integrator) {
  m_integrator = &integrator;
}

void SpecialPagesDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) { m_integrator = &integrator; }

// Moves the two lists from support changes in the capabilities to value changes and imports in the
// current settings. The cover features are left out of the loop, so their support observers are
// not withdrawn here.
void SpecialPagesDataSource::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) {
  for (LONG feature : {kPageOverrides, kInsertSheet}) {
    interfaces.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), PathOf(feature),
                                  FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), kSupportPriority);
    interfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), PathOf(feature),
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kSyncPriority);
    interfaces.RegisterUpgradeObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), PathOf(feature), kSyncPriority);
  }
}

void SpecialPagesDataSource::SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& services) {
  m_featureServices = &services;
}

void SpecialPagesDataSource::UpdateCurrentSettings(FeatureServices& services) {
  m_featureServices = &services;
  // A state feature is set here only if its list was found supported earlier, as only then was it
  // added to the job's capabilities.
  if (m_exceptionsSupported) UpdateSpecialPagesStateFeature(kPageOverrides, kOneOrMoreExceptions);
  if (m_insertsSupported) UpdateSpecialPagesStateFeature(kInsertSheet, kOneOrMoreInserts);
}

void SpecialPagesDataSource::UpdateSpecialPagesStateFeature(LONG listFeature, LONG stateFeature) {
  ListOfValuesRef const list = m_featureServices->GetListOfValues(PathOf(listFeature));
  // A specified list without items counts as none, just like an unspecified one.
  bool const any = list.IsSpecified() && list.GetNumItems() > 0;
  m_featureServices->GetBooleanFeature(PathOf(stateFeature)).SetValue(any);
}

bool SpecialPagesDataSource::NeedToAddSpecialPageStateFeature(ICapabilitiesIntegrator& capabilities, LONG listFeature,
                                                              LONG stateFeature, bool& flag,
                                                              std::vector<FeatureId>& featuresToAdd) {
  // The flag makes the addition happen once, however often support is notified. It is set only
  // after the support test succeeds, so a list that is unsupported now can still be taken up on a
  // later notification.
  if (flag) return false;
  if (!capabilities.IsFeatureSupported(PathOf(listFeature), true, true)) return false;
  flag = true;
  featuresToAdd.push_back(Feature(stateFeature));
  return true;
}

void SpecialPagesDataSource::ProcessNotification(INotification const& notification, unsigned int) {
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (bundle == nullptr) return;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (change == nullptr) continue;
    SettingsInstanceId const settings = change->GetSettingsInstanceId();
    SettingIdWithContext const& path = change->GetSettingIdWithContext();
    switch (change->GetFeatureChangeId().GetFeatureChangeEnum()) {
      case FEAT_CHANGE_VALUE_CHANGED:
        // The break leaves the switch only; the remaining changes of the bundle are still handled.
        if (settings.GetSettingsEnum() != SETTINGS_CURRENT || m_featureServices == nullptr) break;
        if (IsFeature(path, kPageOverrides)) UpdateSpecialPagesStateFeature(kPageOverrides, kOneOrMoreExceptions);
        if (IsFeature(path, kInsertSheet)) UpdateSpecialPagesStateFeature(kInsertSheet, kOneOrMoreInserts);
        break;
      case FEAT_CHANGE_FEATURE_IMPORTED:
        // Not tied to one settings instance here: the called method picks the services that belong
        // to the instance.
        ProcessImportedSpecialPages(settings, path);
        break;
      case FEAT_CHANGE_SUPPORTED_CHANGED:
        if (settings.GetSettingsEnum() == SETTINGS_CAPABILITIES && m_integrator != nullptr) ProcessSupportChange(path);
        break;
      default:
        break;
    }
  }
}

void SpecialPagesDataSource::ProcessSupportChange(SettingIdWithContext const& path) {
  ICapabilitiesIntegrator& capabilities = m_integrator->GetCapabilitiesIntegrator();
  std::vector<FeatureId> featuresToAdd;
  bool exceptionsNew = false, insertsNew = false;
  if (IsFeature(path, kPageOverrides)) {
    exceptionsNew = NeedToAddSpecialPageStateFeature(capabilities, kPageOverrides, kOneOrMoreExceptions,
                                                     m_exceptionsSupported, featuresToAdd);
  } else if (IsFeature(path, kInsertSheet)) {
    insertsNew = NeedToAddSpecialPageStateFeature(capabilities, kInsertSheet, kOneOrMoreInserts, m_insertsSupported,
                                                  featuresToAdd);
  } else if (IsFeature(path, kCoverFront) || IsFeature(path, kCoverBack)) {
    // Covers have no state feature, so they skip the steps below. Either cover's change recomputes
    // the whole option, since its values depend on both.
    PublishCoverOptions(capabilities);
    return;
  }
  if (!exceptionsNew && !insertsNew) return;
  capabilities.AddSupportedFeatures(PathOf(kJob), featuresToAdd, true);
  ListOfFeaturesRef defaults = m_integrator->GetDefaultSettings();
  // False is only the starting value; UpdateCurrentSettings replaces it with the real state of the
  // list.
  if (exceptionsNew) defaults.GetBooleanFeature(Feature(kOneOrMoreExceptions)).SetValue(false);
  if (insertsNew) {
    defaults.GetBooleanFeature(Feature(kOneOrMoreInserts)).SetValue(false);
    CompleteInsertCollection(capabilities);
  }
}

// Gives the insert collection its placement entries, each with a count, a page number and an
// index, and sets defaults for them. It runs once, on the change that first finds inserts
// supported.
void SpecialPagesDataSource::CompleteInsertCollection(ICapabilitiesIntegrator& capabilities) {
  FeatureIdWithContext const placements = Below(PathOf(kInsertSheet), {kInsertPagesCol});
  capabilities.AddSupportedFeature(PathOf(kInsertSheet), Feature(kInsertPagesCol), true);
  capabilities.AddSupportedFeatures(
      placements, {Feature(kInsertCount), Feature(kInsertAfterPageNumber), Feature(kInsertAfterIndex)}, false);
  int min = 0, max = 9999999;
  capabilities.GetIntegerRange(Below(placements, {kInsertAfterPageNumber}), min, max);
  // The index takes over whatever range the page number query leaves in min and max: a result of 0
  // to 500 gives the index 0 to 500 as well.
  capabilities.SetIntegerRange(Below(placements, {kInsertAfterIndex}), min, max);
  ListOfFeaturesRef defaults = m_integrator->GetDefaultSettings();
  std::unique_ptr<FeatureIdWithContext> const below = defaults.GetAppropriateFeatureForDefaults(placements);
  ListOfFeaturesRef entry = defaults.GetListOfFeatures(*below);
  // The default placement is one sheet after page 1, with index 0.
  entry.GetIntegerFeature(Feature(kInsertCount)).SetValue(1);
  entry.GetIntegerFeature(Feature(kInsertAfterPageNumber)).SetValue(1);
  entry.GetIntegerFeature(Feature(kInsertAfterIndex)).SetValue(0);
}

void SpecialPagesDataSource::PublishCoverOptions(ICapabilitiesIntegrator& capabilities) {
  capabilities.AddSupportedFeature(PathOf(kJob), Feature(kCoverOptions), true);
  bool const front = capabilities.IsFeatureSupported(PathOf(kCoverFront), true, true);
  bool const back = capabilities.IsFeatureSupported(PathOf(kCoverBack), true, true);
  // The value list is built from scratch on each call. With only a front cover supported it holds
  // none and front only; with both covers it holds all five values.
  std::vector<ValueId> values{Value(kCoverNone)};
  if (front) values.push_back(Value(kCoverFrontOnly));
  if (back) values.push_back(Value(kCoverBackOnly));
  if (front && back) {
    values.push_back(Value(kCoverBothSame));
    values.push_back(Value(kCoverBothDifferent));
  }
  capabilities.SetSupportedValues(PathOf(kCoverOptions), values, true);
  // Each publication also puts the default back to no cover, a value that is in the list whatever
  // is supported.
  m_integrator->GetDefaultSettings().GetOptionFeature(Feature(kCoverOptions)).SetValue(Value(kCoverNone), true, false);
}

// Merges the duplicates of a list that was just imported, using temporary services bound to the
// settings that received it.
void SpecialPagesDataSource::ProcessImportedSpecialPages(SettingsInstanceId settings, SettingIdWithContext const& path) {
  std::unique_ptr<SpecialPagesServices> services;
  UpgradeServices* upgrade = nullptr;
  if (settings.GetSettingsEnum() == SETTINGS_DEFAULT && m_integrator != nullptr) {
    services = m_integrator->GetTemporarySpecialPagesServicesForDefaultSettings(settings);
    upgrade = &m_integrator->GetUpgradeServices();
  } else if (settings.GetSettingsEnum() == SETTINGS_CURRENT && m_featureServices != nullptr) {
    services = m_featureServices->GetTemporarySpecialPagesServicesForSpecificSettings(settings);
    upgrade = &m_featureServices->GetUpgradeServicesRef();
  }
  // Settings other than default and current, or a phase whose pointer is not set yet, leave both
  // variables empty and end here.
  if (!services || upgrade == nullptr) return;
  UpgradeServices::SharedDriverVersionAttributes const attributes = upgrade->GetImportedDataDriverVersionAttributes();
  if (DriverVersionAttributes const* imported = attributes.Get()) {
    DriverVersionAttributes::KindOfDriverDataEnum const kind = imported->GetKindOfDriverData();
    bool present = false;
    DriverVersion const version = imported->GetDriverVersion(present);
    // The merge is skipped only when all tests agree: the data is of neither named kind, it
    // carries a version, and that version needs no merge. Missing attributes or a missing version
    // therefore lead to the merge.
    if (kind != DriverVersionAttributes::E_ANY_DRIVER_DATA && kind != DriverVersionAttributes::E_JOTF_DRIVER_DATA &&
        present && NeedsNoMerge(version))
      return;
  }
  if (IsFeature(path, kPageOverrides))
    services->UpgradeExceptionsInSettingsAndDoNotNotify();
  else if (IsFeature(path, kInsertSheet))
    services->UpgradeInsertsInSettingsAndDoNotNotify();
}
