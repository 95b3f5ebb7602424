// The shell's registry helpers: recursive delete and copy of keys, and one-call value get and set.
#include "registry/ApiGuard.h"
#include "registry/KeyDeletion.h"
#include "registry/KeyHandle.h"
#include "registry/KeyPath.h"
#include "registry/Transaction.h"
#include "tlmwin/registry.h"

using namespace tlm::platform::registry;


LSTATUS SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey) {
  return Guarded([&]() -> LSTATUS { return DeleteKeyAt(hkey, pszSubKey, true); });
}

LSTATUS SHCopyKeyW(HKEY hkeySrc, LPCWSTR pszSrcSubKey, HKEY hkeyDest, DWORD fReserved) {
  return Guarded([&]() -> LSTATUS {
    auto names = SplitKeyPath(pszSrcSubKey);
    OpenedKey source = Route(ResolveKey(hkeySrc), names);
    OpenedKey destination = ResolveKey(hkeyDest);
    Require(source.Root() == destination.Root(), ERROR_INVALID_PARAMETER);
    if (names.empty())
      source.RequireAccess(KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS);
    else
      RequireRights(source.KeyHive().Below(names), KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS);
    destination.RequireAccess(KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
    KeyStore from = source.Store(), to = destination.Store();
    if (&source.Db() == &destination.Db()) {
      // The whole tree is read before anything is written, so a destination inside the source
      // is not copied into itself again.
      WriteTransaction(source.Db(), [&] {
        from.RequireKey(source.Id());
        from.RequireKey(destination.Id());
        auto top = from.FindPath(source.Id(), names);
        Require(top.has_value(), ERROR_FILE_NOT_FOUND);
        from.WriteTree(destination.Id(), from.ReadTree(*top));
      });
      return ERROR_SUCCESS;
    }
    // Between hives: one snapshot of the source, then one transaction of the destination.
    auto tree = ReadTransaction(source.Db(), [&] {
      from.RequireKey(source.Id());
      auto top = from.FindPath(source.Id(), names);
      Require(top.has_value(), ERROR_FILE_NOT_FOUND);
      return from.ReadTree(*top);
    });
    WriteTransaction(destination.Db(), [&] {
      to.RequireKey(destination.Id());
      to.WriteTree(destination.Id(), tree);
    });
    return ERROR_SUCCESS;
  });
}

LSTATUS SHGetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, DWORD* pdwType, void* pvData, DWORD* pcbData) {
  return RegGetValueW(hkey, pszSubKey, pszValue, RRF_RT_ANY | RRF_NOEXPAND, pdwType, pvData, pcbData);
}

LSTATUS SHSetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, DWORD dwType, LPCVOID pvData, DWORD cbData) {
  return RegSetKeyValueW(hkey, pszSubKey, pszValue, dwType, pvData, cbData);
}
