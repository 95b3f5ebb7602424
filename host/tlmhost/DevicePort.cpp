// DevicePort: the address of a printer's standard TCP/IP port, read through the spooler.
#include "DevicePort.h"

#include <vector>

#include "PrinterModel.h"
#include "SpoolerClient.h"
#include "TCPMonPort.h"

namespace tlm::host {

CXString PrinterPortAddress(PrinterModel const& model, std::string const& printer) {
  DWORD needed = 0;
  GetPrinterW(model.printer->Get(), 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (!needed || !GetPrinterW(model.printer->Get(), 2, buffer.data(), needed, &needed))
    throw SpoolerFailure{"cannot read printer '" + printer + "'", GetLastError()};
  auto const* info = reinterpret_cast<PRINTER_INFO_2W const*>(buffer.data());
  TCPMonPort port;
  if (!info->pPortName || !port.OpenPort(CXString(info->pPortName)) || port.GetPortAddress().IsEmpty())
    throw SpoolerFailure{"printer '" + printer + "' has no TCP/IP port (printer add --port ADDRESS)", 0};
  return port.GetPortAddress();
}

std::string OneDevicePrinter(Args const& args, char const* usage) {
  Options options(args, 0, {}, usage);
  if (options.positional.size() != 1) throw SpoolerUsage{usage};
  return options.positional[0];
}

}  // namespace tlm::host
