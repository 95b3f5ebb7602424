// SpecialPagesDataSource: the data source that publishes the special-pages state features
// (whether the job has page exceptions, inserts), the cover option and the insert collection's
// capabilities, and merges the duplicate special pages of settings imported from older drivers.
#pragma once

#include <vector>

#include "DataSource.h"
#include "FeatureId.h"
#include "IObserver.h"
#include "SettingsInstanceId.h"

class DataModelObserverInterfaces;
class ICapabilitiesIntegrator;
class SettingIdWithContext;

class SpecialPagesDataSource : public DataSource, public IObserver {
 public:
  SpecialPagesDataSource() = default;
  SpecialPagesDataSource(SpecialPagesDataSource const&) = delete;
  SpecialPagesDataSource& operator=(SpecialPagesDataSource const&) = delete;
  ~SpecialPagesDataSource() override;

  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(SourceDataIntegratorInterfaces& integrator) override;
  /// Keeps the integrator; adds no capabilities of its own.
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  /// Withdraws nothing: the support registrations stay while the source lives.
  void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) override {}
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& services) override;
  /// Sets the state features from the lists.
  void UpdateCurrentSettings(FeatureServices& services) override;
  bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
  void Dump() const override {}

  void ProcessNotification(INotification const& notification, unsigned int priority) override;
  void Dump(bool) const override {}
  bool AreSpecialPagesSupported() const { return m_exceptionsSupported || m_insertsSupported; }

 private:
  bool NeedToAddSpecialPageStateFeature(ICapabilitiesIntegrator& capabilities, LONG listFeature, LONG stateFeature,
                                        bool& flag, std::vector<FeatureId>& featuresToAdd);
  void UpdateSpecialPagesStateFeature(LONG listFeature, LONG stateFeature);
  void ProcessSupportChange(SettingIdWithContext const& path);
  void PublishCoverOptions(ICapabilitiesIntegrator& capabilities);
  void CompleteInsertCollection(ICapabilitiesIntegrator& capabilities);
  void ProcessImportedSpecialPages(SettingsInstanceId settings, SettingIdWithContext const& path);

  SourceDataIntegratorInterfaces* m_integrator = nullptr;
  FeatureServices* m_featureServices = nullptr;
  bool m_exceptionsSupported = false;
  bool m_insertsSupported = false;
};
