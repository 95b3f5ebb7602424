// Test support of the phonebook tests: a system root with a folder of books, the built engine
// and the paths the driver's code uses for them.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "PhonebookEngine.h"
#include "TempRoot.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace tlm::testing {

/// The folder of the running test program, where the build puts the engine.
inline std::filesystem::path BinFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

/// The Windows name of a Linux file.
inline CXString WindowsName(std::filesystem::path const& path) {
  return CXString(tlm::platform::UnmapPath(path).c_str());
}

/// A fresh root with a "books" folder below its C: drive.
class BookFolder {
 public:
  BookFolder() : folder_(root_.Path() / "c" / "books") { std::filesystem::create_directories(folder_); }
  std::filesystem::path File(std::string const& name) const { return folder_ / name; }
  CXString Book(std::string const& name) const { return WindowsName(File(name)); }
  std::filesystem::path const& Folder() const { return folder_; }
  std::filesystem::path const& Root() const { return root_.Path(); }

 private:
  TempRoot root_;
  std::filesystem::path folder_;
};

/// The built engine, or one of its test builds.
inline CXString EnginePath(std::string const& file = "tlmfpd02.dll") { return WindowsName(BinFolder() / file); }

}  // namespace tlm::testing
