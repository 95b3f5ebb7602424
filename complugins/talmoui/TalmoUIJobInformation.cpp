// The job information an XPS driver's rendering side reads at the start of a job: the watermark
// and fax items of the client job data, built from the job's settings, the user's watermark files
// and the fax feature's data file.
#include "ClientJobDataVerticalFeature.h"
#include "JobInformationItems.h"
#include "LanFaxJobStart.h"
#include "LanFaxVerticalFeature.h"
#include "PrintDriver.h"
#include "TalmoException.h"
#include "TalmoUI.h"
#include "ValueId.h"
#include "WatermarkIni.h"
#include "WatermarkVerticalFeature.h"
#include "XDevmode.h"

#include <optional>

namespace {

CXString ValueNameOf(LONG value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)).GetValueName(); }

bool IsXpsDriver(HANDLE printer) {
  try {
    return (PrintDriver().GetDriverCapability(printer, PrintDriver::kPdlGroup) & PrintDriver::kPdlXps) != 0;
  } catch (TalmoException const&) {
    return false;
  }
}

}  // namespace

void TalmoUI::WriteJobInformation(HANDLE printer, HDC dc, DWORD jobId, DEVMODEW* devmode) {
  XDevmode part;
  if (!devmode) return;
  part.AttachDevmode(devmode);
  if (!part.IsAttached() || part.IsAttributeBytesListEmpty() || !IsXpsDriver(printer)) return;
  JobInformationItems::Settings settings =
      JobInformationItems::ReadSettings(part.GetAttributeBytesIndexedListRef(), &ValueNameOf);
  WorkflowObjectWithReusableDataModel& model = devmodeWorkflow_;
  LanFaxVerticalFeature* fax =
      settings.jobType == JobInformationItems::kFaxJobType ? model.GetLanFaxFeature() : nullptr;
  std::optional<WatermarkIni> faxWatermarks;
  if (fax) {
    LanFaxJobStart(*fax).FillJobDescription(settings.fax);
    faxWatermarks.emplace(fax->GetFaxWatermarkIniPath());
  }
  WatermarkIni const watermarks(model.GetWatermarkFeature()->GetWatermarkIniPath());
  ClientJobDataVerticalFeature client(printer, dc, jobId);
  for (auto const& [item, text] : JobInformationItems::Build(settings, watermarks, faxWatermarks ? &*faxWatermarks : nullptr))
    client.SetStringParameter(item, text);
  client.CommitAdditions();
}
