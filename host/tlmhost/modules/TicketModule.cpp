// The entries of tlmhost_ticket.so, the module of tlmhost's commands that use the print-ticket
// document library.
#include <ostream>

#include "TicketCommand.h"

extern "C" int TlmhostRunTicketFeatures(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunTicketFeatures(args, out, err);
}

extern "C" int TlmhostRunTicketNormalize(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunTicketNormalize(args, out, err);
}

extern "C" int TlmhostRunXpsTickets(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunXpsTickets(args, out, err);
}

extern "C" int TlmhostRunXpsCopy(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunXpsCopy(args, out, err);
}

extern "C" int TlmhostRunTicketMediaSize(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunTicketMediaSize(args, out, err);
}
