// PrintFeatureJobStart: what the print features say at the start of a job on a printer device
// context: the workflow's print-time hook and start-of-job operation, the accounting check, the
// print warning and the passcode; a refusal cancels the job, an accepted job's account and
// passcode are handed to the rendering side sealed.
#pragma once

#include "tlmwin/spooler.h"

class DataSourceProviderWithDataSources;
class WorkflowBase;

class PrintFeatureJobStart {
 public:
  /// The job the checks are for.
  struct Job {
    HANDLE printer = nullptr;
    HDC dc = nullptr;
    DWORD jobId = 0;
    bool xpsDriver = false;      ///< the driver renders through the XPS path: a refused job is deleted
    bool interactive = true;     ///< the process may ask the user
    DEVMODEW* devmode = nullptr; ///< the job's DEVMODE (public and private part)
    WorkflowBase* workflow = nullptr;  ///< the loaded workflow; null without one
  };

  PrintFeatureJobStart(DataSourceProviderWithDataSources& features, Job const& job) : m_features(features), m_job(job) {}

  /// The workflow's print-time hook answered `answer`: nonzero cancels the job. Whether it goes on.
  bool HookAnswered(int answer);
  /// The workflow's start-of-job operation answered `succeeded`: FALSE cancels the job. Whether
  /// it goes on.
  bool WorkflowStartAnswered(BOOL succeeded);
  /// The accounting feature's check; a refusal cancels the job. Whether it goes on.
  bool AccountingCheck();
  /// The print warning, then the job's passcode (the user's stored one, or the passcode dialog);
  /// a refusal cancels the job. Accepted, the account and the passcode become the job's client
  /// data, sealed for its owner. Whether the job goes on.
  bool WarningAndPasscodeCheck();
  /// Whether a check cancelled the job.
  bool Cancelled() const { return m_cancelled; }

 private:
  void Cancel();

  DataSourceProviderWithDataSources& m_features;
  Job m_job;
  bool m_cancelled = false;
};
