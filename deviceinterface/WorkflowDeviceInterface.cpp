// The printer's device interface as the workflow builds it: address, bidi, option bits and the
// SNMP communities read from the printer's device settings and its TCP/IP port.
#include "WorkflowDeviceInterface.h"

#include <cstdint>
#include <vector>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "DeviceInterface.h"
#include "DeviceSettingsManager.h"
#include "Printer.h"
#include "TCPMonPort.h"
#include "tlmwin/spooler.h"

namespace {

// The device settings the workflow reads for the device interface, and their values.
constexpr LONG kBidiCommunicationFeature = 256;  // "tlmd-device-bidi-communication"
constexpr LONG kReadCommunityFeature = 259;      // "tlmd-device-bidi-snmp-read-community-name"
constexpr LONG kWriteCommunityFeature = 260;     // "tlmd-device-bidi-snmp-write-community-name"
constexpr LONG kBidiCommunicationOff = 7751;     // "bidi-communication-off"
// The option bits the workflow passes: the device does not track the user's jobs.
constexpr std::uint64_t kWorkflowFlags = 2;

// The printer's stored device settings; null when there are none or they cannot be read, which
// counts as none, as it does for the port address.
AttributeBytesIndexedList const* StoredDeviceSettings(std::unique_ptr<DeviceSettingsManager>& manager,
                                                      Printer& printer) {
  try {
    manager = std::make_unique<DeviceSettingsManager>(printer);
    return &manager->GetAttributeBytesIndexedListRef();
  } catch (...) {
    return nullptr;
  }
}

// Opens the printer's port into `port`; false when the printer cannot be read or names no
// TCP/IP port.
bool OpenPrinterPort(HANDLE printer, TCPMonPort& port) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (!needed) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
  auto const* info = reinterpret_cast<PRINTER_INFO_2W const*>(buffer.data());
  return info->pPortName && port.OpenPort(CXString(info->pPortName));
}

}  // namespace

CXString ReadPrinterPortCommunity(HANDLE printer) {
  TCPMonPort port;
  if (!OpenPrinterPort(printer, port)) return CXString();
  return CXString(port.GetPortData().sztSNMPCommunity);
}

WorkflowPrinterCommunities ReadWorkflowPrinterCommunities(HANDLE printer) {
  Printer reader(printer);
  std::unique_ptr<DeviceSettingsManager> manager;
  WorkflowPrinterCommunities communities;
  if (AttributeBytesIndexedList const* const settings = StoredDeviceSettings(manager, reader)) {
    communities.read = settings->GetStringValue(AttributeBytesFeatureId(kReadCommunityFeature), nullptr);
    communities.write = settings->GetStringValue(AttributeBytesFeatureId(kWriteCommunityFeature), nullptr);
  }
  if (communities.read.IsEmpty()) communities.read = ReadPrinterPortCommunity(printer);
  return communities;
}

std::unique_ptr<DeviceInterface> MakeWorkflowDeviceInterface(HANDLE printer, CXString const& printerName,
                                                             ProductData* product) {
  Printer reader(printer);
  std::unique_ptr<DeviceSettingsManager> manager;
  AttributeBytesIndexedList const* const settings = StoredDeviceSettings(manager, reader);
  bool const bidiOff = settings && settings->GetOptionValue(AttributeBytesFeatureId(kBidiCommunicationFeature),
                                                            nullptr) == kBidiCommunicationOff;
  WorkflowPrinterCommunities const communities = ReadWorkflowPrinterCommunities(printer);
  // No address also when the settings switch communication off.
  CXString address;
  if (!reader.GetCurrentPrinterIPOrHost(printer, address, settings)) address = CXString();
  return std::make_unique<DeviceInterface>(printerName, address, printer,
                                           bidiOff ? DeviceInterface::BIDI_NONE : DeviceInterface::BIDI_FULL,
                                           kWorkflowFlags, product, nullptr, communities.read, communities.write);
}
