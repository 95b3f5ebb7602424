// XpsJobPrint: a job printed as the XPS print path prints it: no device context of the
// application's, the driver told of each part of the document through document events on
// device context -1, each carrying the job's print properties.
#pragma once

#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::host {

/// What the job is: the printer, the document's name, its pages and, when the application gave
/// one, its print ticket (the XML bytes as the application has them, in the ANSI code page).
struct XpsJobRequest {
  std::string printer;
  std::u16string document;
  unsigned long pages = 1;
  std::vector<BYTE> ticket;
};

/// The XPS path's document events, numbered as the printing system raises them with device
/// context -1: a begin and an end for the job, its document and each page, and a pair around
/// each of their print tickets.
enum XpsPathEvent : int {
  kXpsJobBegin = 1,
  kXpsDocumentBegin = 2,
  kXpsPageBegin = 3,
  kXpsPageEnd = 4,
  kXpsDocumentEnd = 5,
  kXpsJobCancel = 6,
  kXpsJobTicketBegin = 7,
  kXpsDocumentTicketBegin = 8,
  kXpsPageTicketBegin = 9,
  kXpsPageTicketEnd = 10,
  kXpsDocumentTicketEnd = 11,
  kXpsJobTicketEnd = 12,
  kXpsJobEnd = 13,
};

/// Prints the job and answers its number in the spooler. Throws SpoolerFailure when the printer
/// cannot be opened, the job cannot start or end, the driver fails an event (the job is then
/// cancelled as the printing system cancels it) or the driver cancelled the job itself.
DWORD PrintXpsJob(XpsJobRequest const& request);

}  // namespace tlm::host
