// UpgradeImportedDataHandler: rewrites the deprecated features that settings imported from an
// older driver's data carry (draft mode, banner sheet, personal saved-and-print, colour trapping,
// the job-level colour features, the input tray without parent) into the features that replace them.
#pragma once

#include <set>
#include <vector>

#include "DataSource.h"
#include "FeatureIdWithContext.h"
#include "IObserver.h"
#include "SettingsInstanceId.h"

class ListOfFeaturesRef;
class UpgradeServices;

/// An upgrade observer of the current and default settings. Runs on the data model's thread,
/// inside the import that reported the imported settings.
class UpgradeImportedDataHandler : public DataSource, public IObserver {
 public:
  UpgradeImportedDataHandler() = default;
  UpgradeImportedDataHandler(UpgradeImportedDataHandler const&) = delete;
  UpgradeImportedDataHandler& operator=(UpgradeImportedDataHandler const&) = delete;
  ~UpgradeImportedDataHandler() override;

  /// Observes what imports bring into the default settings.
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(SourceDataIntegratorInterfaces& integrator) override;
  void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
  /// Observes what imports bring into the current settings.
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& services) override;
  void UpdateCurrentSettings(FeatureServices&) override {}
  bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
  void Dump() const override {}
  using IObserver::Dump;

  /// The value upgrades run as their deprecated feature is reported; the colour and tray
  /// upgrades after the whole bundle.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

 private:
  using FeatureSet = std::set<LONG>;
  using PathList = std::vector<FeatureIdWithContext>;

  void RegisterUpgradePaths(DataModelObserverInterfaces& interfaces, SettingsInstanceId settings);
  void UpgradePersonalSavedJob(ListOfFeaturesRef& settings);
  static void UpgradeColor(ListOfFeaturesRef& settings, UpgradeServices& upgrades, FeatureSet const& imported);
  static void UpgradeInputTrays(ListOfFeaturesRef& settings, PathList const& trays);

  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  FeatureServices* m_pServices = nullptr;
};
