// The system root: the one folder that holds the emulated machine (registry, spool, drives, profile).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tlm::platform {

/// Where the emulated machine lives: $TLM_ROOT, else $XDG_DATA_HOME/tlm, else ~/.local/share/tlm.
class SystemRoot {
 public:
  /// The root folder, created with its folders and host profile on first use.
  static std::filesystem::path Path();
  /// Makes `root` the system root of this process from now on (tests, the demo) and creates it.
  static void Use(const std::filesystem::path& root);
  /// Counts changes of the root, so that state kept for one root can tell it is stale.
  static std::uint64_t Generation();
  /// Whether the process has a root yet (Path or Use gave it one); asks nothing of the disk.
  static bool InUse();
  /// Creates the folders and the default host profile of `root` where they are missing.
  static void Create(const std::filesystem::path& root);
};

/// The host profile: a small INI file of the system root ("profile.ini") that answers what
/// Windows would answer and Linux has no counterpart for (version, product type, theme ...).
class HostProfile {
 public:
  /// The value of `key` in `section`, or `fallback` when it is not set.
  static std::string Get(std::string_view section, std::string_view key, std::string_view fallback = {});
  /// Sets a value and writes the profile (temporary file and rename).
  static void Set(std::string_view section, std::string_view key, std::string_view value);
};

}  // namespace tlm::platform
