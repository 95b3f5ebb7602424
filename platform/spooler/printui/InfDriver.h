// The driver of one model as a printer INF file describes it (the install section's files).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tlm::platform::printui {

/// The files of a model's install section, as file names in the INF's folder.
struct InfDriver {
  std::u16string driverFile;
  std::u16string dataFile;
  std::u16string configFile;
  std::u16string helpFile;
  std::vector<std::u16string> dependentFiles;
};

/// Reads the model's driver from the INF file (UTF-16 with a byte-order mark, else UTF-8): the
/// model is a key of a models section whose value names the install section; DriverFile,
/// DataFile, ConfigFile, HelpFile and the files of CopyFiles ("@file" or a section of file
/// names) make the driver. Nothing when the file, the model or a main file is missing.
std::optional<InfDriver> ReadInfDriver(const std::filesystem::path& inf, const std::u16string& model);

}  // namespace tlm::platform::printui
