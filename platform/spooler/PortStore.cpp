// Ports and monitors in the registry: EnumPortsW and EnumMonitorsW.
#include "spooler/PortStore.h"

#include "spooler/ApiGuard.h"
#include "spooler/InfoPacker.h"
#include "spooler/PrinterRecord.h"
#include "spooler/RegKey.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {
namespace {

std::u16string DescriptionOf(const std::u16string& monitor) {
  if (SameName(monitor, u"USB Monitor")) return u"Virtual printer port for USB";
  return monitor;
}

DWORD PortTypeOf(const std::u16string& monitor) {
  if (SameName(monitor, kLocalMonitor)) return PORT_TYPE_WRITE | PORT_TYPE_READ;
  return PORT_TYPE_WRITE | PORT_TYPE_READ | PORT_TYPE_NET_ATTACHED;
}

// The checks EnumPortsW and EnumMonitorsW make first; false with the error set.
bool CheckListCall(LPWSTR server, DWORD level, LPDWORD returned) {
  if (!StartCount(returned)) return false;
  if (level != 1 && level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return false;
  }
  return CheckServerAndEnvironment(server, nullptr) && RequireSpoolerReady();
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
  return Guarded([&]() -> BOOL {
    if (!CheckListCall(pName, Level, pcReturned)) return FALSE;
    std::shared_ptr<const std::vector<PortEntry>> ports;
    {
      SpoolerLock lock;  // one state: no port is added or deleted while they are read
      ports = std::make_shared<const std::vector<PortEntry>>(AllPorts());
    }
    return PackListing(ListingId(u"ports", {}, {Level}), pPort, cbBuf, pcbNeeded, pcReturned, ports->size(),
                       [=](InfoPacker& p) {
      for (const auto& port : *ports) {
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
  });
}

BOOL EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return Guarded([&]() -> BOOL {
    if (!CheckListCall(pName, Level, pcReturned)) return FALSE;
    auto monitors = std::make_shared<std::vector<std::pair<std::u16string, std::u16string>>>();
    for (const auto& monitor : MonitorNames())
      monitors->emplace_back(
          monitor, RegKey::Open(HKEY_LOCAL_MACHINE, std::u16string(kMonitorsKey) + u"\\" + monitor).String(u"Driver"));
    return PackListing(ListingId(u"monitors", {}, {Level}), pMonitor, cbBuf, pcbNeeded, pcReturned, monitors->size(),
                       [=](InfoPacker& p) {
      for (const auto& [monitor, library] : *monitors) {
        if (Level == 1) {
          auto* info = p.Fixed<MONITOR_INFO_1W>();
          LPWSTR name = p.String(monitor);
          if (info) info->pName = name;
          continue;
        }
        auto* info = p.Fixed<MONITOR_INFO_2W>();
        LPWSTR name = p.String(monitor);
        LPWSTR environment = p.String(kEnvironment);
        LPWSTR dll = p.String(library);
        if (info) *info = {name, environment, dll};
      }
    });
  });
}
