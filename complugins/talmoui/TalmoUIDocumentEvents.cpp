// The document events of the UI plug-in object: the printer checked, the dispatcher chosen by the
// driver kind (GDI driver, XPS driver with a device context, the XPS path), installation states
// waited out, and the events of each dispatcher answered.
#include <cstddef>
#include <cstring>

#include "DocumentEventFilter.h"
#include "PrintDriver.h"
#include "DllDelayLoader.h"
#include "ExceptionClasses.h"
#include "Printer.h"
#include "TalmoThrow.h"
#include "TalmoUI.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "XpsPathDocumentEvents.h"
#include "tlmwin/kernel.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

/// Base-driver kinds that render through the XPS document writer.
constexpr std::uint64_t kBaseDriverGroup = 0xF, kXpsRendering = 0x4 | 0x8;
/// The installation state of a driver still being installed, and how long it is waited for.
constexpr WORD kInstalling = 2;
constexpr int kInstallWaits = 31;
constexpr DWORD kInstallWaitMs = 1000;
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

/// The XPS job start of this plug-in: the default DEVMODE; the start-document and start-of-job
/// work of the device-context path have nothing to do for an XPS-path job yet.
struct PluginXpsJobStart : XpsPathDocumentEvents::JobStart {
  explicit PluginXpsJobStart(HANDLE printer) : printer(printer) {}
  bool DefaultDevmode(ByteBuffer& devmode) override { return DefaultDevmodeOf(printer, devmode); }
  void StartDocument(ByteBuffer const&, CXString const&) override {}
  void StartJob(ByteBuffer const&, DWORD) override {}
  HANDLE printer;
};

/// Checks the DEVMODE of a create-DC or reset-DC record: one too small to carry the private part
/// cannot become the job's DEVMODE.
void CheckRecordDevmode(ULONG inSize, PVOID in) {
  if (!in || inSize < sizeof(DOCEVENT_CREATEDCPRE)) return;
  DEVMODEW const* devmode = static_cast<DOCEVENT_CREATEDCPRE const*>(in)->pdm;
  if (!devmode) return;
  if (devmode->dmSize == 0 || static_cast<std::size_t>(devmode->dmSize) + devmode->dmDriverExtra < kMinDevmodeBytes)
    TLM_THROW_EXCEPTION(ExceptionInvalidArgument, u"TalmoUI::AllocateNewDevmodeConvertAndMergeForDocEvent", u"");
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
  bool const xpsRendering = (PrintDriver().GetDriverCapability(printer, kBaseDriverGroup) & kXpsRendering) != 0;
  if (!xpsRendering)
    result = DcDocumentEvent(printer, false, event, inSize, in, outSize, out, result);
  else if (dc == kXpsPathDc)
    result = XpsPathDocumentEvent(printer, event, inSize, in, outSize, out);
  else
    result = DcDocumentEvent(printer, true, event, inSize, in, outSize, out, result);
  return S_OK;
}

INT TalmoUI::XpsPathDocumentEvent(HANDLE printer, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  if (PrintDriver().GetInstallationStateFromHandle(printer) & 1) return DOCUMENTEVENT_UNSUPPORTED;
  VirtualizedPDevJobDataMgr channel(VirtualizedPDevJobDataMgr::PrinterKey(), printer, VirtualizedPDevJobDataMgr::kXpsPdl,
                                    0);
  PluginXpsJobStart start(printer);
  XpsPathDocumentEvents::TicketToDevmode reader;
  if (TicketToDevmodeEntry entry = TicketReader()) reader = entry;
  XpsPathDocumentEvents events(channel, reader, start);
  WorkflowObjectWithReusableDataModelLock use(devmodeWorkflow_);
  return events.Handle(event, inSize, in, outSize, out);
}

INT TalmoUI::DcDocumentEvent(HANDLE printer, bool xpsDriver, INT event, ULONG inSize, PVOID in, ULONG outSize,
                             PVOID out, INT result) {
  PrintDriver driver;
  if (driver.GetInstallationStateFromHandle(printer) & 1) return DOCUMENTEVENT_UNSUPPORTED;
  for (int wait = 0; wait < kInstallWaits && driver.GetInstallationStateFromHandle(printer) == kInstalling; ++wait)
    Sleep(kInstallWaitMs);
  WorkflowObjectWithReusableDataModelLock use(devmodeWorkflow_);
  switch (event) {
    case DOCUMENTEVENT_QUERYFILTER: {
      DocumentEventFilter::Outcome const outcome =
          xpsDriver ? DocumentEventFilter::Fill(out, outSize, {2, 3, 4, 5, 5, 8, 8, 9, 10, 12, 13})
                    : DocumentEventFilter::Fill(out, outSize, {2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 12, 13});
      return outcome == DocumentEventFilter::Outcome::kFilled ? DOCUMENTEVENT_SUCCESS : result;
    }
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_RESETDCPRE:
      CheckRecordDevmode(inSize, in);
      // The caller keeps its own DEVMODE: no new one is handed back.
      if (out && outSize >= sizeof(PDEVMODEW)) std::memset(out, 0, sizeof(PDEVMODEW));
      return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTPAGE:
    case DOCUMENTEVENT_ENDPAGE:
      return xpsDriver ? DOCUMENTEVENT_UNSUPPORTED : DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST:
    case DOCUMENTEVENT_STARTDOC:
    case DOCUMENTEVENT_ENDDOC:
    case DOCUMENTEVENT_ABORTDOC:
    case DOCUMENTEVENT_DELETEDC:
    case DOCUMENTEVENT_ENDDOCPOST:
    case DOCUMENTEVENT_STARTDOCPOST:
      return DOCUMENTEVENT_SUCCESS;
    default:
      return DOCUMENTEVENT_UNSUPPORTED;
  }
}
