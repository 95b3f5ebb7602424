// DevicePort: the address of a printer's standard TCP/IP port, read through the spooler, and the
// printer's device interface built from its port and device settings.
#include "DevicePort.h"

#include <vector>

#include "DeviceInterface.h"
#include "PrinterModel.h"
#include "SpoolerClient.h"
#include "TCPMonPort.h"
#include "WorkflowDeviceInterface.h"

namespace tlm::host {

namespace {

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

CXString PrinterPortCommunity(PrinterModel const& model) { return ReadPrinterPortCommunity(model.printer->Get()); }

PrinterCommunities ReadPrinterCommunities(PrinterModel const& model) {
  WorkflowPrinterCommunities const communities = ReadWorkflowPrinterCommunities(model.printer->Get());
  return PrinterCommunities{communities.read, communities.write};
}

std::unique_ptr<DeviceInterface> MakePrinterDeviceInterface(PrinterModel const& model, std::string const& printer) {
  return MakeWorkflowDeviceInterface(model.printer->Get(), CXString(U16(printer).c_str()), model.product.get());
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
