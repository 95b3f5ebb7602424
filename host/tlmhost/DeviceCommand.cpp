// tlmhost device probe: identifies a device over SNMP as the driver's probe does and shows what
// it learned (identity, subnet mask, printer, duplex, colour, languages).
#include <ostream>
#include <string>

#include "Command.h"
#include "PrintingDevice.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<WCHAR const*>(text)); }
char const* YesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace

// Returns 2 for a malformed command line, 1 when the device was not identified and 0 once the
// whole table is written.
int RunDeviceProbe(Args const& args, std::ostream& out, std::ostream& err) {
  std::string address, community;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An unknown option, a second address, or a --community with no value after it falls through
    // to the last branch, which clears the address and ends the loop. The emptiness test below
    // then covers all malformed input. For example, "HOST --community" first stores HOST, then
    // clears it again and gets the usage text.
    if (args[i] == "--community" && i + 1 < args.size())
      community = args[++i];
    else if (args[i].rfind("--", 0) != 0 && address.empty())
      address = args[i];
    else
      address.clear(), i = args.size();
  }
  if (address.empty()) {
    err << "usage: tlmhost device probe ADDRESS [--community C]\n";
    return 2;
  }
  // Without --community this is an empty string. The same value goes to the identification and to
  // each yes/no question below, so they are all asked under one community.
  CXString c(tlm::platform::Utf8ToUtf16(community).c_str());
  PrintingDevice device;
  if (!device.GetIdentification(CXString(tlm::platform::Utf8ToUtf16(address).c_str()), false, true, false, c)) {
    // The object's fields are read even after a failure. A wrongly typed answer is reported ahead
    // of a system object id, and with neither the line ends after "was not identified".
    err << "tlmhost device probe: " << address << " was not identified";
    if (!device.m_MistypedObject.IsEmpty())
      err << ": it answered " << Narrow(device.m_MistypedObject) << " with a value of the wrong type";
    else if (!device.m_SysObjectId.IsEmpty())
      err << " (system object id " << Narrow(device.m_SysObjectId) << ")";
    err << "\n";
    return 1;
  }
  out << "address\t" << Narrow(device.m_IPAddress) << "\n"
      << "model\t" << Narrow(device.m_Model) << "\n"
      << "system object id\t" << Narrow(device.m_SysObjectId) << "\n"
      << "system name\t" << Narrow(device.m_SystemName) << "\n"
      << "location\t" << Narrow(device.m_Location) << "\n"
      << "contact\t" << Narrow(device.m_Contact) << "\n"
      << "subnet mask\t" << Narrow(device.m_SubnetMask) << "\n"
      << "printer\t" << YesNo(device.IsPrinter(c)) << "\n"
      << "duplex\t" << YesNo(device.CanDuplex(c)) << "\n"
      << "colour\t" << YesNo(device.SupportsColorPrinting(c)) << "\n"
      << "postscript\t" << YesNo(device.SupportsPDL(PrintingDevice::PDL_POSTSCRIPT, c)) << "\n"
      << "pcl\t" << YesNo(device.SupportsPDL(PrintingDevice::PDL_PCL, c)) << "\n"
      << "pcl xl\t" << YesNo(device.SupportsPDL(PrintingDevice::PDL_PCLXL, c)) << "\n";
  return 0;
}

}  // namespace tlm::host
