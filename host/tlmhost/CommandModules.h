// Commands of tlmhost that live in modules beside it: each opens its module when it runs, so
// that the libraries the module needs load only then and every other command starts light.
#pragma once

#include "Command.h"

namespace tlm::host {

/// The dictionary commands, in tlmhost_model.so (the data model).
int RunDictInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDictStringsInModule(const Args& args, std::ostream& out, std::ostream& err);
/// The device commands, in tlmhost_netlink.so (the network library, net-snmp, libcurl and TLS).
int RunSnmpInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunNetInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunHttpInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunWsdInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceProbeInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDiscoverInModule(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tlm::host
