// Open registry keys: the HKEY handle objects, and resolving an HKEY (handle or predefined root) for a call.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "registry/Hive.h"
#include "registry/KeyStore.h"
#include "registry/RegistryDatabase.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/registry.h"

namespace tlm::platform::registry {

/// What an HKEY of the handle table stands for: one key of one hive of one root's registry, with
/// the rights it was opened with.
class KeyHandle : public KernelObject {
 public:
  KeyHandle(std::filesystem::path root, Hive hive, KeyId id, REGSAM access)
      : root_(std::move(root)), hive_(std::move(hive)), id_(id), access_(access) {}
  const std::filesystem::path& Root() const { return root_; }
  const Hive& KeyHive() const { return hive_; }
  KeyId Id() const { return id_; }
  REGSAM Access() const { return access_; }

 private:
  std::filesystem::path root_;
  Hive hive_;
  KeyId id_;
  REGSAM access_;
};

/// An HKEY resolved for one call: the calling thread's connection, the key, its hive and the
/// handle's rights.
class OpenedKey {
 public:
  /// The key `id` of the database that holds `hive`; a user's hive is made first with `load`.
  /// Throws ERROR_KEY_DELETED when a user's hive has no file (and is not to be made).
  /// No `access` stands for the rights the hive gives the acting identity, asked for only when
  /// first needed (a predefined root used as a handle).
  OpenedKey(std::filesystem::path root, Hive hive, KeyId id, std::optional<REGSAM> access, bool predefined,
            bool load = false);
  SqliteDb& Db() const { return *db_; }
  KeyStore Store() const { return KeyStore(*db_); }
  const std::filesystem::path& Root() const { return root_; }
  const Hive& KeyHive() const { return hive_; }
  KeyId Id() const { return id_; }
  /// True for a predefined root (HKEY_LOCAL_MACHINE ...), false for an opened handle.
  bool IsPredefined() const { return predefined_; }
  /// True for HKEY_USERS itself (in the machine's database or a hive's file).
  bool IsUsersRoot() const { return id_ == kUsersRootId; }
  REGSAM Access() const;
  /// Throws ERROR_ACCESS_DENIED unless the key was opened with every right of `rights`.
  void RequireAccess(REGSAM rights) const;

 private:
  std::filesystem::path root_;
  Hive hive_;
  SqliteDb* db_;
  KeyId id_;
  // Asking the acting identity costs more than a read of a value, and reading a hive everyone
  // reads needs no identity at all: the rights of a predefined root are asked for when needed.
  mutable std::optional<REGSAM> access_;
  bool predefined_;
};

/// Resolves an HKEY for the calling thread; throws ERROR_INVALID_HANDLE for null or unknown ones,
/// ERROR_KEY_DELETED for a key of a user's hive whose file is gone.
OpenedKey ResolveKey(HKEY key);
/// The key a call on the subkey path `names` of `key` starts from: `key` itself, or, when `key` is
/// HKEY_USERS and the path leads into a user's hive, the users root of that hive's file (the path
/// stays the same there). Throws `missing` for a user's hive that was never loaded (callers that
/// would create it answer ERROR_ACCESS_DENIED: hives are not made below HKEY_USERS).
OpenedKey Route(const OpenedKey& key, std::span<const std::u16string_view> names, LONG missing = ERROR_FILE_NOT_FOUND);
/// Registers a new handle for key `id` of hive `hive` of the same registry as `base`.
HKEY InsertKeyHandle(const OpenedKey& base, const Hive& hive, KeyId id, REGSAM access);
/// True for the keys no caller may delete: hive roots, the hives below HKEY_USERS and the top
/// keys of HKEY_LOCAL_MACHINE (SOFTWARE, SYSTEM ...).
bool IsProtectedKey(KeyStore& store, KeyId id);

}  // namespace tlm::platform::registry
