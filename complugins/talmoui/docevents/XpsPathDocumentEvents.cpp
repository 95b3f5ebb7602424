// The XPS path's document events: properties and ticket read from the printing system's
// collection, each job started from empty job data.
#include "XpsPathDocumentEvents.h"

#include <vector>

#include "DocumentEventFilter.h"
#include "PrintPropertiesReader.h"
#include "tlmwin/printoem.h"
#include "tlmwin/text.h"

namespace {

/// The ticket's first '<' and its end (the first NUL or the blob's end).
std::vector<char> TicketText(BYTE const* bytes, DWORD size) {
  DWORD start = 0;
  while (start < size && bytes[start] != '<') ++start;
  DWORD end = start;
  while (end < size && bytes[end] != 0) ++end;
  return std::vector<char>(bytes + start, bytes + end);
}

}  // namespace

void XpsPathDocumentEvents::EmptyJobData() {
  m_channel.RemoveJobData();
  // The last record takes the list with it; the manager needs one again for the next items.
  if (!m_channel.HasJobList()) m_channel.AttachSharedJobList(VirtualizedPDevJobDataMgr::kXpsPdl);
}

DWORD XpsPathDocumentEvents::ItemInt(std::int32_t id, DWORD fallback) {
  DWORD value = 0;
  return m_channel.GetJobDataInt(id, value) ? value : fallback;
}

INT XpsPathDocumentEvents::Handle(INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  switch (event) {
    case 1:
      ReadProperties(inSize, in);
      return 1;
    case 3:
      if (ItemInt(kJobPendingItem, 0) == 1) {
        StartXpsJob();
        EmptyJobData();
      }
      return 1;
    case 6:
      EmptyJobData();
      return 1;
    case 7:
      ReadProperties(inSize, in);
      ReadTicket(event, inSize, in);
      return 1;
    case 8:
    case 9:
      ReadTicket(event, inSize, in);
      return 1;
    case 2:
    case 4:
    case 5:
    case 10:
    case 11:
    case 12:
    case 13:
      return 1;
    case DOCUMENTEVENT_QUERYFILTER:
      DocumentEventFilter::Fill(out, outSize, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
      return 1;
    default:
      return 0;
  }
}

void XpsPathDocumentEvents::ReadProperties(ULONG inSize, PVOID in) {
  PrintPropertiesReader properties(in, inSize);
  if (std::optional<LONG> id = properties.Integer(u"JobIdentifier")) {
    DWORD const job = static_cast<DWORD>(*id);
    DWORD known = 0;
    if (!m_channel.GetJobDataInt(kJobIdItem, known) || known != job) {
      // A new job: nothing of the last one may reach it.
      EmptyJobData();
      m_channel.SetJobDataInt(kJobPendingItem, 1);
      m_channel.SetJobDataInt(kTicketBelowItem, 15);
      m_channel.SetJobDataInt(kJobIdItem, job);
    }
  }
  if (std::optional<CXString> name = properties.String(u"JobName")) m_channel.SetJobDataString(kJobNameItem, *name);
}

void XpsPathDocumentEvents::ReadTicket(INT event, ULONG inSize, PVOID in) {
  if (ItemInt(kJobPendingItem, 0) != 1 || static_cast<DWORD>(event) >= ItemInt(kTicketBelowItem, 0)) return;
  PrintPropertiesReader properties(in, inSize);
  std::optional<PrintPropertiesReader::Blob> blob = properties.Buffer(u"PrintTicket");
  if (!blob || blob->size < kMinTicketBytes || !m_ticketToDevmode) return;
  std::vector<char> text = TicketText(blob->bytes, blob->size);
  if (text.empty()) return;
  // The blob is in the system's ANSI code page.
  int const wide = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wide <= 0) return;
  std::vector<WCHAR> ticket(static_cast<std::size_t>(wide) + 1, 0);
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ticket.data(), wide);
  ByteBuffer devmode;
  if (m_ticketToDevmode(ticket.data(), devmode) != S_OK || devmode.empty()) return;
  m_channel.SetJobDevmode(devmode);
  m_channel.SetJobDataInt(kTicketBelowItem, static_cast<DWORD>(event));
}

void XpsPathDocumentEvents::StartXpsJob() {
  ByteBuffer devmode;
  if (!m_channel.GetJobDataBytes(kDevmodeItem, devmode) || devmode.empty()) {
    if (m_start.DefaultDevmode(devmode)) m_channel.SetJobDevmode(devmode);
  }
  CXString name;
  m_channel.GetJobDataString(kJobNameItem, name);
  m_start.StartDocument(devmode, name);
  m_start.StartJob(devmode, ItemInt(kJobIdItem, 0));
}
