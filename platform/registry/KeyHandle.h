// Open registry keys: the HKEY handle objects, and resolving an HKEY (handle or predefined root) for a call.
#pragma once

#include <filesystem>

#include "registry/Hive.h"
#include "registry/KeyStore.h"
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
  OpenedKey(std::filesystem::path root, Hive hive, KeyId id, REGSAM access, bool predefined);
  SqliteDb& Db() const { return *db_; }
  KeyStore Store() const { return KeyStore(*db_); }
  const std::filesystem::path& Root() const { return root_; }
  const Hive& KeyHive() const { return hive_; }
  KeyId Id() const { return id_; }
  /// True for a predefined root (HKEY_LOCAL_MACHINE ...), false for an opened handle.
  bool IsPredefined() const { return predefined_; }
  /// Throws ERROR_ACCESS_DENIED unless the key was opened with every right of `rights`.
  void RequireAccess(REGSAM rights) const;

 private:
  std::filesystem::path root_;
  Hive hive_;
  SqliteDb* db_;
  KeyId id_;
  REGSAM access_;
  bool predefined_;
};

/// Resolves an HKEY for the calling thread; throws ERROR_INVALID_HANDLE for null or unknown ones.
OpenedKey ResolveKey(HKEY key);
/// Registers a new handle for key `id` of hive `hive` of the same registry as `base`.
HKEY InsertKeyHandle(const OpenedKey& base, const Hive& hive, KeyId id, REGSAM access);
/// True for the keys no caller may delete: hive roots, the hives below HKEY_USERS and the top
/// keys of HKEY_LOCAL_MACHINE (SOFTWARE, SYSTEM ...).
bool IsProtectedKey(KeyStore& store, KeyId id);

}  // namespace tlm::platform::registry
