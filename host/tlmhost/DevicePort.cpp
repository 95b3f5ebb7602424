// DevicePort: the address of a printer's standard TCP/IP port, read through the spooler.
#include "DevicePort.h"

#include <vector>

#include "PrinterModel.h"
#include "SpoolerClient.h"
#include "TCPMonPort.h"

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

CXString PrinterPortCommunity(PrinterModel const& model) {
  try {
    TCPMonPort port;
    if (!OpenPrinterPort(model, std::string(), port)) return CXString();
    return CXString(port.GetPortData().sztSNMPCommunity);
  } catch (SpoolerFailure const&) {
    return CXString();
  }
}

std::string OneDevicePrinter(Args const& args, char const* usage) {
  Options options(args, 0, {}, usage);
  if (options.positional.size() != 1) throw SpoolerUsage{usage};
  return options.positional[0];
}

}  // namespace tlm::host
