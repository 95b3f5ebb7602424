// The keys and values of one registry database: lookups and changes, inside the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "registry/SqliteDb.h"
#include "tlmwin/types.h"

namespace tlm::platform::registry {

/// A subkey as enumeration answers it.
struct SubkeyEntry {
  KeyId id;
  std::u16string name;
  std::int64_t written;
};

/// A value with its data.
struct ValueEntry {
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

/// One key of a copied tree: its name, its values, and the index of its parent in the tree.
struct CopiedKey {
  std::size_t parent;
  std::u16string name;
  std::vector<ValueEntry> values;
};

/// The result of creating a key path: the last key and whether it was made now.
struct CreatedKey {
  KeyId id;
  bool created;
};

/// Reads and changes keys and values. Every call runs inside a transaction the caller holds;
/// failures throw RegistryError.
class KeyStore {
 public:
  explicit KeyStore(SqliteDb& db) : db_(db) {}

  bool Exists(KeyId id);
  /// Throws ERROR_KEY_DELETED unless the key exists.
  void RequireKey(KeyId id);
  /// The key reached from `from` through `names`, if every one exists.
  std::optional<KeyId> FindPath(KeyId from, std::span<const std::u16string_view> names);
  /// Opens or creates every key of `names` below `from`; new keys are volatile when asked.
  /// Throws ERROR_CHILD_MUST_BE_VOLATILE for a stable key below a volatile one, and
  /// ERROR_INVALID_PARAMETER for a key that would lie deeper than kMaxKeyDepth below its hive's root.
  CreatedKey CreatePath(KeyId from, std::span<const std::u16string_view> names, bool isVolatile);
  std::optional<KeyId> ParentOf(KeyId id);
  bool HasSubkeys(KeyId id);
  /// Deletes a key with everything below it, however deep the tree.
  void DeleteKey(KeyId id);
  /// Deletes the subkeys and values of a key, keeping the key.
  void ClearKey(KeyId id);

  /// The subkey at `index` in name order (without case); throws ERROR_KEY_DELETED when the key
  /// is gone. Enumerating by increasing index costs one indexed step per call.
  std::optional<SubkeyEntry> SubkeyAt(KeyId id, DWORD index);
  std::vector<SubkeyEntry> Subkeys(KeyId id);
  /// The key's description; counted once per change of the key, remembered by the connection.
  KeyInfo Info(KeyId id);

  std::optional<ValueEntry> FindValue(KeyId id, std::u16string_view name);
  /// The value at `index` in the order values were first set; throws ERROR_KEY_DELETED when the
  /// key is gone. Enumerating by increasing index costs one indexed step per call.
  std::optional<ValueEntry> ValueAt(KeyId id, DWORD index);
  std::vector<ValueEntry> Values(KeyId id);
  /// Sets a value; a value set again keeps its name as first written and its place.
  void SetValue(KeyId id, std::u16string_view name, DWORD type, std::span<const BYTE> data);
  /// Deletes a value; false when there was none.
  bool DeleteValue(KeyId id, std::u16string_view name);

  /// The whole tree below `top` (top first with an empty name, every key after its parent).
  std::vector<CopiedKey> ReadTree(KeyId top);
  /// Writes a tree read by ReadTree into `destination` (its top's values into `destination` itself).
  void WriteTree(KeyId destination, const std::vector<CopiedKey>& tree);

 private:
  bool IsVolatile(KeyId id);
  /// How deep `id` lies below its hive's root (the root is 0): HKEY_LOCAL_MACHINE is the machine
  /// hive's root, and each key directly below HKEY_USERS a hive's (HKEY_USERS itself is -1).
  std::int64_t LevelInHive(KeyId id);
  /// Deletes the keys below `id` level by level from the deepest, so that no delete cascades
  /// further than to the values of one key (a cascade through a deep tree overruns SQLite's
  /// bound on nested deletes).
  void DeleteBelow(KeyId id);
  /// The key's change count, which every change of its values or subkeys raises.
  std::int64_t Changes(KeyId id);
  CreatedKey CreateChild(KeyId parent, std::u16string_view name, bool isVolatile);
  void Touch(KeyId id);
  static ValueEntry ReadValue(const Statement& row);

  SqliteDb& db_;
};

}  // namespace tlm::platform::registry
