// PrintJotfDataSource: keeps the setting "tlmd-print-jotf" (whether a job carries a job ticket)
// in line with what the device supports: it sets its default, and adds the constraints that turn
// the job ticket on whenever a job-ticket feature, an insert or a page exception is used.
#pragma once

#include <set>

#include "DataSource.h"
#include "FeatureId.h"
#include "IObserver.h"

class CXString;
class DataModelObserverInterfaces;
class FeatureServices;
class SourceDataIntegratorInterfaces;

/// Runs on the data model's thread; contributes no capabilities and no settings of its own.
class PrintJotfDataSource : public DataSource, public IObserver {
 public:
  enum PrintJotfValueEnum : LONG {
    PJVE_UNSPECIFIED = 1,
    PJVE_TRUE = 2,
    PJVE_FALSE = 3,
  };
  /// The observer priority of the data source.
  static constexpr unsigned int kPriority = 26017;

  PrintJotfDataSource() = default;
  PrintJotfDataSource(PrintJotfDataSource const&) = delete;
  PrintJotfDataSource& operator=(PrintJotfDataSource const&) = delete;
  ~PrintJotfDataSource() override;

  /// Observes the supported-feature lists of the job and of "tlmd-print-jotf" in the capabilities
  /// and the default of "tlmd-print-jotf".
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  void UpdateCurrentSettings(FeatureServices& services) override;
  void Dump() const override {}
  using IObserver::Dump;

  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  static CXString GetDebugDisplayString(PrintJotfValueEnum value);

 private:
  void ProcessJobLevelSupportedListNotification();
  void ProcessPrintJotfFeatureListNotification();
  void ProcessPrintJotfDefaultValueNotification();
  void SetPrintJotfDefaultValue(PrintJotfValueEnum value);
  void ProcessPrintJotfFeatureList(std::set<FeatureId> const& features, std::set<FeatureId> const& allFeatures);
  void RegisterForDefaultValueChanges(bool registering);

  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
  FeatureServices* m_pFeatureServices = nullptr;
  bool m_bJobLevelSeen = false;
  bool m_bJobTicketSupported = false;
  bool m_bFeatureListSeen = false;
  bool m_bConstraintsAdded = false;
  bool m_bRegistered = false;
  std::set<FeatureId> m_jobTicketFeatures;
};
