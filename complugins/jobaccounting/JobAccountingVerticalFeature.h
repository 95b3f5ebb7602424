// JobAccountingVerticalFeature: the job-accounting print feature at the start of a job: on a
// printer with an accounting system the accounting dialog of its layout asks for the job's
// account; a cancelled dialog, one that cannot start or a process that may not ask refuses the job.
#pragma once

#include <utility>
#include <vector>

#include "CXString.h"
#include "EmptyPrintFeature.h"
#include "tlmwin/spooler.h"

class FeatureServices;
class ProductData;
struct AccountingValues;

class JobAccountingVerticalFeature : public EmptyPrintFeature {
 public:
  /// The accounting system of a printer without one.
  static constexpr LONG kNoAccounting = 7620;

  /// Prepares the feature for the printer.
  virtual void Initialize(HANDLE printer, ProductData* product) {
    m_printer = printer;
    m_product = product;
  }
  /// The data model's settings, kept while the data model lives, for the printer's accounting system.
  void UpdateCurrentSettings(FeatureServices& services) override { m_pServices = &services; }
  void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override { m_pServices = nullptr; }

  /// The printer's accounting system ("installable-job-accounting-system-actual"); none while
  /// there is no data model.
  virtual LONG AccountingType() const;
  /// The job-start check: true lets the job go on. A printer without an accounting system, or a
  /// job the driver made itself (item 11 of the device context), asks nothing. Else the dialog of
  /// the system's layout asks for the account; a process that may not show it (`interactive`
  /// false), a cancelled dialog and one that cannot start refuse the job.
  virtual bool DoJobStartCheck(HANDLE printer, HDC dc, DEVMODEW const* devmode, bool interactive);
  /// The accounting values of an accepted job, by client job data item (texts only).
  virtual std::vector<std::pair<int, CXString>> GetJobValues() const { return m_jobValues; }
  HANDLE GetPrinter() const { return m_printer; }

 protected:
  /// Shows the accounting dialog of the type's layout and waits; false when it was cancelled or
  /// could not start.
  virtual bool ShowDialog(AccountingValues& values, LONG accountingType);

 private:
  HANDLE m_printer = nullptr;
  ProductData* m_product = nullptr;
  FeatureServices* m_pServices = nullptr;
  std::vector<std::pair<int, CXString>> m_jobValues;
};
