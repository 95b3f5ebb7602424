// The entries of tlmhost_netlink.so, the module of tlmhost's device commands.
#include <ostream>

#include "Command.h"

namespace tlm::host {
int RunSnmp(const Args& args, std::ostream& out, std::ostream& err);
int RunNet(const Args& args, std::ostream& out, std::ostream& err);
int RunHttp(const Args& args, std::ostream& out, std::ostream& err);
int RunWsd(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceProbe(const Args& args, std::ostream& out, std::ostream& err);
int RunDiscover(const Args& args, std::ostream& out, std::ostream& err);
}  // namespace tlm::host

extern "C" int TlmhostRunSnmp(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunSnmp(args, out, err);
}

extern "C" int TlmhostRunNet(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunNet(args, out, err);
}

extern "C" int TlmhostRunHttp(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunHttp(args, out, err);
}

extern "C" int TlmhostRunWsd(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunWsd(args, out, err);
}

extern "C" int TlmhostRunDeviceProbe(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDeviceProbe(args, out, err);
}

extern "C" int TlmhostRunDiscover(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDiscover(args, out, err);
}
