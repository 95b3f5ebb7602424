// The start of a document and of its job on a printer device context: the job's DEVMODE taken
// back, the print features asked whether the job may go (a refused job is cancelled), the client
// job data and the markers the rendering side reads, and the job tracker started.
#include <cstring>

#include "Application.h"
#include "ApplicationFeatureServices.h"
#include "ClientJobDataVerticalFeature.h"
#include "ExceptionClasses.h"
#include "JobAccountingVerticalFeature.h"
#include "JobCanceller.h"
#include "JobTrackerLauncher.h"
#include "LanFaxJobStart.h"
#include "LanFaxVerticalFeature.h"
#include "MSDeviceCapabilities.h"
#include "PrintDriver.h"
#include "PrintFeatureJobStart.h"
#include "PrintJob.h"
#include "Printer.h"
#include "ProductData.h"
#include "Spooler.h"
#include "TalmoException.h"
#include "TalmoUI.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "WatermarkVerticalFeature.h"
#include "WorkflowBase.h"
#include "WorkflowJobStart.h"
#include "XDevmode.h"
#include "tlmwin/registry.h"
#include "tlmwin/security.h"
#include "tlmwin/shell.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

/// The markers of the job items 12 (watermark) and 19 (LAN fax): at the start of the document,
/// and at its end.
constexpr DWORD kStartMarker = 0x474B5321u;
constexpr DWORD kEndMarker = 0xB8B4ACDEu;

/// Job data items.
enum JobItem : std::int32_t {
  kDevmodeItem = 1,
  kPrintToFileItem = 3,
  kWatermarkSkipItem = 11,
  kWatermarkMarkerItem = 12,
  kFaxMarkerItem = 19,
  kOutputItem = 101,
};
/// Client job data items.
enum ClientItem : int {
  kUserDomainItem = 31,
  kApplicationNameItem = 33,
  kApplicationVersionItem = 34
};

/// The private property that keeps the job's paper source while the base driver may change it.
constexpr WORD kPropertyDefaultSource = 11;
/// The job tracker program among the driver's files.
constexpr int kJobTrackerFile = 15;
/// The user's job-tracker switch.
constexpr WCHAR kTrackerKey[] = u"Software\\Talmo\\PrinterDriver\\JobTracker";
constexpr WCHAR kTrackerValue[] = u"NotifyOn";

/// The DOCINFO of a STARTDOC event (a pointer to the record's pointer), or null.
DOCINFOW const* DocumentInfoOf(ULONG inSize, PVOID in) {
  if (!in || inSize < sizeof(PVOID)) return nullptr;
  return *static_cast<DOCINFOW const* const*>(in);
}

/// The job id of a STARTDOCPOST event: its first 32 bits; 0 without them.
DWORD JobIdOf(ULONG inSize, PVOID in) {
  DWORD id = 0;
  if (in && inSize >= sizeof id) std::memcpy(&id, in, sizeof id);
  return id;
}

/// The printer's default DEVMODE through the document properties; empty when it has none.
ByteBuffer DefaultDevmode(HANDLE printer) {
  ByteBuffer devmode;
  LONG const size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) return devmode;
  devmode.assign(static_cast<std::size_t>(size), 0);
  if (DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                          DM_OUT_BUFFER) != IDOK)
    devmode.clear();
  return devmode;
}

/// The job's DEVMODE: item 1 when the device context carries it whole, else the printer's default.
ByteBuffer JobDevmode(VirtualizedPDevJobDataMgr& channel, HANDLE printer) {
  ByteBuffer devmode;
  if (channel.GetJobDataBytes(kDevmodeItem, devmode) && devmode.size() >= sizeof(DEVMODEW)) {
    auto const* public_ = reinterpret_cast<DEVMODEW const*>(devmode.data());
    if (std::size_t{public_->dmSize} + public_->dmDriverExtra <= devmode.size()) return devmode;
  }
  return DefaultDevmode(printer);
}

/// Gives the DEVMODE back the paper source its private part kept.
void RestoreDefaultSource(ByteBuffer& devmode) {
  if (devmode.size() < sizeof(DEVMODEW)) return;
  XDevmode part;
  auto* public_ = reinterpret_cast<DEVMODEW*>(devmode.data());
  LONG source = 0;
  if (part.AttachDevmode(public_) && part.GetLongPropertyValue(kPropertyDefaultSource, source))
    public_->dmDefaultSource = static_cast<short>(source);
}

/// The user's "NotifyOn" of the job tracker; 1 when it is not set.
DWORD TrackerNotifyOn() {
  DWORD value = 1, size = sizeof value, type = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kTrackerKey, kTrackerValue, RRF_RT_REG_DWORD, &type, &value, &size) !=
      ERROR_SUCCESS)
    return 1;
  return value;
}

CXString UserName() {
  WCHAR name[257] = {};
  DWORD size = 257;
  return GetUserNameW(name, &size) ? CXString(name) : CXString();
}

/// The printer's name as the spooler has it.
CXString PrinterNameOf(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return CXString();
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return CXString();
  auto const* info = reinterpret_cast<PRINTER_INFO_2W const*>(buffer.data());
  return info->pPrinterName ? CXString(info->pPrinterName) : CXString();
}

/// The job's document name, as the spooler keeps it.
CXString DocumentNameOf(HANDLE printer, DWORD jobId) {
  PrintJob job(printer, jobId, 1);
  auto const* info = reinterpret_cast<JOB_INFO_1W const*>(job.GetJobInfoPtr());
  return info && info->pDocument ? CXString(info->pDocument) : CXString();
}

/// The job's data sources get the saved settings of the application the job's DEVMODE names,
/// unless the DEVMODE says its saved settings were taken already. A data model that exists
/// already (a nested user's) keeps the manager it was built with: it holds it as a data source.
void TakeApplicationOfJob(WorkflowObjectWithReusableDataModel& model, HANDLE printer, ByteBuffer& devmode) {
  if (devmode.size() < sizeof(DEVMODEW) || model.GetWorkflowPtr()->GetDataModelManager()) return;
  XDevmode part;
  CXString application;
  if (!part.AttachDevmode(reinterpret_cast<DEVMODEW*>(devmode.data())) ||
      !part.GetStringPropertyValue(XDevmode::kPropertyDataSourceText, application) || application.IsEmpty() ||
      part.HasProperty(XDevmode::kPropertySavedSettingsPresent))
    return;
  try {
    model.CreateSavedSettingsMgr(application, printer, model.GetWorkFlowType(), false);
  } catch (ExceptionUserFailure const&) {
    // Without the user's profile the job goes on with the settings it has.
  }
}

}  // namespace

void TalmoUI::CancelJob(HANDLE printer, HDC dc, DWORD jobId, bool xpsDriver) {
  jobCancelled_ = true;
  VirtualizedPDevJobDataMgr channel(dc, printer);
  JobCanceller::CancelJob(printer, jobId, xpsDriver, channel);
}

INT TalmoUI::StartDocumentWork(HANDLE printer, HDC dc, ULONG inSize, PVOID in) {
  jobCancelled_ = false;
  WorkflowObjectWithReusableDataModel& model = devmodeWorkflow_;
  VirtualizedPDevJobDataMgr channel(dc, printer);
  ByteBuffer devmode = JobDevmode(channel, printer);
  RestoreDefaultSource(devmode);
  if (model.IsWorkflowOpen()) TakeApplicationOfJob(model, printer, devmode);
  if (model.IsWorkflowOpen() && devmode.size() >= sizeof(DEVMODEW)) {
    model.GetJobAccountingFeature()->Initialize(printer, model.GetProductDataObj());
    auto* public_ = reinterpret_cast<DEVMODEW*>(devmode.data());
    ApplicationFeatureServices* services =
        model.GetApplicationFeatureServices(printer, public_, model.GetDeviceCapabilities());
    model.CreateMsFeatureManagerFromDevmode(printer, public_, coreHelper_, services);
    WorkflowOperation(DOCUMENTEVENT_STARTDOC, printer, public_, nullptr);
  }
  if (DOCINFOW const* document = DocumentInfoOf(inSize, in); document && document->lpszOutput) {
    CXString const output(document->lpszOutput);
    if (!output.IsEmpty() && Spooler().IsPrintToFile(printer, output)) channel.SetJobDataString(kPrintToFileItem, output);
  }
  if (model.HasLanFaxFeature()) channel.SetJobDataInt(kFaxMarkerItem, kStartMarker);
  if (model.HasWatermarkFeature()) channel.SetJobDataInt(kWatermarkMarkerItem, kStartMarker);
  return DOCUMENTEVENT_SUCCESS;
}

INT TalmoUI::StartOfJobWork(HANDLE printer, HDC dc, bool xpsDriver, ULONG inSize, PVOID in) {
  DWORD const jobId = JobIdOf(inSize, in);
  WorkflowObjectWithReusableDataModel& model = devmodeWorkflow_;
  VirtualizedPDevJobDataMgr channel(dc, printer);
  ByteBuffer devmode = JobDevmode(channel, printer);
  CXString applicationName, applicationVersion;
  Application::GetApplicationNameAndVersionForJotf(applicationName, applicationVersion);
  {
    ClientJobDataVerticalFeature client(printer, dc, jobId);
    if (!applicationName.IsBlank()) {
      client.SetStringParameter(kApplicationNameItem, applicationName);
      client.SetStringParameter(kApplicationVersionItem, applicationVersion);
    }
    client.CommitAdditions();
  }
  RestoreDefaultSource(devmode);
  if (!model.IsWorkflowOpen() || devmode.size() < sizeof(DEVMODEW)) {
    WriteIdentificationText(printer, dc, jobId, devmode);
    return DOCUMENTEVENT_SUCCESS;
  }
  auto* public_ = reinterpret_cast<DEVMODEW*>(devmode.data());
  ApplicationFeatureServices* services =
      model.GetApplicationFeatureServices(printer, public_, model.GetDeviceCapabilities());
  model.CreateMsFeatureManagerFromDevmode(printer, public_, coreHelper_, services);
  bool const interactive = tlm::platform::IsInteractiveProcess();
  PrintFeatureJobStart::Job job;
  job.printer = printer;
  job.dc = dc;
  job.jobId = jobId;
  job.xpsDriver = xpsDriver;
  job.interactive = interactive;
  job.devmode = public_;
  job.workflow = model.GetWorkflowPtr();
  PrintFeatureJobStart checks(model, job);
  LanFaxJobStart fax(*model.GetLanFaxFeature());
  WorkflowJobStart workflowSteps(*job.workflow, checks, fax, public_);
  // The workflow's print-time hook is asked first; a job it refuses is not faxed either.
  if (!workflowSteps.PrintTimeHook(printer, interactive)) {
    jobCancelled_ = true;
    return DOCUMENTEVENT_SUCCESS;
  }
  model.PrepareForPrinter(printer, services, false);
  LanFaxJobStart::DialogKind const faxDialog = fax.DialogWanted(dc, public_);
  if (!workflowSteps.StartOfJob(printer, services, faxDialog)) {
    jobCancelled_ = true;
    return DOCUMENTEVENT_SUCCESS;
  }
  // A fax job that still has no recipients goes nowhere.
  if (!fax.RecipientsReady(faxDialog, interactive, nullptr)) {
    CancelJob(printer, dc, jobId, xpsDriver);
    jobCancelled_ = true;
    fax.AbortJob(public_, job.workflow);
    return DOCUMENTEVENT_SUCCESS;
  }
  // A job the accounting refused is asked nothing more: no warning or passcode for a job that
  // will not print.
  if (checks.AccountingCheck()) {
    // A fax job that cannot be sent (the user was told why) goes nowhere, never on paper.
    if (!fax.StartJob(dc, public_, model.GetMsFeatureManager(), job.workflow)) {
      CancelJob(printer, dc, jobId, xpsDriver);
      return DOCUMENTEVENT_SUCCESS;
    }
    // The job's watermark goes to the rendering side as its macro before the first page.
    model.GetWatermarkFeature()->CreateWatermark(printer, dc, public_, coreHelper_);
    WriteJobInformation(printer, dc, jobId, public_);
  }
  if (!checks.Cancelled() && !checks.WarningAndPasscodeCheck()) {
    jobCancelled_ = true;
    return DOCUMENTEVENT_SUCCESS;
  }
  jobCancelled_ = checks.Cancelled();
  StartJobTracker(printer, dc, jobId, applicationName, devmode);
  WriteIdentificationText(printer, dc, jobId, devmode);
  return DOCUMENTEVENT_SUCCESS;
}

namespace {

// The address of the device a job goes to: the one its private part names (property 14), unless
// the part says it is of kind 4 (property 15), else the printer's current address or host name.
CXString TrackedDeviceAddress(HANDLE printer, ByteBuffer& devmode) {
  constexpr WORD kDeviceAddressProperty = 14, kDeviceAddressKindProperty = 15;
  constexpr LONG kUntrackedKind = 4;
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  if (devmode.size() >= sizeof(DEVMODEW) && std::size_t{dm->dmSize} + dm->dmDriverExtra <= devmode.size()) {
    XDevmode part;
    part.AttachDevmode(dm);
    CXString address;
    LONG kind = 0;
    bool const untracked = part.GetLongPropertyValue(kDeviceAddressKindProperty, kind) && kind == kUntrackedKind;
    if (part.IsAttached() && part.GetStringPropertyValue(kDeviceAddressProperty, address) && !untracked &&
        !address.IsEmpty())
      return address;
  }
  CXString host;
  if (!Printer(printer).GetCurrentPrinterIPOrHost(printer, host, nullptr)) host = CXString();
  return host;
}

}  // namespace

void TalmoUI::StartJobTracker(HANDLE printer, HDC dc, DWORD jobId, CXString const& applicationName,
                              ByteBuffer& devmode) {
  VirtualizedPDevJobDataMgr channel(dc, printer);
  JobTrackerLauncher::Conditions conditions;
  conditions.applicationName = applicationName;
  channel.GetJobDataString(kPrintToFileItem, conditions.printToFile);
  conditions.notifyOn = TrackerNotifyOn();
  conditions.interactive = tlm::platform::IsInteractiveProcess();
  channel.GetJobDataInt(kWatermarkSkipItem, conditions.watermarkItem);
  if (ProductData* product = devmodeWorkflow_.GetProductDataObj()) conditions.productId = product->GetPrinterProductUniqueId();
  conditions.cancelled = jobCancelled_;
  channel.GetJobDataString(kOutputItem, conditions.output);
  if (!JobTrackerLauncher::ShouldStart(conditions)) return;
  CXString const printerName = PrinterNameOf(printer);
  CXString const program = PrintDriver().GetDriverFiles(printer, static_cast<PrintDriver::FileType>(kJobTrackerFile),
                                                        conditions.productId);
  if (program.IsEmpty()) return;
  WCHAR folder[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, folder);
  JobTrackerLauncher::Start(program,
                            JobTrackerLauncher::Arguments(printerName,
                                                          PrintJob::GetPendraPrintJobIDkey(printer, jobId, UserName()),
                                                          DocumentNameOf(printer, jobId),
                                                          TrackedDeviceAddress(printer, devmode)),
                            CXString(folder));
}

INT TalmoUI::EndDocumentMarker(HANDLE printer, HDC dc, bool fax) {
  VirtualizedPDevJobDataMgr channel(dc, printer);
  if (fax ? devmodeWorkflow_.HasLanFaxFeature() : devmodeWorkflow_.HasWatermarkFeature())
    channel.SetJobDataInt(fax ? kFaxMarkerItem : kWatermarkMarkerItem, kEndMarker);
  return DOCUMENTEVENT_SUCCESS;
}
