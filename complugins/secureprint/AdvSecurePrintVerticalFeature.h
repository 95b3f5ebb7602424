// AdvSecurePrintVerticalFeature: the secure-print print feature at the start of a job: whether
// the job prints under a passcode, and the passcode dialog that asks for it; a cancelled dialog,
// or one that cannot start, refuses the job.
#pragma once

#include "CXString.h"
#include "EmptyPrintFeature.h"
#include "tlmwin/spooler.h"

class FeatureServices;
class ProductData;
struct SecurePrintPasscodeValues;

/// What decides a job's passcode: the job type and two settings of the printer.
struct SecurePrintJobSettings {
  LONG jobType = 0;                ///< "tlmd-job-type" of the job's DEVMODE
  bool securePrintOnly = false;    ///< "tlmd-device-secure-print-only" is on
  bool askEveryJob = false;        ///< "tlmd-device-advanced-secure-print": the passcode is asked each time
};

class AdvSecurePrintVerticalFeature : public EmptyPrintFeature {
 public:
  /// The job type of a secure-print job.
  static constexpr LONG kSecurePrintJob = 7891;

  /// Prepares the feature for the printer with its own copy of the product data.
  virtual void Initialize(HANDLE printer, ProductData* product, void* workflow) {
    m_printer = printer;
    m_product = product;
    m_workflow = workflow;
  }
  /// The data model's settings, kept while the data model lives, for the printer's settings.
  void UpdateCurrentSettings(FeatureServices& services) override { m_pServices = &services; }
  void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override { m_pServices = nullptr; }

  /// The job's settings: its job type from the DEVMODE's attributes, the printer's from the data
  /// model (off while there is none).
  virtual SecurePrintJobSettings ReadJobSettings(DEVMODEW const* devmode) const;
  /// Whether the job prints under a passcode: a secure-print job, or a printer that takes no other.
  static bool IsPasscodeJob(SecurePrintJobSettings const& settings) {
    return settings.jobType == kSecurePrintJob || settings.securePrintOnly;
  }

  /// The job-start check. A job without a passcode goes on as it is. Else the passcode is the
  /// user's stored one, unless the printer asks every job or none is stored: then the passcode
  /// dialog asks (the user's name shown; the lengths and characters of the printer's passcode
  /// held to), and a cancelled dialog or one that cannot start refuses the job (false). Item 11
  /// of the device context set: the job is the driver's own, nothing is asked.
  bool DoJobStartCheck(HDC dc, DEVMODEW const* devmode, CXString const& storedPasscode, CXString const& userName);
  /// The passcode the job prints under once the check passed; false when it has none.
  bool GetJobPasscode(CXString& passcode) const {
    passcode = m_jobPasscode;
    return !m_jobPasscode.IsEmpty();
  }
  HANDLE GetPrinter() const { return m_printer; }

 protected:
  /// Shows the passcode dialog on a thread of its own and waits; false when it was cancelled or
  /// could not start.
  virtual bool ShowPasscodeDialog(SecurePrintPasscodeValues& values);

 private:
  /// The lengths and characters of the printer's passcode, as the dialog is to take them.
  void FillPasscodeLimits(SecurePrintPasscodeValues& values) const;

  HANDLE m_printer = nullptr;
  ProductData* m_product = nullptr;
  void* m_workflow = nullptr;
  FeatureServices* m_pServices = nullptr;
  CXString m_jobPasscode;
};
