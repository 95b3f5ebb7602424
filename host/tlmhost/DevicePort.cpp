// DevicePort: the address of a printer's standard TCP/IP port, read through the spooler, and the
// printer's device interface built from its port and device settings.
#include "DevicePort.h"

#include <cstdint>
#include <vector>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "DeviceInterface.h"
#include "DeviceSettingsManager.h"
#include "Printer.h"
#include "PrinterModel.h"
#include "SpoolerClient.h"
#include "TCPMonPort.h"

namespace tlm::host {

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

// Opens the printer's port into `port`; false when the printer names no TCP/IP port. Throws
// SpoolerFailure when the printer cannot be read.
bool OpenPrinterPort(PrinterModel const& model, std::string const& printer, TCPMonPort& port) {
  DWORD needed = 0;
  GetPrinterW(model.printer->Get(), 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (!needed || !GetPrinterW(model.printer->Get(), 2, buffer.data(), needed, &needed))
    throw SpoolerFailure{"cannot read printer '" + printer + "'", GetLastError()};
  auto const* info = reinterpret_cast<PRINTER_INFO_2W const*>(buffer.data());
  return info->pPortName && port.OpenPort(CXString(info->pPortName));
}

}  // namespace

CXString PrinterPortAddress(PrinterModel const& model, std::string const& printer) {
  TCPMonPort port;
  if (!OpenPrinterPort(model, printer, port) || port.GetPortAddress().IsEmpty())
    throw SpoolerFailure{"printer '" + printer + "' has no TCP/IP port (printer add --port ADDRESS)", 0};
  return port.GetPortAddress();
}

CXString PrinterPortCommunity(PrinterModel const& model) {
  try {
    TCPMonPort port;
    if (!OpenPrinterPort(model, std::string(), port)) return CXString();
    return CXString(port.GetPortData().sztSNMPCommunity);
  } catch (SpoolerFailure const&) {
    return CXString();
  }
}

PrinterCommunities ReadPrinterCommunities(PrinterModel const& model) {
  Printer reader(model.printer->Get());
  std::unique_ptr<DeviceSettingsManager> manager;
  PrinterCommunities communities;
  if (AttributeBytesIndexedList const* const settings = StoredDeviceSettings(manager, reader)) {
    communities.read = settings->GetStringValue(AttributeBytesFeatureId(kReadCommunityFeature), nullptr);
    communities.write = settings->GetStringValue(AttributeBytesFeatureId(kWriteCommunityFeature), nullptr);
  }
  if (communities.read.IsEmpty()) communities.read = PrinterPortCommunity(model);
  return communities;
}

std::unique_ptr<DeviceInterface> MakePrinterDeviceInterface(PrinterModel const& model, std::string const& printer) {
  HANDLE const handle = model.printer->Get();
  Printer reader(handle);
  std::unique_ptr<DeviceSettingsManager> manager;
  AttributeBytesIndexedList const* const settings = StoredDeviceSettings(manager, reader);
  bool const bidiOff = settings && settings->GetOptionValue(AttributeBytesFeatureId(kBidiCommunicationFeature),
                                                            nullptr) == kBidiCommunicationOff;
  PrinterCommunities const communities = ReadPrinterCommunities(model);
  // No address also when the settings switch communication off.
  CXString address;
  if (!reader.GetCurrentPrinterIPOrHost(handle, address, settings)) address = CXString();
  return std::make_unique<DeviceInterface>(CXString(U16(printer).c_str()), address, handle,
                                           bidiOff ? DeviceInterface::BIDI_NONE : DeviceInterface::BIDI_FULL,
                                           kWorkflowFlags, model.product.get(), nullptr, communities.read,
                                           communities.write);
}

std::unique_ptr<DeviceInterface> MakeJobTicketDeviceInterface(PrinterModel const& model, std::string const& printer) {
  return std::make_unique<DeviceInterface>(CXString(U16(printer).c_str()), CXString(), model.printer->Get(),
                                           DeviceInterface::BIDI_NONE, 0, model.product.get(), nullptr, CXString(),
                                           CXString());
}

std::string OneDevicePrinter(Args const& args, char const* usage) {
  Options options(args, 0, {}, usage);
  if (options.positional.size() != 1) throw SpoolerUsage{usage};
  return options.positional[0];
}

}  // namespace tlm::host
