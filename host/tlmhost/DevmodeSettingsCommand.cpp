// tlmhost devmode settings: the printer's DEVMODE mapped into its data model through the feature
// manager and listed as model settings lists; with assignments, the changed settings written back
// into the DEVMODE, which is kept as the user's own (or the printer's), and what changed listed.
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModelFailures.h"
#include "Command.h"
#include "DataModelManager.h"
#include "ModelAssignment.h"
#include "MsFeatureManager.h"
#include "PrinterDevmode.h"
#include "PrinterModel.h"
#include "Settings.h"
#include "SpoolerClient.h"
#include "TalmoException.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "devmode settings PRINTER [PATH=VALUE...] [--default]";

struct Request {
  std::string printer;
  std::vector<std::pair<std::string, std::string>> assignments;
  bool printerDefault = false;
};

Request Parse(Args const& args) {
  Request request;
  bool optionsEnded = false;
  for (std::string const& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--default") {
      request.printerDefault = true;
    } else if (!optionsEnded && arg.size() > 1 && arg.compare(0, 2, "--") == 0) {
      throw SpoolerUsage{kUsage, "unknown option " + arg};
    } else if (request.printer.empty()) {
      if (arg.empty()) throw SpoolerUsage{kUsage};
      request.printer = arg;
    } else {
      std::size_t const at = arg.find('=');
      if (at == std::string::npos || at == 0) throw SpoolerUsage{kUsage, "an assignment is PATH=VALUE, not '" + arg + "'"};
      request.assignments.emplace_back(arg.substr(0, at), arg.substr(at + 1));
    }
  }
  if (request.printer.empty()) throw SpoolerUsage{kUsage};
  if (request.printerDefault && request.assignments.empty())
    throw SpoolerUsage{kUsage, "--default keeps a change; it needs assignments"};
  return request;
}

// The listing a line a setting, by its path (the first column).
std::map<std::string, std::string> Listing(PrinterModel& model) {
  std::ostringstream text;
  ListSettings(*model.loader, model.manager->GetCurrentSettingsRef(), text);
  std::map<std::string, std::string> lines;
  std::istringstream in(text.str());
  std::string line;
  while (std::getline(in, line)) lines[line.substr(0, line.find('\t'))] = line;
  return lines;
}

int Run(Request const& request, std::ostream& out) {
  PrinterModel model = BuildDevmodePrinterModel(request.printer);
  if (request.assignments.empty()) {
    ListSettings(*model.loader, model.manager->GetCurrentSettingsRef(), out);
    return 0;
  }
  std::vector<Assignment> assignments;
  for (auto const& [path, value] : request.assignments) assignments.push_back({ParsePath(path, kUsage), value});
  for (Assignment const& assignment : assignments) Check(model.manager->GetCapabilitiesManager(), assignment);
  std::map<std::string, std::string> const before = Listing(model);
  model.manager->BeginMassSet();
  try {
    for (Assignment const& assignment : assignments) Apply(*model.manager, assignment);
  } catch (...) {
    model.manager->EndMassSet();
    throw;
  }
  model.manager->EndMassSet();
  // The model's settings into the DEVMODE, then kept where the user's (or the printer's) is.
  model.devmode->Manager().WriteDevmode(model.manager->GetFeatureServices());
  model.devmode->Keep(model.printer->Get(), request.printer, request.printerDefault);
  std::ostringstream changed;
  for (auto const& [path, line] : Listing(model)) {
    auto const found = before.find(path);
    if (found == before.end() || found->second != line) changed << line << '\n';
  }
  out << changed.str();
  return 0;
}

}  // namespace

int RunDevmodeSettings(Args const& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("devmode settings", err, [&]() -> int {
    Request const request = Parse(args);
    return AsModelFailures([&] { return Run(request, out); });
  });
}

}  // namespace tlm::host
