// tlmhost device detect|wsd|status|info: builds a printer's data model as model settings does and
// runs the device interface's detection, its WSD helper or its status helper against the address
// of the printer's TCP/IP port, a line per record; info builds the device interface itself and
// shows what its constructor settled.
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "BasicDeviceDetection.h"
#include "ByteBuffer.h"
#include "Command.h"
#include "DeviceInterface.h"
#include "DevicePort.h"
#include "DeviceStatusSNMP.h"
#include "DeviceStatusVONT.h"
#include "PrinterModel.h"
#include "ProductData.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "ThreadedWsd.h"
#include "ValueId.h"

namespace tlm::host {
namespace {

constexpr char kDetectUsage[] = "device detect PRINTER";
constexpr char kWsdUsage[] = "device wsd PRINTER";
constexpr char kInfoUsage[] = "device info PRINTER";
constexpr char kStatusUsage[] = "device status PRINTER [--family N] [--toner RULE] [--cycles N]";
// Upper bound that WholeNumber enforces for --cycles.
constexpr int kMaxCycles = 100;

// Converts to UTF-8 and nothing more. Callers add ShownText themselves where they want it, unlike
// the function of the same name in DeviceDownloadCommand.cpp, which does both.
std::string Text(CXString const& text) { return U8(static_cast<LPCWSTR>(text)); }

// The status helper over SNMP with the product data's controller family and toner-order rule
// replaced where the command line names them.
class CommandStatusSNMP : public DeviceStatusSNMP {
 public:
  // An empty optional means the option was not given, and the product data's own value is then
  // used. The overrides below take effect only once this constructor has finished: a virtual call
  // made while the base is being constructed does not reach them.
  CommandStatusSNMP(HANDLE printer, CXString const& model, CXString const& community, std::optional<int> family,
                    std::optional<CXString> toner)
      : DeviceStatusSNMP(printer, model, community, 2), m_family(family), m_toner(std::move(toner)) {}

 protected:
  // Replaces the one key TONERTYPE and hands every other key to the base class. A toner rule that
  // is present but empty still counts as a replacement, because the test is on the optional and
  // not on its text.
  CXString GetProductInfo(CXString const& key) override {
    if (m_toner && key == CXString(u"TONERTYPE")) return *m_toner;
    return DeviceStatusSNMP::GetProductInfo(key);
  }
  int GetProductControllerFamily() override { return m_family ? *m_family : DeviceStatusSNMP::GetProductControllerFamily(); }

 private:
  std::optional<int> m_family;
  std::optional<CXString> m_toner;
};

// A whole number of the command line within [low, high]; a usage error otherwise.
int WholeNumber(std::string const& text, char const* option, int low, int high) {
  // strtol is skipped for empty text, so end stays null there, and the empty test must come before
  // *end in the condition below. Trailing characters are refused: "12x" stops at 'x', which is not
  // the terminator. A number too large for long comes back as the largest long, which the range
  // test refuses for the limits used here. The error carries the usage of device status, so other
  // commands cannot share this function as it stands.
  char* end = nullptr;
  long value = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || value < low || value > high)
    throw SpoolerUsage{kStatusUsage, std::string(option) + " takes a number from " + std::to_string(low) + " to " +
                                         std::to_string(high)};
  // The limits are ints and the value lies between them, so the narrowing loses nothing.
  return static_cast<int>(value);
}

// Shows a value as "name (number)", or as the bare number when looking up the name throws, so that
// one unknown value does not stop the whole report.
std::string ValueText(std::int32_t value) {
  try {
    return Text(ValueId(static_cast<DataModelIds::tagValueEnum>(value)).GetValueName()) + " (" +
           std::to_string(value) + ")";
  } catch (...) {
    return std::to_string(value);
  }
}

void PrintStatus(DeviceStatus& status, std::ostream& out) {
  for (DeviceStatus::_AlertInfo const& alert : status.GetAlerts())
    out << "alert\t" << ValueText(alert.alertValue) << "\t" << ShownText(Text(alert.detailedText)) << "\t"
        << ShownText(Text(alert.uri)) << "\n";
  // The loop reads four entries without checking the size, so GetColorantLevels must supply at
  // least four, in the order of the names below: yellow comes before cyan.
  std::vector<std::int32_t> const levels = status.GetColorantLevels();
  char const* names[] = {"black", "yellow", "cyan", "magenta"};
  for (int i = 0; i < 4; ++i) out << "colorant\t" << names[i] << "\t" << levels[i] << "\n";
  // Sizes are printed as the tray holds them, and unitFlag only picks the unit shown. A sheet of
  // 8.5 by 11 inches reads 85000x110000 with the flag set and 215900x279400 without it.
  for (DeviceStatus::_TrayState const& tray : status.GetTrays())
    out << "tray\t" << ValueText(tray.trayId) << "\tstatus " << ValueText(tray.status) << "\tlevel " << tray.level
        << "\ttype " << ValueText(tray.mediaType) << "\tcolour " << ValueText(tray.color) << "\tsize "
        << tray.xDimension << "x" << tray.yDimension << (tray.unitFlag ? " (1/10000 in)" : " (um)")
        << "\tweight " << tray.weight << "\ttext " << ShownText(Text(tray.name)) << "\n";
  out << "saved-job disk\t" << ValueText(status.GetSavedJobDiskValue()) << "\n";
}

// The record is fetched only after GetLDAPServerData has reported that there is one; otherwise a
// single "none" line stands in for the whole block.
void PrintDirectory(DeviceStatus& status, std::ostream& out) {
  if (!status.GetLDAPServerData()) {
    out << "directory\tnone\n";
    return;
  }
  DeviceStatus::_LDAPServerData const d = status.GetLDAPServerRecord();
  out << "directory\tkind " << d.serverKind << "\tflags " << d.serverFlags << "\tfax memory " << d.lanFaxMemory
      << "\n"
      << "directory primary\t" << ShownText(Text(d.primaryHost)) << "\t" << ShownText(Text(d.primaryAddress)) << "\t"
      << d.primaryPort << "\n"
      << "directory backup\t" << ShownText(Text(d.backupHost)) << "\t" << ShownText(Text(d.backupAddress)) << "\t"
      << d.backupPort << "\n"
      << "directory search root\t" << ShownText(Text(d.searchRoot)) << "\n"
      << "directory attributes\t" << ShownText(Text(d.loginNameAttribute)) << "\t" << ShownText(Text(d.nameAttribute))
      << "\t" << ShownText(Text(d.emailAttribute)) << "\t" << ShownText(Text(d.faxNumberAttribute)) << "\n";
}

}  // namespace

int RunDeviceDetect(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device detect", err, [&]() -> int {
    std::string const printer = OneDevicePrinter(args, kDetectUsage);
    PrinterModel model = BuildPrinterModel(printer, "", PrinterDevice::None);
    CXString const address = PrinterPortAddress(model, printer);
    BasicDeviceDetection detection{ReadPrinterCommunities(model).read};
    // The connection test and the strings below depend on this call, so it has to come first.
    detection.Initialize(ThreadedBidi::TERMINATION_MODE_4, address, model.product.get());
    if (!detection.IsConnectionLive()) {
      // Separates a device that answered with a wrongly typed value from one that did not answer.
      // Both end the command with 1 before anything is written to out.
      CXString const mistyped = detection.GetMistypedObject();
      if (!mistyped.IsEmpty())
        err << "tlmhost device detect: the device at " << ShownText(Text(address)) << " answered "
            << Text(mistyped) << " with a value of the wrong type\n";
      else
        err << "tlmhost device detect: no device answers at " << ShownText(Text(address)) << "\n";
      return 1;
    }
    out << "address\t" << Text(address) << "\n";
    // Used twice: shown as it is, and as the key for the product data lookup below.
    CXString const device = detection.GetDeviceString();
    out << "connection\tlive\n"
        << "device string\t" << ShownText(Text(device)) << "\n"
        << "model string\t" << ShownText(Text(detection.GetModelString())) << "\n";
    // The product data of the device: a record found by its system object id.
    ProductData match(*model.product);
    // The condition runs first, so GetModelName is read only after ValidateModelInfo has succeeded
    // on the same object. A device without a matching record is shown as "(none)" and is not an
    // error.
    out << "product data\t"
        << (match.ValidateModelInfo(device, false) ? ShownText(Text(match.GetModelName())) : std::string("(none)"))
        << "\n";
    return 0;
  });
}

int RunDeviceWsd(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device wsd", err, [&]() -> int {
    std::string const printer = OneDevicePrinter(args, kWsdUsage);
    PrinterModel model = BuildPrinterModel(printer, "", PrinterDevice::None);
    CXString const address = PrinterPortAddress(model, printer);
    ThreadedWsd wsd(address, model.product.get());
    // This request decides whether the command fails. Missing restrictions or a missing change
    // counter further down are only shown as "none".
    if (!wsd.ExecuteWsdRequest(address)) {
      err << "tlmhost device wsd: " << ShownText(Text(address)) << " sent no printer status\n";
      return 1;
    }
    out << "address\t" << Text(address) << "\n";
    // Has to run before GetCBRs and GetChangeCounter, which report on the restrictions.
    wsd.InitializeContextBasedRestrictions(address);
    ByteBuffer document;
    int difference = 0;
    // Fills document and difference, and its result decides whether a byte count is shown. The
    // clock difference is printed either way and starts at 0 in case the call leaves it alone.
    bool const restrictions = wsd.GetCBRs(document, difference);
    int counter = 0;
    out << "clock difference\t" << difference << "\n"
        << "counter\t" << (wsd.GetChangeCounter(counter) ? std::to_string(counter) : std::string("none")) << "\n"
        << "restrictions\t" << (restrictions ? std::to_string(document.size()) + " bytes" : std::string("none"))
        << "\n";
    return 0;
  });
}

int RunDeviceStatus(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device status", err, [&]() -> int {
    Options options(args, 0, {"--family", "--toner", "--cycles"}, kStatusUsage);
    if (options.positional.size() != 1) throw SpoolerUsage{kStatusUsage};
    // Left empty, these two keep the values of the product data.
    std::optional<int> family;
    std::optional<CXString> toner;
    int cycles = 1;
    if (options.Has("--family")) family = WholeNumber(options.Value("--family"), "--family", 1, 99999);
    if (options.Has("--toner")) toner = CXString(U16(options.Value("--toner")).c_str());
    if (options.Has("--cycles")) cycles = WholeNumber(options.Value("--cycles"), "--cycles", 1, kMaxCycles);
    std::string const printer = options.positional[0];
    PrinterModel model = BuildPrinterModel(printer, "", PrinterDevice::None);
    CXString const address = PrinterPortAddress(model, printer);
    HANDLE const handle = model.printer->Get();
    std::unique_ptr<DeviceStatus> status;
    // Any non-empty VONT_SUPPORT entry selects the VONT helper. --family and --toner are passed
    // only to the SNMP helper, so for a VONT printer they are still parsed but change nothing.
    if (!model.product->GetInfo(CXString(u"VONT_SUPPORT")).IsEmpty())
      status = std::make_unique<DeviceStatusVONT>(handle, 2);
    else
      status = std::make_unique<CommandStatusSNMP>(handle, CXString(), ReadPrinterCommunities(model).read, family,
                                                   toner);
    // Termination mode 1 starts no download: the cycles below run here, one after the other.
    status->Initialize(ThreadedBidi::TERMINATION_MODE_1, address, model.product.get());
    // Holds the result of the latest cycle only. With --cycles 3, two good cycles followed by a
    // failed third end in "no status" and 1.
    bool answered = false;
    // Each cycle has the configured download deadline, which its readings share.
    for (int cycle = 1; cycle <= cycles; ++cycle) {
      answered = status->RunCycleWithDeadline([&] { return status->Update(); });
      // Tested after every cycle and ahead of the answered flag, so a missed deadline gets its own
      // message and ends the command at once, with the remaining cycles not run.
      if (status->DidDownloadRunOutOfTime()) {
        err << "tlmhost device status: the device at " << ShownText(Text(address))
            << " did not answer in time (cycle " << cycle << ")\n";
        return 1;
      }
    }
    if (!answered) {
      err << "tlmhost device status: no status from " << ShownText(Text(address)) << "\n";
      return 1;
    }
    out << "address\t" << Text(address) << "\n" << "connection\tconnected\n";
    PrintStatus(*status, out);
    PrintDirectory(*status, out);
    return 0;
  });
}

// A printer without an address is no failure here: the address shows as "(none)" and the rest is
// still reported.
int RunDeviceInfo(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device info", err, [&]() -> int {
    std::string const printer = OneDevicePrinter(args, kInfoUsage);
    PrinterModel model = BuildPrinterModel(printer, "", PrinterDevice::None);
    // As the workflow builds it; without an address (no network port, or communication switched
    // off in the device settings) it talks to no device.
    std::unique_ptr<DeviceInterface> const interface = MakePrinterDeviceInterface(model, printer);
    DeviceInterface& device = *interface;
    CXString const address = device.GetPort();
    // Both tables are indexed directly with what GetDeviceState and GetStatusKind return. Their
    // order must follow those values, and a new state or kind needs an entry here: state 1, for
    // example, prints "1 (not identified)".
    static char const* const kStates[] = {"identified", "not identified", "not determined"};
    static char const* const kStatusKinds[] = {"none", "SNMP", "VONT"};
    out << "address\t" << (address.IsEmpty() ? std::string("(none)") : ShownText(Text(address))) << "\n"
        << "device state\t" << device.GetDeviceState() << " (" << kStates[device.GetDeviceState()] << ")\n"
        << "model\t" << ShownText(Text(device.GetModelName())) << "\n"
        << "status object\t" << kStatusKinds[device.GetStatusKind()] << "\n";
    // A helper that was never initialised is still listed, and its termination mode is not asked
    // for.
    for (DeviceInterface::HelperReport const& helper : device.GetHelpers()) {
      out << "helper\t" << helper.name << "\t";
      if (helper.helper->IsInitialized())
        out << "termination mode " << helper.helper->GetTerminationMode() << "\n";
      else
        out << "not initialised\n";
    }
    return 0;
  });
}

}  // namespace tlm::host
