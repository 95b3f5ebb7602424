// tlmhost model settings: builds a printer's data model over its product data and the host's
// settings table and lists its current settings, or its capabilities, a line each.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ModelFailures.h"
#include "ApplicationFeatureServices.h"
#include "CapabilitiesManager.h"
#include "DataModelManager.h"
#include "DeviceInterface.h"
#include "DevicePort.h"
#include "FeatureId.h"
#include "DataSource.h"
#include "ProductSettingsSource.h"
#include "HostWorkflowProvider.h"
#include "WorkflowBase.h"
#include "ListOfAttributes.h"
#include "ModelStateFile.h"
#include "ModelGiveUps.h"
#include "ConstraintNames.h"
#include "PrinterModel.h"
#include "Printer.h"
#include "PrinterNameSource.h"
#include "PrinterDevmode.h"
#include "MsFeatureManager.h"
#include "OptionValue.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SavedStateSecrets.h"
#include "SettingId.h"
#include "ShownText.h"
#include "Settings.h"
#include "StoredDeviceSettings.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "TextResourceLoader.h"
#include "TsvCell.h"
#include "WatermarkVerticalFeature.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "model settings PRINTER [--capabilities] [--plugin] [--save-state FILE | --from-state FILE]";
// The host settings table in the model's product data folder.
constexpr char kHostSettingsFile[] = "HostSettings.tsv";

std::string Text(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}


/// Writes a line per setting of a settings tree: path, syntax, state, CPSS text, product string.
class SettingsLister {
 public:
  SettingsLister(ProductStringLoader const& loader, std::ostream& out) : m_loader(loader), m_out(out) {}

  void List(Settings const& settings) {
    if (ListOfAttributes const* root = settings.GetRootList()) Walk(*root, std::string());
  }

 private:
  // Settings are listed in the order of their names, whatever order the tree keeps them in: a
  // model built from saved state keeps them in another order than a populated one.
  void Walk(ListValue const& list, std::string const& parent) {
    std::vector<std::pair<std::string, Attribute const*>> items;
    for (std::uint32_t i = 0; i < list.GetSize(); ++i) {
      Attribute const& attribute = list.GetAttributeByIndex(i);
      if (attribute.GetValue() == nullptr) continue;
      std::string const name = TsvCell(attribute.GetAttributeId().GetAsCpssString());
      items.emplace_back(parent.empty() ? name : parent + "/" + name, &attribute);
    }
    std::stable_sort(items.begin(), items.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    for (auto const& [path, attribute] : items) {
      AttributeValue const& value = *attribute->GetValue();
      Line(path, attribute->GetAttributeId(), value);
      if (auto const* nested = dynamic_cast<ListOfAttributes const*>(&value)) Walk(*nested, path);
    }
  }

  void Line(std::string const& path, AttributeId const& id, AttributeValue const& value) {
    auto const* setting = dynamic_cast<SettingId const*>(&id);
    LONG const feature = setting != nullptr ? setting->GetFeatureEnum() : 0;
    // Secrets are never shown, whatever the settings hold.
    bool const secret = SavedStateSecrets::IsSecretFeature(feature);
    m_out << path << '\t' << Text(AttributeValue::GetDebugDisplayString(value.GetAttributeValueType())) << '\t'
          << (value.IsSpecified() ? "specified" : "unspecified") << '\t'
          << (secret ? std::string("(hidden)") : Cpss(value)) << '\t'
          << TsvCell(ProductString(feature, value)) << '\n';
  }

  // A list of values shows its items, comma-separated, as its CPSS text.
  static std::string Cpss(AttributeValue const& value) {
    auto const* list = dynamic_cast<ListValue const*>(&value);
    if (list == nullptr || dynamic_cast<ListOfAttributes const*>(&value) != nullptr) return TsvCell(value.GetAsCpssString());
    std::string items;
    for (std::uint32_t i = 0; i < list->GetSize(); ++i) {
      AttributeValue const* item = list->GetAttributeByIndex(i).GetValue();
      if (item != nullptr) items += (items.empty() ? "" : ",") + TsvCell(item->GetAsCpssString());
    }
    return items;
  }

  // The option value's own text when it has one, else the feature's; an option holding a
  // feature has no value text.
  CXString ProductString(LONG feature, AttributeValue const& value) const {
    if (auto const* option = dynamic_cast<OptionValue const*>(&value); option && option->IsSpecified()) {
      if (ValueId const* held = option->GetValueIdIfValue()) {
        CXString text = m_loader.GetStringForValue(held->GetValueEnum());
        if (!text.IsEmpty()) return text;
      }
    }
    return feature > 0 ? m_loader.GetStringForFeature(feature) : CXString();
  }

  ProductStringLoader const& m_loader;
  std::ostream& m_out;
};

std::filesystem::path ProductDataFile(ProductData& product, char const* file) {
  if (!product.HasProductCabBeenExtracted() && !product.UnpackProductCabFile(0))
    throw SpoolerFailure{"cannot unpack the product data of " + Text(product.GetModelName()), 0};
  CXString const folder = product.GetPrinterModelProductDataFolder();
  return tlm::platform::MapPath(std::u16string_view(folder, folder.GetLength())) / file;
}

// A table is read only from a regular file: a FIFO in its place would block the command forever
// and a folder would read as an empty table.
void CheckRegularFile(std::filesystem::path const& path) {
  std::error_code error;
  if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error))
    throw SpoolerFailure{path.string() + " is not a regular file", 0};
}

std::vector<ProductSettingRow> HostSettingsOf(ProductData& product) {
  std::filesystem::path const path = ProductDataFile(product, kHostSettingsFile);
  CheckRegularFile(path);
  std::ifstream in(path);
  if (!in)
    throw SpoolerFailure{"model '" + Text(product.GetModelName()) + "' has no host settings table (" +
                             std::string(kHostSettingsFile) + " in its product data)", 0};
  return ReadProductSettings(in, path.string());
}

struct Request {
  std::string printer;
  bool capabilities = false;
  bool plugin = false;
  std::string saveState;
  std::string fromState;
};

Request Parse(Args const& args) {
  Args rest;
  Request request;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--capabilities" && !request.capabilities)
      request.capabilities = true;
    else if (args[i] == "--plugin" && !request.plugin)
      request.plugin = true;
    else
      rest.push_back(args[i]);
  }
  Options options(rest, 0, {"--save-state", "--from-state"}, kUsage);
  if (options.positional.size() != 1) throw SpoolerUsage{kUsage};
  request.printer = options.positional[0];
  request.saveState = options.Value("--save-state");
  request.fromState = options.Value("--from-state");
  if (options.Has("--save-state") && options.Has("--from-state"))
    throw SpoolerUsage{kUsage, "--save-state and --from-state exclude each other"};
  if ((options.Has("--save-state") && request.saveState.empty()) ||
      (options.Has("--from-state") && request.fromState.empty()))
    throw SpoolerUsage{kUsage, "a state FILE must not be empty"};
  if (request.plugin && options.Has("--from-state"))
    throw SpoolerUsage{kUsage, "--plugin builds the model from its data sources, not from a state FILE"};
  return request;
}

int ListPluginModel(Request const& request, std::ostream& out) {
  return WithPluginModel(request.printer, [&](PrinterModel& model, HostWorkflowProvider&, DataModelManager& manager) {
    if (!request.saveState.empty()) SaveModelState(manager, request.saveState);
    ListSettings(*model.loader, request.capabilities ? manager.GetCapabilitiesManager().GetWorkingSettings()
                                                     : manager.GetCurrentSettingsRef(),
                 out);
    return 0;
  });
}

int ListModel(Request const& request, std::ostream& out, std::ostream& err) {
  if (request.plugin) return ListPluginModel(request, out);
  PrinterModel model = BuildPrinterModel(request.printer, request.fromState);
  // A device that stopped answering: the model went on without what it did not send in time.
  if (model.device) {
    for (DeviceInterface::HelperReport const& helper : model.device->GetHelpers())
      if (helper.helper->DidDownloadRunOutOfTime()) {
        err << "tlmhost model settings: the device at " << ShownText(U8(static_cast<LPCWSTR>(model.device->GetPort())))
            << " did not answer in time; the model holds what it had\n";
        break;
      }
  }
  // A population after which the data model gave up on constraints or on deliveries is listed as
  // it stands and reported; its state is not saved.
  ModelGiveUps gaveUp(*model.manager);
  ConstraintNames const names(*model.manager);
  gaveUp.Read([&names](std::uint32_t constraint, bool firstGeneration) { return names.Name(constraint, firstGeneration); });
  if (!request.saveState.empty() && !gaveUp.Any()) SaveModelState(*model.manager, request.saveState);
  ListSettings(*model.loader, request.capabilities ? model.manager->GetCapabilitiesManager().GetWorkingSettings()
                                                   : model.manager->GetCurrentSettingsRef(),
               out);
  if (!gaveUp.Any()) return 0;
  gaveUp.Write(err, "model settings");
  if (!request.saveState.empty()) err << "tlmhost model settings: no state was saved\n";
  return kGaveUp;
}

}  // namespace

PrinterModel::PrinterModel() = default;
PrinterModel::PrinterModel(PrinterModel&&) noexcept = default;
PrinterModel::~PrinterModel() = default;

PrinterModel OpenPrinterStrings(std::string const& name) {
  PrinterModel model;
  model.printer = std::make_unique<PrinterHandle>(U16(name), PRINTER_ACCESS_USE);
  model.product = std::make_unique<ProductData>(model.printer->Get(), CXString(),
                                                ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
  if (!model.product->IsValidated())
    throw SpoolerFailure{"printer '" + name + "' is not of a model of the installed driver package", 0};
  if (!TextResourceLoader::Initialize(model.printer->Get(), false) &&
      !TextResourceLoader::InitializeEnglishFromCurrentModulePath())
    throw SpoolerFailure{"no text library serves printer '" + name + "'", 0};
  model.loader = std::make_unique<ProductStringLoader>(*model.product);
  return model;
}

namespace {

// The plug-in's feature objects as the driver's workflow lists them for the printer (its layout,
// accounting, secure print, finishing, user preference and LAN fax; the watermark is the model's
// own), so that a model over the DEVMODE holds every setting the driver's model keeps there.
void AddPluginFeatureSources(PrinterModel& model, std::vector<DataSource*>& sources) {
  HANDLE const printer = model.printer->Get();
  model.workflow = std::make_unique<HostWorkflowProvider>();
  if (!model.workflow->LoadWorkflow(printer)) return;
  // Binding the workflow reloads the printer's text library for the thread; where the printer has
  // none, the English texts serve again.
  if (!TextResourceLoader::Initialize(printer, false)) TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  model.workflow->PrepareForPrinter(printer, nullptr, false);
  std::vector<DataSourceListEntry> entries;
  model.workflow->GetDataSources(entries);
  for (DataSourceListEntry const& entry : entries)
    if (entry.source && entry.kind != DataSourceProviderWithDataSources::kWatermark) sources.push_back(entry.source);
}

// Which DEVMODE a model starts from: the user's or the printer's kept one (none without), the
// current one (the kept one, else the driver's default), or the printer's own.
enum class ModelDevmode { Kept, Current, PrintersOwn };

// The model over its sources; with a DEVMODE, its feature manager gives the current settings it maps.
PrinterModel BuildModel(std::string const& name, std::string const& fromState, PrinterDevice device,
                        ModelDevmode devmode, std::function<void(DeviceInterface&)> const& prepareDevice,
                        std::function<std::unique_ptr<DataSource>(void*)> const& makeFeature = {},
                        std::vector<BYTE> const* devmodeInput = nullptr) {
  PrinterModel model = OpenPrinterStrings(name);
  // The page sizes the media handler asks for; like the sources, they outlive the model. Made only
  // for a model: loading them gives the user's stored custom sizes their form ids, in the registry.
  model.application = std::make_unique<ApplicationFeatureServices>(model.loader.get());
  CXString const root = model.product->GetPrinterModelProductDataFolder();
  if (!fromState.empty()) {
    model.manager = LoadModelState(fromState, DataModelIds::DM_MODE_DOC_AND_DEVICE, root, *model.loader,
                                   model.application.get());
  } else {
    std::vector<ProductSettingRow> rows = HostSettingsOf(*model.product);
    model.manager = std::make_unique<DataModelManager>(DataModelIds::DM_MODE_DOC_AND_DEVICE, root, *model.loader,
                                                       model.application.get(), false, false);
    model.host = std::make_unique<ProductSettingsSource>(std::move(rows));
    // The device interface integrates first: it imports the device's capabilities document,
    // which replaces the capabilities it names; the host table then adds what no device data gives.
    std::vector<DataSource*> sources;
    if (device != PrinterDevice::None) {
      model.device = device == PrinterDevice::JobTicket ? MakeJobTicketDeviceInterface(model, name)
                                                        : MakePrinterDeviceInterface(model, name);
      if (prepareDevice) prepareDevice(*model.device);
      sources.push_back(model.device.get());
    }
    // The printer's own name, as the workflow gives it, under which per-printer data is kept.
    CXString queue;
    if (!Printer(model.printer->Get()).GetPrinterName(model.printer->Get(), queue)) queue = CXString(U16(name).c_str());
    model.name = std::make_unique<PrinterNameSource>(queue);
    sources.push_back(model.name.get());
    sources.push_back(model.host.get());
    // The printer's own settings that the user stored, under what the later sources set.
    model.stored = std::make_unique<StoredDeviceSettingsSource>(model.printer->Get());
    sources.push_back(model.stored.get());
    // The DEVMODE commands offer the user's watermarks, as the plug-in lists them, before the
    // DEVMODE that may choose one.
    bool const withDevmode = devmode != ModelDevmode::Kept;
    if (withDevmode) {
      model.watermark = std::make_unique<WatermarkVerticalFeature>();
      model.watermark->Initialize(model.printer->Get(), true, 0);
      sources.push_back(model.watermark.get());
      AddPluginFeatureSources(model, sources);
    }
    // The printer's DEVMODE last: the settings it keeps are the job's, over the tables' defaults.
    HANDLE const printer = model.printer->Get();
    model.devmode = devmodeInput                         ? PrinterDevmode::Of(printer, name, *devmodeInput)
                    : devmode == ModelDevmode::PrintersOwn ? PrinterDevmode::PrintersOwn(printer, name)
                    : withDevmode                        ? PrinterDevmode::Current(printer, name)
                                                         : PrinterDevmode::Kept(printer, name);
    if (model.devmode) sources.push_back(&model.devmode->Manager());
    if (makeFeature) {
      // The feature writes the printer's data as far as the user may: an administrator's handle
      // when the spooler grants one, else one to print with.
      HANDLE administer = nullptr;
      PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
      if (OpenPrinterW(const_cast<LPWSTR>(U16(name).c_str()), &administer, &all)) {
        ClosePrinter(administer);
        model.featurePrinter = std::make_unique<PrinterHandle>(U16(name), PRINTER_ALL_ACCESS);
      } else {
        model.featurePrinter = std::make_unique<PrinterHandle>(U16(name), PRINTER_ACCESS_USE);
      }
      model.feature = makeFeature(model.featurePrinter->Get());
      sources.push_back(model.feature.get());
    }
    model.manager->PopulateFromSourceData(sources, true);
  }
  return model;
}

}  // namespace

PrinterModel BuildPrinterModel(std::string const& name, std::string const& fromState, PrinterDevice device,
                               std::function<void(DeviceInterface&)> const& prepareDevice) {
  return BuildModel(name, fromState, device, ModelDevmode::Kept, prepareDevice);
}

PrinterModel BuildDevmodePrinterModel(std::string const& name, bool printersOwn) {
  return BuildModel(name, "", PrinterDevice::Interface, printersOwn ? ModelDevmode::PrintersOwn : ModelDevmode::Current,
                    {});
}

PrinterModel BuildDevmodePrinterModel(std::string const& name, std::vector<BYTE> const& devmode) {
  return BuildModel(name, "", PrinterDevice::Interface, ModelDevmode::Current, {}, {}, &devmode);
}

PrinterModel BuildConstrainedPrinterModel(std::string const& name, std::string const& fromState) {
  PrinterModel model = BuildPrinterModel(name, "");
  if (!fromState.empty()) ImportModelState(*model.manager, fromState);
  return model;
}

PrinterModel BuildFeaturePrinterModel(std::string const& name, std::string const& fromState,
                                      std::function<std::unique_ptr<DataSource>(void*)> const& makeFeature) {
  PrinterModel model = BuildModel(name, "", PrinterDevice::Interface, ModelDevmode::Kept, {}, makeFeature);
  if (!fromState.empty()) ImportModelState(*model.manager, fromState);
  return model;
}

void ListSettings(ProductStringLoader const& loader, Settings const& settings, std::ostream& out) {
  SettingsLister(loader, out).List(settings);
}

std::map<std::string, std::string> ListedSettings(PrinterModel& model) {
  std::ostringstream text;
  ListSettings(*model.loader, model.manager->GetCurrentSettingsRef(), text);
  std::map<std::string, std::string> lines;
  std::istringstream in(text.str());
  for (std::string line; std::getline(in, line);) lines[line.substr(0, line.find('\t'))] = line;
  return lines;
}

std::string ListedValue(std::string const& line) {
  std::istringstream in(line);
  std::string cell;
  for (int column = 0; column < 4 && std::getline(in, cell, '\t'); ++column) {
  }
  return cell;
}

int RunModelSettings(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model settings", err, [&]() -> int {
    Request const request = Parse(args);
    return AsModelFailures([&] { return ListModel(request, out, err); });
  });
}


// The model as the plug-in has the workflow build it: the workflow engine loaded for the printer,
// the plug-in's data sources, and the printer's device interface and the product's settings
// table, which the engine makes.
int WithPluginModel(std::string const& printerName,
                    std::function<int(PrinterModel&, HostWorkflowProvider&, DataModelManager&)> const& body,
                    std::function<void(PrinterModel&, HostWorkflowProvider&)> const& prepare) {
  PrinterModel model = OpenPrinterStrings(printerName);
  HostWorkflowProvider workflow;
  WorkflowObjectWithReusableDataModelLock lock(workflow);
  HANDLE const printer = model.printer->Get();
  if (!workflow.LoadWorkflow(printer))
    throw SpoolerFailure{"printer '" + printerName + "' has no workflow engine the plug-in can load", 0};
  // Binding the workflow reloads the printer's text library for the thread; where the printer has
  // none, the English texts serve again, as they did before.
  if (!TextResourceLoader::Initialize(printer, false)) TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  workflow.SetApplicationFeatureServicesBase(
      workflow.GetApplicationFeatureServices(printer, nullptr, workflow.GetDeviceCapabilities()));
  if (prepare) prepare(model, workflow);
  workflow.InstantiateDatamodel(1, 1);
  DataModelManager* manager = workflow.GetWorkflowPtr()->GetDataModelManager();
  if (!manager) throw SpoolerFailure{"the workflow built no data model for printer '" + printerName + "'", 0};
  workflow.LoadSettingsInitializeDataModelAndWriteDevmode(workflow.GetMsFeatureManager(), 2, 1);
  return body(model, workflow, *manager);
}

}  // namespace tlm::host
