// The ticket commands' entries in tlmhost: they open tlmhost_ticket.so when one of them runs.
#include <ostream>

#include "CommandModules.h"
#include "SpoolerClient.h"
#include "TicketCommand.h"

namespace tlm::host {
namespace {

constexpr char kTicketModule[] = "tlmhost_ticket.so";
using ModuleEntryPoint = int (*)(const Args&, std::ostream&, std::ostream&);

// A module that cannot be opened, or lacks the entry, fails the command with the loader's reason.
int RunTicketEntry(const char* entry, const Args& args, std::ostream& out, std::ostream& err) {
  ModuleEntryPoint run = nullptr;
  try {
    run = ModuleEntry<ModuleEntryPoint>(kTicketModule, entry);
  } catch (const SpoolerFailure& failure) {
    err << "tlmhost: " << failure.message << "\n";
    return 1;
  }
  return run(args, out, err);
}

}  // namespace

int RunTicketFeaturesInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunTicketEntry("TlmhostRunTicketFeatures", args, out, err);
}
int RunTicketNormalizeInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunTicketEntry("TlmhostRunTicketNormalize", args, out, err);
}

int RunTicketMediaSizeInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunTicketEntry("TlmhostRunTicketMediaSize", args, out, err);
}
int RunXpsTicketsInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunTicketEntry("TlmhostRunXpsTickets", args, out, err);
}

int RunXpsCopyInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunTicketEntry("TlmhostRunXpsCopy", args, out, err);
}

}  // namespace tlm::host
