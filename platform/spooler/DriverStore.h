// Printer drivers as the spooler keeps them: records below the Version-3 drivers key of the
// x64 environment, and the files in the driver folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform::spooler {

/// One installed driver. File fields hold file names inside the driver folder.
struct DriverRecord {
  std::u16string name;
  std::u16string driverPath;
  std::u16string dataFile;
  std::u16string configFile;
  std::u16string helpFile;
  std::vector<std::u16string> dependentFiles;
  std::u16string monitor;
  std::u16string defaultDatatype;
  std::vector<std::u16string> previousNames;
  ULONGLONG driverDate = 0;
  ULONGLONG driverVersion = 0;
  std::u16string manufacturer;
  std::u16string oemUrl;
  std::u16string hardwareId;
  std::u16string provider;
  std::u16string printProcessor;
  std::u16string vendorSetup;
  std::vector<std::u16string> colorProfiles;
  std::u16string infPath;
  DWORD printerDriverAttributes = 0;
  std::vector<std::u16string> coreDependencies;
  ULONGLONG minInboxDate = 0;
  ULONGLONG minInboxVersion = 0;

  /// The driver of that name (without case), or nothing.
  static std::optional<DriverRecord> Load(const std::u16string& name);
  /// Writes the record in one registry transaction; "Version" goes last and marks it complete.
  LSTATUS Save() const;
  /// Every file name the record refers to.
  std::vector<std::u16string> Files() const;

 private:
  LSTATUS SaveValues() const;
};

/// Whether a driver of that name is installed.
bool DriverExists(const std::u16string& name);
/// The names of the installed drivers, sorted without case.
std::vector<std::u16string> DriverNames();

}  // namespace tlm::platform::spooler
