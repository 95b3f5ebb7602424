// HKEY handles and the predefined roots: which key of which registry a call works on.
#include "registry/KeyHandle.h"

#include <vector>

#include "registry/RegistryDatabase.h"
#include "registry/RegistryError.h"
#include "registry/Transaction.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/identity.h"

namespace tlm::platform::registry {
namespace {

// The key a predefined root stands for: a path below a hive root.
struct PredefinedRoot {
  KeyId hive;
  std::vector<std::u16string_view> path;  // empty for the hive itself
};

// Finds the key of `path` below `hive`, creating what is missing.
KeyId EnsurePath(SqliteDb& db, KeyId hive, const std::vector<std::u16string_view>& path) {
  if (path.empty()) return hive;
  KeyStore store(db);
  if (auto found = ReadTransaction(db, [&] { return store.FindPath(hive, path); })) return *found;
  return WriteTransaction(db, [&] { return store.CreatePath(hive, path, false).id; });
}

std::optional<PredefinedRoot> Predefined(HKEY key, const std::u16string& userSid) {
  if (key == HKEY_LOCAL_MACHINE) return PredefinedRoot{kMachineRootId, {}};
  if (key == HKEY_USERS) return PredefinedRoot{kUsersRootId, {}};
  if (key == HKEY_CLASSES_ROOT) return PredefinedRoot{kMachineRootId, {u"SOFTWARE", u"Classes"}};
  if (key == HKEY_CURRENT_CONFIG)
    return PredefinedRoot{kMachineRootId, {u"SYSTEM", u"CurrentControlSet", u"Hardware Profiles", u"Current"}};
  if (key == HKEY_CURRENT_USER) return PredefinedRoot{kUsersRootId, {userSid}};
  return std::nullopt;
}

bool LooksPredefined(HKEY key) {
  auto value = reinterpret_cast<ULONG_PTR>(key);
  return value >= reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT) &&
         value <= reinterpret_cast<ULONG_PTR>(TLM_PREDEFINED_HKEY(0x800000FF));
}

}  // namespace

OpenedKey::OpenedKey(std::filesystem::path root, KeyId id, REGSAM access, bool predefined)
    : root_(std::move(root)), db_(&RegistryDatabase::For(root_)), id_(id), access_(access), predefined_(predefined) {}

void OpenedKey::RequireAccess(REGSAM rights) const { Require((access_ & rights) == rights, ERROR_ACCESS_DENIED); }

OpenedKey ResolveKey(HKEY key) {
  Require(key != nullptr, ERROR_INVALID_HANDLE);
  if (LooksPredefined(key)) {
    std::u16string sid = key == HKEY_CURRENT_USER ? CurrentUserSid() : std::u16string();
    auto root = Predefined(key, sid);
    Require(root.has_value(), ERROR_INVALID_HANDLE);
    std::filesystem::path systemRoot = SystemRoot::Path();
    KeyId id = EnsurePath(RegistryDatabase::For(systemRoot), root->hive, root->path);
    return OpenedKey(std::move(systemRoot), id, KEY_ALL_ACCESS, true);
  }
  auto handle = HandleTable::FindAs<KeyHandle>(reinterpret_cast<HANDLE>(key));
  Require(handle != nullptr, ERROR_INVALID_HANDLE);
  return OpenedKey(handle->Root(), handle->Id(), handle->Access(), false);
}

OpenedKey CurrentUserKey(REGSAM access) {
  OpenedKey user = ResolveKey(HKEY_CURRENT_USER);
  return OpenedKey(user.Root(), user.Id(), access, false);
}

HKEY InsertKeyHandle(const OpenedKey& base, KeyId id, REGSAM access) {
  HANDLE handle = HandleTable::Insert(std::make_shared<KeyHandle>(base.Root(), id, access));
  Require(handle != nullptr, ERROR_NOT_ENOUGH_MEMORY);
  return reinterpret_cast<HKEY>(handle);
}

REGSAM NormalizeAccess(REGSAM requested) {
  REGSAM granted = requested & ~KEY_WOW64_RES;
  if (requested & (GENERIC_READ | GENERIC_EXECUTE)) granted |= KEY_READ;
  if (requested & GENERIC_WRITE) granted |= KEY_WRITE;
  if (requested & (GENERIC_ALL | MAXIMUM_ALLOWED)) granted |= KEY_ALL_ACCESS;
  return granted & KEY_ALL_ACCESS;
}

bool IsHive(KeyStore& store, KeyId id) {
  std::optional<KeyId> parent = store.ParentOf(id);
  return !parent || *parent == kUsersRootId;
}

}  // namespace tlm::platform::registry
