// tlmhost device detect|wsd: builds a printer's data model as model settings does and runs the
// device interface's detection or its WSD helper against the address of the printer's TCP/IP
// port, a line per record.
#include <ostream>
#include <string>
#include <vector>

#include "BasicDeviceDetection.h"
#include "ByteBuffer.h"
#include "Command.h"
#include "DevicePort.h"
#include "PrinterModel.h"
#include "ProductData.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TCPMonPort.h"
#include "ThreadedWsd.h"

namespace tlm::host {
namespace {

constexpr char kDetectUsage[] = "device detect PRINTER";
constexpr char kWsdUsage[] = "device wsd PRINTER";

std::string Text(CXString const& text) { return U8(static_cast<LPCWSTR>(text)); }

std::string OnePrinter(Args const& args, char const* usage) {
  Options options(args, 0, {}, usage);
  if (options.positional.size() != 1) throw SpoolerUsage{usage};
  return options.positional[0];
}

}  // namespace

CXString PortAddress(PrinterModel const& model, std::string const& printer) {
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

int RunDeviceDetect(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device detect", err, [&]() -> int {
    std::string const printer = OnePrinter(args, kDetectUsage);
    PrinterModel model = BuildPrinterModel(printer, "");
    CXString const address = PortAddress(model, printer);
    BasicDeviceDetection detection{CXString()};
    detection.Initialize(ThreadedBidi::TERMINATION_MODE_4, address, model.product.get());
    if (!detection.IsConnectionLive()) {
      err << "tlmhost device detect: no device answers at " << ShownText(Text(address)) << "\n";
      return 1;
    }
    out << "address\t" << Text(address) << "\n";
    CXString const device = detection.GetDeviceString();
    out << "connection\tlive\n"
        << "device string\t" << ShownText(Text(device)) << "\n"
        << "model string\t" << ShownText(Text(detection.GetModelString())) << "\n";
    // The product data of the device: a record found by its system object id.
    ProductData match(*model.product);
    out << "product data\t"
        << (match.ValidateModelInfo(device, false) ? ShownText(Text(match.GetModelName())) : std::string("(none)"))
        << "\n";
    return 0;
  });
}

int RunDeviceWsd(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device wsd", err, [&]() -> int {
    std::string const printer = OnePrinter(args, kWsdUsage);
    PrinterModel model = BuildPrinterModel(printer, "");
    CXString const address = PortAddress(model, printer);
    ThreadedWsd wsd(address, model.product.get());
    if (!wsd.ExecuteWsdRequest(address)) {
      err << "tlmhost device wsd: " << ShownText(Text(address)) << " sent no printer status\n";
      return 1;
    }
    out << "address\t" << Text(address) << "\n";
    wsd.InitializeContextBasedRestrictions(address);
    ByteBuffer document;
    int difference = 0;
    bool const restrictions = wsd.GetCBRs(document, difference);
    int counter = 0;
    out << "clock difference\t" << difference << "\n"
        << "counter\t" << (wsd.GetChangeCounter(counter) ? std::to_string(counter) : std::string("none")) << "\n"
        << "restrictions\t" << (restrictions ? std::to_string(document.size()) + " bytes" : std::string("none"))
        << "\n";
    return 0;
  });
}

}  // namespace tlm::host
