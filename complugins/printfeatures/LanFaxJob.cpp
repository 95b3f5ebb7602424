// LanFaxVerticalFeature's fax job: a stand-in until the fax job and its data file are built; the
// job-start hook reaches it with the job's DEVMODE and nothing is sent.
#include "LanFaxVerticalFeature.h"

void LanFaxVerticalFeature::FaxJob(DEVMODEW const*) {}
