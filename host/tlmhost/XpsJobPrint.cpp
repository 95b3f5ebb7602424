// A job printed the way the XPS print path prints it: the spooler's job begun on the printer, the
// driver asked which events it wants, then told of the job, its document and every page with
// the print properties (job identifier, job name, the application's ticket) it reads.
#include "XpsJobPrint.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ComApartment.h"
#include "CommandModules.h"
#include "SpoolerClient.h"
#include "tlmwin/printoem.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace tlm::host {
namespace {

HDC const kXpsPathDc = reinterpret_cast<HDC>(static_cast<std::intptr_t>(-1));
/// The events of the path, and the most a driver's filter may list.
constexpr int kFirstEvent = kXpsJobBegin, kLastEvent = kXpsJobEnd;
constexpr UINT kMaxFilterEvents = 64;
/// The job's data type: the spooler's print processor takes its data as it stands.
constexpr char16_t kXpsDatatype[] = u"RAW";

/// Whether the printer's driver renders through the XPS document writer: its driver file is the
/// writer, or the driver recorded the writer as its base driver when it set the printer up. Only
/// such a driver takes the path's events; any other gets the job as device-context calls.
bool RendersThroughDocumentWriter(HANDLE printer) {
  constexpr std::uint64_t kDocumentWriterBases = 0x4 | 0x8;
  std::uint64_t base = 0;
  DWORD type = 0, needed = 0;
  if (GetPrinterDataExW(printer, u"PrinterDriverData", u"xBaseDriverCaps", &type, reinterpret_cast<LPBYTE>(&base),
                        sizeof base, &needed) == ERROR_SUCCESS &&
      type == REG_BINARY && (base & kDocumentWriterBases))
    return true;
  needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> bytes(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, bytes.data(), needed, &needed)) return false;
  std::u16string const file = U16(U8(reinterpret_cast<DRIVER_INFO_2W const*>(bytes.data())->pDriverPath));
  std::u16string const writer = u"mxdwdrv.dll";
  return file.size() >= writer.size() && tlm::platform::EqualsNoCase(file.substr(file.size() - writer.size()), writer);
}

/// The print properties an event carries: the job's identifier and name, and the ticket when
/// the application gave one. The collection points into this object; it is not copied.
class JobProperties {
 public:
  JobProperties(DWORD job, std::u16string const& name, std::vector<BYTE> const& ticket, bool withTicket)
      : name_(name) {
    Add(u"JobIdentifier", kPropertyTypeInt32).propertyValue.value.propertyInt32 = static_cast<LONG>(job);
    Add(u"JobName", kPropertyTypeString).propertyValue.value.propertyString = name_.data();
    if (withTicket && !ticket.empty()) {
      PrintPropertyValue& value = Add(u"PrintTicket", kPropertyTypeBuffer).propertyValue;
      value.value.propertyBlob.cbBuf = static_cast<DWORD>(ticket.size());
      value.value.propertyBlob.pBuf = const_cast<BYTE*>(ticket.data());
    }
    collection_.numberOfProperties = count_;
    collection_.propertiesCollection = list_;
  }
  JobProperties(JobProperties const&) = delete;
  JobProperties& operator=(JobProperties const&) = delete;
  PRINT_PROPERTIES_COLLECTION* Get() { return &collection_; }

 private:
  PRINT_NAMED_PROPERTY& Add(char16_t const* name, EPrintPropertyType type) {
    PRINT_NAMED_PROPERTY& property = list_[count_++];
    property.propertyName = const_cast<WCHAR*>(name);
    property.propertyValue.ePropertyType = type;
    return property;
  }

  std::u16string name_;
  PRINT_NAMED_PROPERTY list_[3] = {};
  ULONG count_ = 0;
  PRINT_PROPERTIES_COLLECTION collection_{};
};

/// The events the driver asked for through its filter; all of them when it answers no list the
/// path can use (no filter, a failure, a count beyond the room it was given).
std::vector<bool> WantedEvents(HANDLE printer) {
  std::vector<bool> wanted(kLastEvent + 1, true);
  UINT room = kLastEvent;
  for (int asked = 0; asked < 2; ++asked) {
    std::vector<BYTE> bytes(offsetof(DOCEVENT_FILTER, aDocEventCall) + sizeof(DWORD) * room, 0);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(bytes.data());
    filter->cbSize = static_cast<UINT>(bytes.size());
    filter->cElementsAllocated = room;
    int const result = DocumentEvent(printer, kXpsPathDc, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                     static_cast<ULONG>(bytes.size()), filter);
    if (result != DOCUMENTEVENT_SUCCESS) return wanted;
    if (filter->cElementsReturned == 0 && filter->cElementsNeeded > room && filter->cElementsNeeded <= kMaxFilterEvents) {
      room = filter->cElementsNeeded;  // asked again with the room the driver says it needs
      continue;
    }
    if (filter->cElementsReturned == 0 || filter->cElementsReturned > room) return wanted;
    std::vector<bool> listed(kLastEvent + 1, false);
    for (UINT i = 0; i < filter->cElementsReturned; ++i)
      if (filter->aDocEventCall[i] >= kFirstEvent && filter->aDocEventCall[i] <= kLastEvent)
        listed[filter->aDocEventCall[i]] = true;
    return listed;
  }
  return wanted;
}

/// The job on the printer while it is printed: cancelled with the driver told, unless it ended.
class XpsJob {
 public:
  XpsJob(HANDLE printer, XpsJobRequest const& request) : printer_(printer), request_(request) {
    std::u16string name = request.document, datatype = kXpsDatatype;
    DOC_INFO_1W doc{name.data(), nullptr, datatype.data()};
    id_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    if (id_ == 0) FailWithLastError("cannot start a job on '" + request.printer + "'");
    // The document writer is handed the job data the driver makes for the job.
    ModuleEntry<void (*)(HANDLE)>(kBaseModule, "TlmhostKeepXpsJobItems")(printer_);
    wanted_ = WantedEvents(printer_);
  }
  ~XpsJob() {
    if (!itemsWritten_) {
      try {
        TakeItems(0);  // nothing stays handed over for this handle
      } catch (...) {
      }
    }
    if (ended_) return;
    Raise(kXpsJobCancel, false);
    AbortPrinter(printer_);
  }
  XpsJob(XpsJob const&) = delete;
  XpsJob& operator=(XpsJob const&) = delete;

  /// Raises an event the driver wants, with the job's properties (and the ticket when
  /// `withTicket`); a failure answer fails the job.
  void Raise(int event, bool withTicket) {
    if (!wanted_[static_cast<std::size_t>(event)]) return;
    JobProperties properties(id_, request_.document, request_.ticket, withTicket);
    PRINT_PROPERTIES_COLLECTION* collection = properties.Get();
    int const result = DocumentEvent(printer_, kXpsPathDc, event, sizeof *collection, collection, 0, nullptr);
    if (result == DOCUMENTEVENT_FAILURE && event != kXpsJobCancel)
      throw SpoolerFailure{"the driver of '" + request_.printer + "' failed job " + std::to_string(id_) +
                               " at its document event " + std::to_string(event), 0};
  }
  /// Spools the job's stream as the document writer renders it (in the base module, which has
  /// the page streams); nothing for a job the driver cancelled, which End reports.
  void Spool() {
    if (JobGone(printer_, id_)) return;
    using WriteStream = DWORD (*)(HANDLE, char16_t const*, BYTE const*, std::size_t, unsigned long);
    auto const write = ModuleEntry<WriteStream>(kBaseModule, "TlmhostWriteXpsJobStream");
    std::u16string const name = U16(request_.printer);
    DWORD const error = write(printer_, name.c_str(), request_.ticket.data(), request_.ticket.size(), request_.pages);
    if (error == 0) return;
    SetLastError(error);
    FailWithLastError("cannot write job " + std::to_string(id_) + " on '" + request_.printer + "'");
  }
  /// Ends the job in the spooler; a job the driver cancelled is reported as refused.
  void End() {
    if (JobGone(printer_, id_)) {
      ended_ = true;  // nothing is left to cancel
      FailCancelledByDriver(request_.printer, id_);
    }
    if (!EndDocPrinter(printer_))
      FailWithLastError("cannot end job " + std::to_string(id_) + " on '" + request_.printer + "'");
    ended_ = true;
  }
  /// Writes the job's item list from the job data the driver made, as a device context's job
  /// gets its list at its end.
  void WriteItems() {
    itemsWritten_ = true;
    if (DWORD const error = TakeItems(id_); error != 0) {
      SetLastError(error);
      FailWithLastError("cannot write the item list of job " + std::to_string(id_) + " on '" + request_.printer + "'");
    }
  }
  DWORD Id() const { return id_; }

 private:
  HANDLE printer_;
  XpsJobRequest const& request_;
  DWORD id_ = 0;
  // Takes the job data handed over and, for a job number, writes it as the job's item list.
  DWORD TakeItems(DWORD job) {
    return ModuleEntry<DWORD (*)(HANDLE, DWORD)>(kBaseModule, "TlmhostWriteXpsJobItems")(printer_, job);
  }

  std::vector<bool> wanted_;
  bool ended_ = false;
  bool itemsWritten_ = false;
};

}  // namespace

DWORD PrintXpsJob(XpsJobRequest const& request) {
  // The application prints from a thread in a single-threaded apartment, as the XPS print path
  // asks of it: the driver reads the job's ticket with the system's XML parser on this thread.
  ComApartment apartment;
  PrinterHandle printer(U16(request.printer), PRINTER_ACCESS_USE);
  if (!RendersThroughDocumentWriter(printer.Get()))
    throw SpoolerFailure{"cannot print to '" + request.printer + "' through the XPS print path: its driver does not "
                         "render through the XPS document writer", 0, "Print without --xps."};
  XpsJob job(printer.Get(), request);
  // Each part begins, has its ticket given, holds its children, and ends.
  job.Raise(kXpsJobBegin, false);
  job.Raise(kXpsJobTicketBegin, true);
  job.Raise(kXpsJobTicketEnd, false);
  job.Raise(kXpsDocumentBegin, false);
  job.Raise(kXpsDocumentTicketBegin, true);
  job.Raise(kXpsDocumentTicketEnd, false);
  for (unsigned long page = 0; page < request.pages; ++page) {
    job.Raise(kXpsPageBegin, false);
    job.Raise(kXpsPageTicketBegin, true);
    job.Raise(kXpsPageTicketEnd, false);
    job.Raise(kXpsPageEnd, false);
  }
  job.Raise(kXpsDocumentEnd, false);
  job.Raise(kXpsJobEnd, false);
  job.Spool();
  job.End();
  job.WriteItems();
  return job.Id();
}

}  // namespace tlm::host
