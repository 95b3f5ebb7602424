// ResolutionHandler: keeps the printer resolution ("printer-resolution", resolutions) and its
// option form ("tlmd-printer-resolution-option", one value per resolution) consistent, in the
// capabilities while they are built and in the default and current settings for good.
#pragma once

#include <map>

#include "DataSource.h"
#include "FeatureIdWithContext.h"
#include "IObserver.h"
#include "Resolution.h"
#include "SetOfSettingIds.h"
#include "SettingsInstanceId.h"
#include "ValueId.h"

class FeatureChangeId;
class ICapabilitiesIntegrator;
class ListOfFeaturesRef;

/// Orders resolutions by cross-feed value, then feed value, then units.
struct ResolutionOrder {
  bool operator()(Resolution const& a, Resolution const& b) const;
};

/// A data source and observer of the capabilities, the defaults and the current settings. Runs
/// on the data model's thread; value ids of resolutions are made once per data model.
class ResolutionHandler : public DataSource, public IObserver {
 public:
  ResolutionHandler();
  ResolutionHandler(ResolutionHandler const&) = delete;
  ResolutionHandler& operator=(ResolutionHandler const&) = delete;
  ~ResolutionHandler() override;

  /// Observes the capabilities of both features and the defaults.
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  /// Observes the current settings.
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
  /// Stops following the capabilities: population has ended.
  void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
  void Dump() const override {}
  using IObserver::Dump;

  void ProcessNotification(INotification const& notification, unsigned int priority) override;

 private:
  /// One registration of the handler: instance, path, kind of change and priority.
  struct Registration;

  void ProcessJobLevelSupportedChanges();
  void ProcessJobLevelRequiredChanges();
  void ProcessPrimarySupportedValueChanges();
  void ProcessSecondarySupportedValueChanges();
  void ProcessAllFeatureChanges();
  void DealWithSettingChanges(bool registered, SettingsInstanceId settings, ListOfFeaturesRef features,
                              SetOfSettingIds& changed);
  ValueId GetOrCreateValueIdFromResolution(ICapabilitiesIntegrator& capabilities, Resolution const& resolution);
  ValueId ConvertResolutionToValueId(ICapabilitiesIntegrator& capabilities, Resolution const& resolution);
  void Register(Registration const& registration, bool registering);

  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
  FeatureServices* m_pServices = nullptr;
  FeatureId m_resolutionFeature;
  FeatureId m_optionFeature;
  FeatureIdWithContext m_resolutionPath;
  FeatureIdWithContext m_optionPath;
  FeatureIdWithContext m_jobPath;
  bool m_bRegisteredForDefaults = false;
  bool m_bRegisteredForCurrent = false;
  bool m_bRegisteredForCapabilities = false;
  std::map<Resolution, ValueId, ResolutionOrder> m_valueIds;
  std::map<DataModelIds::tagValueEnum, Resolution> m_resolutions;
  SetOfSettingIds m_changedDefaults;
  SetOfSettingIds m_changedCurrent;
};
