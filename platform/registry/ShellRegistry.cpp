// The shell's registry helpers: recursive delete and copy of keys, and one-call value get and set.
#include "registry/ApiGuard.h"
#include "registry/KeyDeletion.h"
#include "registry/KeyHandle.h"
#include "registry/KeyPath.h"
#include "registry/Transaction.h"
#include "tlmwin/registry.h"

using namespace tlm::platform::registry;

namespace {

// One key of a copied tree: its name, its values, and the index of its parent in the tree.
struct CopiedKey {
  std::size_t parent;
  std::u16string name;
  std::vector<ValueEntry> values;
};

// Reads the whole tree below `top` (top first, every key after its parent) before anything is
// written, so that a destination inside the source is not copied into itself again.
std::vector<CopiedKey> ReadTree(KeyStore& store, KeyId top) {
  std::vector<CopiedKey> tree;
  std::vector<KeyId> ids;
  tree.push_back({0, {}, store.Values(top)});
  ids.push_back(top);
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (auto& subkey : store.Subkeys(ids[i])) {
      tree.push_back({i, std::move(subkey.name), store.Values(subkey.id)});
      ids.push_back(subkey.id);
    }
  }
  return tree;
}

void WriteTree(KeyStore& store, KeyId destination, const std::vector<CopiedKey>& tree) {
  std::vector<KeyId> ids;
  ids.reserve(tree.size());
  for (std::size_t i = 0; i < tree.size(); ++i) {
    KeyId id = destination;
    if (i > 0) {
      std::u16string_view name = tree[i].name;
      id = store.CreatePath(ids[tree[i].parent], std::span(&name, 1), false).id;
    }
    ids.push_back(id);
    for (const auto& value : tree[i].values) store.SetValue(id, value.name, value.type, value.data);
  }
}

}  // namespace

LSTATUS SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey) {
  return Guarded([&]() -> LSTATUS { return DeleteKeyAt(hkey, pszSubKey, true); });
}

LSTATUS SHCopyKeyW(HKEY hkeySrc, LPCWSTR pszSrcSubKey, HKEY hkeyDest, DWORD fReserved) {
  return Guarded([&]() -> LSTATUS {
    OpenedKey source = ResolveKey(hkeySrc);
    OpenedKey destination = ResolveKey(hkeyDest);
    Require(source.Root() == destination.Root(), ERROR_INVALID_PARAMETER);
    auto names = SplitKeyPath(pszSrcSubKey);
    if (names.empty())
      source.RequireAccess(KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS);
    else
      RequireRights(source.KeyHive().Below(names), KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS);
    destination.RequireAccess(KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
    KeyStore store = source.Store();
    WriteTransaction(source.Db(), [&] {
      store.RequireKey(source.Id());
      store.RequireKey(destination.Id());
      auto top = store.FindPath(source.Id(), names);
      Require(top.has_value(), ERROR_FILE_NOT_FOUND);
      WriteTree(store, destination.Id(), ReadTree(store, *top));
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
