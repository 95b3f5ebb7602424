// The key files of data protection: one random 32-byte key per user and one for the machine.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "tlmwin/types.h"

namespace tlm::platform::crypt {

/// A 256-bit key that wipes itself when it goes.
class SecretKey {
 public:
  static constexpr std::size_t kSize = 32;
  SecretKey() = default;
  ~SecretKey();
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  std::uint8_t* Data() { return bytes_.data(); }
  const std::uint8_t* Data() const { return bytes_.data(); }

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

/// Whose key a blob is sealed with.
enum class KeyScope { User, Machine };

/// Finds or creates the key files below the system root:
///   <root>/users/<SID of the calling thread's user>/protect.key  (folder 0700, file 0600)
///   <root>/protect/machine.key                                    (folder 0755, file 0644)
/// A missing key is made from the system's random source and published with a rename that never
/// replaces a file, so that concurrent first uses agree on one key. Links, foreign owners and loose modes are refused.
class KeyFile {
 public:
  /// Loads the key of `scope` for the calling thread, creating it first when `create` is set;
  /// false with `error` set when no trustworthy key can be had (ERROR_FILE_NOT_FOUND when there
  /// is none and none was to be made, ERROR_ACCESS_DENIED for a refused file or folder).
  static bool Load(KeyScope scope, bool create, SecretKey& key, DWORD& error);
};

}  // namespace tlm::platform::crypt
