// DataSource: the abstract base of every object that feeds a data model, with an empty default
// for each optional step of building, integrating, updating and saving the model.
#pragma once

#include <vector>

class DataModelObserverInterfaces;
class SourceDataIntegratorInterfaces;
class FeatureServices;
class AttributeBytesNameSpacesId;
class AttributeBytesRawList;

/// A source of capabilities, constraints, defaults and current settings for a data model.
class DataSource {
 public:
  DataSource() = default;
  virtual ~DataSource();

  /// Adds further data sources (not owned by the vector) to the list being assembled; adds none.
  virtual void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& sources);
  /// Registers this source's observers for source-data integration; does nothing.
  virtual void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces);
  /// Keeps the integrator interfaces for later upgrade handling; does nothing.
  virtual void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
      SourceDataIntegratorInterfaces& integrator);
  /// Contributes the source's capabilities, constraints and defaults.
  virtual void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) = 0;
  /// Removes the observers registered for source-data integration; does nothing.
  virtual void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces);
  /// Registers this source's observers for changes of the current settings; does nothing.
  virtual void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces);
  /// Keeps the feature services for later upgrade handling; does nothing.
  virtual void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& services);
  /// Contributes the source's current settings.
  virtual void UpdateCurrentSettings(FeatureServices& services) = 0;
  /// Removes the observers registered for changes of the current settings; does nothing.
  virtual void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces);
  /// Hands out settings of this source for persisting: true when the name-space id and the list
  /// were filled. By default false, with both arguments unchanged.
  virtual bool ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& list);
  /// Diagnostic hook; does nothing.
  virtual void Dump() const;
};
