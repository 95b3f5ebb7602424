// Test helper: everything below a folder, a path a line, so that a test can say that a folder (a
// user's home, say) stayed empty and show what appeared in it when it did not.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tlm::testing {

/// The paths below `folder`, depth first; empty when the folder is empty or missing.
inline std::vector<std::string> PathsBelow(std::filesystem::path const& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    found.push_back(it->path().string());
  return found;
}

}  // namespace tlm::testing
