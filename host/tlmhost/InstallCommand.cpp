// tlmhost install: installs the built driver package into the system root: one driver per model
// of the package with the product, DTD and archive cabinets and the base library as its files,
// the text libraries in the language-data folder, and the package's model list. Also the model
// identity and the product data of a new printer of an installed model.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Install.h"
#include "ProductData.h"
#include "SpoolerClient.h"
#include "TalmoException.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"

namespace tlm::host {
namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] = "install [--from FOLDER]";
constexpr char kModelList[] = "tlmmodels.tsv";

// The folder of the running tlmhost.
fs::path ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

// The printer-driver directory's version-3 folder (Linux path).
fs::path DriverFolder() {
  char16_t folder[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
    FailWithLastError("cannot find the printer-driver directory");
  return tlm::platform::MapPath(std::u16string(folder) + u"\\3");
}

std::vector<InstalledModel> ReadModelList(const fs::path& file) {
  std::vector<InstalledModel> models;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    InstalledModel model;
    if (std::getline(fields, model.model, '\t') && std::getline(fields, model.productId, '\t') &&
        std::getline(fields, model.dataFile, '\t') && std::getline(fields, model.language, '\t') && !model.model.empty())
      models.push_back(model);
  }
  return models;
}

void CopyInto(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing, ec);
  if (ec) throw SpoolerFailure{"cannot copy " + file.string() + ": " + ec.message(), ERROR_WRITE_FAULT};
}

std::u16string Windows(const fs::path& path) { return tlm::platform::UnmapPath(path); }

void AddModelDriver(const fs::path& package, const fs::path& base, const InstalledModel& model) {
  bool postScript = model.language == "postscript";
  std::u16string name = U16(model.model), environment = u"Windows x64";
  std::u16string driver = postScript ? u"pscript5.dll" : u"unidrv.dll", config = postScript ? u"ps5ui.dll" : u"unidrvui.dll";
  std::u16string data = Windows(package / model.dataFile);
  std::u16string dependent;
  for (const fs::path& file : {base, package / ("tlm" + model.productId + "Kq.cab"), package / "tlmDTDKq.cab",
                               package / "tlmJARKq.cab"}) {
    dependent += Windows(file);
    dependent.push_back(u'\0');
  }
  dependent.push_back(u'\0');
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pEnvironment = environment.data();
  info.pDriverPath = driver.data();
  info.pDataFile = data.data();
  info.pConfigFile = config.data();
  info.pDependentFiles = dependent.data();
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES))
    FailWithLastError("cannot add the driver of '" + model.model + "'");
}

int Install(const Args& args, std::ostream& out) {
  fs::path package = ProgramFolder().parent_path() / "share" / "tlm" / "driver";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--from" || i + 1 >= args.size()) throw SpoolerUsage{kUsage};
    package = fs::absolute(args[++i]);
  }
  std::error_code ec;
  if (!fs::is_regular_file(package / kModelList, ec))
    throw SpoolerFailure{"no driver package in " + package.string() + " (build the project first)", ERROR_FILE_NOT_FOUND};
  fs::path base = ProgramFolder() / "libtlmbase.so";
  if (!fs::is_regular_file(base, ec)) throw SpoolerFailure{"no " + base.string(), ERROR_FILE_NOT_FOUND};
  std::vector<InstalledModel> models = ReadModelList(package / kModelList);
  if (models.empty()) throw SpoolerFailure{"the package lists no model", ERROR_INVALID_DATA};

  fs::path drivers = DriverFolder();
  // The text libraries, where the text resources look for them.
  fs::path languages = ProgramFolder() / "Talmo" / "Language Data" / "V5.0";
  if (fs::is_directory(languages, ec))
    for (const auto& language : fs::directory_iterator(languages))
      for (const auto& library : fs::directory_iterator(language.path()))
        if (library.is_regular_file())
          CopyInto(library.path(), drivers / "Talmo" / "Language Data" / "V5.0" / language.path().filename());
  CopyInto(package / kModelList, drivers / "Talmo");
  fs::create_directories(tlm::platform::SystemDirectory() / "spool" / "drivers" / "color", ec);

  for (const InstalledModel& model : models) {
    AddModelDriver(package, base, model);
    out << "installed " << model.model << " (" << model.productId << ", " << model.language << ")\n";
  }
  return 0;
}

void SetText(HANDLE printer, const char16_t* value, const std::u16string& text) {
  DWORD status = SetPrinterDataExW(printer, u"PrinterDriverData", value, REG_SZ,
                                   reinterpret_cast<BYTE*>(const_cast<char16_t*>(text.c_str())),
                                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  if (status != ERROR_SUCCESS) throw SpoolerFailure{"cannot store the model identity", status};
}

}  // namespace

std::optional<InstalledModel> FindInstalledModel(const std::string& model) {
  for (const InstalledModel& installed : ReadModelList(DriverFolder() / "Talmo" / kModelList))
    if (installed.model == model) return installed;
  return std::nullopt;
}

void WriteModelIdentity(const std::u16string& printer, const InstalledModel& model) {
  PrinterHandle handle(printer, PRINTER_ALL_ACCESS);
  SetText(handle.Get(), u"xProdUID", U16(model.productId));
  SetText(handle.Get(), u"xModelId", U16(model.model));
  SetText(handle.Get(), u"xModelVersion", u"1");
  SetText(handle.Get(), u"xPDL", U16(model.language));
}

void InitialiseProductData(const std::u16string& printer) {
  // The printer-initialise event of the printing system.
  constexpr int kPrinterInitialise = 3;
  PrinterHandle handle(printer, PRINTER_ALL_ACCESS);
  try {
    Printer reader(handle.Get());
    ProductData product(handle.Get(), reader.GetPrinterProductUniqueIdFromIniFile(),
                        ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
    if (!product.UnpackProductCabFile(kPrinterInitialise) || !product.UnpackDtdCabFile(kPrinterInitialise) ||
        !product.UnpackJarCabFile(kPrinterInitialise))
      throw SpoolerFailure{"cannot unpack the product data of '" + U8(printer.c_str()) + "'", ERROR_INVALID_DATA};
    ProductData model(handle.Get(), CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
    if (!model.IsValidated())
      throw SpoolerFailure{"the product data of '" + U8(printer.c_str()) + "' does not name its model",
                           ERROR_UNKNOWN_PRINTER_DRIVER};
    model.UpdateRegistryWithProductDataValues();
  } catch (const TalmoException& failure) {
    throw SpoolerFailure{"cannot initialise the product data of '" + U8(printer.c_str()) + "': " + failure.what(),
                         ERROR_INVALID_DATA};
  }
}

int RunInstall(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("install", err, [&]() -> int { return Install(args, out); });
}

}  // namespace tlm::host
