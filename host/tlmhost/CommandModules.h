// Commands of tlmhost that live in modules beside it: each opens its module when it runs, so
// that the libraries the module needs load only then and every other command starts light.
#pragma once

#include <string>

#include "Command.h"

namespace tlm::host {

/// The modules beside tlmhost.
inline constexpr char kBaseModule[] = "tlmhost_base.so";

/// The address of `entry` in `module`, opened when first asked and kept open until the process
/// ends; SpoolerFailure naming the loader's reason when the module or its entry is missing.
void* ModuleSymbol(const char* module, const char* entry);
template <typename Function>
Function ModuleEntry(const char* module, const char* entry) {
  return reinterpret_cast<Function>(ModuleSymbol(module, entry));
}

/// The demo, in tlmhost_base.so (tlmbase's product data).
int RunDemoInModule(const Args& args, std::ostream& out, std::ostream& err);
/// The DEVMODE listing, in tlmhost_base.so (the private DEVMODE part and its attribute bytes).
int RunDevmodeShowInModule(const Args& args, std::ostream& out, std::ostream& err);
/// The user's watermarks, in tlmhost_base.so (the watermark store and drawing).
int RunWatermarkInModule(const Args& args, std::ostream& out, std::ostream& err);

/// The job ticket `xml` with the values of its secret features shown as "(hidden)", in
/// tlmhost_model.so (the dictionary names the secrets).
std::string HideJobTicketSecretsInModule(std::string const& xml);

/// The dictionary commands, in tlmhost_model.so (the data model).
int RunDictInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDictStringsInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDictPageSizesInModule(const Args& args, std::ostream& out, std::ostream& err);
/// The printer's workflow, its plug-in's data sources and policy records, in tlmhost_model.so.
int RunPrinterWorkflowInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunPrinterTraysInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDevmodeCachesInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunAppSettingsInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunPrinterHalftoneInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunWatermarkJobInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelPreferencesInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunUserPasscodesInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDesktopInstallInModule(const Args& args, std::ostream& out, std::ostream& err);
/// The data-model listing, in tlmhost_model.so.
int RunDevmodeSettingsInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelSettingsInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelVcdlInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelJotfInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelCustomSizeInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelSetInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelStatesInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelCbrInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelConstraintsInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelSpecialPagesInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelPapersInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunModelSavedInModule(const Args& args, std::ostream& out, std::ostream& err);
/// The device interface's detection and WSD helper, in tlmhost_model.so.
int RunDeviceDetectInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceWsdInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceAutoconfigInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceJobsInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceInfoInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceStatusInModule(const Args& args, std::ostream& out, std::ostream& err);
/// The device interface's web-server downloads, in tlmhost_model.so.
int RunDevicePapersInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceColorModesInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceColorPinInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceStoredJobsInModule(const Args& args, std::ostream& out, std::ostream& err);
/// The device commands, in tlmhost_netlink.so (the network library, net-snmp, libcurl and TLS).
int RunSnmpInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunNetInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunHttpInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunWsdInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceProbeInModule(const Args& args, std::ostream& out, std::ostream& err);
int RunDiscoverInModule(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace tlm::host
