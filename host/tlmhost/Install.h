// What tlmhost install and the printer command share: the installed package's model list.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Command.h"

namespace tlm::host {

/// tlmhost install [--from FOLDER].
int RunInstall(const Args& args, std::ostream& out, std::ostream& err);

/// The printer-driver directory's version-3 folder (a path of this machine).
std::filesystem::path DriverFolder();

/// The folder of the driver folders (x64/3 and the colour profiles beside it), and how deep
/// below it a change of the driver package adds files: what a change journal records of it.
std::filesystem::path DriverFoldersRoot();
inline constexpr int kDriverFoldersDepth = 5;

/// One model of the installed driver package; `workflow` names the workflow engine its driver
/// depends on (empty for none).
struct InstalledModel {
  std::string model, productId, dataFile, language, workflow;
};

/// The installed model of that name (compared without case, as driver names are), read from the
/// package's model list.
std::optional<InstalledModel> FindInstalledModel(const std::string& model);

/// Writes the model identity the installer stores with a new printer: "xProdUID", "xModelId",
/// "xModelVersion" and "xPDL".
void WriteModelIdentity(const std::u16string& printer, const InstalledModel& model);

/// Sends a new printer's driver the printer-initialise event, as the spooler does: the plug-in
/// copies the INI file's values into the printer data, maps the model to its id, unpacks the
/// product, DTD and archive cabinets and copies the model's product values there. Throws a
/// SpoolerFailure when the driver fails the event (a model its INI file does not map among them).
void InitialiseProductData(const std::u16string& printer);

}  // namespace tlm::host
