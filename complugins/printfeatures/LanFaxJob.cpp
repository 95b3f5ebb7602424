// LanFaxVerticalFeature's fax job: a stand-in until the fax job and its data file are built; the
// job-start hook reaches it with the job's device context and DEVMODE and nothing is sent.
#include "LanFaxVerticalFeature.h"

int LanFaxVerticalFeature::FaxJob(HDC, DEVMODEW const*, MsFeatureManager*, WorkflowBase*) { return 0; }
