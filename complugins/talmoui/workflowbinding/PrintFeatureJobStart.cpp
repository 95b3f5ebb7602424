// PrintFeatureJobStart: the print features' checks at the start of a job, in the order the job
// meets them, each refusal cancelling the job as its data type allows.
#include "PrintFeatureJobStart.h"

#include "AdvSecurePrintVerticalFeature.h"
#include "ClientJobDataVerticalFeature.h"
#include "DataSourceProviderWithDataSources.h"
#include "JobAccountingVerticalFeature.h"
#include "JobCanceller.h"
#include "PasscodeSource.h"
#include "PrintWarningVerticalFeature.h"
#include "ProductData.h"
#include "UserPreferenceVerticalFeature.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "WorkflowBase.h"
#include "XDevmode.h"

namespace {

/// The job types whose passcode comes from the user's store: saved jobs.
constexpr LONG kSavedJob = 7895;
/// The controller family without a workflow to ask.
constexpr int kNoControllerFamily = 5001;
/// The client job data item of the job's passcode.
constexpr int kPasscodeItem = 30;

}  // namespace

void PrintFeatureJobStart::Cancel() {
  m_cancelled = true;
  VirtualizedPDevJobDataMgr channel(m_job.dc, m_job.printer);
  JobCanceller::CancelJob(m_job.printer, m_job.jobId, m_job.xpsDriver, channel);
}

bool PrintFeatureJobStart::HookAnswered(int answer) {
  if (answer == 0) return true;
  Cancel();
  return false;
}

bool PrintFeatureJobStart::WorkflowStartAnswered(BOOL succeeded) {
  if (succeeded) return true;
  Cancel();
  return false;
}

bool PrintFeatureJobStart::AccountingCheck() {
  if (m_features.GetJobAccountingFeature()->DoJobStartCheck(m_job.printer, m_job.dc, m_job.devmode, m_job.interactive))
    return true;
  Cancel();
  return false;
}

bool PrintFeatureJobStart::WarningAndPasscodeCheck() {
  UserPreferenceVerticalFeature* preferences = m_features.GetUserPreferenceFeature();
  if (!preferences) {
    ProductData* product = m_job.workflow ? m_job.workflow->GetProductDataObj() : nullptr;
    preferences = m_features.CreateUserPreferenceFeature(product ? product->GetControllerFamily() : kNoControllerFamily);
  }
  XDevmode part;
  if (m_job.devmode) part.AttachDevmode(m_job.devmode);
  if (!m_features.GetPrintWarningFeature()->CheckAdobeReaderPrintSettings(m_job.dc, m_job.jobId, part)) {
    Cancel();
    return false;
  }
  AdvSecurePrintVerticalFeature* securePrint = m_features.GetSecurePrintFeature();
  PasscodeSource const source(m_job.workflow, m_job.printer);
  CXString stored;
  if (AdvSecurePrintVerticalFeature::IsPasscodeJob(securePrint->ReadJobSettings(m_job.devmode)))
    stored = preferences->GetSecurePrintPasscode(source);
  if (!securePrint->DoJobStartCheck(m_job.dc, m_job.devmode, stored, preferences->GetUserName())) {
    Cancel();
    return false;
  }
  // The account and the passcode travel sealed for the job's owner: every user of the queue can
  // read the job's parameters.
  ClientJobDataVerticalFeature client(m_job.printer, m_job.dc, m_job.jobId);
  for (auto const& [item, value] : m_features.GetJobAccountingFeature()->GetJobValues())
    client.SetSecretStringParameter(item, value);
  CXString passcode;
  if (securePrint->ReadJobSettings(m_job.devmode).jobType == kSavedJob)
    passcode = preferences->GetSavedJobPasscode(source);
  else
    securePrint->GetJobPasscode(passcode);
  if (!passcode.IsEmpty()) client.SetSecretStringParameter(kPasscodeItem, passcode);
  client.CommitAdditions();
  return true;
}
