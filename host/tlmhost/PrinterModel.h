// PrinterModel: the data model of a printer as the model commands build it (over the model's
// product data and host settings table, or from a saved state file), and the listing of a
// settings tree a line per setting.
#pragma once

#include <map>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class ApplicationFeatureServices;
class DataModelManager;
class DataSource;
class DeviceInterface;
class ProductData;
class ProductStringLoader;
class Settings;
class WatermarkVerticalFeature;

class PrinterNameSource;
class ProductSettingsSource;

namespace tlm::host {

class HostWorkflowProvider;
class PrinterHandle;
class PrinterDevmode;

/// Destroyed model first: the model keeps pointers to its sources and strings.
struct PrinterModel {
  PrinterModel();
  PrinterModel(PrinterModel&&) noexcept;
  ~PrinterModel();

  std::unique_ptr<PrinterHandle> printer;
  std::unique_ptr<ProductData> product;
  std::unique_ptr<ProductStringLoader> loader;
  std::unique_ptr<ApplicationFeatureServices> application;
  std::unique_ptr<ProductSettingsSource> host;
  /// The printer's queue name as the model's `tlmd-printer-name`, a data source of the model.
  std::unique_ptr<PrinterNameSource> name;
  /// The printer's stored device settings, a data source of the model.
  std::unique_ptr<DataSource> stored;
  /// The user's watermarks as the values of "tlmd-watermark", a data source of the model.
  std::unique_ptr<WatermarkVerticalFeature> watermark;
  /// The printer's device interface, a data source of the model; none in a model built from a
  /// state file or for a command that runs one device helper of its own.
  std::unique_ptr<DeviceInterface> device;
  /// The printer's DEVMODE and its feature manager, a data source of the model: for a printer
  /// that keeps a DEVMODE (the user's, else the printer's own), or whenever the command asks.
  std::unique_ptr<PrinterDevmode> devmode;
  /// A print feature of the plug-in the command adds as a last data source, on a handle of its own.
  std::unique_ptr<PrinterHandle> featurePrinter;
  std::unique_ptr<DataSource> feature;
  /// The plug-in's own feature objects, prepared for the printer as the driver prepares them: data
  /// sources of a model over the DEVMODE, so that it holds what the driver's model holds.
  std::unique_ptr<HostWorkflowProvider> workflow;
  std::unique_ptr<DataModelManager> manager;
};

/// Whether a model is built with the printer's device interface among its data sources.
enum class PrinterDevice {
  Interface,  ///< as the driver's workflow builds it: the device interface of the printer's port
  JobTicket,  ///< as the job-ticket generator builds it: a device interface without a port
  None,       ///< the host tables alone, for a command that asks the device itself
};

/// Opens the printer with its product data and product strings (the printer's own language first,
/// as the driver binds its threads, else the English texts); the model is left empty and nothing
/// is written.
/// Raises SpoolerFailure when the printer is of no installed model or no text library serves it.
PrinterModel OpenPrinterStrings(std::string const& printer);

/// Builds the model of the printer; from the state file when `fromState` is not empty. Else its
/// data sources are the host settings table (the capabilities and defaults no device gives) and,
/// unless `device` is None, the printer's device interface (its constraint sets; MakePrinterDeviceInterface,
/// which identifies the device at the printer's address before the model is populated, or for
/// JobTicket MakeJobTicketDeviceInterface).
/// Raises SpoolerFailure when the printer is of no installed model.
/// `prepareDevice`, when given, is called with the device interface before the model is populated.
PrinterModel BuildPrinterModel(std::string const& printer, std::string const& fromState,
                               PrinterDevice device = PrinterDevice::Interface,
                               std::function<void(DeviceInterface&)> const& prepareDevice = {});

/// Builds the model of the printer as the plug-in has its workflow build it (the plug-in's data
/// sources, the host's settings table, the device interface) and runs `body` on it; answers what
/// `body` answers; `prepare`, when given, is called with the bound workflow before the model is
/// built. Raises SpoolerFailure when the printer has no workflow engine or no model.
int WithPluginModel(std::string const& printer,
                    std::function<int(PrinterModel&, HostWorkflowProvider&, DataModelManager&)> const& body,
                    std::function<void(PrinterModel&, HostWorkflowProvider&)> const& prepare = {});

/// BuildPrinterModel over the printer's DEVMODE as the driver gives it (the kept one merged in:
/// this user's first, or with `printersOwn` the printer's own): its values are the model's
/// current settings.
PrinterModel BuildDevmodePrinterModel(std::string const& printer, bool printersOwn = false);
/// BuildDevmodePrinterModel over `devmode` (merged through the driver) instead of the kept one.
PrinterModel BuildDevmodePrinterModel(std::string const& printer, std::vector<unsigned char> const& devmode);

/// Builds the model of the printer from its tables, with their constraints and every data
/// source; with `fromState`, the state file's settings are then imported into it, as saved
/// settings are, so the constraints run over them.
PrinterModel BuildConstrainedPrinterModel(std::string const& printer, std::string const& fromState);

/// BuildConstrainedPrinterModel with one print feature of the plug-in as its last data source:
/// `makeFeature` makes it with a handle of the printer of the greatest access the user has.
PrinterModel BuildFeaturePrinterModel(std::string const& printer, std::string const& fromState,
                                      std::function<std::unique_ptr<DataSource>(void* printerHandle)> const& makeFeature);

/// Lists the settings a line each: path, syntax, state, CPSS text ("(hidden)" for secrets),
/// product string.
void ListSettings(ProductStringLoader const& loader, Settings const& settings, std::ostream& out);

/// The model's current settings as ListSettings lists them, a line a setting, by its path (the
/// first column).
std::map<std::string, std::string> ListedSettings(PrinterModel& model);
/// The value column (the fourth, the CPSS text) of a ListSettings line.
std::string ListedValue(std::string const& line);

}  // namespace tlm::host
