// tlmhost ticket: print tickets and print capabilities read as the print-ticket provider reads
// them (prefix learning, the private prefix fix-up), listed by feature or queried, or rewritten.
#pragma once

#include "Command.h"

namespace tlm::host {

/// The ticket commands, in tlmhost_ticket.so (the print-ticket document library).
int RunTicketFeatures(const Args& args, std::ostream& out, std::ostream& err);
int RunTicketNormalize(const Args& args, std::ostream& out, std::ostream& err);
int RunTicketFeaturesInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunTicketNormalizeInModule(const Args& args, std::ostream& out, std::ostream& err);

/// The ticket commands over DEVMODE snapshots: devmode in tlmhost_base.so, snapshot and attributes
/// in tlmhost_model.so (they need the data model).
int RunTicketDevmode(const Args& args, std::ostream& out, std::ostream& err);
int RunTicketSnapshot(const Args& args, std::ostream& out, std::ostream& err);
int RunTicketAttributes(const Args& args, std::ostream& out, std::ostream& err);
int RunTicketDevmodeInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunTicketSnapshotInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunTicketAttributesInModule(const Args& args, std::ostream& out, std::ostream& err);

/// tlmhost ticket media-size, in tlmhost_ticket.so.
int RunTicketMediaSize(const Args& args, std::ostream& out, std::ostream& err);
int RunTicketMediaSizeInModule(const Args& args, std::ostream& out, std::ostream& err);

/// tlmhost xps tickets, in tlmhost_ticket.so.
int RunXpsTickets(const Args& args, std::ostream& out, std::ostream& err);
int RunXpsTicketsInModule(const Args& args, std::ostream& out, std::ostream& err);

/// tlmhost xps copy, in tlmhost_ticket.so.
int RunXpsCopy(const Args& args, std::ostream& out, std::ostream& err);
int RunXpsCopyInModule(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tlm::host
