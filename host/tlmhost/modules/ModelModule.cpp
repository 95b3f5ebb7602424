// The entries of tlmhost_model.so, the module of tlmhost's dictionary and data-model commands.
#include <ostream>

#include "Command.h"
#include "JobTicketSecrets.h"
#include "TicketCommand.h"

namespace tlm::host {
int RunDictStrings(const Args& args, std::ostream& out, std::ostream& err);
int RunDictPageSizes(const Args& args, std::ostream& out, std::ostream& err);
int RunModelSettings(const Args& args, std::ostream& out, std::ostream& err);
int RunPrinterWorkflow(const Args& args, std::ostream& out, std::ostream& err);
int RunPrinterTrays(const Args& args, std::ostream& out, std::ostream& err);
int RunDevmodeCaches(const Args& args, std::ostream& out, std::ostream& err);
int RunAppSettings(const Args& args, std::ostream& out, std::ostream& err);
int RunPrinterHalftone(const Args& args, std::ostream& out, std::ostream& err);
int RunWatermarkJob(const Args& args, std::ostream& out, std::ostream& err);
int RunUserPasscodes(const Args& args, std::ostream& out, std::ostream& err);
int RunDesktopInstall(const Args& args, std::ostream& out, std::ostream& err);
int RunModelPreferences(const Args& args, std::ostream& out, std::ostream& err);
int RunDevmodeSettings(const Args& args, std::ostream& out, std::ostream& err);
int RunModelVcdl(const Args& args, std::ostream& out, std::ostream& err);
int RunModelJotf(const Args& args, std::ostream& out, std::ostream& err);
int RunModelCustomSize(const Args& args, std::ostream& out, std::ostream& err);
int RunModelCbr(const Args& args, std::ostream& out, std::ostream& err);
int RunModelConstraints(const Args& args, std::ostream& out, std::ostream& err);
int RunModelSpecialPages(const Args& args, std::ostream& out, std::ostream& err);
int RunModelPapers(const Args& args, std::ostream& out, std::ostream& err);
int RunModelSaved(const Args& args, std::ostream& out, std::ostream& err);
int RunModelSet(const Args& args, std::ostream& out, std::ostream& err);
int RunModelStates(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceDetect(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceInfo(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceWsd(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceAutoconfig(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceJobs(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceStatus(const Args& args, std::ostream& out, std::ostream& err);
int RunDevicePapers(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceColorModes(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceColorPin(const Args& args, std::ostream& out, std::ostream& err);
int RunDeviceStoredJobs(const Args& args, std::ostream& out, std::ostream& err);
}  // namespace tlm::host

extern "C" int TlmhostRunDict(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDict(args, out, err);
}

extern "C" int TlmhostRunDictStrings(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDictStrings(args, out, err);
}

extern "C" int TlmhostRunDictPageSizes(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDictPageSizes(args, out, err);
}

extern "C" int TlmhostRunPrinterWorkflow(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunPrinterWorkflow(args, out, err);
}
extern "C" int TlmhostRunPrinterTrays(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunPrinterTrays(args, out, err);
}

extern "C" int TlmhostRunDevmodeCaches(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDevmodeCaches(args, out, err);
}

extern "C" int TlmhostRunAppSettings(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunAppSettings(args, out, err);
}
extern "C" int TlmhostRunPrinterHalftone(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunPrinterHalftone(args, out, err);
}
extern "C" int TlmhostRunWatermarkJob(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunWatermarkJob(args, out, err);
}
extern "C" int TlmhostRunModelPreferences(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelPreferences(args, out, err);
}
extern "C" int TlmhostRunUserPasscodes(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunUserPasscodes(args, out, err);
}
extern "C" int TlmhostRunDesktopInstall(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDesktopInstall(args, out, err);
}

extern "C" int TlmhostRunModelSettings(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelSettings(args, out, err);
}

extern "C" int TlmhostRunModelVcdl(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelVcdl(args, out, err);
}

extern "C" int TlmhostRunModelJotf(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelJotf(args, out, err);
}

extern "C" int TlmhostRunModelCustomSize(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelCustomSize(args, out, err);
}

extern "C" int TlmhostRunModelSet(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelSet(args, out, err);
}

extern "C" int TlmhostRunModelStates(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelStates(args, out, err);
}

extern "C" int TlmhostRunModelCbr(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelCbr(args, out, err);
}

extern "C" int TlmhostRunModelConstraints(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelConstraints(args, out, err);
}

extern "C" int TlmhostRunModelSpecialPages(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelSpecialPages(args, out, err);
}

extern "C" int TlmhostRunModelPapers(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelPapers(args, out, err);
}

extern "C" int TlmhostRunModelSaved(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunModelSaved(args, out, err);
}

extern "C" int TlmhostRunDeviceDetect(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDeviceDetect(args, out, err);
}

extern "C" int TlmhostRunDeviceWsd(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDeviceWsd(args, out, err);
}

extern "C" int TlmhostRunDeviceAutoconfig(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDeviceAutoconfig(args, out, err);
}

extern "C" int TlmhostRunDeviceJobs(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDeviceJobs(args, out, err);
}

extern "C" int TlmhostRunDeviceInfo(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDeviceInfo(args, out, err);
}

extern "C" int TlmhostRunDeviceStatus(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDeviceStatus(args, out, err);
}

extern "C" int TlmhostRunDevicePapers(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDevicePapers(args, out, err);
}

extern "C" int TlmhostRunDeviceColorModes(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDeviceColorModes(args, out, err);
}

extern "C" int TlmhostRunDeviceColorPin(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDeviceColorPin(args, out, err);
}

extern "C" int TlmhostRunDeviceStoredJobs(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDeviceStoredJobs(args, out, err);
}

extern "C" int TlmhostRunTicketSnapshot(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunTicketSnapshot(args, out, err);
}

extern "C" int TlmhostRunTicketAttributes(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunTicketAttributes(args, out, err);
}

extern "C" int TlmhostRunDevmodeSettings(const tlm::host::Args& args, std::ostream& out, std::ostream& err) {
  return tlm::host::RunDevmodeSettings(args, out, err);
}

extern "C" void TlmhostHideJobTicketSecrets(std::string const& xml, std::string& hidden) {
  hidden = tlm::host::HideJobTicketSecrets(xml);
}
