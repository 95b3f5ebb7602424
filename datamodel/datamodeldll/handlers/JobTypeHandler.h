// JobTypeHandler: builds the job-type capability from what the device supports, keeps the hold
// time of delayed printing and LAN fax within the next 24 hours, and upgrades the separate hour,
// minute and AM/PM features of older drivers into the hold time.
#pragma once

#include "DataSource.h"
#include "IObserver.h"
#include "RegistrationSuspension.h"
#include "SettingsInstanceId.h"

class DateTimeFeatureRef;
class ICapabilitiesIntegrator;
class ListOfFeaturesRef;
class OptionFeatureRef;
class StringFeatureRef;

/// A data source and an observer of the current and default settings. Runs on the data
/// model's thread; its registrations last as long as the data model.
class JobTypeHandler : public DataSource, public IObserver {
 public:
  JobTypeHandler() = default;
  JobTypeHandler(JobTypeHandler const&) = delete;
  JobTypeHandler& operator=(JobTypeHandler const&) = delete;
  ~JobTypeHandler() override;

  /// Observes upgrades and hold-time changes of the default settings.
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(SourceDataIntegratorInterfaces& integrator) override;
  /// The job-type capability and default, the secure-saved-job switch.
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  /// Observes upgrades and hold-time changes of the current settings.
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& services) override;
  void UpdateCurrentSettings(FeatureServices&) override {}
  bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
  void Dump() const override {}
  using IObserver::Dump;

  /// Validates changed hold times, then applies imported private delay times whose hold time
  /// did not change in the same bundle.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

 private:
  void AddJobType(ICapabilitiesIntegrator& capabilities);
  void RegisterForUpgradeChanges(SettingsInstanceId settings);
  void RegisterForValueChanges(SettingsInstanceId settings);
  void UnregisterForValueChanges(SettingsInstanceId settings);
  void ValidateDelayPrintCPSSFeature(SettingsInstanceId settings, ListOfFeaturesRef& features);
  void ValidateDelayFaxCpssFeature(SettingsInstanceId settings, ListOfFeaturesRef& features);
  void FixUpDelayPrintCPSSFeature(SettingsInstanceId settings, DateTimeFeatureRef& holdTime);
  void UpgradeCpssDelayPrintFeaturesWithDeprecatedPrivateFeatures(SettingsInstanceId settings,
                                                                  ListOfFeaturesRef& features);
  void UpgradeCpssDelayFaxFeaturesWithDeprecatedPrivateFeatures(SettingsInstanceId settings, ListOfFeaturesRef& features);
  void SetCppsValueFromDriverPrivateTimeValues(SettingsInstanceId settings, StringFeatureRef& hour,
                                               StringFeatureRef& minute, OptionFeatureRef& amPm,
                                               DateTimeFeatureRef& holdTime);
  /// Takes the value-change registrations of that instance away until the result is destroyed,
  /// however the scope is left, so that the handler does not hear its own writes.
  RegistrationSuspension SuspendValueChanges(SettingsInstanceId settings);
  /// Whether the handler's value-change registrations of that instance are in place.
  bool& RegisteredForValueChanges(SettingsInstanceId settings);
  void ProcessSettings(SettingsInstanceId settings, unsigned int flags);

  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
  FeatureServices* m_pServices = nullptr;
  bool m_bValueChangesOfDefaults = false;
  bool m_bValueChangesOfCurrent = false;
};
