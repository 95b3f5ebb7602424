// tlmhost device papers|colormodes|colorpin|storedjobs: builds a printer's data model as model
// settings does and runs one of the device interface's web-server downloads against the address of
// the printer's TCP/IP port, a line per thing learned and written. Passwords and PINs come from a
// file and are never printed.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Command.h"
#include "DataModelManager.h"
#include "DevicePort.h"
#include "DeviceCredentialDefaults.h"
#include "FeatureIdWithContext.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "K47ColorPin.h"
#include "K47CustomType.h"
#include "PrintWith.h"
#include "PrinterModel.h"
#include "ProductData.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "UserFile.h"
#include "VelmoorVCDs.h"

namespace tlm::host {
namespace {

using handler_ids::Path;

constexpr char kPapersUsage[] = "device papers PRINTER";
constexpr char kColorModesUsage[] = "device colormodes PRINTER";
constexpr char kColorPinUsage[] = "device colorpin PRINTER --user U [--password-file F]";
constexpr char kStoredJobsUsage[] = "device storedjobs PRINTER --user U [--password-file F]";
constexpr LONG kMediaType = 175, kMediaCol = 210, kEffectiveCol = 477, kInputTraysCol = 192, kCorrection = 143;

std::string Text(CXString const& text) { return ShownText(U8(static_cast<LPCWSTR>(text))); }

struct Request {
  std::string printer;
  CXString user;
  CXString password;
  bool hasPassword = false;
};

// The printer and, where the command takes them, the login name and the password file's first line.
Request Parse(Args const& args, char const* usage, bool credentials) {
  Options options(args, 0, credentials ? std::initializer_list<char const*>{"--user", "--password-file"}
                                       : std::initializer_list<char const*>{},
                  usage);
  if (options.positional.size() != 1) throw SpoolerUsage{usage};
  Request request;
  request.printer = options.positional[0];
  if (!credentials) return request;
  if (!options.Has("--user")) throw SpoolerUsage{usage, "--user is missing"};
  request.user = CXString(U16(options.Value("--user")).c_str());
  if (options.Has("--password-file")) {
    std::string line;
    try {
      line = ReadPasswordFile(options.Value("--password-file"));
    } catch (FileError const& error) {
      throw SpoolerFailure{std::string("cannot read the password file ") + error.what(), 0};
    }
    std::u16string secret = U16(line);
    request.password = CXString(secret.c_str());
    request.hasPassword = true;
    std::fill(line.begin(), line.end(), '\0');
    std::fill(secret.begin(), secret.end(), u'\0');
  }
  return request;
}

// The supported values of `path` as keywords, comma-separated; false when the model has none there.
bool Keywords(ICapabilitiesIntegrator& caps, FeatureIdWithContext const& path, std::string& out) {
  std::vector<ValueId> values;
  if (!caps.GetSupportedValues(path, values)) return false;
  out.clear();
  for (ValueId const& value : values) out += (out.empty() ? "" : ",") + Text(value.GetAsCpssString());
  return true;
}

}  // namespace

int RunDevicePapers(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device papers", err, [&]() -> int {
    Request const request = Parse(args, kPapersUsage, false);
    PrinterModel model = BuildPrinterModel(request.printer, "", PrinterDevice::None);
    CXString const address = PrinterPortAddress(model, request.printer);
    if (!K47CustomType::IsCustomTypeDevice(model.product->GetControllerFamily(), model.product->GetPlatformVersion())) {
      err << "tlmhost device papers: printer '" << request.printer << "' is of a model without custom paper types\n";
      return 1;
    }
    ICapabilitiesIntegrator& caps = model.manager->GetCapabilitiesIntegrator();
    K47CustomType helper;
    helper.InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_0, address, model.product.get(), &caps);
    if (!helper.GetBidiSuccessStatus()) {
      err << "tlmhost device papers: " << Text(address) << " sent no custom paper types\n";
      return 1;
    }
    helper.UpdateDataModel(model.manager.get(), &caps);
    out << "address\t" << Text(address) << "\n";
    for (CXString const& name : helper.GetDownloadedNames()) out << "name\t" << Text(name) << "\n";
    struct Place {
      char const* name;
      FeatureIdWithContext path;
    } const places[] = {{"media-col", Path({kMediaCol, kMediaType})},
                        {"tlmd-effective-col/media-col", Path({kEffectiveCol, kMediaCol, kMediaType})},
                        {"input-trays-col/media-col", Path({kInputTraysCol, kMediaCol, kMediaType})}};
    std::string values;
    for (Place const& place : places)
      if (Keywords(caps, place.path, values)) out << "media-type\t" << place.name << "\t" << values << "\n";
    return 0;
  });
}

int RunDeviceColorModes(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device colormodes", err, [&]() -> int {
    Request const request = Parse(args, kColorModesUsage, false);
    PrinterModel model = BuildPrinterModel(request.printer, "", PrinterDevice::None);
    CXString const address = PrinterPortAddress(model, request.printer);
    ICapabilitiesIntegrator& caps = model.manager->GetCapabilitiesIntegrator();
    VelmoorVCDs helper;
    helper.UpdateDatamodelOverrideStrings(model.product.get(), &caps);
    if (!helper.ProceedWithBidi()) {
      err << "tlmhost device colormodes: printer '" << request.printer
          << "' is of a model without downloaded colour modes\n";
      return 1;
    }
    helper.InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_0, address, model.product.get(), &caps);
    if (!helper.GetBidiSuccessStatus()) {
      err << "tlmhost device colormodes: " << Text(address) << " sent no colour modes\n";
      return 1;
    }
    helper.UpdateDataModel(model.manager.get(), &caps);
    out << "address\t" << Text(address) << "\n";
    for (VelmoorVCDs::_VCD const& mode : helper.GetDownloadedModes())
      out << "mode\t" << mode.slot << "\t" << (mode.type == 1 ? "RGB" : "CMYK") << "\t" << Text(mode.name) << "\n";
    std::string values;
    if (Keywords(caps, Path({kCorrection}), values)) out << "tlmd-color-output-correction\t" << values << "\n";
    return 0;
  });
}

int RunDeviceColorPin(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device colorpin", err, [&]() -> int {
    Request const request = Parse(args, kColorPinUsage, true);
    PrinterModel model = BuildPrinterModel(request.printer, "", PrinterDevice::None);
    CXString const address = PrinterPortAddress(model, request.printer);
    if (!K47ColorPin::IsColorPinDevice(model.product->GetControllerFamily(), model.product->GetPlatformVersion())) {
      err << "tlmhost device colorpin: printer '" << request.printer << "' is of a model without colour PINs\n";
      return 1;
    }
    // No PIN stands for the cleared one, as the helper sends it.
    CXString const pin = request.hasPassword ? request.password : device_credential_defaults::ClearedColorPin();
    bool permitted = false;
    if (!K47ColorPin::RequestPermission(address, request.user, pin, nullptr, permitted)) {
      err << "tlmhost device colorpin: " << Text(address) << " sent no colour permission (a refused login or PIN)\n";
      return 1;
    }
    out << "address\t" << Text(address) << "\n"
        << "colour\t" << (permitted ? "permitted" : "not permitted") << "\n"
        << "tlmd-ui-display-color-access-pin\t"
        << (permitted ? "color-access-has-permission" : "color-access-no-permission") << "\n";
    return 0;
  });
}

int RunDeviceStoredJobs(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("device storedjobs", err, [&]() -> int {
    Request const request = Parse(args, kStoredJobsUsage, true);
    PrinterModel model = BuildPrinterModel(request.printer, "", PrinterDevice::None);
    CXString const address = PrinterPortAddress(model, request.printer);
    CXString const password = request.hasPassword && !request.password.IsEmpty()
                                  ? request.password
                                  : device_credential_defaults::UnsetCredential();
    PrintWith printWith;
    if (!printWith.LoadPrintWithJobs(address, request.user, password)) {
      err << "tlmhost device storedjobs: " << Text(address) << " sent no stored jobs (a refused login or no list)\n";
      return 1;
    }
    out << "address\t" << Text(address) << "\n";
    for (PrintWith::StoredJob const& job : printWith.GetPersonalJobs())
      out << "personal\t" << Text(job.id) << "\t" << Text(job.name) << "\n";
    for (PrintWith::StoredJob const& job : printWith.GetSharedJobs())
      out << "shared\t" << Text(job.id) << "\t" << Text(job.name) << "\n";
    return 0;
  });
}

}  // namespace tlm::host
