// The entries of tlmhost_base.so, the module of tlmhost's commands that use tlmbase (the demo; the
// DEVMODE listing; the watermarks).
#include <ostream>

#include "Command.h"
#include "TicketCommand.h"

extern "C" int TlmhostRunDemo(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDemo(args, out, err);
}

extern "C" int TlmhostRunDevmodeShow(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDevmodeShow(args, out, err);
}

extern "C" int TlmhostRunWatermark(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunWatermark(args, out, err);
}

extern "C" int TlmhostRunTicketDevmode(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunTicketDevmode(args, out, err);
}
