// The document events of the UI plug-in object: the printer checked, the dispatcher chosen by the
// driver kind (GDI driver, XPS driver with a device context, the XPS path), installation states
// waited out, and the events of each dispatcher answered.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "DocumentEventFilter.h"
#include "PrintDriver.h"
#include "DllDelayLoader.h"
#include "DriverLoadedContext.h"
#include "ExceptionClasses.h"
#include "Printer.h"
#include "TalmoThrow.h"
#include "TalmoUI.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "XpsPathDocumentEvents.h"
#include "ApplicationFeatureServices.h"
#include "LanFaxVerticalFeature.h"
#include "MSDeviceCapabilities.h"
#include "TalmoException.h"
#include "WatermarkVerticalFeature.h"
#include "WorkflowBase.h"
#include "XDevmode.h"
#include "tlmwin/memory.h"
#include "tlmwin/kernel.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

/// Base-driver kinds that render through the XPS document writer.
constexpr std::uint64_t kXpsRendering = 0x4 | 0x8;
/// The smallest public DEVMODE with a private part the job's DEVMODE is made from.
constexpr std::size_t kMinDevmodeBytes = 220;

HDC const kXpsPathDc = reinterpret_cast<HDC>(static_cast<std::intptr_t>(-1));

/// The ticket reader of the print-ticket library, taken the way every delay-loaded import is
/// (own folder or the driver folder only); null when the library is not there.
using TicketToDevmodeEntry = HRESULT (*)(WCHAR const*, ByteBuffer&);
TicketToDevmodeEntry TicketReader() {
  HMODULE library = DllDelayLoader::Load("tlmticketdoc.dll");
  if (!library) return nullptr;
  // PrintTicketManager::GetDevmodeFromPrintTicketString, exported by name with the class.
  return reinterpret_cast<TicketToDevmodeEntry>(reinterpret_cast<void*>(
      GetProcAddress(library, "_ZN18PrintTicketManager31GetDevmodeFromPrintTicketStringEPKDsR10ByteBuffer")));
}

/// The printer's default DEVMODE through the document properties; false when it has none.
bool DefaultDevmodeOf(HANDLE printer, ByteBuffer& devmode) {
  LONG const size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) return false;
  devmode.assign(static_cast<std::size_t>(size), 0);
  return DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                             DM_OUT_BUFFER) == IDOK;
}

/// The private property that keeps the job's paper source while the base driver may change it.
constexpr WORD kPropertyDefaultSource = 11;
/// The display frequency that marks the DEVMODE of an information context.
constexpr DWORD kInformationContextFrequency = 4321;

std::size_t FullSize(DEVMODEW const* devmode) { return std::size_t{devmode->dmSize} + devmode->dmDriverExtra; }

/// A zeroed block of `size` bytes for a DEVMODE that leaves this object, freed with LocalFree.
PDEVMODEW NewDevmodeBlock(std::size_t size) {
  auto* block = static_cast<PDEVMODEW>(LocalAlloc(LPTR, size));
  if (!block) TLM_THROW_EXCEPTION(ExceptionOutOfMemory, u"TalmoUI::AllocateNewDevmodeConvertAndMergeForDocEvent", u"");
  return block;
}

/// The DEVMODE a POST event hands back (a pointer to the pointer the PRE event gave out), or
/// null; released when the event's work is done, whichever way it ends.
struct LocalFreeDevmode {
  void operator()(DEVMODEW* devmode) const { LocalFree(devmode); }
};
using HandedBack = std::unique_ptr<DEVMODEW, LocalFreeDevmode>;
HandedBack HandedBackDevmode(ULONG inSize, PVOID in) {
  if (!in || inSize < sizeof(PDEVMODEW)) return nullptr;
  return HandedBack(*static_cast<PDEVMODEW*>(in));
}

}  // namespace

HRESULT TalmoUI::DispatchDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize,
                                       PVOID out, INT& result) {
  CXString details;
  // A printer the driver's files do not vouch for is left to the printing system: failing its
  // events would fail every device context made on it (the universal driver's queues among them).
  if (!Printer::TestPrinterHandle(printer, details)) {
    result = DOCUMENTEVENT_UNSUPPORTED;
    return S_OK;
  }
  bool const xpsRendering = (PrintDriver().GetDriverCapability(printer, PrintDriver::kBaseDriverGroup) & kXpsRendering) != 0;
  if (!xpsRendering)
    result = DcDocumentEvent(printer, dc, false, event, inSize, in, outSize, out, result);
  else if (dc == kXpsPathDc)
    result = XpsPathDocumentEvent(printer, event, inSize, in, outSize, out);
  else
    result = DcDocumentEvent(printer, dc, true, event, inSize, in, outSize, out, result);
  return S_OK;
}

INT TalmoUI::XpsPathDocumentEvent(HANDLE printer, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  if (PrintDriver().GetInstallationStateFromHandle(printer) & 1) return DOCUMENTEVENT_UNSUPPORTED;
  VirtualizedPDevJobDataMgr channel(VirtualizedPDevJobDataMgr::PrinterKey(), printer, VirtualizedPDevJobDataMgr::kXpsPdl,
                                    0);
  // The start of an XPS job is the start-document and start-of-job work of a device context's
  // job, on the printer's own job data, each with a data model of its own.
  struct PluginXpsJobStart : XpsPathDocumentEvents::JobStart {
    PluginXpsJobStart(TalmoUI& ui, HANDLE printer) : ui(ui), printer(printer) {}
    bool DefaultDevmode(ByteBuffer& devmode) override { return DefaultDevmodeOf(printer, devmode); }
    void StartDocument(ByteBuffer const&, CXString const& documentName) override {
      ui.PrepareReusableModel(printer);
      DOCINFOW info{sizeof(DOCINFOW), documentName, nullptr, nullptr, 0};
      PVOID document = &info;
      ui.StartDocumentWork(printer, kXpsPathDc, sizeof document, &document);
      ui.devmodeWorkflow_.ReleaseDataModel();
    }
    void StartJob(ByteBuffer const&, DWORD jobId) override {
      ui.PrepareReusableModel(printer);
      ui.StartOfJobWork(printer, kXpsPathDc, true, sizeof jobId, &jobId);
      ui.devmodeWorkflow_.ReleaseDataModel();
    }
    TalmoUI& ui;
    HANDLE printer;
  } start(*this, printer);
  XpsPathDocumentEvents::TicketToDevmode reader;
  if (TicketToDevmodeEntry entry = TicketReader()) reader = entry;
  XpsPathDocumentEvents events(channel, reader, start);
  WorkflowObjectWithReusableDataModelLock use(devmodeWorkflow_);
  return events.Handle(event, inSize, in, outSize, out);
}

void TalmoUI::PrepareReusableModel(HANDLE printer) {
  WorkflowObjectWithReusableDataModel& model = devmodeWorkflow_;
  if (model.IsWorkflowOpen()) return;
  if (!model.LoadWorkflow(printer)) return;
  ProductData* const product = model.GetProductDataObj();
  model.GetLanFaxFeature()->Initialize(printer, product, false);
  model.GetDeviceCapabilities()->PrepareForPrinter(printer, nullptr, false, false, 0, model.GetWorkFlowType(), product,
                                                   false);
  model.GetWatermarkFeature()->Initialize(printer, true, 0);
}

bool TalmoUI::AllocateNewDevmodeConvertAndMergeForDocEvent(WorkflowObjectWithReusableDataModel& model,
                                                           HANDLE printer, bool defaultWanted,
                                                           DEVMODEW const* given) {
  if (given && (given->dmSize == 0 || FullSize(given) < kMinDevmodeBytes))
    TLM_THROW_EXCEPTION(ExceptionInvalidArgument, u"TalmoUI::AllocateNewDevmodeConvertAndMergeForDocEvent", u"");
  if (given) {
    // A DEVMODE that already carries the driver's settings is the job's as it stands.
    PDEVMODEW copy = NewDevmodeBlock(FullSize(given));
    std::memcpy(copy, given, FullSize(given));
    docEventDevmode_ = copy;
    XDevmode part;
    if (part.AttachDevmode(copy) && part.LoadPropertyBag() && part.HasAttributeStateProperty()) return true;
    LocalFree(copy);
    docEventDevmode_ = nullptr;
  }
  LONG const size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
  if (size < static_cast<LONG>(kMinDevmodeBytes))
    TLM_THROW_EXCEPTION(ExceptionInvalidArgument, u"TalmoUI::AllocateNewDevmodeConvertAndMergeForDocEvent", u"");
  PDEVMODEW devmode = NewDevmodeBlock(static_cast<std::size_t>(size));
  docEventDevmode_ = devmode;
  if (defaultWanted || !given) {
    if (DocumentPropertiesW(nullptr, printer, nullptr, devmode, nullptr, DM_OUT_BUFFER) != IDOK) return false;
    if (given) {
      // The caller's public settings over the default's, the default's sizes kept so that its
      // private part stays where they say.
      WORD const ownSize = devmode->dmSize, ownExtra = devmode->dmDriverExtra;
      std::memcpy(devmode, given, std::min<std::size_t>({given->dmSize, kMinDevmodeBytes, ownSize}));
      devmode->dmSize = ownSize;
      devmode->dmDriverExtra = ownExtra;
    }
  } else {
    std::memcpy(devmode, given, std::min<std::size_t>(FullSize(given), static_cast<std::size_t>(size)));
    devmode->dmSize = static_cast<WORD>(kMinDevmodeBytes);
    devmode->dmDriverExtra = static_cast<WORD>(static_cast<std::size_t>(size) - kMinDevmodeBytes);
    if (DocumentPropertiesW(nullptr, printer, nullptr, devmode, const_cast<PDEVMODEW>(given),
                            DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
      return false;
  }
  if (model.IsWorkflowOpen()) {
    try {
      ApplicationFeatureServices* services =
          model.GetApplicationFeatureServices(printer, devmode, model.GetDeviceCapabilities());
      model.CreateMsFeatureManagerFromDevmode(printer, devmode, coreHelper_, services);
    } catch (TalmoException const&) {
      return false;
    }
  }
  // A single copy prints collated whatever the application asked.
  if (devmode->dmCopies == 1 && devmode->dmCollate != DMCOLLATE_TRUE) {
    devmode->dmCollate = DMCOLLATE_TRUE;
    devmode->dmFields |= DM_COLLATE;
  }
  return true;
}

INT TalmoUI::CreateOrResetDcWork(HANDLE printer, HDC dc, bool reset, bool xpsDriver, ULONG inSize, PVOID in,
                                 ULONG outSize, PVOID out) {
  DOCEVENT_CREATEDCPRE const* record =
      in && inSize >= sizeof(DOCEVENT_CREATEDCPRE) ? static_cast<DOCEVENT_CREATEDCPRE const*>(in) : nullptr;
  bool const information = !reset && record && record->bIC;
  PDEVMODEW made = nullptr;
  if (AllocateNewDevmodeConvertAndMergeForDocEvent(devmodeWorkflow_, printer, information,
                                                   record ? record->pdm : nullptr)) {
    made = docEventDevmode_;
    if (made->dmSize >= kMinDevmodeBytes)
      made->dmDisplayFrequency = information ? kInformationContextFrequency : 0;
    XDevmode part;
    if (part.AttachDevmode(made)) {
      part.LoadPropertyBag();
      ByteBuffer source(sizeof(LONG), 0);
      LONG const paperSource = made->dmDefaultSource;
      std::memcpy(source.data(), &paperSource, sizeof paperSource);
      part.SetPropertyBagValue(kPropertyDefaultSource, source);
      part.WritePropertyBag();
    }
    WorkflowOperation(reset ? DOCUMENTEVENT_RESETDCPRE : DOCUMENTEVENT_CREATEDCPRE, printer, made, out);
    if (reset && xpsDriver) {
      VirtualizedPDevJobDataMgr channel(dc, printer);
      ByteBuffer bytes(reinterpret_cast<BYTE const*>(made), static_cast<DWORD>(FullSize(made)));
      channel.SetJobDevmode(bytes);
    }
  } else if (docEventDevmode_) {
    LocalFree(docEventDevmode_);
  }
  docEventDevmode_ = nullptr;
  if (out && outSize >= sizeof(PDEVMODEW)) {
    *static_cast<PDEVMODEW*>(out) = made;
  } else if (made) {
    LocalFree(made);
  }
  return DOCUMENTEVENT_SUCCESS;
}

INT TalmoUI::DcDocumentEvent(HANDLE printer, HDC dc, bool xpsDriver, INT event, ULONG inSize, PVOID in,
                             ULONG outSize, PVOID out, INT result) {
  // Escapes come by the hundred in a job and none is ours to answer: they are answered before
  // the printer's installation state is read or a data model made for them.
  if (event == DOCUMENTEVENT_ESCAPE || event < DOCUMENTEVENT_CREATEDCPRE || event > DOCUMENTEVENT_QUERYFILTER)
    return DOCUMENTEVENT_UNSUPPORTED;
  if (PrintDriver().GetInstallationStateFromHandle(printer) & 1) return DOCUMENTEVENT_UNSUPPORTED;
  WaitOutInstallation(printer);
  WorkflowObjectWithReusableDataModelLock use(devmodeWorkflow_);
  if (event != DOCUMENTEVENT_QUERYFILTER) PrepareReusableModel(printer);
  switch (event) {
    case DOCUMENTEVENT_QUERYFILTER: {
      DocumentEventFilter::Outcome const outcome =
          xpsDriver ? DocumentEventFilter::Fill(out, outSize, {2, 3, 4, 5, 5, 8, 8, 9, 10, 12, 13})
                    : DocumentEventFilter::Fill(out, outSize, {2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 12, 13});
      return outcome == DocumentEventFilter::Outcome::kFilled ? DOCUMENTEVENT_SUCCESS : result;
    }
    case DOCUMENTEVENT_CREATEDCPRE:
      return CreateOrResetDcWork(printer, dc, false, xpsDriver, inSize, in, outSize, out);
    case DOCUMENTEVENT_RESETDCPRE:
      return CreateOrResetDcWork(printer, dc, true, xpsDriver, inSize, in, outSize, out);
    case DOCUMENTEVENT_CREATEDCPOST: {
      HandedBack const made = HandedBackDevmode(inSize, in);
      if (made && xpsDriver) {
        VirtualizedPDevJobDataMgr channel(dc, printer);
        std::size_t const size = made->dmSize ? FullSize(made.get()) : 0;
        ByteBuffer bytes(reinterpret_cast<BYTE const*>(made.get()), static_cast<DWORD>(size));
        if (size) channel.SetJobDevmode(bytes);
      }
      WorkflowOperation(event, printer, made.get(), out);
      return DOCUMENTEVENT_SUCCESS;
    }
    case DOCUMENTEVENT_RESETDCPOST:
      return ResetDcWatermarkWork(printer, dc, inSize, in);
    case DOCUMENTEVENT_STARTPAGE:
    case DOCUMENTEVENT_ENDPAGE:
      if (xpsDriver) return DOCUMENTEVENT_UNSUPPORTED;
      WorkflowOperation(event, printer, in, out);
      return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_DELETEDC:
      WorkflowOperation(event, printer, in, out);
      if (xpsDriver) VirtualizedPDevJobDataMgr(dc, printer).RemoveJobData();
      return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOC:
      return StartDocumentWork(printer, dc, inSize, in);
    case DOCUMENTEVENT_STARTDOCPOST:
      return StartOfJobWork(printer, dc, xpsDriver, inSize, in);
    case DOCUMENTEVENT_ENDDOC:
      WorkflowOperation(event, printer, in, out);
      return EndDocumentMarker(printer, dc, false);
    case DOCUMENTEVENT_ENDDOCPOST: {
      INT const marked = EndDocumentMarker(printer, dc, true);
      WorkflowOperation(event, printer, in, out);
      return marked;
    }
    case DOCUMENTEVENT_ABORTDOC:
      WorkflowOperation(event, printer, in, out);
      return DOCUMENTEVENT_SUCCESS;
    default:
      return DOCUMENTEVENT_UNSUPPORTED;
  }
}

INT TalmoUI::ResetDcWatermarkWork(HANDLE printer, HDC dc, ULONG inSize, PVOID in) {
  HandedBack const made = HandedBackDevmode(inSize, in);
  XDevmode part;
  // The spooler draws no watermark: it has no application's device context to draw on.
  if (made && part.AttachDevmode(made.get()) && !DriverLoadedContext().IsSpoolerContext()) {
    WatermarkVerticalFeature* watermark = devmodeWorkflow_.GetWatermarkFeature();
    watermark->Initialize(printer, watermark->IsFullModel(), 1);
    watermark->CreateWatermark(printer, dc, made.get(), coreHelper_);
  }
  WorkflowOperation(DOCUMENTEVENT_RESETDCPOST, printer, made.get(), nullptr);
  return DOCUMENTEVENT_SUCCESS;
}

void TalmoUI::WorkflowOperation(INT event, HANDLE printer, void const* first, void* second) {
  if (!devmodeWorkflow_.IsWorkflowOpen()) return;
  devmodeWorkflow_.GetWorkflowPtr()->DocumentEventOperation(event, printer, reinterpret_cast<ULONG_PTR>(first),
                                                            reinterpret_cast<ULONG_PTR>(second));
}
