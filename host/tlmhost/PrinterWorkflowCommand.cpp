// tlmhost printer workflow: the workflow library the plug-in chooses for a printer (and whether it
// loads), the data sources the plug-in's provider hands that workflow, and the records the
// administrator's configuration policy gives the printer.
#include <ostream>
#include <string>
#include <vector>

#include "CommonFeatureConfigMgr.h"
#include "ProductSettingsSource.h"
#include "HostWorkflowProvider.h"
#include "PrinterModel.h"
#include "ProductData.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "WorkflowObject.h"
#include "tlmwin/registry.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "printer workflow PRINTER [--sources] [--policies]";
/// The policy is read for the printer's model and queue, merged with no mobile configuration.
constexpr int kCommonConfigurationOnly = 1;

struct Request {
  std::string printer;
  bool sources = false;
  bool policies = false;
};

Request Parse(Args const& args) {
  Request request;
  Args rest;
  for (std::string const& arg : args) {
    if (arg == "--sources" && !request.sources)
      request.sources = true;
    else if (arg == "--policies" && !request.policies)
      request.policies = true;
    else
      rest.push_back(arg);
  }
  Options options(rest, 0, {}, kUsage);
  if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
  request.printer = options.positional[0];
  return request;
}

// The class a listed data source is, by its kind.
char const* SourceName(std::uint32_t kind) {
  switch (kind) {
    case DataSourceProviderWithDataSources::kWatermark: return "WatermarkVerticalFeature";
    case DataSourceProviderWithDataSources::kFeatureManager: return "MsFeatureManager";
    case DataSourceProviderWithDataSources::kLayout: return "LayoutFeatureManager";
    case DataSourceProviderWithDataSources::kJobAccounting: return "JobAccountingVerticalFeature";
    case DataSourceProviderWithDataSources::kDeviceCapabilities: return "MSDeviceCapabilities";
    case DataSourceProviderWithDataSources::kUserPreference: return "UserPreferenceVerticalFeature";
    case DataSourceProviderWithDataSources::kLanFax: return "LanFaxVerticalFeature";
    case DataSourceProviderWithDataSources::kSavedSettings: return "SavedSettingsMgr";
    case DataSourceProviderWithDataSources::kFinishing: return "FinishingVerticalFeature";
    case DataSourceProviderWithDataSources::kSecurePrint: return "AdvSecurePrintVerticalFeature";
    default: return "unknown";
  }
}

// The printer's handle: one that may store the choice when the user may, else one to read with.
std::unique_ptr<PrinterHandle> OpenForChoice(std::string const& printer) {
  try {
    return std::make_unique<PrinterHandle>(U16(printer), PRINTER_ALL_ACCESS);
  } catch (SpoolerFailure const&) {
    return std::make_unique<PrinterHandle>(U16(printer), PRINTER_ACCESS_USE);
  }
}

int ShowWorkflow(Request const& request, std::ostream& out) {
  PrinterModel model = OpenPrinterStrings(request.printer);
  std::unique_ptr<PrinterHandle> printer = OpenForChoice(request.printer);
  HostWorkflowProvider workflow;
  WorkflowObjectWithReusableDataModelLock lock(workflow);
  bool const loaded = workflow.LoadWorkflow(printer->Get());
  // The choice as the load made it: the stored one, else the driver's workflow file.
  DWORD type = 0, choice = 0, size = sizeof choice;
  if (GetPrinterDataW(printer->Get(), const_cast<LPWSTR>(u"XWorkflowDLL"), &type, reinterpret_cast<LPBYTE>(&choice),
                      size, &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    choice = static_cast<DWORD>(DetermineWorkflowDllType(printer->Get()));
  LPCWSTR const name = WorkflowLibraryName(static_cast<int>(choice));
  out << "library\t" << choice << '\t' << (name ? U8(name) : std::string("(none)")) << '\t'
      << (loaded ? "loaded" : "not loaded") << '\n';
  if (request.sources) {
    // The sources as the plug-in prepares them for a printer: the user-preference feature is
    // made for the product's controller family; the feature manager and the saved-settings
    // manager come only with a DEVMODE of a settings session.
    if (loaded) workflow.PrepareForPrinter(printer->Get(), nullptr, false);
    std::vector<DataSourceListEntry> sources;
    workflow.GetDataSources(sources);
    for (DataSourceListEntry const& entry : sources)
      out << "source\t" << entry.kind << '\t' << SourceName(entry.kind) << (entry.source ? "" : "\t(failed)") << '\n';
  }
  if (request.policies) {
    CXString const modelName = model.product->GetModelName();
    CommonFeatureConfigMgr policy(modelName, CXString(U16(request.printer).c_str()), kCommonConfigurationOnly);
    std::vector<EnforcedFeatureRecord> records;
    policy.GetEnforcedFeatureSettings(records);
    for (EnforcedFeatureRecord const& r : records)
      out << "policy\t" << r.context << '\t' << r.featureId << '\t' << r.valueKind << '\t' << r.valueId << '\t'
          << r.enforcement << '\n';
  }
  return 0;
}

}  // namespace

int RunPrinterWorkflow(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("printer workflow", err, [&]() -> int {
    Request const request = Parse(args);
    try {
      return ShowWorkflow(request, out);
    } catch (TalmoException const& failure) {
      throw SpoolerFailure{"the workflow failed: " + U8(static_cast<LPCWSTR>(failure.GetExceptionMesage())), 0};
    }
  });
}

}  // namespace tlm::host
