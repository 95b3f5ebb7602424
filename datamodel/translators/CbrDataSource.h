// CbrDataSource: the data source of the context-based restrictions: it adds the two restriction
// switch features and "operations" to the data model, knows the calling application, and
// publishes the device's link about user restrictions.
#pragma once

#include "CXString.h"
#include "DataSource.h"
#include "IObserver.h"
#include "ValueId.h"

class DataModelObserverInterfaces;
class FeatureServices;
class SourceDataIntegratorInterfaces;

/// Runs on the data model's thread; exports nothing.
class CbrDataSource : public DataSource, public IObserver {
 public:
  /// The observer priority of the data source.
  static constexpr unsigned int kPriority = 26017;

  CbrDataSource() = default;
  CbrDataSource(CbrDataSource const&) = delete;
  CbrDataSource& operator=(CbrDataSource const&) = delete;
  ~CbrDataSource() override;

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  /// Observes the changes of "tlmd-cbr-user-restricted" in the current settings for the rest of
  /// the model's life (after population too: the link may come from the device at any time).
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
  void Dump() const override {}
  using IObserver::Dump;

  /// Writes the stored link into "web-link-user-restrictions" when the user restriction changes.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  /// Stores the link; it reaches "web-link-user-restrictions" now when the settings are known,
  /// else with the next change of the user restriction.
  void SetUserRestrictionsWebLink(CXString const& link, bool specified);
  /// The printing program as a value of "creator-name-pdl"; "unknown-application" before
  /// integration.
  ValueId GetCurrentApplication();

 private:
  void WriteWebLink();

  DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  FeatureServices* m_pFeatureServices = nullptr;
  CXString m_webLink;
  bool m_bWebLinkSpecified = false;
};
