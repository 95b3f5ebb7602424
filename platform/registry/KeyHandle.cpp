// HKEY handles and the predefined roots: which key of which registry a call works on.
#include "registry/KeyHandle.h"

#include <vector>

#include "registry/HiveFiles.h"
#include "registry/RegistryDatabase.h"
#include "registry/RegistryError.h"
#include "registry/Transaction.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/identity.h"

namespace tlm::platform::registry {
namespace {

// The key a predefined root stands for: a path below a hive root.
struct PredefinedRoot {
  KeyId top;
  std::vector<std::u16string_view> path;  // empty for the hive root itself
  Hive hive;
};

// Finds the key of `path` below `hive`, creating what is missing.
KeyId EnsurePath(SqliteDb& db, KeyId hive, const std::vector<std::u16string_view>& path) {
  if (path.empty()) return hive;
  KeyStore store(db);
  if (auto found = ReadTransaction(db, [&] { return store.FindPath(hive, path); })) return *found;
  return WriteTransaction(db, [&] { return store.CreatePath(hive, path, false).id; });
}

std::optional<PredefinedRoot> Predefined(HKEY key, const std::u16string& userSid) {
  if (key == HKEY_LOCAL_MACHINE) return PredefinedRoot{kMachineRootId, {}, Hive::Machine()};
  if (key == HKEY_USERS) return PredefinedRoot{kUsersRootId, {}, Hive::Users()};
  if (key == HKEY_CLASSES_ROOT) return PredefinedRoot{kMachineRootId, {u"SOFTWARE", u"Classes"}, Hive::Machine()};
  if (key == HKEY_CURRENT_CONFIG)
    return PredefinedRoot{
        kMachineRootId, {u"SYSTEM", u"CurrentControlSet", u"Hardware Profiles", u"Current"}, Hive::Machine()};
  if (key == HKEY_CURRENT_USER) return PredefinedRoot{kUsersRootId, {userSid}, Hive::UserHive(userSid)};
  return std::nullopt;
}

bool LooksPredefined(HKEY key) {
  auto value = reinterpret_cast<ULONG_PTR>(key);
  return value >= reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT) &&
         value <= reinterpret_cast<ULONG_PTR>(TLM_PREDEFINED_HKEY(0x800000FF));
}

// The connection to the database that keeps keys of `hive`.
SqliteDb& DatabaseOf(const std::filesystem::path& root, const Hive& hive, bool load) {
  if (hive.kind != Hive::Kind::User) return RegistryDatabase::For(root);
  SqliteDb* db = RegistryDatabase::ForUserHive(root, hive.owner, load);
  Require(db != nullptr, ERROR_KEY_DELETED);
  return *db;
}

}  // namespace

OpenedKey::OpenedKey(std::filesystem::path root, Hive hive, KeyId id, std::optional<REGSAM> access, bool predefined,
                     bool load)
    : root_(std::move(root)),
      hive_(std::move(hive)),
      db_(&DatabaseOf(root_, hive_, load)),
      id_(id),
      access_(access),
      predefined_(predefined) {}

REGSAM OpenedKey::Access() const {
  if (!access_) access_ = AllowedRights(hive_);
  return *access_;
}

void OpenedKey::RequireAccess(REGSAM rights) const {
  if (!access_ && ReadByEveryone(hive_, rights)) return;
  Require((Access() & rights) == rights, ERROR_ACCESS_DENIED);
}

OpenedKey ResolveKey(HKEY key) {
  Require(key != nullptr, ERROR_INVALID_HANDLE);
  if (LooksPredefined(key)) {
    std::u16string sid = key == HKEY_CURRENT_USER ? CurrentUserSid() : std::u16string();
    auto root = Predefined(key, sid);
    Require(root.has_value(), ERROR_INVALID_HANDLE);
    std::filesystem::path systemRoot = SystemRoot::Path();
    // HKEY_CURRENT_USER is the user's hive, made on first use.
    const bool load = key == HKEY_CURRENT_USER;
    KeyId id = EnsurePath(DatabaseOf(systemRoot, root->hive, load), root->top, root->path);
    // A predefined root used as a handle has the rights its hive gives the acting identity now.
    return OpenedKey(std::move(systemRoot), std::move(root->hive), id, std::nullopt, true, load);
  }
  auto handle = HandleTable::FindAs<KeyHandle>(reinterpret_cast<HANDLE>(key));
  Require(handle != nullptr, ERROR_INVALID_HANDLE);
  return OpenedKey(handle->Root(), handle->KeyHive(), handle->Id(), handle->Access(), false);
}

OpenedKey Route(const OpenedKey& key, std::span<const std::u16string_view> names, LONG missing) {
  if (key.KeyHive().kind != Hive::Kind::Users || !key.IsUsersRoot() || names.empty()) return key;
  Hive hive = Hive::UserHive(names.front());
  if (hive.kind != Hive::Kind::User) return key;
  Require(IsHiveFileName(hive.owner) && RegistryDatabase::ForUserHive(key.Root(), hive.owner, false) != nullptr,
          missing);
  return OpenedKey(key.Root(), std::move(hive), kUsersRootId, key.Access(), key.IsPredefined());
}

HKEY InsertKeyHandle(const OpenedKey& base, const Hive& hive, KeyId id, REGSAM access) {
  HANDLE handle = HandleTable::Insert(std::make_shared<KeyHandle>(base.Root(), hive, id, access));
  Require(handle != nullptr, ERROR_NOT_ENOUGH_MEMORY);
  return reinterpret_cast<HKEY>(handle);
}

bool IsProtectedKey(KeyStore& store, KeyId id) {
  std::optional<KeyId> parent = store.ParentOf(id);
  return !parent || *parent == kUsersRootId || *parent == kMachineRootId;
}

}  // namespace tlm::platform::registry
