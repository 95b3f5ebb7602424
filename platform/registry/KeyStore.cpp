// The SQL of the registry's keys and values; bound parameters only.
#include "registry/KeyStore.h"

#include "registry/Clock.h"
#include "registry/KeyName.h"
#include "registry/KeyPath.h"
#include "registry/RegistryDatabase.h"
#include "registry/RegistryError.h"

namespace tlm::platform::registry {
namespace {

// The cursor of an enumeration of `key` that stands at `index` or just before it, while the key
// is unchanged; null when the entry must be found by counting from the start.
EnumCursor* FindCursor(std::array<EnumCursor, KeyCache::kSlots>& cursors, KeyId key, std::int64_t changes,
                       DWORD index) {
  for (auto& cursor : cursors)
    if (cursor.key == key && cursor.changes == changes && (cursor.index == index || cursor.index + 1 == index))
      return &cursor;
  return nullptr;
}

}  // namespace

bool KeyStore::Exists(KeyId id) {
  auto query = db_.Prepare("SELECT 1 FROM keys WHERE id = ?");
  query.Bind(1, id);
  return query.Step();
}

void KeyStore::RequireKey(KeyId id) { Require(Exists(id), ERROR_KEY_DELETED); }

std::optional<KeyId> KeyStore::FindPath(KeyId from, std::span<const std::u16string_view> names) {
  KeyId current = from;
  for (auto name : names) {
    KeyName key(name);
    auto query = db_.Prepare("SELECT id FROM keys WHERE parent = ? AND upper = ?");
    query.Bind(1, current).Bind(2, key.Upper());
    if (!query.Step()) return std::nullopt;
    current = query.Int(0);
  }
  return current;
}

CreatedKey KeyStore::CreatePath(KeyId from, std::span<const std::u16string_view> names, bool isVolatile) {
  CreatedKey result{from, false};
  if (names.empty()) return result;
  std::int64_t level = LevelInHive(from);
  for (auto name : names) {
    Require(++level <= static_cast<std::int64_t>(kMaxKeyDepth), ERROR_INVALID_PARAMETER);
    result = CreateChild(result.id, name, isVolatile);
  }
  return result;
}

std::int64_t KeyStore::LevelInHive(KeyId id) {
  // The key's ancestors up to the root it hangs from (HKEY_LOCAL_MACHINE or HKEY_USERS).
  auto query = db_.Prepare(
      "WITH RECURSIVE up(id, parent, depth) AS (SELECT id, parent, 0 FROM keys WHERE id = ? "
      "UNION ALL SELECT keys.id, keys.parent, up.depth + 1 FROM keys JOIN up ON keys.id = up.parent) "
      "SELECT id, depth FROM up WHERE parent IS NULL");
  query.Bind(1, id);
  Require(query.Step(), ERROR_KEY_DELETED);
  // Below HKEY_USERS each key is a hive's root (a user's hive, .DEFAULT), so that HKCU\Software
  // lies at level 1 as HKLM\SOFTWARE does.
  return query.Int(1) - (query.Int(0) == kUsersRootId ? 1 : 0);
}

CreatedKey KeyStore::CreateChild(KeyId parent, std::u16string_view name, bool isVolatile) {
  KeyName key(name);
  {
    auto query = db_.Prepare("SELECT id FROM keys WHERE parent = ? AND upper = ?");
    query.Bind(1, parent).Bind(2, key.Upper());
    if (query.Step()) return {query.Int(0), false};
  }
  Require(isVolatile || !IsVolatile(parent), ERROR_CHILD_MUST_BE_VOLATILE);
  std::int64_t now = CurrentFileTime();
  auto insert = db_.Prepare("INSERT INTO keys(parent, name, upper, boot, written) VALUES (?, ?, ?, ?, ?)");
  insert.Bind(1, parent).Bind(2, key.Written()).Bind(3, key.Upper()).Bind(5, now);
  std::string boot;
  if (isVolatile) {
    boot = RegistryDatabase::CurrentBoot(db_);
    insert.Bind(4, boot);
  } else {
    insert.BindNull(4);
  }
  insert.Run();
  KeyId id = sqlite3_last_insert_rowid(db_.Raw());
  Touch(parent);
  return {id, true};
}

bool KeyStore::IsVolatile(KeyId id) {
  auto query = db_.Prepare("SELECT boot IS NOT NULL FROM keys WHERE id = ?");
  query.Bind(1, id);
  return query.Step() && query.Int(0) != 0;
}

std::optional<KeyId> KeyStore::ParentOf(KeyId id) {
  auto query = db_.Prepare("SELECT parent FROM keys WHERE id = ?");
  query.Bind(1, id);
  if (!query.Step() || query.IsNull(0)) return std::nullopt;
  return query.Int(0);
}

bool KeyStore::HasSubkeys(KeyId id) {
  auto query = db_.Prepare("SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
  query.Bind(1, id);
  return query.Step();
}

void KeyStore::DeleteKey(KeyId id) {
  std::optional<KeyId> parent = ParentOf(id);
  DeleteBelow(id);
  // The foreign keys cascade to the key's values.
  db_.Prepare("DELETE FROM keys WHERE id = ?").Bind(1, id).Run();
  if (parent) Touch(*parent);
}

void KeyStore::ClearKey(KeyId id) {
  DeleteBelow(id);
  db_.Prepare("DELETE FROM key_values WHERE key = ?").Bind(1, id).Run();
  Touch(id);
}

void KeyStore::DeleteBelow(KeyId id) {
  std::vector<std::vector<KeyId>> levels;
  for (std::vector<KeyId> level{id};;) {
    std::vector<KeyId> next;
    for (KeyId key : level) {
      auto query = db_.Prepare("SELECT id FROM keys WHERE parent = ?");
      query.Bind(1, key);
      while (query.Step()) next.push_back(query.Int(0));
    }
    if (next.empty()) break;
    level = next;
    levels.push_back(std::move(next));
  }
  for (auto level = levels.rbegin(); level != levels.rend(); ++level)
    for (KeyId key : *level) db_.Prepare("DELETE FROM keys WHERE id = ?").Bind(1, key).Run();
}

std::optional<SubkeyEntry> KeyStore::SubkeyAt(KeyId id, DWORD index) {
  std::int64_t changes = Changes(id);
  KeyCache& cache = db_.Keys();
  EnumCursor* cursor = FindCursor(cache.subkeys, id, changes, index);
  std::optional<Statement> query;
  if (cursor && cursor->index == index) {
    query.emplace(db_.Prepare("SELECT id, name, written, upper FROM keys WHERE parent = ? AND upper = ?"));
    query->Bind(1, id).Bind(2, cursor->upper);
  } else if (cursor) {
    query.emplace(db_.Prepare(
        "SELECT id, name, written, upper FROM keys WHERE parent = ? AND upper > ? ORDER BY upper LIMIT 1"));
    query->Bind(1, id).Bind(2, cursor->upper);
  } else {
    query.emplace(db_.Prepare(
        "SELECT id, name, written, upper FROM keys WHERE parent = ? ORDER BY upper LIMIT 1 OFFSET ?"));
    query->Bind(1, id).Bind(2, static_cast<std::int64_t>(index));
  }
  if (!query->Step()) return std::nullopt;
  if (!cursor) cursor = &cache.subkeys[cache.nextSubkey++ % KeyCache::kSlots];
  auto upper = query->Blob(3);
  *cursor = EnumCursor{id, changes, index, 0, std::vector<std::uint8_t>(upper.begin(), upper.end())};
  return SubkeyEntry{query->Int(0), NameFromStored(query->Blob(1)), query->Int(2)};
}

std::vector<SubkeyEntry> KeyStore::Subkeys(KeyId id) {
  std::vector<SubkeyEntry> subkeys;
  auto query = db_.Prepare("SELECT id, name, written FROM keys WHERE parent = ? ORDER BY upper");
  query.Bind(1, id);
  while (query.Step()) subkeys.push_back({query.Int(0), NameFromStored(query.Blob(1)), query.Int(2)});
  return subkeys;
}

KeyInfo KeyStore::Info(KeyId id) {
  std::int64_t written = 0, changes = 0;
  {
    auto query = db_.Prepare("SELECT written, changes FROM keys WHERE id = ?");
    query.Bind(1, id);
    Require(query.Step(), ERROR_KEY_DELETED);
    written = query.Int(0);
    changes = query.Int(1);
  }
  KeyCache& cache = db_.Keys();
  for (auto& cached : cache.infos)
    if (cached.key == id && cached.changes == changes) {
      cached.info.written = written;
      return cached.info;
    }
  KeyInfo info;
  info.written = written;
  {
    auto query = db_.Prepare("SELECT COUNT(*), IFNULL(MAX(length(name)), 0) FROM keys WHERE parent = ?");
    query.Bind(1, id);
    Require(query.Step(), ERROR_BADDB);
    info.subkeys = static_cast<DWORD>(query.Int(0));
    info.maxSubkeyName = static_cast<DWORD>(query.Int(1) / 2);
  }
  auto query = db_.Prepare(
      "SELECT COUNT(*), IFNULL(MAX(length(name)), 0), IFNULL(MAX(length(data)), 0) FROM key_values WHERE key = ?");
  query.Bind(1, id);
  Require(query.Step(), ERROR_BADDB);
  info.values = static_cast<DWORD>(query.Int(0));
  info.maxValueName = static_cast<DWORD>(query.Int(1) / 2);
  info.maxValueData = static_cast<DWORD>(query.Int(2));
  cache.infos[cache.nextInfo++ % KeyCache::kSlots] = CachedInfo{id, changes, info};
  return info;
}

ValueEntry KeyStore::ReadValue(const Statement& row) {
  auto data = row.Blob(2);
  return ValueEntry{NameFromStored(row.Blob(0)), static_cast<DWORD>(row.Int(1)),
                    std::vector<BYTE>(data.begin(), data.end())};
}

std::optional<ValueEntry> KeyStore::FindValue(KeyId id, std::u16string_view name) {
  KeyName key(name);
  auto query = db_.Prepare("SELECT name, type, data FROM key_values WHERE key = ? AND upper = ?");
  query.Bind(1, id).Bind(2, key.Upper());
  if (!query.Step()) return std::nullopt;
  return ReadValue(query);
}

std::optional<ValueEntry> KeyStore::ValueAt(KeyId id, DWORD index) {
  std::int64_t changes = Changes(id);
  KeyCache& cache = db_.Keys();
  EnumCursor* cursor = FindCursor(cache.values, id, changes, index);
  std::optional<Statement> query;
  if (cursor && cursor->index == index) {
    query.emplace(db_.Prepare("SELECT name, type, data, seq FROM key_values WHERE key = ? AND seq = ?"));
    query->Bind(1, id).Bind(2, cursor->seq);
  } else if (cursor) {
    query.emplace(
        db_.Prepare("SELECT name, type, data, seq FROM key_values WHERE key = ? AND seq > ? ORDER BY seq LIMIT 1"));
    query->Bind(1, id).Bind(2, cursor->seq);
  } else {
    query.emplace(
        db_.Prepare("SELECT name, type, data, seq FROM key_values WHERE key = ? ORDER BY seq LIMIT 1 OFFSET ?"));
    query->Bind(1, id).Bind(2, static_cast<std::int64_t>(index));
  }
  if (!query->Step()) return std::nullopt;
  if (!cursor) cursor = &cache.values[cache.nextValue++ % KeyCache::kSlots];
  *cursor = EnumCursor{id, changes, index, query->Int(3), {}};
  return ReadValue(*query);
}

std::vector<ValueEntry> KeyStore::Values(KeyId id) {
  std::vector<ValueEntry> values;
  auto query = db_.Prepare("SELECT name, type, data FROM key_values WHERE key = ? ORDER BY seq");
  query.Bind(1, id);
  while (query.Step()) values.push_back(ReadValue(query));
  return values;
}

void KeyStore::SetValue(KeyId id, std::u16string_view name, DWORD type, std::span<const BYTE> data) {
  KeyName key(name);
  db_.Prepare(
         "INSERT INTO key_values(key, name, upper, type, data, seq) "
         "VALUES (?1, ?2, ?3, ?4, ?5, (SELECT IFNULL(MAX(seq), 0) + 1 FROM key_values WHERE key = ?1)) "
         "ON CONFLICT(key, upper) DO UPDATE SET type = excluded.type, data = excluded.data")
      .Bind(1, id)
      .Bind(2, key.Written())
      .Bind(3, key.Upper())
      .Bind(4, static_cast<std::int64_t>(type))
      .Bind(5, data)
      .Run();
  Touch(id);
}

bool KeyStore::DeleteValue(KeyId id, std::u16string_view name) {
  KeyName key(name);
  db_.Prepare("DELETE FROM key_values WHERE key = ? AND upper = ?").Bind(1, id).Bind(2, key.Upper()).Run();
  if (sqlite3_changes(db_.Raw()) == 0) return false;
  Touch(id);
  return true;
}

std::vector<CopiedKey> KeyStore::ReadTree(KeyId top) {
  std::vector<CopiedKey> tree;
  std::vector<KeyId> ids;
  tree.push_back({0, {}, Values(top)});
  ids.push_back(top);
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (auto& subkey : Subkeys(ids[i])) {
      tree.push_back({i, std::move(subkey.name), Values(subkey.id)});
      ids.push_back(subkey.id);
    }
  }
  return tree;
}

void KeyStore::WriteTree(KeyId destination, const std::vector<CopiedKey>& tree) {
  std::vector<KeyId> ids;
  ids.reserve(tree.size());
  for (std::size_t i = 0; i < tree.size(); ++i) {
    KeyId id = destination;
    if (i > 0) {
      std::u16string_view name = tree[i].name;
      id = CreatePath(ids[tree[i].parent], std::span(&name, 1), false).id;
    }
    ids.push_back(id);
    for (const auto& value : tree[i].values) SetValue(id, value.name, value.type, value.data);
  }
}

void KeyStore::Touch(KeyId id) {
  db_.Prepare("UPDATE keys SET written = ?, changes = changes + 1 WHERE id = ?")
      .Bind(1, CurrentFileTime())
      .Bind(2, id)
      .Run();
}

std::int64_t KeyStore::Changes(KeyId id) {
  auto query = db_.Prepare("SELECT changes FROM keys WHERE id = ?");
  query.Bind(1, id);
  Require(query.Step(), ERROR_KEY_DELETED);
  return query.Int(0);
}

}  // namespace tlm::platform::registry
