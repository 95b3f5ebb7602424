// tlmhost port: list the ports, add standard TCP/IP ports and delete ports.
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "ShownText.h"
#include "SpoolerClient.h"

namespace tlm::host {
namespace {

// Lists, adds and deletes the spooler's ports for one command line. RunPort picks the operation
// from the first argument and runs it inside RunSpoolerCommand, so the operations report errors by
// throwing SpoolerUsage or SpoolerFailure. List and Delete both read the ports through Ports, and
// Delete needs that listing to learn which monitor owns the port. Add checks its whole input
// before it touches the spooler.
constexpr char kUsage[] = "port list | add NAME --host HOST [--port N] | delete NAME";

// The records and the strings they point to live in the caller's buffer, so it must outlive the
// span and stay unchanged while the span is read. Level 2 is asked for because it carries the
// monitor name.
std::span<const PORT_INFO_2W> Ports(std::vector<BYTE>& buffer) {
  return ListAll<PORT_INFO_2W>(buffer, "cannot list the ports", [](LPBYTE b, DWORD n, LPDWORD need, LPDWORD ret) {
    return EnumPortsW(nullptr, 2, b, n, need, ret) != FALSE;
  });
}

int List(std::ostream& out) {
  std::vector<BYTE> buffer;
  for (const auto& p : Ports(buffer))
    out << ShownText(U8(p.pPortName)) << "\t" << ShownText(U8(p.pMonitorName)) << "\n";
  return 0;
}

int Add(const Args& args, std::ostream& out) {
  Options options(args, 1, {"--host", "--port"}, kUsage);
  if (options.positional.size() != 1 || !options.Has("--host")) throw SpoolerUsage{kUsage};
  const std::string& name = options.positional[0];
  std::string host = options.Value("--host"), number = options.Value("--port", "9100");
  char* end = nullptr;
  long portNumber = std::strtol(number.c_str(), &end, 10);
  if (name.empty()) throw SpoolerUsage{kUsage, "a port needs a name"};
  // A port name is a record of the listings, a member of a printer's comma-separated port list
  // and a registry key name: no control, comma or backslash.
  if (HoldsControl(name) || name.find_first_of(",\\") != std::string::npos)
    throw SpoolerFailure{"cannot add port: a port name may not hold a control or invisible format character, a comma or a backslash", 0};
  if (host.empty()) throw SpoolerUsage{kUsage, "--host needs a host name or address"};
  // strtol stops at the first character it can't use, so "91x" leaves end at "x" and is refused; a
  // number too large for a long comes back as LONG_MAX and fails the range check.
  if (number.empty() || *end || portNumber < 1 || portNumber > 65535)
    throw SpoolerUsage{kUsage, "--port needs a number from 1 to 65535"};
  AddTcpPort(U16(name), U16(host), static_cast<DWORD>(portNumber));
  out << "added port " << name << "\n";
  return 0;
}

// Deletes a port that no printer uses, through its monitor's transceive call.
int Delete(const Args& args, std::ostream& out) {
  if (args.size() != 2) throw SpoolerUsage{kUsage};
  const std::string& given = args[1];
  std::u16string name = U16(given), monitor;
  std::vector<BYTE> buffer;
  for (const auto& p : Ports(buffer))
    if (tlm::platform::EqualsNoCase(p.pPortName, name)) {
      // Takes the listing's spelling, since the match ignores case: "lpt1:" becomes "LPT1:" if the
      // port is listed so.
      name = p.pPortName;
      monitor = p.pMonitorName;
    }
  // An empty monitor also means that no listed port matched.
  if (monitor.empty()) throw SpoolerFailure{"cannot delete port '" + given + "'", ERROR_UNKNOWN_PORT};
  PrinterHandle xcv(u",XcvMonitor " + monitor, SERVER_ACCESS_ADMINISTER);
  DWORD needed = 0, status = 0;
  BOOL called = FALSE;
  // Keeps the memcpy below within psztPortName, with room left for the terminator that the zeroed
  // structure supplies.
  if (name.size() >= MAX_PORTNAME_LEN) throw SpoolerFailure{"cannot delete port '" + given + "'", ERROR_INVALID_PARAMETER};
  if (monitor == u"Local Port") {
    // The local monitor takes the bare name with its terminator, counted in bytes: "LPT1:" is (5 +
    // 1) * 2 = 12.
    std::u16string input = name;
    called = XcvDataW(xcv.Get(), u"DeletePort", reinterpret_cast<BYTE*>(input.data()),
                      static_cast<DWORD>((input.size() + 1) * 2), nullptr, 0, &needed, &status);
  } else {
    DELETE_PORT_DATA_1 data{};
    std::memcpy(data.psztPortName, name.data(), name.size() * 2);
    data.dwVersion = 1;
    called = XcvDataW(xcv.Get(), u"DeletePort", reinterpret_cast<BYTE*>(&data), sizeof data, nullptr, 0, &needed,
                      &status);
  }
  if (!called) FailWithLastError("cannot delete port '" + given + "'");
  // A call that got through can still carry the monitor's own refusal, which comes back in status
  // and not in the last error.
  if (status != ERROR_SUCCESS) throw SpoolerFailure{"cannot delete port '" + given + "'", status};
  out << "deleted port " << ShownText(given, false) << "\n";
  return 0;
}

}  // namespace

int RunPort(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("port", err, [&]() -> int {
    // With anything after it, "list" falls through to the usage error.
    if (args.size() == 1 && args[0] == "list") return List(out);
    if (!args.empty() && args[0] == "add") return Add(args, out);
    if (!args.empty() && args[0] == "delete") return Delete(WithoutOptionsEnd(args), out);
    throw SpoolerUsage{kUsage};
  });
}

}  // namespace tlm::host
