// Ports and port monitors as the spooler keeps them: the local port monitor's ports under
// ...\Windows NT\CurrentVersion\Ports, the other monitors' ports under their Monitors keys.
#pragma once

#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform::spooler {

inline constexpr char16_t kLocalMonitor[] = u"Local Port";
inline constexpr char16_t kTcpMonitor[] = u"Standard TCP/IP Port";

/// One port with the monitor that serves it.
struct PortEntry {
  std::u16string name;
  std::u16string monitor;
};

/// Every port, grouped by monitor (local ports first), each group sorted without case.
std::vector<PortEntry> AllPorts();
/// Whether a port of that name (without case) exists; `monitor` receives its monitor.
bool PortExists(const std::u16string& name, std::u16string* monitor = nullptr);
/// Whether a monitor of that name (without case) is installed.
bool MonitorExists(const std::u16string& name);
/// The names of the installed monitors, sorted without case.
std::vector<std::u16string> MonitorNames();
/// The registry key of a port of a monitor other than the local one.
std::u16string MonitorPortKey(const std::u16string& monitor, const std::u16string& port);
/// Whether a printer prints to the port.
bool PortInUse(const std::u16string& port);

}  // namespace tlm::platform::spooler
