// The first DEVMODE cache level: registry entries DM_<hash> below "1stLevel", the process's
// in-memory store in front of them, pruning to the two most hit and clearing.
#include "Devmode1stLevelCache.h"

#include <ctime>
#include <memory>
#include <vector>

#include "Application.h"
#include "DevmodeCacheSupport.h"
#include "DevmodeInMemoryCache.h"
#include "OperatingSystem.h"
#include "Printer.h"
#include "RegistryKey.h"
#include "TalmoException.h"
#include "tlmwin/registry.h"

using namespace DevmodeCacheSupport;

namespace {

// A lookup asks the process's memory first and the registry entry second, and copies a registry
// hit into memory for later lookups. A write goes to the registry first, pruning to make room for
// a new entry, and then to memory. Both compare the tick of the last clearing with the memory
// store before using it, because another process may have emptied the level. Entries in the
// registry are touched only when RegistryUsable agrees, and a registry exception ends in a miss or
// an unfinished write, not in a failure for the caller.
constexpr WCHAR kLookupNote[] =
    u"Note: Registry APIs may fail due to contention from other processes. This NOT an error or failure. If the "
    u"read from cache fails, the driver has to instantiate a DataModel, but it can always completely recover.";
constexpr WCHAR kWriteNote[] =
    u"Note: Registry APIs may fail due to contention from other processes. This NOT an error or failure. The "
    u"driver will automatically recover.";
constexpr WCHAR kLastTimeCleared[] = u"1stLevelLastTimeCleared";

CXString EntryName(std::uint32_t hash) { return Format("DM_%X", hash); }

// The tick of the last clearing of a printer's level as this thread last read it (0 for the
// default user's hive, which keeps no level).
StampedMemo<std::uint32_t>& SeenClearings() {
  thread_local StampedMemo<std::uint32_t> seen;
  return seen;
}

}  // namespace

Devmode1stLevelCache::Devmode1stLevelCache(HANDLE printer) : printer_(printer) {
  mergedDmsPath_ = MergedDmsPath(PrinterNameOf(printer), printer);
  firstLevelPath_ = mergedDmsPath_ + u"\\1stLevel";
  protectedMode_ = IsProtectedModeProcess();
}

bool Devmode1stLevelCache::RegistryUsable() const {
  if (protectedMode_) return false;
  if (!lowPermissions_) lowPermissions_ = OperatingSystem::IsThreadWithLowPermissions();
  return !*lowPermissions_;
}

// The tick of the last clearing by any process (0 when none is recorded).
std::uint32_t Devmode1stLevelCache::ReadLastTimeCleared(bool create) const {
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  if (create) {
    // A write creates the key when it is missing; a lookup only opens it and takes a missing key
    // as tick 0.
    RegistryKey key = RegistryKey::CreateRegistryKey(hkcu, mergedDmsPath_, KEY_READ, false);
    return static_cast<std::uint32_t>(key.GetLongValue(kLastTimeCleared, 0));
  }
  std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(hkcu, mergedDmsPath_, KEY_READ);
  return key ? static_cast<std::uint32_t>(key->GetLongValue(kLastTimeCleared, 0)) : 0;
}

// Another process's clearing is seen through the registry; while nothing in the user's hive has
// changed since this thread last read the tick, the tick read then still stands.
std::uint32_t Devmode1stLevelCache::LastTimeClearedSeen() const {
  RegistryStamps stamps;
  // The stamps are taken before the tick is read. A clearing that lands in between leaves the tick
  // kept under older stamps, which no longer match next time, so it is read again.
  bool stamped = TakeRegistryStamps(stamps, false);
  if (std::uint32_t const* seen = stamped ? SeenClearings().Find(mergedDmsPath_, stamps) : nullptr) return *seen;
  std::uint32_t cleared = RegistryKey::IsHkcuRegistryHiveHkuDotDefault() ? 0 : ReadLastTimeCleared(false);
  if (stamped) SeenClearings().Keep(mergedDmsPath_, stamps, cleared);
  return cleared;
}

void Devmode1stLevelCache::TryToGetMergedDevmodeFrom1stLevelCache(std::uint32_t hash, ByteBuffer& devmode) {
  devmode.clear();
  DevmodeInMemoryCache& memory = DevmodeInMemoryCache::GetInstance();
  try {
    // A clearing newer than the store's first entry, say tick 7000 against 5000, drops the whole
    // store and ends this lookup as a miss. The next lookup finds no store and can go on to the
    // registry.
    if (memory.DropIfStale(firstLevelPath_, LastTimeClearedSeen())) return;
    // A hit in memory skips this block, so Last and Hits in the registry reflect only lookups that
    // memory could not answer.
    if (!memory.Lookup(firstLevelPath_, hash, devmode) && RegistryUsable()) {
      RegistryKey hkcu(HKEY_CURRENT_USER, false);
      CXString name = EntryName(hash);
      std::unique_ptr<RegistryKey> entry =
          RegistryKey::OpenRegistryKey(hkcu, firstLevelPath_ + u"\\" + name, KEY_READ | KEY_WRITE);
      if (entry) {
        devmode = entry->GetBytesValue(name, ByteBuffer());
        if (!devmode.empty()) {
          entry->SetLongValue(u"Last", static_cast<long>(std::time(nullptr)));
          entry->SetLongValue(u"Hits", entry->GetLongValue(u"Hits", 0) + 1);
          memory.Insert(firstLevelPath_, hash, devmode);
        }
      }
    }
    // A merged DEVMODE carries the settings of the application it was made for.
    if (!devmode.empty() && StoredApplicationOf(devmode).CompareNoCase(Application().GetCallingApplicationFilename()) != 0)
      devmode.clear();
  } catch (std::exception const& failure) {
    // The failure may come after the bytes were read, for example while Hits is written, so they
    // are cleared and the caller sees a plain miss.
    devmode.clear();
    ReportContention(&failure, u"Devmode1stLevelCache::TryToGetMergedDevmodeFrom1stLevelCache", __LINE__, kLookupNote);
  }
}

void Devmode1stLevelCache::WriteDevmodeToCache(std::uint32_t hash, DEVMODEW const* devmode) {
  if (!devmode) return;
  if (entryLimit_ == 0) {
    Clear();
    return;
  }
  if (!HasAttributeState(devmode)) return;
  ByteBuffer bytes(reinterpret_cast<unsigned char const*>(devmode), devmode->dmSize ? FullSizeOf(devmode) : 0);
  try {
    if (!RegistryKey::IsHkcuRegistryHiveHkuDotDefault() && RegistryUsable()) {
      RegistryKey hkcu(HKEY_CURRENT_USER, false);
      CXString name = EntryName(hash);
      CXString path = firstLevelPath_ + u"\\" + name;
      // Only a new name needs room: with the limit of 2, the level is first cut to 1 entry.
      // Rewriting an existing entry prunes nothing.
      if (!RegistryKey::OpenRegistryKey(hkcu, path, KEY_READ)) PruneCache(entryLimit_ - 1);
      RegistryKey entry = RegistryKey::CreateRegistryKey(hkcu, path, KEY_READ | KEY_WRITE, false);
      // Hits is not set here, so a new entry counts as 0 when pruning until a registry lookup
      // finds it.
      entry.SetBytesValue(name, bytes);
    }
    DevmodeInMemoryCache& memory = DevmodeInMemoryCache::GetInstance();
    // A stale store must go before the insert. Insert keeps an existing first-entry tick, so an
    // entry added to a stale store would be thrown away with it at the next lookup.
    memory.DropIfStale(firstLevelPath_, ReadLastTimeCleared(true));
    memory.Insert(firstLevelPath_, hash, bytes);
  } catch (std::exception const& failure) {
    if (!FailureMentions(failure, "0x3fa"))
      ReportContention(&failure, u"Devmode1stLevelCache::WriteDevmodeToCache", __LINE__, kWriteNote);
  }
}

int Devmode1stLevelCache::PruneCache(int count) {
  if (RegistryKey::IsHkcuRegistryHiveHkuDotDefault() || !RegistryUsable()) return 0;
  if (count <= 0) {
    Clear();
    return 0;
  }
  try {
    RegistryKey hkcu(HKEY_CURRENT_USER, false);
    std::unique_ptr<RegistryKey> level = RegistryKey::OpenRegistryKey(hkcu, firstLevelPath_, KEY_READ | KEY_WRITE);
    if (!level) return 0;
    std::vector<CXString> names;
    level->EnumKeyNames(names);
    std::vector<std::uint32_t> hits;
    for (CXString const& name : names) {
      std::unique_ptr<RegistryKey> entry = RegistryKey::OpenRegistryKey(*level, name, KEY_READ);
      // An entry that cannot be opened counts as 0 hits. The two vectors share their indexes,
      // which is why the loop below erases the same position from both.
      hits.push_back(entry ? static_cast<std::uint32_t>(entry->GetLongValue(u"Hits", 0)) : 0);
    }
    // With hits 5, 0 and 3 and a count of 1, the entry with 0 goes first, then the one with 3. On
    // a tie the one listed first goes.
    while (static_cast<int>(names.size()) > count) {
      std::size_t fewest = 0;
      for (std::size_t i = 1; i < names.size(); ++i)
        if (hits[i] < hits[fewest]) fewest = i;
      level->DeleteKeyAndSubkeys(names[fewest]);
      names.erase(names.begin() + static_cast<std::ptrdiff_t>(fewest));
      hits.erase(hits.begin() + static_cast<std::ptrdiff_t>(fewest));
    }
    return static_cast<int>(names.size());
  } catch (std::exception const& failure) {
    ReportContention(&failure, u"Devmode1stLevelCache::PruneCache", __LINE__, kWriteNote);
    return 0;
  }
}

void Devmode1stLevelCache::Clear() {
  // Memory is dropped even when the registry may not be touched, so this process stops answering
  // from the old entries either way.
  DevmodeInMemoryCache::GetInstance().Drop(firstLevelPath_);
  if (RegistryUsable()) Printer(printer_).ClearDevmode1stLevelCache();
}
