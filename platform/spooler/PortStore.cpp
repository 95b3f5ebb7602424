// Ports and monitors in the registry: EnumPortsW and EnumMonitorsW.
#include "spooler/PortStore.h"

#include <algorithm>

#include "spooler/InfoPacker.h"
#include "spooler/PrinterRecord.h"
#include "spooler/RegKey.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {
namespace {

void SortNoCase(std::vector<std::u16string>& names) {
  std::sort(names.begin(), names.end(),
            [](const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) < 0; });
}

std::u16string DescriptionOf(const std::u16string& monitor) {
  if (SameName(monitor, u"USB Monitor")) return u"Virtual printer port for USB";
  return monitor;
}

DWORD PortTypeOf(const std::u16string& monitor) {
  if (SameName(monitor, kLocalMonitor)) return PORT_TYPE_WRITE | PORT_TYPE_READ;
  return PORT_TYPE_WRITE | PORT_TYPE_READ | PORT_TYPE_NET_ATTACHED;
}

}  // namespace

std::vector<std::u16string> MonitorNames() {
  auto names = RegKey::Open(HKEY_LOCAL_MACHINE, kMonitorsKey).SubkeyNames();
  SortNoCase(names);
  return names;
}

bool MonitorExists(const std::u16string& name) {
  for (const auto& monitor : MonitorNames())
    if (SameName(monitor, name)) return true;
  return false;
}

std::u16string MonitorPortKey(const std::u16string& monitor, const std::u16string& port) {
  return std::u16string(kMonitorsKey) + u"\\" + monitor + u"\\Ports\\" + port;
}

std::vector<PortEntry> AllPorts() {
  std::vector<PortEntry> ports;
  auto local = RegKey::Open(HKEY_LOCAL_MACHINE, kLocalPortsKey).ValueNames();
  SortNoCase(local);
  for (const auto& name : local) ports.push_back({name, kLocalMonitor});
  for (const auto& monitor : MonitorNames()) {
    if (SameName(monitor, kLocalMonitor)) continue;
    auto names =
        RegKey::Open(HKEY_LOCAL_MACHINE, std::u16string(kMonitorsKey) + u"\\" + monitor + u"\\Ports").SubkeyNames();
    SortNoCase(names);
    for (const auto& name : names) ports.push_back({name, monitor});
  }
  return ports;
}

bool PortExists(const std::u16string& name, std::u16string* monitor) {
  for (const auto& port : AllPorts()) {
    if (!SameName(port.name, name)) continue;
    if (monitor) *monitor = port.monitor;
    return true;
  }
  return false;
}

bool PortInUse(const std::u16string& port) {
  for (const auto& name : PrinterNames()) {
    auto printer = PrinterRecord::Load(name);
    if (!printer) continue;
    for (const auto& used : SplitPortList(printer->port))
      if (SameName(used, port)) return true;
  }
  return false;
}

}  // namespace tlm::platform::spooler

using namespace tlm::platform::spooler;

BOOL EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  try {
    if (!pcReturned) {
      SetLastError(RPC_X_NULL_REF_POINTER);
      return FALSE;
    }
    *pcReturned = 0;
    if (Level != 1 && Level != 2) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    if (!CheckServerAndEnvironment(pName, nullptr)) return FALSE;
    if (!EnsureSpoolerReady()) {
      SetLastError(ERROR_NOT_READY);
      return FALSE;
    }
    auto ports = AllPorts();
    BOOL ok = PackAnswer(pPort, cbBuf, pcbNeeded, [&](InfoPacker& p) {
      for (const auto& port : ports) {
        if (Level == 1) {
          auto* info = p.Fixed<PORT_INFO_1W>();
          LPWSTR name = p.String(port.name);
          if (info) info->pName = name;
          continue;
        }
        auto* info = p.Fixed<PORT_INFO_2W>();
        LPWSTR name = p.String(port.name);
        LPWSTR monitor = p.String(port.monitor);
        LPWSTR description = p.String(DescriptionOf(port.monitor));
        if (info) *info = {name, monitor, description, PortTypeOf(port.monitor), 0};
      }
    });
    if (ok) *pcReturned = static_cast<DWORD>(ports.size());
    return ok;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  try {
    if (!pcReturned) {
      SetLastError(RPC_X_NULL_REF_POINTER);
      return FALSE;
    }
    *pcReturned = 0;
    if (Level != 1 && Level != 2) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    if (!CheckServerAndEnvironment(pName, nullptr)) return FALSE;
    if (!EnsureSpoolerReady()) {
      SetLastError(ERROR_NOT_READY);
      return FALSE;
    }
    auto monitors = MonitorNames();
    BOOL ok = PackAnswer(pMonitor, cbBuf, pcbNeeded, [&](InfoPacker& p) {
      for (const auto& monitor : monitors) {
        if (Level == 1) {
          auto* info = p.Fixed<MONITOR_INFO_1W>();
          LPWSTR name = p.String(monitor);
          if (info) info->pName = name;
          continue;
        }
        auto* info = p.Fixed<MONITOR_INFO_2W>();
        LPWSTR name = p.String(monitor);
        LPWSTR environment = p.String(kEnvironment);
        std::u16string library =
            RegKey::Open(HKEY_LOCAL_MACHINE, std::u16string(kMonitorsKey) + u"\\" + monitor).String(u"Driver");
        LPWSTR dll = p.String(library);
        if (info) *info = {name, environment, dll};
      }
    });
    if (ok) *pcReturned = static_cast<DWORD>(monitors.size());
    return ok;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
