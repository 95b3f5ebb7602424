// Test helper: a fresh system root in a temporary folder, removed at the end of the test.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tlmwin/SystemRoot.h"

namespace tlm::testing {

/// Whether another account of the machine may pass through every folder above `path` (a test
/// that acts as another account needs that; a temporary folder closed to others denies it).
inline bool OtherAccountsCanReach(const std::filesystem::path& path) {
  std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
  for (;;) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    if (folder == folder.root_path()) return true;
    folder = folder.parent_path();
  }
}

/// Makes a temporary folder the system root for the lifetime of the object.
class TempRoot {
 public:
  TempRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tlmroot.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    tlm::platform::SystemRoot::Use(path_);
    setenv("TLM_ROOT", path_.c_str(), 1);  // child processes of the test use the same root
  }
  ~TempRoot() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tlm::testing
