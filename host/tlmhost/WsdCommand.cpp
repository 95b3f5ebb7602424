// tlmhost wsd elements: the printer-element groups of a device's WSD print service, one field a line.
#include <ostream>
#include <sstream>
#include <string>

#include "Command.h"
#include "TalmoWsdRequest.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "usage: tlmhost wsd elements HOST [--groups 2,1]\n";

std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

bool ParseGroups(std::string const& text, std::vector<int>& groups) {
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (item.size() != 1 || item[0] < '1' || item[0] > '5') return false;
    groups.push_back(item[0] - '0');
  }
  return !groups.empty();
}

}  // namespace

int RunWsd(Args const& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> positional;
  std::string groupText = "2,1";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--groups" && i + 1 < args.size()) groupText = args[++i];
    else positional.push_back(args[i]);
  }
  std::vector<int> groups;
  if (positional.size() != 2 || positional[0] != "elements" || !ParseGroups(groupText, groups)) {
    err << kUsage;
    return 2;
  }
  auto response =
      TalmoWsdRequest::GetPrinterElements(CXString(tlm::platform::Utf8ToUtf16(positional[1]).c_str()), groups);
  if (!response) {
    err << "tlmhost wsd: the device gave no answer to GetPrinterElements that could be taken\n";
    return 1;
  }
  if (auto const* d = response->GetPrinterDescriptionGroupData()) {
    out << "description.ColorSupported\t" << (d->GetColorSupported() ? "true" : "false") << "\n"
        << "description.DeviceId\t" << Narrow(d->GetDeviceIdType()) << "\n"
        << "description.MultipleDocumentJobsSupported\t" << (d->GetMultipleDocumentJobsSupported() ? "true" : "false")
        << "\n"
        << "description.PagesPerMinute\t" << d->GetPagesPerMinute() << "\n"
        << "description.PagesPerMinuteColor\t" << d->GetPagesPerMinuteColor() << "\n"
        << "description.PrinterName\t" << Narrow(d->GetPrinterName()) << "\n"
        << "description.PrinterInfo\t" << Narrow(d->GetPrinterInfo()) << "\n"
        << "description.PrinterLocation\t" << Narrow(d->GetPrinterLocation()) << "\n";
  }
  if (auto const* s = response->GetPrinterStatusGroupData()) {
    out << "status.PrinterCurrentTime\t" << s->GetPrinterCurrentTime() << "\n"
        << "status.PrinterState\t" << Narrow(s->GetPrinterState()) << "\n"
        << "status.PrinterPrimaryStateReason\t" << Narrow(s->GetPrinterPrimaryStateReason()) << "\n";
    for (CXString const& reason : s->GetPrinterStateReasons()) out << "status.PrinterStateReason\t" << Narrow(reason) << "\n";
    out << "status.QueuedJobCount\t" << s->GetQueuedJobCount() << "\n";
    if (s->CbrChangeCounterPresent()) out << "status.CbrChangeCounter\t" << s->GetCbrChangeCounter() << "\n";
  }
  if (response->GetPrinterConfigurationGroupData()) out << "configuration\tpresent\n";
  return 0;
}

}  // namespace tlm::host
