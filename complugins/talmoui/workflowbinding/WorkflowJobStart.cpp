// WorkflowJobStart: the workflow's print-time hook and start-of-job operation at the start of a
// job, each refusal cancelling the job and ending its fax job.
#include "WorkflowJobStart.h"

#include "PrintFeatureJobStart.h"
#include "WorkflowBase.h"

bool WorkflowJobStart::PrintTimeHook(HANDLE printer, bool interactive) {
  if (m_checks.HookAnswered(m_workflow.DoNothing(printer, interactive ? 1 : 0, 1))) return true;
  m_fax.AbortJob(m_devmode, &m_workflow);
  return false;
}

bool WorkflowJobStart::StartOfJob(HANDLE printer, ApplicationFeatureServicesBase* services,
                                  LanFaxJobStart::DialogKind dialog) {
  // The dialog kind travels in the operation's buffer argument, as the workflow reads it.
  int kind = dialog;
  if (m_checks.WorkflowStartAnswered(m_workflow.RunSettingsUI(printer, m_devmode, services, &kind))) return true;
  m_fax.AbortJob(m_devmode, &m_workflow);
  return false;
}
