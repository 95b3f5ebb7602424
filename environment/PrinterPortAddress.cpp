// Printer: the network address of the printer's port, from the user's device settings, the port
// monitor's transceive interface, the monitors' registry keys or the port name itself.
#include <memory>
#include <vector>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "CWSDFunctionDiscovery.h"
#include "DeviceSettingsManager.h"
#include "OperatingSystem.h"
#include "Printer.h"
#include "RegistryKey.h"
#include "TalmoException.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

constexpr LONG kBidiCommunicationFeature = 256;
constexpr LONG kBidiIpAddressFeature = 257;
constexpr LONG kBidiCommunicationOff = 7751;
constexpr LONG kBidiCommunicationManual = 7752;

constexpr WCHAR kSendaraPortsKey[] = u"Software\\Talmo\\SendaraPort\\Ports\\";
constexpr WCHAR kMonitorsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
constexpr WCHAR kClusterResourcesKey[] = u"Cluster\\Resources\\";

using XcvDataFunction = BOOL (*)(HANDLE, PCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD);

bool Contains(CXString const& text, LPCWSTR part) { return text.Find(part, 0) >= 0; }

// The host of a URL-style port name: the authority after an optional "scheme://", without user
// information and port; an IPv6 literal loses its brackets. Empty when there is no host.
CXString HostOfUrl(CXString const& url) {
  int start = url.Find(u"://", 0);
  start = start < 0 ? 0 : start + 3;
  int end = start;
  while (end < url.GetLength() && url[end] != u'/' && url[end] != u'?' && url[end] != u'#') ++end;
  CXString authority = url.Mid(start, end - start);
  int at = authority.ReverseFind(u'@');
  if (at >= 0) authority = authority.Mid(at + 1);
  if (!authority.IsEmpty() && authority[0] == u'[') {
    int close = authority.Find(u']', 0);
    if (close < 0) return CXString();
    CXString rest = authority.Mid(close + 1);
    if (!rest.IsEmpty() && rest[0] != u':') return CXString();
    return authority.Mid(1, close - 1);
  }
  int colon = authority.Find(u':', 0);
  if (colon >= 0) {
    // A second colon outside brackets makes the authority no valid host and port.
    if (authority.Find(u':', colon + 1) >= 0) return CXString();
    authority = authority.Left(colon);
  }
  return authority;
}

// Whether `path` opens below `root` with `access`; a registry failure counts as no.
bool KeyOpens(HKEY root, CXString const& path, REGSAM access) {
  try {
    RegistryKey parent(root, false);
    return RegistryKey::OpenRegistryKey(parent, path, access) != nullptr;
  } catch (...) {
    return false;
  }
}

// A text value of the key `path`, opened for reading; empty when the key or the value is
// missing or a registry failure occurs.
CXString ReadRegistryText(HKEY root, CXString const& path, LPCWSTR value) {
  try {
    RegistryKey parent(root, false);
    std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(parent, path, KEY_READ);
    return key ? key->GetStringValue(value, CXString()) : CXString();
  } catch (...) {
    return CXString();
  }
}

// The local spooler's ports of level 2; empty when they cannot be enumerated.
std::vector<BYTE> EnumerateLocalPorts(DWORD& count) {
  count = 0;
  DWORD needed = 0;
  std::vector<BYTE> ports;
  if (::EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count)) return ports;
  for (int attempt = 0; attempt < 3 && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    ports.assign(needed, 0);
    if (::EnumPortsW(nullptr, 2, ports.data(), needed, &needed, &count)) return ports;
  }
  count = 0;
  ports.clear();
  return ports;
}

// Asks the port monitor one text through the transceive handle; true for a non-empty answer.
bool AskMonitorText(XcvDataFunction xcvData, HANDLE xcv, LPCWSTR name, CXString& answer) {
  WCHAR text[261] = {};
  DWORD needed = 0, status = 1;
  if (!xcvData(xcv, name, nullptr, 0, reinterpret_cast<PBYTE>(text), 520, &needed, &status) || status != 0)
    return false;
  text[260] = 0;
  answer = text;
  return !answer.IsEmpty();
}

}  // namespace

bool Printer::GetCurrentPrinterIPOrHost(CXString& host, AttributeBytesIndexedList const* settings) {
  return GetCurrentPrinterIPOrHost(m_hPrinter, host, settings);
}

bool Printer::GetCurrentPrinterIPOrHost(HANDLE handle, CXString& host, AttributeBytesIndexedList const* settings) {
  try {
    CXString entered;
    std::unique_ptr<Printer> shared;
    std::unique_ptr<DeviceSettingsManager> manager;
    if (!settings) {
      try {
        shared = std::make_unique<Printer>(handle);
        manager = std::make_unique<DeviceSettingsManager>(*shared);
        settings = &manager->GetAttributeBytesIndexedListRef();
      } catch (...) {
        // Unreadable device settings count as none: the port decides.
        settings = nullptr;
      }
    }
    if (settings) {
      entered = settings->GetStringValue(AttributeBytesFeatureId(kBidiIpAddressFeature), nullptr);
      LONG option = settings->GetOptionValue(AttributeBytesFeatureId(kBidiCommunicationFeature), nullptr);
      if (option == kBidiCommunicationOff) return false;
      if (option == kBidiCommunicationManual) {
        host = entered;
        return true;
      }
    }
    CXString monitor;
    if (GetPrinterIPOrHostFromPort(handle, nullptr, host, monitor)) return true;
    if ((IsRemotePrinterConnection(handle) || Contains(monitor, u"Internet Port")) && !entered.IsEmpty()) {
      host = entered;
      return true;
    }
    return false;
  } catch (...) {
    return false;
  }
}

bool Printer::GetPrinterIPOrHostFromPort(HANDLE handle, CXString& host, CXString& portMonitor) {
  return GetPrinterIPOrHostFromPort(handle, nullptr, host, portMonitor);
}

bool Printer::GetPrinterIPOrHostFromPort(HANDLE handle, HMODULE module, CXString& host, CXString& portMonitor) {
  try {
    host = CXString();
    Printer reader(handle);
    auto const* info = reinterpret_cast<PRINTER_INFO_2W const*>(reader.GetPrinterInfo(handle, 2));
    if (!info) return false;
    CXString const portName = CXString(info->pPortName);
    CXString const serverName = CXString(info->pServerName);

    DWORD count = 0;
    std::vector<BYTE> ports = EnumerateLocalPorts(count);
    auto const* port = reinterpret_cast<PORT_INFO_2W const*>(ports.data());
    for (DWORD i = 0; i < count; ++i) {
      if (portName.CompareNoCase(CXString(port[i].pPortName)) != 0) continue;
      portMonitor = CXString(port[i].pMonitorName);
      if (portMonitor.IsBlank()) portMonitor = CXString(port[i].pDescription);
      break;
    }

    CXString found;
    bool registryFallback = true;
    if (Contains(portMonitor, u"Talmo Sendara Port")) {
      // Read access is all this needs: the port's key belongs to its monitor.
      CXString address = ReadRegistryText(HKEY_LOCAL_MACHINE, CXString(kSendaraPortsKey) + portName, u"Address");
      if (!address.IsBlank()) found = address;
    } else if (Contains(portMonitor, u"iPrint Server Port")) {
      Printer data(handle);
      CXString addressAndPort = data.GetPrinterDataString(u"PrinterDriverData", u"NovellSNMPAddressAndPort");
      if (!addressAndPort.IsBlank()) {
        int colon = addressAndPort.Find(u':', 0);
        if (colon >= 0 && !addressAndPort.Left(colon).IsBlank()) found = addressAndPort.Left(colon);
      } else {
        CXString v6 = data.GetPrinterDataString(u"PrinterDriverData", u"NovellSNMPAddressV6");
        if (!v6.IsBlank()) found = v6;
      }
    } else if (Contains(portMonitor, u"Internet Port")) {
      CXString lower = portName;
      lower.MakeLower();
      if (!Contains(lower, u"ipp") || Contains(lower, u".printer")) return false;
      found = HostOfUrl(lower);
      if (found.IsEmpty()) return false;
      registryFallback = false;
    } else if (GetIPOrHostNameFromTcpMon(handle, found, info)) {
      registryFallback = false;
    }

    if (found.IsEmpty() && registryFallback) {
      if (Contains(portName, u"\\NDPS") && Contains(portName, u"CLIENT:") && Contains(portName, u"CLIENT/"))
        return false;
      CXString server = serverName;
      if (Contains(server, u"\\\\CSR|")) server = CXString(u"\\\\") + server.Mid(6);
      // Only this machine's registry is served; another server's cannot be connected.
      if (!server.IsEmpty()) return false;
      CXString monitorsKey;
      if (!GetMonitorsSubKeyPath(HKEY_LOCAL_MACHINE, module, monitorsKey)) return false;
      static constexpr LPCWSTR kKinds[] = {u"Standard TCP/IP Port\\Ports", u"LPR Port\\Ports",
                                           u"Talmo TCP/IP Port\\Port Names"};
      static constexpr LPCWSTR kValues[] = {u"IPAddress", u"HostName", u"Server Name", u"DeviceIP"};
      // The clustered spooler's monitors key ends in a backslash; the path gets one separator.
      monitorsKey.TrimRight(u'\\');
      for (LPCWSTR kind : kKinds) {
        CXString const portKey = monitorsKey + u"\\" + kind + u"\\" + portName;
        for (LPCWSTR value : kValues) {
          found = ReadRegistryText(HKEY_LOCAL_MACHINE, portKey, value);
          if (!found.IsEmpty()) break;
        }
        if (!found.IsEmpty()) break;
      }
    }
    if (found.IsEmpty()) return false;
    if (found.GetLength() >= 2 && found[0] == u'[' && found[found.GetLength() - 1] == u']') {
      found.Remove(u'[');
      found.Remove(u']');
    }
    host = found;
    return true;
  } catch (...) {
    return false;
  }
}

bool Printer::GetIPOrHostNameFromTcpMon(CXString& host) { return GetIPOrHostNameFromTcpMon(m_hPrinter, host, nullptr); }

bool Printer::GetIPOrHostNameFromTcpMon(CXString const& printerName, CXString& host) {
  try {
    Printer printer;
    HANDLE handle = printer.TryToCreateHandle(printerName, nullptr);
    if (!IsValidHandle(handle)) return false;
    return printer.GetIPOrHostNameFromTcpMon(handle, host, nullptr);
  } catch (...) {
    return false;
  }
}

bool Printer::GetIPOrHostNameFromTcpMon(HANDLE handle, CXString& host, PRINTER_INFO_2W const* info) {
  try {
    Printer reader(handle);
    if (!info) info = reinterpret_cast<PRINTER_INFO_2W const*>(reader.GetPrinterInfo(handle, 2));
    if (!info || !info->pPortName || !*info->pPortName) return false;
    CXString const portName(info->pPortName);
    CXString const serverName = CXString(info->pServerName);
    bool const wsdPort = Contains(portName, u"WSD-");
    if (serverName.IsEmpty() && !wsdPort) return false;
    CXString xcvName = serverName.IsEmpty() ? CXString(u",XcvPort ") + portName
                                            : serverName + u"\\,XcvPort " + portName;
    Printer xcv;
    HANDLE xcvHandle = xcv.TryToCreateHandle(xcvName, nullptr);
    if (!IsValidHandle(xcvHandle)) return false;

    OperatingSystem os;
    HMODULE spooler = os.LoadModule(OperatingSystem::GetSystemDirectoryW() + u"\\winspool.drv", false);
    XcvDataFunction xcvData = spooler ? reinterpret_cast<XcvDataFunction>(
                                            reinterpret_cast<void*>(::GetProcAddress(spooler, "XcvDataW")))
                                      : nullptr;
    // Where the system folder keeps no spooler library, the spooler layer linked here answers.
    if (!spooler) xcvData = &::XcvDataW;
    if (!xcvData) return false;
    if (AskMonitorText(xcvData, xcvHandle, u"HostName", host)) return true;
    if (AskMonitorText(xcvData, xcvHandle, u"IPAddress", host)) return true;
    host = CXString();
    if (!wsdPort) return false;
    // A Web Services for Devices port that knows no address names its device: the device
    // answers for itself on the network.
    CXString deviceId;
    if (!AskMonitorText(xcvData, xcvHandle, u"DeviceID", deviceId)) return false;
    CWSDFunctionDiscovery discovery;
    return discovery.GetIPOrHostName(deviceId, host);
  } catch (...) {
    return false;
  }
}

bool Printer::GetMonitorsSubKeyPath(HKEY root, HMODULE module, CXString& path) {
  if (root == reinterpret_cast<HKEY>(static_cast<LONG_PTR>(-1))) return false;
  if (KeyOpens(root, kMonitorsKey, READ_CONTROL)) {
    path = kMonitorsKey;
    return true;
  }
  if (!module) return false;
  if (!KeyOpens(root, kClusterResourcesKey, KEY_READ)) return false;
  try {
    OperatingSystem os;
    CXString modulePath = os.GetNameOfModule(module, true);
    int drivers = modulePath.Find(u"\\Drivers\\", 0);
    if (drivers < 0) return false;
    int start = drivers + 9;
    int end = modulePath.Find(u'\\', start);
    if (end <= start) return false;
    CXString candidate = CXString(kClusterResourcesKey) + modulePath.Mid(start, end - start) + u"\\Parameters\\Monitors\\";
    if (!KeyOpens(root, candidate, KEY_READ)) return false;
    path = candidate;
    return true;
  } catch (...) {
    return false;
  }
}
