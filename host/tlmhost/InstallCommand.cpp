// tlmhost install: installs the built driver package into the system root: one driver per model
// of the package with the product, DTD and archive cabinets and the base library as its files,
// the text libraries in the language-data folder, and the package's model list, written once
// every driver is in and merged with the models of earlier installs; a failed or killed install
// changes nothing. Also the model identity and the product data of a new printer of an
// installed model.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ChangeJournal.h"
#include "CommandModules.h"
#include "DriverEvents.h"
#include "Install.h"
#include "SpoolerClient.h"
#include "UserFile.h"
#include "tlmwin/paths.h"
#include "tlmwin/printoem.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] = "install [--from FOLDER]";
constexpr char kModelList[] = "tlmmodels.tsv";
// The base-driver host beside tlmhost.
constexpr char kBaseDriverHost[] = "tlmbasedriver.so";
// The workflow engines a model may depend on, by the file names the driver lists.
constexpr std::string_view kWorkflowEngines[] = {"tlmflow.dll", "tlmwfwuKq.dll", "tlmwfuvKq.dll"};
// More than any text library of the package: a bound for what a copy holds in memory.
constexpr std::size_t kMaxCopiedFile = 256 * 1024 * 1024;

// The folder of the running tlmhost.
fs::path ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

}  // namespace

fs::path DriverFolder() {
  char16_t folder[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
    FailWithLastError("cannot find the printer-driver directory");
  return tlm::platform::MapPath(std::u16string(folder) + u"\\3");
}

fs::path DriverFoldersRoot() {
  // The spooler's drivers folder of the mapped drive leads by a link to the root's own.
  fs::path folder = DriverFolder().parent_path().parent_path();
  std::error_code ec;
  fs::path real = fs::canonical(folder, ec);
  return ec ? folder : real;
}

namespace {

std::vector<InstalledModel> ReadModelList(const fs::path& file) {
  std::vector<InstalledModel> models;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    InstalledModel model;
    if (std::getline(fields, model.model, '\t') && std::getline(fields, model.productId, '\t') &&
        std::getline(fields, model.dataFile, '\t') && std::getline(fields, model.language, '\t') && !model.model.empty()) {
      // Lists of earlier packages have no workflow column.
      std::getline(fields, model.workflow, '\t');
      models.push_back(model);
    }
  }
  return models;
}

// The text of a model list: the package's header line, then a model a line.
std::string ModelListText(const std::string& header, const std::vector<InstalledModel>& models) {
  std::string text = header;
  if (header.find("\tworkflow") == std::string::npos) text += "\tworkflow";
  text += "\n";
  for (const InstalledModel& m : models)
    text += m.model + "\t" + m.productId + "\t" + m.dataFile + "\t" + m.language + "\t" + m.workflow + "\n";
  return text;
}

// The installed models after this install: the earlier ones that it does not replace, then its own.
std::vector<InstalledModel> MergeModels(const std::vector<InstalledModel>& earlier, const std::vector<InstalledModel>& added) {
  std::vector<InstalledModel> merged;
  for (const InstalledModel& old : earlier) {
    bool replaced = false;
    for (const InstalledModel& m : added) replaced = replaced || m.model == old.model;
    if (!replaced) merged.push_back(old);
  }
  merged.insert(merged.end(), added.begin(), added.end());
  return merged;
}

// Copies a file into a folder. One there already is replaced whole (an earlier install's file,
// which undoing keeps, is never left half-written by a kill or a full disk); a file that was not
// there before is journalled, so a failed install removes it again, and so is the copy's
// temporary, which may lie deeper than the driver folders the journal records.
void CopyInto(const fs::path& file, const fs::path& folder, ChangeJournal& journal, const fs::path& name = {}) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path target = folder / (name.empty() ? file.filename() : name);
  if (!fs::exists(target, ec)) journal.Record(ChangeJournal::Kind::File, target.string());
  journal.RecordTemporaries(folder, TemporaryPrefix(target));
  try {
    WriteFileWhole(target, ReadRegularFile(file, kMaxCopiedFile));
  } catch (const FileError& error) {
    throw SpoolerFailure{"cannot copy " + file.filename().string() + " into the driver folder as " +
                             target.filename().string() + ": " + error.what(), 0};
  }
}

// Puts a link to `program` into a folder under `name`, replacing one there whole: a program that
// finds its libraries beside itself keeps finding them beside its real file. A link that was not
// there before is journalled, as a copied file is.
void LinkInto(const fs::path& program, const fs::path& folder, ChangeJournal& journal, const fs::path& name) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path const target = folder / name;
  if (!fs::exists(fs::symlink_status(target, ec))) journal.Record(ChangeJournal::Kind::File, target.string());
  std::string const prefix = TemporaryPrefix(target);
  journal.RecordTemporaries(folder, prefix);
  // symlink() never follows or replaces what is at its name: a name planted there fails it.
  std::random_device random;
  fs::path const temporary = folder / (prefix + std::to_string(random()) + std::to_string(random()));
  fs::create_symlink(program, temporary, ec);
  if (!ec) {
    fs::rename(temporary, target, ec);
    std::error_code ignored;
    if (ec) fs::remove(temporary, ignored);
  }
  if (ec)
    throw SpoolerFailure{"cannot put " + program.filename().string() + " into the driver folder as " +
                             name.string() + ": " + ec.message(), 0};
}

std::u16string Windows(const fs::path& path) { return tlm::platform::UnmapPath(path); }

// The engine of the package a model's workflow column names (compared without case, as file
// names are); empty when it names none. Only an engine of the package: the name becomes a file of
// the driver folder, and the library it stands for lies beside tlmhost.
std::string_view WorkflowEngine(const InstalledModel& model) {
  if (model.workflow.empty()) return {};
  for (std::string_view engine : kWorkflowEngines)
    if (tlm::platform::EqualsNoCase(U16(model.workflow), U16(std::string(engine)))) return engine;
  throw SpoolerFailure{"the package names an unknown workflow engine '" + model.workflow + "' for '" + model.model + "'", 0};
}

// The built library of a workflow engine: "tlmflow.dll" is libtlmflow.so.
fs::path WorkflowLibrary(std::string_view engine) {
  return ProgramFolder() / ("lib" + std::string(engine.substr(0, engine.size() - 4)) + ".so");
}

void AddModelDriver(const fs::path& package, const fs::path& base, const InstalledModel& model,
                    const fs::path& workflow) {
  bool postScript = model.language == "postscript";
  std::u16string name = U16(model.model), environment = u"Windows x64";
  std::u16string driver = postScript ? u"pscript5.dll" : u"unidrv.dll", config = postScript ? u"ps5ui.dll" : u"unidrvui.dll";
  std::u16string data = Windows(package / model.dataFile);
  std::u16string dependent;
  for (const fs::path& file : {base, package / ("tlm" + model.productId + "Kq.cab"), package / "tlmDTDKq.cab",
                               package / "tlmJARKq.cab", package / ("t" + model.productId + "Kq5.ini")}) {
    dependent += Windows(file);
    dependent.push_back(u'\0');
  }
  if (!workflow.empty()) {
    dependent += Windows(workflow);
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
  Options options(args, 0, {"--from"}, kUsage);
  if (!options.positional.empty()) throw SpoolerUsage{kUsage};
  if (options.Has("--from") && options.Value("--from").empty()) throw SpoolerUsage{kUsage, "--from needs a folder"};
  fs::path package = options.Has("--from") ? fs::absolute(options.Value("--from"))
                                           : ProgramFolder().parent_path() / "share" / "tlm" / "driver";
  std::error_code ec;
  if (!fs::is_regular_file(package / kModelList, ec))
    throw SpoolerFailure{"no driver package in " + package.string() + " (build the project first)", 0};
  fs::path base = ProgramFolder() / "libtlmbase.so";
  if (!fs::is_regular_file(base, ec)) throw SpoolerFailure{"no " + base.string(), 0};
  fs::path baseDriver = ProgramFolder() / kBaseDriverHost;
  if (!fs::is_regular_file(baseDriver, ec)) throw SpoolerFailure{"no " + baseDriver.string(), 0};
  std::vector<InstalledModel> models = ReadModelList(package / kModelList);
  if (models.empty()) throw SpoolerFailure{"the package lists no model", 0};

  std::string header;
  {
    std::ifstream in(package / kModelList);
    std::getline(in, header);
  }

  ChangeJournal journal;
  fs::path drivers = DriverFolder();
  // What the driver folder holds before: whatever a failed or killed install adds there (driver
  // files, the spooler's temporary copies, folders, the model list's temporary) goes again.
  journal.RecordFolder(DriverFoldersRoot(), kDriverFoldersDepth);
  // The text libraries, where the text resources look for them.
  fs::path languages = ProgramFolder() / "Talmo" / "Language Data" / "V5.0";
  if (fs::is_directory(languages, ec))
    for (const auto& language : fs::directory_iterator(languages))
      for (const auto& library : fs::directory_iterator(language.path()))
        if (library.is_regular_file())
          CopyInto(library.path(), drivers / "Talmo" / "Language Data" / "V5.0" / language.path().filename(), journal);
  fs::create_directories(tlm::platform::SystemDirectory() / "spool" / "drivers" / "color", ec);
  // The base-driver host under both base drivers' user-interface module names: each driver names
  // its base driver's as its configuration file, and the spooler loads it from here.
  for (const char* module : {"unidrvui.dll", "ps5ui.dll"}) CopyInto(baseDriver, drivers, journal, module);
  // The job tracker the driver starts for a printed job, under the name the driver knows it by.
  if (fs::path const tracker = ProgramFolder() / "tlmjobtKq"; fs::is_regular_file(tracker, ec))
  {
    CopyInto(tracker, drivers, journal, "tlmjobtKq.exe");
    // A program: whoever may read the copy may run it.
    fs::path const copy = drivers / "tlmjobtKq.exe";
    fs::perms const mode = fs::status(copy, ec).permissions();
    fs::perms run = fs::perms::owner_exec;
    if ((mode & fs::perms::group_read) != fs::perms::none) run |= fs::perms::group_exec;
    if ((mode & fs::perms::others_read) != fs::perms::none) run |= fs::perms::others_exec;
    fs::permissions(copy, run, fs::perm_options::add, ec);
    if (ec) throw SpoolerFailure{"cannot make the job tracker in the driver folder runnable: " + ec.message(), 0};
  }

  // The phonebook editor the driver starts for phonebook files, under the name the driver lists.
  if (fs::path const editor = ProgramFolder() / "tlmfaxbook"; fs::is_regular_file(editor, ec))
    LinkInto(editor, drivers, journal, "tlmfaxbook.exe");

  std::ostringstream done;
  for (const InstalledModel& model : models) {
    // The engine the driver depends on, in the driver folder under the name the driver lists: the
    // plug-in finds the model's workflow by that name.
    fs::path workflow;
    if (std::string_view engine = WorkflowEngine(model); !engine.empty()) {
      fs::path library = WorkflowLibrary(engine);
      if (!fs::is_regular_file(library, ec)) throw SpoolerFailure{"no " + library.string(), 0};
      workflow = drivers / model.workflow;
      CopyInto(library, drivers, journal, model.workflow);
    }
    if (!DriverExists(U16(model.model))) journal.Record(ChangeJournal::Kind::Driver, model.model);
    AddModelDriver(package, base, model, workflow);
    done << "installed " << model.model << " (" << model.productId << ", " << model.language << ")\n";
  }

  // The model list last, whole: its rename is the moment the install is complete. Its temporary
  // is journalled before the completion, so that whichever way a kill finds the install (whole
  // already, as a reinstall that writes the same list is, or not), the temporary goes.
  fs::path list = drivers / "Talmo" / kModelList;
  fs::create_directories(list.parent_path(), ec);
  std::string text = ModelListText(header, MergeModels(ReadModelList(list), models));
  journal.RecordTemporaries(list.parent_path(), TemporaryPrefix(list));
  journal.RecordCompletion(list.string(), text);
  try {
    WriteFileWhole(list, std::vector<BYTE>(text.begin(), text.end()));
  } catch (const FileError& error) {
    throw SpoolerFailure{std::string("cannot write the installed-model list ") + error.what(), 0};
  }
  journal.Commit();
  out << done.str();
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
    if (tlm::platform::EqualsNoCase(U16(installed.model), U16(model))) return installed;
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
  // As the spooler prepares a new printer: the initialise event to its driver, which hands it to
  // the plug-in; no window may be shown.
  SendPrinterEvent(printer, PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_FLAG_NO_UI);
}

int RunInstall(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("install", err, [&]() -> int { return Install(args, out); });
}

}  // namespace tlm::host
