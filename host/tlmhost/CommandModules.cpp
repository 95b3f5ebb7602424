// Opening tlmhost's command modules: a module is looked for beside the running tlmhost only,
// opened on the first command that needs it and kept open until the process ends.
#include "CommandModules.h"

#include "FaxJobDevmode.h"
#include "SpoolerClient.h"

#include <dlfcn.h>

#include <filesystem>
#include <ostream>
#include <system_error>

namespace tlm::host {
namespace {

using ModuleEntryPoint = int (*)(const Args&, std::ostream&, std::ostream&);

// Forwards tlmhost commands, and two helper calls, to shared libraries loaded at run time. A
// command wrapper pairs one of three module names with an exported entry name and hands both to
// RunInModule, which gets the address through the header's ModuleEntry template and ModuleSymbol,
// then calls it with the caller's arguments and streams. The two helpers call ModuleEntry
// themselves, so a loading failure reaches their caller as a SpoolerFailure instead of an exit
// code. No handle or address is stored here; each call looks both up again.
constexpr char kModelModule[] = "tlmhost_model.so";
constexpr char kNetlinkModule[] = "tlmhost_netlink.so";

// Runs `entry` of `module`; a module that cannot be opened, or lacks the entry, fails the
// command with the loader's reason.
int RunInModule(const char* module, const char* entry, const Args& args, std::ostream& out, std::ostream& err) {
  ModuleEntryPoint run = nullptr;
  // Only the lookup sits inside the try: a SpoolerFailure thrown by the command itself passes on
  // to the caller and is not reported here as a loading failure.
  try {
    run = ModuleEntry<ModuleEntryPoint>(module, entry);
  } catch (const SpoolerFailure& failure) {
    err << "tlmhost: " << failure.message << "\n";
    // 1 is the "failed" code of Command::Run; 2 would tell the user that the arguments were wrong,
    // which a missing module says nothing about.
    return 1;
  }
  // The entry's exit code goes back unchanged. Arguments and streams cross the module boundary as
  // C++ objects, so tlmhost and its modules must be built with compatible C++ libraries.
  return run(args, out, err);
}

}  // namespace

// The entry returns nothing and fills a string owned by this function. Unlike the command
// wrappers, this one lets the SpoolerFailure of a missing module or entry out, so a caller never
// gets the unhidden ticket back in place of a result.
std::string HideJobTicketSecretsInModule(std::string const& xml) {
  using Hide = void (*)(std::string const&, std::string&);
  std::string hidden;
  // ModuleEntry casts the address without any check, so `Hide` must match the module's definition
  // exactly; a changed parameter there still links and loads, and goes wrong only in the call.
  ModuleEntry<Hide>(kModelModule, "TlmhostHideJobTicketSecrets")(xml, hidden);
  return hidden;
}

// Turns a module's file name into a full path beside the executable, opens it and looks the entry
// up by its exact exported name. Entries therefore need C linkage, as a mangled C++ name would not
// be found.
void* ModuleSymbol(const char* module, const char* entry) {
  std::error_code ec;
  // The link gives the real executable, whatever the working directory or a symbolic link used to
  // start it: run through /usr/bin/tlmhost pointing to /opt/tlm/tlmhost, modules come from
  // /opt/tlm. The error_code form matters, since RunInModule catches SpoolerFailure and not
  // filesystem_error.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw SpoolerFailure{"cannot find tlmhost's own folder: " + ec.message(), 0};
  std::filesystem::path path = self.parent_path() / module;
  // A path with a slash keeps dlopen from searching the library directories for the module.
  // Opening a loaded module again returns the same handle and raises its count; nothing here calls
  // dlclose, so addresses already given out stay valid. RTLD_LOCAL keeps one module's symbols from
  // resolving those of modules opened later.
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  // dlerror is read at once because it describes the latest failure and a further dl call could
  // replace or clear it.
  if (!handle) throw SpoolerFailure{"cannot load " + path.string() + ": " + dlerror(), 0};
  void* symbol = dlsym(handle, entry);
  // The entry name is a plain string the compiler cannot check, so a misspelt or renamed entry
  // shows up only here, when its command is run.
  if (!symbol) throw SpoolerFailure{path.string() + " has no " + entry, 0};
  return symbol;
}

int RunDemoInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kBaseModule, "TlmhostRunDemo", args, out, err);
}

std::vector<BYTE> FaxJobDevmodeInModule(std::string const& printer, std::string const& list, std::string const& usage) {
  using Entry = void (*)(std::string const&, std::string const&, std::string const&, std::vector<BYTE>&);
  std::vector<BYTE> devmode;
  // The module allocates the vector's storage and tlmhost frees it, so both must use the same
  // allocator. As above, a loading failure is thrown to the caller.
  ModuleEntry<Entry>(kModelModule, "TlmhostFaxJobDevmode")(printer, list, usage, devmode);
  return devmode;
}

int RunDevmodeShowInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kBaseModule, "TlmhostRunDevmodeShow", args, out, err);
}

// Goes to the base module, while RunWatermarkJobInModule goes to the model module: similar command
// names do not imply the same library.
int RunWatermarkInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kBaseModule, "TlmhostRunWatermark", args, out, err);
}

int RunTicketDevmodeInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kBaseModule, "TlmhostRunTicketDevmode", args, out, err);
}
// Needs the model module, although RunTicketDevmodeInModule just above is served by the base
// module.
int RunTicketSnapshotInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunTicketSnapshot", args, out, err);
}
int RunTicketAttributesInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunTicketAttributes", args, out, err);
}

int RunDictInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDict", args, out, err);
}
int RunDictStringsInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDictStrings", args, out, err);
}
int RunDictPageSizesInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDictPageSizes", args, out, err);
}
int RunPrinterWorkflowInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunPrinterWorkflow", args, out, err);
}
int RunPrinterTraysInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunPrinterTrays", args, out, err);
}

int RunDevmodeCachesInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDevmodeCaches", args, out, err);
}

int RunAppSettingsInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunAppSettings", args, out, err);
}
int RunPrinterHalftoneInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunPrinterHalftone", args, out, err);
}

int RunWatermarkJobInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunWatermarkJob", args, out, err);
}
int RunModelPreferencesInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelPreferences", args, out, err);
}
int RunUserPasscodesInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunUserPasscodes", args, out, err);
}
int RunDesktopInstallInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDesktopInstall", args, out, err);
}

int RunDevmodeSettingsInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDevmodeSettings", args, out, err);
}
int RunModelSettingsInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelSettings", args, out, err);
}
int RunModelVcdlInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelVcdl", args, out, err);
}
int RunModelJotfInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelJotf", args, out, err);
}
int RunModelCustomSizeInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelCustomSize", args, out, err);
}
int RunModelSetInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelSet", args, out, err);
}
int RunModelStatesInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelStates", args, out, err);
}
int RunModelSpecialPagesInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelSpecialPages", args, out, err);
}
int RunModelPapersInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelPapers", args, out, err);
}
int RunModelSavedInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelSaved", args, out, err);
}
int RunModelCbrInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelCbr", args, out, err);
}

int RunModelConstraintsInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunModelConstraints", args, out, err);
}
int RunDeviceDetectInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDeviceDetect", args, out, err);
}
// Distinct from RunWsdInModule, which calls another entry in the network module.
int RunDeviceWsdInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDeviceWsd", args, out, err);
}
int RunDeviceAutoconfigInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDeviceAutoconfig", args, out, err);
}
int RunDeviceJobsInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDeviceJobs", args, out, err);
}
int RunDeviceInfoInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDeviceInfo", args, out, err);
}
int RunDeviceStatusInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDeviceStatus", args, out, err);
}
int RunDevicePapersInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDevicePapers", args, out, err);
}
int RunDeviceColorModesInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDeviceColorModes", args, out, err);
}
int RunDeviceColorPinInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDeviceColorPin", args, out, err);
}
int RunDeviceStoredJobsInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kModelModule, "TlmhostRunDeviceStoredJobs", args, out, err);
}
int RunSnmpInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kNetlinkModule, "TlmhostRunSnmp", args, out, err);
}
int RunNetInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kNetlinkModule, "TlmhostRunNet", args, out, err);
}

int RunHttpInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kNetlinkModule, "TlmhostRunHttp", args, out, err);
}
int RunWsdInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kNetlinkModule, "TlmhostRunWsd", args, out, err);
}

// Unlike the other device wrappers above, this one opens the network module, not the model module.
int RunDeviceProbeInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kNetlinkModule, "TlmhostRunDeviceProbe", args, out, err);
}
int RunDiscoverInModule(const Args& args, std::ostream& out, std::ostream& err) {
  return RunInModule(kNetlinkModule, "TlmhostRunDiscover", args, out, err);
}

}  // namespace tlm::host
