// tlmhost devmode settings: the printer's DEVMODE mapped into its data model through the feature
// manager and listed as model settings lists; with assignments (and a model state's settings taken
// in first), the changed settings written back into the DEVMODE, which is kept as the user's own
// (or the printer's), and what the kept DEVMODE changed listed, each value the driver did not keep
// named.
#include <unistd.h>

#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModelFailures.h"
#include "Command.h"
#include "DataModelManager.h"
#include "FeatureServices.h"
#include "ListOfValuesRef.h"
#include "ModelAssignment.h"
#include "ModelStateFile.h"
#include "MsFeatureManager.h"
#include "PrinterDevmode.h"
#include "PrinterModel.h"
#include "Settings.h"
#include "ShownText.h"
#include "SpecialPageFeatures.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "devmode settings PRINTER [PATH=VALUE...] [--from-state FILE] [--default]";
// How long a change waits for another one of the same DEVMODE to finish.
constexpr DWORD kChangeLockWaitMs = 120000;

struct Request {
  std::string printer;
  std::vector<std::pair<std::string, std::string>> assignments;
  bool printerDefault = false;
  std::string fromState;
};

Request Parse(Args const& args) {
  Request request;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string const& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--default") {
      request.printerDefault = true;
    } else if (!optionsEnded && arg == "--from-state") {
      if (!request.fromState.empty()) throw SpoolerUsage{kUsage, "--from-state is given once"};
      if (++i == args.size() || args[i].empty()) throw SpoolerUsage{kUsage, "--from-state needs a file"};
      request.fromState = args[i];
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
  if (request.printerDefault && request.assignments.empty() && request.fromState.empty())
    throw SpoolerUsage{kUsage, "--default keeps a change; it needs assignments or --from-state"};
  return request;
}

// Holds the change of one kept DEVMODE (this user's of a printer, or the printer's own) against
// every other process of the root: a named mutex, which the platform keeps as a lock file under
// the root, so that two changes at once read, change and keep it one after the other. A holder
// that dies lets it go.
class DevmodeChangeLock {
 public:
  DevmodeChangeLock(std::string const& printer, bool printersOwn) {
    // The printer's name last: it may hold blanks, the user's number does not.
    std::string const name =
        "tlmhost devmode settings " + (printersOwn ? std::string("printer") : std::to_string(getuid())) + " " + printer;
    mutex_ = CreateMutexW(nullptr, FALSE, U16(name).c_str());
    if (!mutex_) FailWithLastError("cannot lock the DEVMODE of '" + printer + "'");
    DWORD const waited = WaitForSingleObject(mutex_, kChangeLockWaitMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return;
    CloseHandle(mutex_);
    if (waited == WAIT_TIMEOUT)
      throw SpoolerFailure{"the DEVMODE of '" + printer + "' is being changed by another process; try again", 0};
    FailWithLastError("cannot lock the DEVMODE of '" + printer + "'");
  }
  ~DevmodeChangeLock() {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  DevmodeChangeLock(DevmodeChangeLock const&) = delete;
  DevmodeChangeLock& operator=(DevmodeChangeLock const&) = delete;

 private:
  HANDLE mutex_ = nullptr;
};

/// The page exceptions and the insert placements of a model, and how each is named: what a state
/// brings along that the settings listing shows only as its list.
struct SpecialPageList {
  LONG feature;
  char const* name;
};
constexpr SpecialPageList kSpecialPageLists[] = {{special_pages::kPageOverrides, "page exceptions"},
                                                 {special_pages::kInsertSheet, "inserts"}};

std::uint32_t ItemsOf(PrinterModel& model, LONG feature) {
  try {
    ListOfValuesRef const list = model.manager->GetFeatureServices().GetListOfValues(special_pages::PathOf(feature));
    return list.IsSpecified() ? list.GetNumItems() : 0;
  } catch (TalmoException const&) {
    return 0;
  }
}

int Run(Request const& request, std::ostream& out, std::ostream& err) {
  if (request.assignments.empty() && request.fromState.empty()) {
    PrinterModel model = BuildDevmodePrinterModel(request.printer);
    ListSettings(*model.loader, model.manager->GetCurrentSettingsRef(), out);
    return 0;
  }
  // From the read of the DEVMODE to the check of what was kept, no other change comes between.
  DevmodeChangeLock const lock(request.printer, request.printerDefault);
  PrinterModel model = BuildDevmodePrinterModel(request.printer);
  std::vector<Assignment> assignments;
  for (auto const& [path, value] : request.assignments) assignments.push_back({ParsePath(path, kUsage), value});
  for (Assignment const& assignment : assignments) Check(model.manager->GetCapabilitiesManager(), assignment);
  std::map<std::string, std::string> const before = ListedSettings(model);
  if (!request.fromState.empty()) ImportModelState(*model.manager, request.fromState);
  ApplyTogether(*model.manager, assignments);
  std::map<std::string, std::string> const asked = ListedSettings(model);
  // The model's settings into the DEVMODE, then kept where the user's (or the printer's) is.
  model.devmode->Manager().WriteDevmode(model.manager->GetFeatureServices());
  model.devmode->Keep(model.printer->Get(), request.printer, request.printerDefault);
  // The driver merges the DEVMODE it keeps through its own data model, whose constraints (a fax
  // job on a printer without its fax unit, among others) may take a value back: what is listed
  // is what the kept DEVMODE holds, the printer's own when it was kept there.
  PrinterModel kept = BuildDevmodePrinterModel(request.printer, request.printerDefault);
  std::map<std::string, std::string> const stored = ListedSettings(kept);
  std::ostringstream changed;
  for (auto const& [path, line] : stored) {
    auto const found = before.find(path);
    if (found == before.end() || found->second != line) changed << line << '\n';
  }
  int status = 0;
  for (auto const& [path, value] : request.assignments) {
    auto const wanted = asked.find(path);
    auto const got = stored.find(path);
    if (wanted == asked.end() || got == stored.end() || wanted->second == got->second) continue;
    err << "tlmhost devmode settings: " << ShownText(path + "=" + value, false)
        << " did not stand: the driver kept " << ShownText(ListedValue(got->second), false) << "\n";
    status = 3;
  }
  // The DEVMODE holds a model's settings only up to its size: a state of more special pages than
  // fit is named, not taken as kept.
  for (SpecialPageList const& list : kSpecialPageLists) {
    std::uint32_t const wanted = ItemsOf(model, list.feature), got = ItemsOf(kept, list.feature);
    if (wanted == got) continue;
    err << "tlmhost devmode settings: the DEVMODE the driver kept holds " << got << " of the " << wanted << " "
        << list.name << " asked for\n";
    status = 3;
  }
  out << changed.str();
  return status;
}

}  // namespace

int RunDevmodeSettings(Args const& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("devmode settings", err, [&]() -> int {
    Request const request = Parse(args);
    return AsModelFailures([&] { return Run(request, out, err); });
  });
}

}  // namespace tlm::host
