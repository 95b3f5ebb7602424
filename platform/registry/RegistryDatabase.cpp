// Opening the registry database: pragmas, schema, per-thread connections and the boot of volatile keys.
#include "registry/RegistryDatabase.h"

#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "registry/Clock.h"
#include "registry/HiveFiles.h"
#include "registry/KeyStore.h"
#include "registry/KeyName.h"
#include "registry/RegistryError.h"
#include "registry/Transaction.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::registry {
namespace {

// Version 2 added the change count of keys.
constexpr std::int64_t kSchemaVersion = 2;

// Keys and values. A key's change count rises with every change of its values or subkeys, so a
// connection may keep what it learnt of a key for as long as the count stays. Names are kept as written (UTF-16 in native order) beside their upper-cased
// form in big-endian order, so that the unique index both finds names without case and orders
// them by code unit as the registry enumerates them. AUTOINCREMENT keeps the id of a deleted key
// from being given to a new one, so a stale handle cannot reach another key.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
  name BLOB NOT NULL,
  upper BLOB NOT NULL,
  boot TEXT,
  written INTEGER NOT NULL,
  changes INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, upper);
CREATE INDEX IF NOT EXISTS keys_volatile ON keys(boot) WHERE boot IS NOT NULL;
CREATE TABLE IF NOT EXISTS key_values(
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name BLOB NOT NULL,
  upper BLOB NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  seq INTEGER NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS values_by_name ON key_values(key, upper);
CREATE INDEX IF NOT EXISTS values_in_order ON key_values(key, seq);
CREATE TABLE IF NOT EXISTS machine(name TEXT PRIMARY KEY, value INTEGER NOT NULL);
INSERT OR IGNORE INTO machine(name, value) VALUES ('reboots', 0);
)sql";

// Keys every machine has from the start, below the hive roots.
struct StandardKey {
  std::int64_t root;
  const char16_t* path;
};
constexpr StandardKey kStandardKeys[] = {
    {kMachineRootId, u"SOFTWARE\\Classes"},
    {kMachineRootId, u"SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current"},
    {kUsersRootId, u".DEFAULT"},
};

// The id of the kernel's boot, read once: it changes on every restart of the machine.
const std::string& KernelBootId() {
  static const std::string id = [] {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string line;
    std::getline(in, line);
    return line.empty() ? std::string("unknown-boot") : line;
  }();
  return id;
}

void InsertRoot(SqliteDb& db, std::int64_t id, std::u16string_view name) {
  KeyName key(name);
  db.Prepare("INSERT OR IGNORE INTO keys(id, parent, name, upper, boot, written) VALUES (?, NULL, ?, ?, NULL, ?)")
      .Bind(1, id)
      .Bind(2, key.Written())
      .Bind(3, key.Upper())
      .Bind(4, CurrentFileTime())
      .Run();
}

void InsertPath(SqliteDb& db, std::int64_t parent, std::u16string_view path) {
  while (!path.empty()) {
    auto slash = path.find(u'\\');
    KeyName key(path.substr(0, slash));
    db.Prepare("INSERT OR IGNORE INTO keys(parent, name, upper, boot, written) VALUES (?, ?, ?, NULL, ?)")
        .Bind(1, parent)
        .Bind(2, key.Written())
        .Bind(3, key.Upper())
        .Bind(4, CurrentFileTime())
        .Run();
    auto find = db.Prepare("SELECT id FROM keys WHERE parent = ? AND upper = ?");
    find.Bind(1, parent).Bind(2, key.Upper());
    Require(find.Step(), ERROR_BADDB);
    parent = find.Int(0);
    path = slash == std::u16string_view::npos ? std::u16string_view() : path.substr(slash + 1);
  }
}

std::int64_t SchemaVersion(SqliteDb& db) {
  auto version = db.Prepare("PRAGMA user_version");
  return version.Step() ? version.Int(0) : 0;
}

// A user's hive file has the same tables; only the machine's database has the standard keys.
void CreateSchema(SqliteDb& db, bool machine) {
  std::int64_t found = ReadTransaction(db, [&] { return SchemaVersion(db); });
  Require(found <= kSchemaVersion, ERROR_BADDB);  // written by a newer layer
  if (found == kSchemaVersion) return;
  WriteTransaction(db, [&] {
    std::int64_t version = SchemaVersion(db);
    Require(version <= kSchemaVersion, ERROR_BADDB);  // written by a newer layer
    if (version == kSchemaVersion) return;
    if (version == 1) {
      db.Exec("ALTER TABLE keys ADD COLUMN changes INTEGER NOT NULL DEFAULT 0");
    } else {
      db.Exec(kSchema);
      InsertRoot(db, kMachineRootId, u"HKEY_LOCAL_MACHINE");
      InsertRoot(db, kUsersRootId, u"HKEY_USERS");
      if (machine)
        for (const auto& key : kStandardKeys) InsertPath(db, key.root, key.path);
    }
    db.Exec("PRAGMA user_version = 2");
  });
}

// Removes the volatile keys of earlier boots, writing only when there are any.
void RemoveStaleVolatileKeys(SqliteDb& db) {
  auto stale = [&] {
    // Most files hold no volatile key at all; only those need the boot, which a user's hive reads
    // from the machine's database.
    if (!db.Prepare("SELECT 1 FROM keys WHERE boot IS NOT NULL LIMIT 1").Step()) return false;
    std::string boot = RegistryDatabase::CurrentBoot(db);
    auto probe = db.Prepare("SELECT 1 FROM keys WHERE boot IS NOT NULL AND boot <> ? LIMIT 1");
    probe.Bind(1, boot);
    return probe.Step();
  };
  if (!ReadTransaction(db, stale)) return;
  WriteTransaction(db, [&] {
    std::string boot = RegistryDatabase::CurrentBoot(db);
    db.Prepare(
          "UPDATE keys SET changes = changes + 1 WHERE id IN "
          "(SELECT parent FROM keys WHERE boot IS NOT NULL AND boot <> ?)")
        .Bind(1, boot)
        .Run();
    db.Prepare("DELETE FROM keys WHERE boot IS NOT NULL AND boot <> ?").Bind(1, boot).Run();
  });
}

// Opens the machine's database (no `machine`) or a user's hive, whose machine connection `machine`
// answers when the hive needs it.
std::unique_ptr<SqliteDb> Open(const std::filesystem::path& file, std::function<SqliteDb&()> machine) {
  auto db = std::make_unique<SqliteDb>(file);
  const bool isMachine = !machine;
  if (machine) db->SetMachine(std::move(machine));
  sqlite3_busy_timeout(db->Raw(), static_cast<int>(kBusyTimeout.count()));
  // WAL lets readers of other processes go on while one writes; with synchronous=NORMAL a commit
  // is atomic against a killed process (and a lost machine loses at most the last commits, never
  // consistency). Retried because switching the journal needs a moment alone with the file.
  auto deadline = std::chrono::steady_clock::now() + kBusyTimeout;
  for (;;) {
    try {
      auto mode = db->Prepare("PRAGMA journal_mode = WAL");
      Require(mode.Step() && mode.Text(0) == "wal", ERROR_REGISTRY_IO_FAILED);
      break;
    } catch (const BusyError&) {
      if (std::chrono::steady_clock::now() >= deadline) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // The log file stays between connections: each short-lived process (a tlmhost command, say)
  // would otherwise create, sync and delete it again.
  int persistWal = 1;
  sqlite3_file_control(db->Raw(), "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
  // ... but emptied at each checkpoint, so that the next process need not read it all to open.
  db->Exec("PRAGMA journal_size_limit = 0");
  db->Exec("PRAGMA synchronous = NORMAL");
  db->Exec("PRAGMA foreign_keys = ON");
  // Deleted rows are overwritten, not left in free pages: values that held secrets (sealed or
  // not) leave nothing behind, whatever SQLite's build defaults to.
  db->Exec("PRAGMA secure_delete = ON");
  CreateSchema(*db, isMachine);
  RemoveStaleVolatileKeys(*db);
  return db;
}

// Makes the hive of `sid` in its own file: its key below the file's users root, the key that
// lists it below HKEY_USERS of the machine's database, and, once, the keys an older registry
// kept for the user in the machine's database, moved into the file. The hive's file records both
// steps ('moved', then 'listed' once the machine's database lists it), so that a hive loaded
// before is opened without reading, or even opening, the machine's database.
void LoadHive(SqliteDb& hive, const std::u16string& sid) {
  std::u16string_view name = sid;
  struct Steps {
    bool moved = false, listed = false;
  };
  // Only reads, so that a short-lived process that opens the hive writes nothing it need not.
  Steps done = ReadTransaction(hive, [&] {
    Steps steps;
    auto flags = hive.Prepare("SELECT name FROM machine WHERE name IN ('moved', 'listed') AND value <> 0");
    while (flags.Step()) (flags.Text(0) == "moved" ? steps.moved : steps.listed) = true;
    return steps;
  });
  if (done.moved && done.listed) return;
  SqliteDb& machine = hive.Machine();
  KeyStore machineStore(machine), hiveStore(hive);
  auto listed = [&] { return machineStore.FindPath(kUsersRootId, std::span(&name, 1)).has_value(); };
  if (!done.moved || !ReadTransaction(machine, listed)) {
    auto legacy = ReadTransaction(machine, [&]() -> std::optional<std::vector<CopiedKey>> {
      auto id = machineStore.FindPath(kUsersRootId, std::span(&name, 1));
      if (!id) return std::nullopt;
      auto tree = machineStore.ReadTree(*id);
      if (tree.size() == 1 && tree.front().values.empty()) return std::nullopt;
      return tree;
    });
    WriteTransaction(hive, [&] {
      KeyId top = hiveStore.CreatePath(kUsersRootId, std::span(&name, 1), false).id;
      auto moved = hive.Prepare("SELECT value FROM machine WHERE name = 'moved'");
      bool wasMoved = moved.Step() && moved.Int(0) != 0;
      if (legacy && !wasMoved) hiveStore.WriteTree(top, *legacy);
      hive.Prepare("INSERT OR REPLACE INTO machine(name, value) VALUES ('moved', 1)").Run();
    });
    WriteTransaction(machine, [&] {
      KeyId key = machineStore.CreatePath(kUsersRootId, std::span(&name, 1), false).id;
      if (legacy) machineStore.ClearKey(key);
    });
  }
  WriteTransaction(hive, [&] { hive.Prepare("INSERT OR REPLACE INTO machine(name, value) VALUES ('listed', 1)").Run(); });
}

// The connections of one thread: one per root to the machine's database, one per user's hive.
class ThreadConnections {
 public:
  ThreadConnections() = default;
  ~ThreadConnections() {
    if (getpid() != pid_) AbandonInheritedConnections();
  }
  ThreadConnections(const ThreadConnections&) = delete;
  ThreadConnections& operator=(const ThreadConnections&) = delete;

  SqliteDb& For(const std::filesystem::path& root) {
    Refresh();
    return MachineOf(root);
  }

  bool MachineOpen(const std::filesystem::path& root) {
    Refresh();
    return Find(root, {}) != nullptr;
  }

  SqliteDb* ForHive(const std::filesystem::path& root, const std::u16string& sid, bool load) {
    Refresh();
    if (SqliteDb* db = Find(root, sid)) return db;
    if (!IsHiveFileName(sid)) return nullptr;
    auto file = HiveFile(root, sid, load);
    if (!file) return nullptr;
    // The machine's connection is looked up again each time: it is opened only when the hive
    // first needs it, and an entry of this thread outlives no call.
    auto db = Open(*file, [this, root]() -> SqliteDb& { return MachineOf(root); });
    LoadHive(*db, sid);
    entries_.push_back({root, sid, std::move(db)});
    return entries_.back().db.get();
  }

  /// The connections of `root` to hives opened so far.
  std::vector<SqliteDb*> Hives(const std::filesystem::path& root) {
    std::vector<SqliteDb*> hives;
    for (auto& entry : entries_)
      if (entry.root == root && !entry.sid.empty()) hives.push_back(entry.db.get());
    return hives;
  }

 private:
  struct Entry {
    std::filesystem::path root;
    std::u16string sid;  // empty for the machine's database
    std::unique_ptr<SqliteDb> db;
  };

  void Refresh() {
    if (pid_t pid = getpid(); pid != pid_) {
      AbandonInheritedConnections();
      pid_ = pid;
    }
    std::uint64_t generation = SystemRoot::Generation();
    if (generation != generation_) {
      entries_.clear();
      generation_ = generation;
    }
  }

  SqliteDb& MachineOf(const std::filesystem::path& root) {
    if (SqliteDb* db = Find(root, {})) return *db;
    auto db = Open(root / "registry.db", nullptr);  // not kept when opening fails, so the next call tries again
    entries_.push_back({root, {}, std::move(db)});
    return *entries_.back().db;
  }

  SqliteDb* Find(const std::filesystem::path& root, std::u16string_view sid) {
    for (auto& entry : entries_)
      if (entry.sid == sid && entry.root == root) return entry.db.get();
    return nullptr;
  }

  // A connection must not be used, nor closed, in a child made by fork(): its locks belong to
  // the parent. The child's copies are left alone, kept reachable, and the child opens its own.
  void AbandonInheritedConnections() {
    static auto* abandoned = new std::vector<std::unique_ptr<SqliteDb>>;
    for (auto& entry : entries_) abandoned->push_back(std::move(entry.db));
    entries_.clear();
  }

  std::vector<Entry> entries_;
  std::uint64_t generation_ = 0;
  pid_t pid_ = getpid();
};

ThreadConnections& Connections() {
  thread_local ThreadConnections connections;
  return connections;
}

}  // namespace

SqliteDb& RegistryDatabase::For(const std::filesystem::path& root) { return Connections().For(root); }

bool RegistryDatabase::MachineOpen(const std::filesystem::path& root) { return Connections().MachineOpen(root); }

SqliteDb* RegistryDatabase::ForUserHive(const std::filesystem::path& root, const std::u16string& sid, bool load) {
  return Connections().ForHive(root, sid, load);
}

std::vector<SqliteDb*> RegistryDatabase::UserHives(const std::filesystem::path& root) {
  std::vector<SqliteDb*> hives;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root / "hives", ec)) {
    std::u16string sid = Utf8ToUtf16(entry.path().filename().string());
    try {
      if (SqliteDb* db = Connections().ForHive(root, sid, false)) hives.push_back(db);
    } catch (const RegistryError&) {
      // another account's hive, not for this process to open
    }
  }
  return hives;
}

std::string RegistryDatabase::CurrentBoot(SqliteDb& db) {
  // A hive's volatile keys belong to the boot of its machine.
  auto reboots = db.Machine().Prepare("SELECT value FROM machine WHERE name = 'reboots'");
  std::int64_t count = reboots.Step() ? reboots.Int(0) : 0;
  return KernelBootId() + "#" + std::to_string(count);
}

void RegistryDatabase::EndBoot(SqliteDb& db) {
  if (db.IsMachine()) db.Prepare("UPDATE machine SET value = value + 1 WHERE name = 'reboots'").Run();
  db.Prepare("UPDATE keys SET changes = changes + 1 WHERE id IN (SELECT parent FROM keys WHERE boot IS NOT NULL)")
      .Run();
  db.Prepare("DELETE FROM keys WHERE boot IS NOT NULL").Run();
}

}  // namespace tlm::platform::registry
