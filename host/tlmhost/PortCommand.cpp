// tlmhost port: list the ports and add standard TCP/IP ports.
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "SpoolerClient.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "port list | add NAME --host HOST [--port N]";

int List(std::ostream& out) {
  std::vector<BYTE> buffer;
  auto ports = ListAll<PORT_INFO_2W>(buffer, "cannot list the ports", [](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
    return EnumPortsW(nullptr, 2, b, n, need, ret) != FALSE;
  });
  for (const auto& p : ports) out << U8(p.pPortName) << "\t" << U8(p.pMonitorName) << "\n";
  return 0;
}

int Add(const Args& args, std::ostream& out) {
  if (args.size() < 4) throw SpoolerUsage{kUsage};
  std::string host, number = "9100";
  for (std::size_t i = 2; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) throw SpoolerUsage{kUsage};
    if (args[i] == "--host") host = args[i + 1];
    else if (args[i] == "--port") number = args[i + 1];
    else throw SpoolerUsage{kUsage};
  }
  char* end = nullptr;
  long portNumber = std::strtol(number.c_str(), &end, 10);
  if (host.empty() || number.empty() || *end || portNumber < 1 || portNumber > 65535) throw SpoolerUsage{kUsage};
  AddTcpPort(U16(args[1]), U16(host), static_cast<DWORD>(portNumber));
  out << "added port " << args[1] << "\n";
  return 0;
}

}  // namespace

int RunPort(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("port", err, [&]() -> int {
    if (args.size() == 1 && args[0] == "list") return List(out);
    if (!args.empty() && args[0] == "add") return Add(args, out);
    throw SpoolerUsage{kUsage};
  });
}

}  // namespace tlm::host
