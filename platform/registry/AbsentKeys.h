// The record of keys of HKEY_LOCAL_MACHINE found missing, kept beside the machine's database, so
// that a process asking for one again while the database is unchanged need not open SQLite.
#pragma once

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tlm::platform::registry {

/// One look-up of a key path below HKEY_LOCAL_MACHINE. `Listed` answers from the record
/// ("<root>/registry.absent"), which holds key paths found missing together with the state of
/// the database files (device, inode, size and modification time of registry.db and
/// registry.db-wal) when they were found missing: every commit changes that state, so a listed
/// path of a matching record is missing still (the change time is left out: opening the
/// database as root gives its log to the database's owner, which changes it). `Record` adds the
/// path after the database said it is missing, only when the files did not change during the
/// look-up and were last written long enough before it that a later write cannot carry the same
/// time. A record that cannot be
/// read or written, or is not kept as the database is, is ignored.
class AbsentKeyProbe {
 public:
  AbsentKeyProbe(std::filesystem::path root, std::span<const std::u16string_view> names);
  /// Whether the record lists the path for the database as it was when the probe was made.
  bool Listed() const;
  /// Adds the path to the record (called after the database found it missing).
  void Record() const;

  /// The state of the database files that every commit changes.
  using State = std::array<long long, 12>;

 private:
  std::filesystem::path root_;
  std::string key_;  // the upper-cased names, hex-encoded, '\' between them
  State before_{};
  bool known_ = false;  // the state could be taken and the database exists
  unsigned owner_ = 0;  // the database's owner
};

}  // namespace tlm::platform::registry
