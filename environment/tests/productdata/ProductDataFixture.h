// Test helper of the product data: a system root with a driver of the package's files, a
// printer of it with the installer's printer data, and outside tools run by argument vector.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DriverTestPrinter.h"
#include "TempRoot.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

extern char** environ;

namespace productdatatest {

namespace fs = std::filesystem;

/// The driver package that the build packed.
inline fs::path PackageFolder() { return fs::path(TLM_BINARY_DIR) / "share" / "tlm" / "driver"; }

/// What a tool run answered.
struct ToolRun {
  int exitCode = -1;
  std::string out;
};

/// The full path of a program on PATH; empty when it is not installed.
inline std::string FindTool(std::string const& name) {
  std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(path, folder, ':')) {
    fs::path candidate = fs::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

/// Runs a program with an argument vector in `folder`; its output goes through a file there.
inline ToolRun RunTool(std::vector<std::string> args, fs::path const& folder) {
  fs::path output = folder / ".tool.out";
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ToolRun run;
  if (rc != 0) return run;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  run.out = text.str();
  fs::remove(output);
  return run;
}

inline void WriteFile(fs::path const& file, std::string const& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadFile(fs::path const& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Makes the system's colour folder. The spooler is asked first, so that it has linked its driver
/// folder into the system folder before the colour folder is made below that link.
inline void MakeColourFolder() {
  DWORD needed = 0, count = 0;
  ::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  fs::create_directories(tlm::platform::SystemDirectory() / "spool" / "drivers" / "color");
}

/// The stage folder of the driver files in a root.
inline fs::path StageFolder(tlm::testing::TempRoot const& root) { return root.Path() / "c" / "stage"; }

/// A printer of a driver whose files are a product id's data file, the base library's name and the
/// given cabinets (copied from `cabinets` into the stage first).
class ProductPrinter {
 public:
  ProductPrinter(tlm::testing::TempRoot const& root, std::u16string const& printerName, std::string const& productId,
                 fs::path const& cabinets, std::string const& pdl = "pclxl")
      : m_printer(root, printerName, Driver(root, printerName, productId, cabinets)) {
    m_printer.SetString(u"PrinterDriverData", u"xProdUID", tlm::platform::Utf8ToUtf16(productId));
    m_printer.SetString(u"PrinterDriverData", u"xPDL", tlm::platform::Utf8ToUtf16(pdl));
  }

  HANDLE Handle() const { return m_printer.Handle(); }
  tlm::testing::DriverTestPrinter& Printer() { return m_printer; }

 private:
  static tlm::testing::TestDriver Driver(tlm::testing::TempRoot const& root, std::u16string const& printerName,
                                         std::string const& productId, fs::path const& cabinets) {
    fs::create_directories(StageFolder(root));
    tlm::testing::TestDriver driver;
    driver.name = printerName + u" Driver";
    driver.dataFile = tlm::platform::Utf8ToUtf16("t" + productId + "Kq5.gpd");
    driver.dependentFiles = {u"libtlmbase.so"};
    for (std::string const& name : {"tlm" + productId + "Kq.cab", std::string("tlmDTDKq.cab"), std::string("tlmJARKq.cab")}) {
      std::error_code error;
      if (!fs::exists(cabinets / name, error)) continue;
      fs::copy_file(cabinets / name, StageFolder(root) / name, fs::copy_options::overwrite_existing);
      driver.dependentFiles.push_back(tlm::platform::Utf8ToUtf16(name));
    }
    return driver;
  }

  tlm::testing::DriverTestPrinter m_printer;
};

/// The driver folder of a root (where the driver's files were copied).
inline fs::path DriverFolder(tlm::testing::TempRoot const& root) {
  for (auto const& entry : fs::recursive_directory_iterator(root.Path()))
    if (entry.is_regular_file() && entry.path().filename() == "libtlmbase.so" &&
        entry.path().parent_path() != StageFolder(root))
      return entry.path().parent_path();
  return {};
}

/// The Linux folder "<driver data folder>\Product Data".
inline fs::path ProductDataFolder(tlm::testing::TempRoot const& root) { return DriverFolder(root) / "Talmo" / "Product Data"; }

}  // namespace productdatatest
