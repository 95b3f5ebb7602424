// WorkflowJobStart: the workflow's two steps at the start of a job on a printer device context:
// its print-time hook, then its own start-of-job operation; a refusal of either cancels the job
// and ends its fax job.
#pragma once

#include "LanFaxJobStart.h"
#include "tlmwin/spooler.h"

class ApplicationFeatureServicesBase;
class PrintFeatureJobStart;
class WorkflowBase;

class WorkflowJobStart {
 public:
  /// The steps of `workflow` for the job `checks` cancels and `fax` ends, with the job's DEVMODE.
  WorkflowJobStart(WorkflowBase& workflow, PrintFeatureJobStart& checks, LanFaxJobStart& fax, DEVMODEW* devmode)
      : m_workflow(workflow), m_checks(checks), m_fax(fax), m_devmode(devmode) {}

  /// The print-time hook, asked with whether the process may ask the user; a nonzero answer
  /// cancels the job and aborts its fax job. Whether the job goes on.
  bool PrintTimeHook(HANDLE printer, bool interactive);
  /// The workflow's start-of-job operation (its print-time settings dialog) with the job's
  /// DEVMODE and the recipients dialog the fax job wants; a failure cancels the job and aborts
  /// its fax job. Whether the job goes on.
  bool StartOfJob(HANDLE printer, ApplicationFeatureServicesBase* services, LanFaxJobStart::DialogKind dialog);

 private:
  WorkflowBase& m_workflow;
  PrintFeatureJobStart& m_checks;
  LanFaxJobStart& m_fax;
  DEVMODEW* m_devmode;
};
