// The Win32 registry functions on keys: create, open, close, flush, delete, enumerate, describe.

#include <optional>

#include "registry/AbsentKeys.h"
#include "registry/ApiGuard.h"
#include "registry/Clock.h"
#include "registry/KeyDeletion.h"
#include "registry/KeyHandle.h"
#include "registry/KeyPath.h"
#include "registry/RegistryDatabase.h"
#include "registry/Transaction.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/registry.h"

using namespace tlm::platform::registry;

namespace {

constexpr DWORD kKnownCreateOptions = REG_OPTION_VOLATILE | REG_OPTION_BACKUP_RESTORE | REG_OPTION_OPEN_LINK;

// Keys have no class here: an asked-for class is the empty text.
LSTATUS AnswerEmptyClass(LPWSTR lpClass, LPDWORD lpcchClass) {
  if (lpClass) {
    Require(lpcchClass != nullptr, ERROR_INVALID_PARAMETER);
    if (*lpcchClass == 0) return ERROR_MORE_DATA;
    lpClass[0] = u'\0';
  }
  if (lpcchClass) *lpcchClass = 0;
  return ERROR_SUCCESS;
}

// RegCreateKeyW and RegOpenKeyW answer the key itself for an empty subkey, once it is known to be valid.
LSTATUS AnswerSameKey(HKEY hKey, PHKEY phkResult) {
  LSTATUS status = Guarded([&]() -> LSTATUS {
    ResolveKey(hKey);
    return ERROR_SUCCESS;
  });
  *phkResult = status == ERROR_SUCCESS ? hKey : nullptr;
  return status;
}

}  // namespace

LSTATUS tlm::platform::registry::DeleteKeyAt(HKEY hKey, LPCWSTR lpSubKey, bool recursive) {
  auto names = SplitKeyPath(lpSubKey);
  OpenedKey base = Route(ResolveKey(hKey), names);
  Require(!(base.IsPredefined() && names.empty()), ERROR_ACCESS_DENIED);
  KeyStore store = base.Store();
  WriteTransaction(base.Db(), [&] {
    store.RequireKey(base.Id());
    auto target = store.FindPath(base.Id(), names);
    Require(target.has_value(), ERROR_FILE_NOT_FOUND);
    RequireRights(base.KeyHive().Below(names), DELETE);
    Require(!IsProtectedKey(store, *target), ERROR_ACCESS_DENIED);
    Require(recursive || !store.HasSubkeys(*target), ERROR_ACCESS_DENIED);
    store.DeleteKey(*target);
  });
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
  return Guarded([&]() -> LSTATUS {
    Require(phkResult != nullptr, ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    Require((dwOptions & ~kKnownCreateOptions) == 0, ERROR_INVALID_PARAMETER);
    auto names = SplitKeyPath(lpSubKey);
    OpenedKey base = Route(ResolveKey(hKey), names, ERROR_ACCESS_DENIED);
    bool isVolatile = (dwOptions & REG_OPTION_VOLATILE) != 0;
    Hive hive = base.KeyHive().Below(names);
    REGSAM granted = GrantAccess(hive, samDesired);
    KeyStore store = base.Store();
    // Most creations open a key that exists: found by a read, they take no write lock.
    std::optional<KeyId> existing = ReadTransaction(base.Db(), [&] {
      store.RequireKey(base.Id());
      return store.FindPath(base.Id(), names);
    });
    CreatedKey made = existing ? CreatedKey{*existing, false} : WriteTransaction(base.Db(), [&] {
      store.RequireKey(base.Id());
      if (auto existing = store.FindPath(base.Id(), names)) return CreatedKey{*existing, false};
      if (base.IsUsersRoot()) {
        // Hives are loaded, never created, below HKEY_USERS; inside one, its rights decide.
        Require(names.size() > 1 && store.FindPath(base.Id(), std::span(names).first(1)), ERROR_ACCESS_DENIED);
        RequireRights(hive, KEY_CREATE_SUB_KEY);
      } else {
        base.RequireAccess(KEY_CREATE_SUB_KEY);
      }
      return store.CreatePath(base.Id(), names, isVolatile);
    });
    *phkResult = InsertKeyHandle(base, hive, made.id, granted);
    if (lpdwDisposition) *lpdwDisposition = made.created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (!lpSubKey || !*lpSubKey) return AnswerSameKey(hKey, phkResult);
  return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr, phkResult,
                         nullptr);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  return Guarded([&]() -> LSTATUS {
    Require(phkResult != nullptr, ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    auto names = SplitKeyPath(lpSubKey);
    // A key of the machine's hive that the record lists missing for the database as it stands
    // is answered without opening the database (a process that finds its settings missing then
    // neither loads SQLite nor opens the file). A thread that holds its connection asks it: the
    // connection may be inside a batch whose keys are not yet in the files.
    std::optional<AbsentKeyProbe> absent;
    if (hKey == HKEY_LOCAL_MACHINE && !names.empty()) {
      std::filesystem::path root = tlm::platform::SystemRoot::Path();
      if (!RegistryDatabase::MachineOpen(root)) {
        absent.emplace(std::move(root), names);
        if (absent->Listed()) return ERROR_FILE_NOT_FOUND;
      }
    }
    OpenedKey base = Route(ResolveKey(hKey), names);
    KeyStore store = base.Store();
    auto found = ReadTransaction(base.Db(), [&] {
      store.RequireKey(base.Id());
      return store.FindPath(base.Id(), names);
    });
    if (!found) {
      if (absent) absent->Record();
      return ERROR_FILE_NOT_FOUND;
    }
    Hive hive = base.KeyHive().Below(names);
    REGSAM granted = GrantAccess(hive, samDesired);
    *phkResult = InsertKeyHandle(base, hive, *found, granted);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (!lpSubKey || !*lpSubKey) return AnswerSameKey(hKey, phkResult);
  return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

LSTATUS RegOpenCurrentUser(REGSAM samDesired, PHKEY phkResult) {
  return Guarded([&]() -> LSTATUS {
    Require(phkResult != nullptr, ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    OpenedKey user = ResolveKey(HKEY_CURRENT_USER);
    REGSAM granted = GrantAccess(user.KeyHive(), samDesired);
    *phkResult = InsertKeyHandle(user, user.KeyHive(), user.Id(), granted);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCloseKey(HKEY hKey) {
  if (hKey == HKEY_CLASSES_ROOT || hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_USERS ||
      hKey == HKEY_CURRENT_CONFIG)
    return ERROR_SUCCESS;
  auto handle = reinterpret_cast<HANDLE>(hKey);
  if (!tlm::platform::HandleTable::FindAs<KeyHandle>(handle)) return ERROR_INVALID_HANDLE;
  return tlm::platform::HandleTable::Remove(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegFlushKey(HKEY hKey) {
  return Guarded([&]() -> LSTATUS {
    OpenedKey key = ResolveKey(hKey);
    ReadTransaction(key.Db(), [&] { key.Store().RequireKey(key.Id()); });
    // A checkpoint syncs the log of committed changes to the disk; one that other connections
    // keep from finishing has still made every commit durable.
    int rc = sqlite3_wal_checkpoint_v2(key.Db().Raw(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if ((rc & 0xFF) != SQLITE_BUSY) key.Db().Check(rc);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  return Guarded([&]() -> LSTATUS {
    Require(lpSubKey != nullptr, ERROR_INVALID_PARAMETER);
    return DeleteKeyAt(hKey, lpSubKey, false);
  });
}

LSTATUS RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, DWORD Reserved) {
  return RegDeleteKeyW(hKey, lpSubKey);  // one view: the WOW64 flags of samDesired change nothing
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  return Guarded([&]() -> LSTATUS {
    auto names = SplitKeyPath(lpSubKey);
    if (!names.empty()) return DeleteKeyAt(hKey, lpSubKey, true);
    OpenedKey base = ResolveKey(hKey);
    base.RequireAccess(DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
    KeyStore store = base.Store();
    WriteTransaction(base.Db(), [&] {
      store.RequireKey(base.Id());
      store.ClearKey(base.Id());
    });
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  return Guarded([&]() -> LSTATUS {
    Require(lpName != nullptr && lpcchName != nullptr, ERROR_INVALID_PARAMETER);
    OpenedKey key = ResolveKey(hKey);
    key.RequireAccess(KEY_ENUMERATE_SUB_KEYS);
    KeyStore store = key.Store();
    auto entry = ReadTransaction(key.Db(), [&] {
      store.RequireKey(key.Id());
      return store.SubkeyAt(key.Id(), dwIndex);
    });
    Require(entry.has_value(), ERROR_NO_MORE_ITEMS);
    if (LSTATUS status = CopyName(entry->name, lpName, lpcchName); status != ERROR_SUCCESS) return status;
    if (LSTATUS status = AnswerEmptyClass(lpClass, lpcchClass); status != ERROR_SUCCESS) return status;
    if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(entry->written);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName) {
  DWORD capacity = cchName;
  return RegEnumKeyExW(hKey, dwIndex, lpName, &capacity, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
  return Guarded([&]() -> LSTATUS {
    Require(lpReserved == nullptr, ERROR_INVALID_PARAMETER);
    OpenedKey key = ResolveKey(hKey);
    key.RequireAccess(KEY_QUERY_VALUE);
    KeyStore store = key.Store();
    KeyInfo info = ReadTransaction(key.Db(), [&] { return store.Info(key.Id()); });
    if (LSTATUS status = AnswerEmptyClass(lpClass, lpcchClass); status != ERROR_SUCCESS) return status;
    if (lpcSubKeys) *lpcSubKeys = info.subkeys;
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.maxSubkeyName;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = info.values;
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.maxValueName;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = info.maxValueData;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = ToFileTime(info.written);
    return ERROR_SUCCESS;
  });
}

namespace tlm::platform {

LSTATUS RegistrySimulateReboot() {
  return Guarded([]() -> LSTATUS {
    std::filesystem::path root = SystemRoot::Path();
    SqliteDb& db = RegistryDatabase::For(root);
    WriteTransaction(db, [&] { RegistryDatabase::EndBoot(db); });
    // The volatile keys of users' hives end with the boot too; a hive this process may not open
    // loses them when its user next opens it.
    for (SqliteDb* hive : RegistryDatabase::UserHives(root))
      WriteTransaction(*hive, [&] { RegistryDatabase::EndBoot(*hive); });
    return ERROR_SUCCESS;
  });
}

}  // namespace tlm::platform
