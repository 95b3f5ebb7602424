// The second DEVMODE cache level: entries <before>-<after> below "2ndLevel" naming a slot of the
// user's slot file, the slot claim that settles two writers, ageing, pruning and the validity
// checks against the device settings and the driver's install time.
#include "DevmodeMergeCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DevmodeCacheSupport.h"
#include "DeviceSettingsManager.h"
#include "ExceptionClasses.h"
#include "Hash32.h"
#include "OperatingSystem.h"
#include "OwnTempCacheFile.h"
#include "Printer.h"
#include "RegistryKey.h"
#include "RevertToPrinterSelfWrapper.h"
#include "SimpleFile.h"
#include "TalmoUtilities.h"
#include "TalmoException.h"
#include "User.h"
#include "XDevmode.h"
#include "tlmwin/files.h"
#include "tlmwin/identity.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"

using namespace DevmodeCacheSupport;

namespace {

constexpr WCHAR kLookupNote[] =
    u"Note: Registry APIs may fail due to contention from other processes. This NOT an error or failure. If the "
    u"read from cache fails, the driver has to instantiate a DataModel, but it can always completely recover.";
constexpr WCHAR kPruneNote[] =
    u"Note: Registry APIs may fail due to contention from other processes. This NOT an error or failure. The "
    u"driver will automatically recover.";
constexpr WCHAR kWriteNote[] =
    u"Note: Registry and file APIs may fail due to contention from other processes. This NOT an error or failure. "
    u"The driver will automatically recover.";
constexpr WCHAR kCheckNote[] =
    u"Note: Registry APIs may fail due to contention from other processes. This is expected occassionally and is "
    u"NOT an error if you only see it once. The driver will automatically recover, but stale device properties "
    u"could be used for a short time.";
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

CXString EntryName(std::uint32_t first, std::uint32_t second) { return Format("%X-%X", first, second); }

// The two halves of an entry name; false when it is no "<hex>-<hex>".
bool SplitEntryName(CXString const& name, std::uint32_t& first, std::uint32_t& second) {
  std::string text = Narrow(name);
  std::size_t dash = text.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= text.size()) return false;
  char* end = nullptr;
  unsigned long a = std::strtoul(text.c_str(), &end, 16);
  if (end != text.c_str() + dash) return false;
  unsigned long b = std::strtoul(text.c_str() + dash + 1, &end, 16);
  if (*end != 0 || a > 0xFFFFFFFFul || b > 0xFFFFFFFFul) return false;
  first = static_cast<std::uint32_t>(a);
  second = static_cast<std::uint32_t>(b);
  return true;
}

std::uint32_t ReadU32(unsigned char const* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void WriteU32(unsigned char* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A decimal "%u" value of an entry, 0 when missing or not a number.
std::uint32_t DecimalValue(RegistryKey const& key, LPCWSTR name) {
  std::string text = Narrow(key.GetStringValue(name, CXString()));
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 10);
  return end && *end == 0 && value <= 0xFFFFFFFFul ? static_cast<std::uint32_t>(value) : 0;
}

// What the acting user may do with the hive, as asked under its stamp.
struct Permissions {
  bool lowPermissions = false;
  bool writesHkcu = true;
};

StampedMemo<Permissions>& SeenPermissions() {
  thread_local StampedMemo<Permissions> seen;
  return seen;
}

// The printers' MergedDms paths whose device settings and install time were checked under the
// stamps kept with them.
StampedMemo<bool>& CheckedValidity() {
  thread_local StampedMemo<bool> checked;
  return checked;
}

StampedMemo<DevmodeMergeCache::LevelIndex>& SeenLevels() {
  thread_local StampedMemo<DevmodeMergeCache::LevelIndex> seen;
  return seen;
}

// The state of a file that any write or replacement of it changes.
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified = 0, changed = 0;  // nanoseconds
  friend bool operator==(FileState const&, FileState const&) = default;
};

// How long a file must have been unchanged before a record read from it is remembered: longer than
// a tick of the file times, so that a later write cannot leave them as they were.
constexpr std::int64_t kQuietNs = 50'000'000;
// The same for a file system whose times have whole seconds only.
constexpr std::int64_t kQuietWholeSecondsNs = 2'000'000'000;

std::int64_t Nanoseconds(timespec const& time) { return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

// The state of a plain file; false when it has none. `settled` tells whether it has been unchanged
// long enough that any later change shows in its state.
bool StateOf(std::string const& file, FileState& state, bool& settled) {
  struct stat info {};
  if (file.empty() || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  state = {info.st_dev, info.st_ino, info.st_size, Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  bool wholeSeconds = info.st_mtim.tv_nsec == 0 && info.st_ctim.tv_nsec == 0;
  settled = Nanoseconds(now) - std::max(state.modified, state.changed) >= (wholeSeconds ? kQuietWholeSecondsNs : kQuietNs);
  return true;
}

// Records this thread read and checked, each with the index line that named it and the state of
// its file when it was read: while the file is in that state, the record has not changed.
class CheckedRecords {
 public:
  static constexpr std::size_t kCapacity = 8;

  bool Find(CXString const& file, CXString const& line, DWORD size, FileState const& state, ByteBuffer& devmode) const {
    for (Record const& record : records_)
      if (record.state == state && record.devmode.size() == size && record.line == static_cast<LPCWSTR>(line) &&
          record.file == static_cast<LPCWSTR>(file)) {
        devmode = record.devmode;
        return true;
      }
    return false;
  }
  void Keep(CXString const& file, CXString const& line, FileState const& state, ByteBuffer const& devmode) {
    if (records_.size() >= kCapacity) records_.pop_front();
    records_.push_back({std::u16string(static_cast<LPCWSTR>(file)), std::u16string(static_cast<LPCWSTR>(line)), state,
                        devmode});
  }

 private:
  struct Record {
    std::u16string file, line;
    FileState state;
    ByteBuffer devmode;
  };
  std::deque<Record> records_;
};

CheckedRecords& ThreadsRecords() {
  thread_local CheckedRecords records;
  return records;
}

// Hits of entries not yet written: a lookup that hits counts it here, and the thread writes the
// counts and the time of the last hit into the entries in a batch, before any change of a level
// it makes, and when it ends; an entry gone meanwhile takes nothing.
class PendingHits {
 public:
  static constexpr int kBatch = 256;
  static constexpr std::uint32_t kLongestWait = 30;  // seconds

  PendingHits() = default;
  PendingHits(PendingHits const&) = delete;
  PendingHits& operator=(PendingHits const&) = delete;
  ~PendingHits() { Write(); }

  /// Counts a hit of `name` below `level` at `now`; true when the batch is due.
  bool Add(CXString const& level, CXString const& name, std::uint32_t now) {
    if (hits_.empty()) since_ = now;
    ++count_;
    for (Hit& hit : hits_)
      if (hit.name == static_cast<LPCWSTR>(name) && hit.level == static_cast<LPCWSTR>(level)) {
        ++hit.count;
        hit.last = now;
        return Due(now);
      }
    hits_.push_back({std::u16string(static_cast<LPCWSTR>(level)), std::u16string(static_cast<LPCWSTR>(name)), now, 1});
    return Due(now);
  }

  /// Writes every counted hit into its entry, as the process itself (the level is the user's own).
  void Write() {
    std::vector<Hit> hits = std::move(hits_);
    hits_.clear();
    count_ = 0;
    if (hits.empty()) return;
    try {
      RevertToPrinterSelfWrapper revert;
      revert.RemoveImpersonationToken();
      RegistryKey hkcu(HKEY_CURRENT_USER, false);
      for (Hit const& hit : hits) {
        std::unique_ptr<RegistryKey> entry = RegistryKey::OpenRegistryKey(
            hkcu, CXString(hit.level.c_str()) + u"\\" + CXString(hit.name.c_str()), KEY_READ | KEY_WRITE);
        if (!entry) continue;
        entry->SetStringValue(u"Last", Format("%u", hit.last));
        entry->SetLongValue(u"Hits", entry->GetLongValue(u"Hits", 0) + hit.count);
      }
    } catch (std::exception const& failure) {
      ReportContention(&failure, u"DevmodeMergeCache::PendingHits::Write", __LINE__, kLookupNote);
    }
  }

  /// Forgets the hits of `level` (its entries are being removed).
  void Drop(CXString const& level) {
    std::erase_if(hits_, [&](Hit const& hit) { return hit.level == static_cast<LPCWSTR>(level); });
  }

 private:
  struct Hit {
    std::u16string level, name;
    std::uint32_t last;
    long count;
  };
  bool Due(std::uint32_t now) const { return count_ >= kBatch || now < since_ || now - since_ >= kLongestWait; }

  std::vector<Hit> hits_;
  std::uint32_t since_ = 0;
  int count_ = 0;
};

PendingHits& ThreadsPendingHits() {
  thread_local PendingHits pending;
  return pending;
}

}  // namespace

DevmodeMergeCache::DevmodeMergeCache(HANDLE printer, Clock clock) : printer_(printer), clock_(std::move(clock)) {
  printerName_ = PrinterNameOf(printer);
  mergedDmsPath_ = MergedDmsPath(printerName_, printer);
  secondLevelPath_ = mergedDmsPath_ + u"\\2ndLevel";
  // What the registry answered for these questions stands while nothing in the hives changed.
  RegistryStamps acting;
  bool actingStamped = TakeRegistryStamps(acting, false);
  Permissions* seen = actingStamped ? SeenPermissions().Find(mergedDmsPath_, acting) : nullptr;
  Permissions permissions = seen ? *seen
                                 : Permissions{OperatingSystem::IsThreadWithLowPermissions(),
                                               RegistryKey::DoesThreadHavePermissiontoWriteToHkcu()};
  if (!seen && actingStamped) SeenPermissions().Keep(mergedDmsPath_, acting, permissions);
  lowPermissions_ = permissions.lowPermissions;
  readOnly_ = IsProtectedModeProcess() || lowPermissions_ || !permissions.writesHkcu;
  std::optional<std::u16string> actingUser = tlm::platform::ThreadActingUserSid();
  try {
    RevertToPrinterSelfWrapper revert;
    revert.RemoveImpersonationToken();
    // Without an impersonation to drop, the user's hive is the one just stamped.
    stamps_.user = acting.user;
    stamped_ = tlm::platform::ThreadActingUserSid() == actingUser && actingStamped
                   ? tlm::platform::RegistryGetChangeStamp(HKEY_LOCAL_MACHINE, &stamps_.machine) == ERROR_SUCCESS
                   : TakeRegistryStamps(stamps_, true);
    if (!stamped_ || !CheckedValidity().Find(mergedDmsPath_, stamps_)) {
      CheckValidity();
      if (stamped_) CheckedValidity().Keep(mergedDmsPath_, stamps_, true);
      stamped_ = false;  // the check may have changed the levels
    }
  } catch (std::exception const& failure) {
    stamped_ = false;
    ReportContention(&failure, u"DevmodeMergeCache::DevmodeMergeCache", __LINE__, kCheckNote);
  }
}

std::uint32_t DevmodeMergeCache::Now() const {
  return clock_ ? clock_() : static_cast<std::uint32_t>(std::time(nullptr));
}

// Stale merged DEVMODEs after a change of the device settings or a reinstalled driver.
void DevmodeMergeCache::CheckValidity() {
  if (readOnly_) return;
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  RegistryKey merged = RegistryKey::CreateRegistryKey(hkcu, mergedDmsPath_, KEY_READ | KEY_WRITE, false);
  Printer printer(printer_);
  ByteBuffer settings;
  unsigned long crc = 0;
  if (DeviceSettingsManager(printer).GetDeviceSettingsDataFromStorage(settings, crc)) {
    std::uint32_t hash = Hash32::GetHash32(settings);
    if (hash != 0 && hash != static_cast<std::uint32_t>(merged.GetLongValue(u"DevSettingsHash", 0))) {
      merged.SetLongValue(u"DevSettingsHash", static_cast<long>(hash));
      Clear();
    }
  }
  ByteBuffer stamp;
  std::uint32_t installTime = 0;
  if (printer.GetPrinterDataW(printer_, u"txInstallTimeLo", stamp) && stamp.size() == 4) installTime = ReadU32(stamp.data());
  if (installTime != 0 && installTime != static_cast<std::uint32_t>(merged.GetLongValue(u"DriverInstallTimeLo", 0))) {
    merged.SetLongValue(u"DriverInstallTimeLo", static_cast<long>(installTime));
    Clear();
    installTimeChanged_ = true;
  }
}

CXString DevmodeMergeCache::GetSlotFilePath() const {
  CXString folder;
  if (lowPermissions_) {
    // A low-permission process cannot ask for the user's own folder; a normal one recorded it.
    try {
      RegistryKey hkcu(HKEY_CURRENT_USER, false);
      std::unique_ptr<RegistryKey> base =
          RegistryKey::OpenRegistryKey(hkcu, User::GetUserBasePathFromRegistry(true), KEY_READ);
      if (base) folder = base->GetStringValue(u"TPath", CXString());
    } catch (std::exception const&) {
    }
  }
  if (folder.IsEmpty()) folder = User::GetTempFolderPath();
  folder += u"Talmo\\";
  ::CreateDirectoryW(folder, nullptr);  // already there, or the write reports the failure
  CXString key = TalmoUtilities::ConvertPrinterNameToRegistryKey(printerName_, printer_);
  return folder + Format("l2c_%x_%x.tmp", Hash32::GetHash32(User::GetUserNameW()), Hash32::GetHash32(key));
}

std::uint32_t DevmodeMergeCache::RecordHash(ByteBuffer const& record) {
  if (record.size() < kRecordHeaderSize) return 0;
  ByteBuffer copy = record;
  WriteU32(copy.data() + 4, 0);
  DWORD length = static_cast<DWORD>(copy.size()) - kRecordHeaderSize;
  DWORD covered = length;
  // The unused tail of the private part is left out: it carries nothing of the settings. Only a
  // DEVMODE that lies whole inside the record is parsed; one claiming more bytes is hashed whole.
  DEVMODEW const* stored = reinterpret_cast<DEVMODEW const*>(copy.data() + kRecordHeaderSize);
  if (length >= sizeof(DEVMODEW) && DWORD{stored->dmSize} + stored->dmDriverExtra <= length) {
    XDevmode part;
    ByteBuffer devmode(copy.data() + kRecordHeaderSize, length);
    part.AttachDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
    if (part.IsAttached() && part.LoadPropertyBag()) {
      DWORD unused = XDevmode::kOemDevmodeSize - part.GetUsedOemDevmodeSize();
      if (unused < length) covered = length - unused;
    }
  }
  return Hash32::GetHash32(copy.data(), kRecordHeaderSize + covered);
}

CXString DevmodeMergeCache::IndexLine(std::uint32_t slot, std::uint32_t hash, std::uint32_t time) {
  return Format("I%03u_C%08x_T%08x", slot, hash, time);
}

bool DevmodeMergeCache::ParseIndexLine(CXString const& line, std::uint32_t& slot, std::uint32_t& hash,
                                       std::uint32_t& time) {
  std::string text = Narrow(line);
  unsigned a = 0, b = 0, c = 0;
  if (std::sscanf(text.c_str(), "I%u_C%x_T%x", &a, &b, &c) != 3) return false;
  // Only the exact form counts: a damaged line must not name another slot.
  if (Narrow(IndexLine(a, b, c)) != text) return false;
  slot = a;
  hash = b;
  time = c;
  return true;
}

bool DevmodeMergeCache::ReadRecord(CXString const& file, CXString const& line, DWORD size, ByteBuffer& devmode) {
  std::uint32_t slot = 0, hash = 0, time = 0;
  if (!ParseIndexLine(line, slot, hash, time) || slot >= kSlotCount) return false;
  DWORD recordSize = size + kRecordHeaderSize;
  ByteBuffer record;
  SimpleFile(file, SimpleFile::ENCODING_AS_STORED).ReadFromTheFile(kShareReadWrite, slot * recordSize, recordSize, record);
  if (record.size() != recordSize) return false;
  if (ReadU32(record.data()) != slot || ReadU32(record.data() + 8) != time) return false;
  std::uint32_t computed = RecordHash(record);
  if (computed != hash || computed != ReadU32(record.data() + 4)) return false;
  devmode = ByteBuffer(record.data() + kRecordHeaderSize, size);
  return true;
}

// The level's entries and slot file, read again only once the user's hive has changed.
DevmodeMergeCache::LevelIndex const& DevmodeMergeCache::ReadLevelIndex(LevelIndex& read) {
  RegistryStamps stamps;
  stamps.user = stamps_.user;
  bool stamped = stamped_ || TakeRegistryStamps(stamps, false);
  if (LevelIndex const* seen = stamped ? SeenLevels().Find(secondLevelPath_, stamps) : nullptr) return *seen;
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  if (std::unique_ptr<RegistryKey> level = RegistryKey::OpenRegistryKey(hkcu, secondLevelPath_, KEY_READ)) {
    std::vector<CXString> names;
    level->EnumKeyNames(names);
    for (CXString const& name : names) {
      std::uint32_t first = 0, second = 0;
      if (!SplitEntryName(name, first, second)) continue;
      std::unique_ptr<RegistryKey> entry = RegistryKey::OpenRegistryKey(*level, name, KEY_READ);
      if (entry) read.entries.emplace_back(name, entry->GetStringValue(name, CXString()));
    }
    read.slotFile = GetSlotFilePath();
    read.slotFileOnDisk = tlm::platform::MapPath(std::u16string_view(static_cast<LPCWSTR>(read.slotFile))).string();
  }
  if (!stamped) return read;
  SeenLevels().Keep(secondLevelPath_, stamps, std::move(read));
  return *SeenLevels().Find(secondLevelPath_, stamps);
}

bool DevmodeMergeCache::TryToGetAppIndependentMergedDevmodeFromCache(DWORD size, std::uint32_t hash,
                                                                     ByteBuffer& devmode) {
  devmode.clear();
  if (size == 0) return false;
  try {
    RevertToPrinterSelfWrapper revert;
    revert.RemoveImpersonationToken();
    LevelIndex read;
    LevelIndex const* index = &ReadLevelIndex(read);
    for (auto const& [name, line] : index->entries) {
      std::uint32_t first = 0, second = 0;
      if (!SplitEntryName(name, first, second) || (hash != first && hash != second)) continue;
      bool found = false;
      try {
        // A record read before stands while its file is as it was then.
        FileState state;
        bool settled = false;
        bool known = StateOf(index->slotFileOnDisk, state, settled);
        found = known && ThreadsRecords().Find(index->slotFile, line, size, state, devmode);
        if (!found) {
          found = ReadRecord(index->slotFile, line, size, devmode);
          if (found && known && settled) ThreadsRecords().Keep(index->slotFile, line, state, devmode);
        }
      } catch (TalmoException const& failure) {
        // A missing slot file leaves every index line pointing nowhere.
        if (!lowPermissions_ && !readOnly_ && FailureMentions(failure, "0x2")) Clear();
        devmode.clear();
        return false;
      }
      if (!found) {
        devmode.clear();
        continue;
      }
      if (!readOnly_ && ThreadsPendingHits().Add(secondLevelPath_, name, Now())) ThreadsPendingHits().Write();
      return true;
    }
  } catch (std::exception const& failure) {
    devmode.clear();
    ReportContention(&failure, u"DevmodeMergeCache::TryToGetAppIndependentMergedDevmodeFromCache", __LINE__,
                     kLookupNote);
  }
  return false;
}

void DevmodeMergeCache::WritePendingHits() {
  stamped_ = false;
  ThreadsPendingHits().Write();
}

// Uses of each slot by the entries; false (all zero) when the level cannot be read whole.
bool DevmodeMergeCache::CountSlots(SlotUses& uses, int& entries) {
  uses.fill(0);
  entries = 0;
  try {
    RegistryKey hkcu(HKEY_CURRENT_USER, false);
    std::unique_ptr<RegistryKey> level = RegistryKey::OpenRegistryKey(hkcu, secondLevelPath_, KEY_READ);
    if (!level) return true;
    std::vector<CXString> names;
    level->EnumKeyNames(names);
    if (names.size() > kSlotCount) return false;
    for (CXString const& name : names) {
      std::unique_ptr<RegistryKey> entry = RegistryKey::OpenRegistryKey(*level, name, KEY_READ);
      if (!entry) {
        uses.fill(0);
        return false;
      }
      std::uint32_t slot = 0, hash = 0, time = 0;
      if (ParseIndexLine(entry->GetStringValue(name, CXString()), slot, hash, time) && slot < kSlotCount) ++uses[slot];
    }
    entries = static_cast<int>(names.size());
    return true;
  } catch (ExceptionRegistryRequest const&) {
    uses.fill(0);
    return false;
  }
}

// The slot of entry `name`: its own, else a free one, pruning to make room when the file is full.
bool DevmodeMergeCache::ChooseSlot(CXString const& name, std::uint32_t& slot, int& entries) {
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  std::unique_ptr<RegistryKey> own = RegistryKey::OpenRegistryKey(hkcu, secondLevelPath_ + u"\\" + name, KEY_READ);
  std::uint32_t hash = 0, time = 0;
  if (own && ParseIndexLine(own->GetStringValue(name, CXString()), slot, hash, time) && slot < kSlotCount) return true;
  SlotUses uses{};
  if (!CountSlots(uses, entries)) return false;
  if (entries >= kEntryLimit) {
    PruneCache(kEntryLimit - 2);
    if (!CountSlots(uses, entries) || entries >= kEntryLimit) return false;
  }
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  auto start = static_cast<std::uint32_t>((std::rand() % 32768) / 32768.0 * 19);
  for (std::uint32_t probe = 0; probe < kSlotCount; ++probe) {
    std::uint32_t candidate = (start + probe) % kSlotCount;
    if (uses[candidate] == 0) {
      slot = candidate;
      return true;
    }
  }
  return false;
}

void DevmodeMergeCache::WriteIndexLine(CXString const& name, CXString const& line) {
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  RegistryKey entry = RegistryKey::CreateRegistryKey(hkcu, secondLevelPath_ + u"\\" + name, KEY_WRITE, false);
  entry.SetStringValue(name, line);
}

int DevmodeMergeCache::WriteDevmodeToCache(std::uint32_t before, std::uint32_t after, DEVMODEW const* devmode) {
  if (readOnly_) return 0;
  WritePendingHits();
  if (!devmode) return -1;
  if (entryLimit_ == 0) {
    Clear();
    return 0;
  }
  if (!HasAttributeState(devmode)) return -1;
  int entries = -1;
  try {
    RevertToPrinterSelfWrapper revert;
    revert.RemoveImpersonationToken();
    CXString name = EntryName(before ? before : after, after);
    DeleteConflictingEntries(before ? before : after, after);
    std::uint32_t slot = kNoSlot;
    for (int attempt = 0; attempt < 2 && slot == kNoSlot; ++attempt) {
      std::uint32_t candidate = kNoSlot;
      if (!ChooseSlot(name, candidate, entries)) break;
      WriteIndexLine(name, IndexLine(candidate, 0, 0));
      SlotUses uses{};
      if (!CountSlots(uses, entries) && !CountSlots(uses, entries)) continue;
      // Another writer that claimed the same slot at once sees it twice too; both let go.
      if (uses[candidate] == 1) {
        slot = candidate;
      } else {
        WriteIndexLine(name, IndexLine(kNoSlot, 0, 0));
      }
    }
    std::uint32_t now = Now();
    if (slot != kNoSlot) {
      RegistryKey hkcu(HKEY_CURRENT_USER, false);
      RegistryKey base = RegistryKey::CreateRegistryKey(hkcu, User::GetUserBasePathFromRegistry(true), KEY_WRITE, false);
      base.SetStringValue(u"TPath", User::GetTempFolderPath());
      base.SetStringValue(u"User", User::GetUserNameW());
      DWORD size = FullSizeOf(devmode);
      ByteBuffer record(kRecordHeaderSize + size, 0);
      WriteU32(record.data(), slot);
      WriteU32(record.data() + 8, now);
      std::memcpy(record.data() + kRecordHeaderSize, devmode, size);
      std::uint32_t hash = RecordHash(record);
      WriteU32(record.data() + 4, hash);
      SimpleFile(GetSlotFilePath(), SimpleFile::ENCODING_AS_STORED)
          .WriteToTheFile(kShareReadWrite, slot * (size + kRecordHeaderSize), static_cast<DWORD>(record.size()),
                          record.data(), SimpleFile::KEEP_ATTRIBUTES);
      WriteIndexLine(name, IndexLine(slot, hash, now));
    }
    RegistryKey hkcu(HKEY_CURRENT_USER, false);
    RegistryKey entry = RegistryKey::CreateRegistryKey(hkcu, secondLevelPath_ + u"\\" + name, KEY_READ | KEY_WRITE, false);
    entry.SetStringValue(u"Last", Format("%u", now));
    entry.SetStringValue(u"Created", Format("%u", now));
  } catch (std::exception const& failure) {
    ReportContention(&failure, u"DevmodeMergeCache::WriteDevmodeToCache", __LINE__, kWriteNote);
  }
  return entries;
}

int DevmodeMergeCache::DeleteConflictingEntries(std::uint32_t first, std::uint32_t second) {
  int deleted = 0;
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  std::unique_ptr<RegistryKey> level = RegistryKey::OpenRegistryKey(hkcu, secondLevelPath_, KEY_READ | KEY_WRITE);
  if (!level) return 0;
  std::vector<CXString> names;
  level->EnumKeyNames(names);
  for (CXString const& name : names) {
    std::uint32_t a = 0, b = 0;
    if (SplitEntryName(name, a, b) && a == first && b != second && level->DeleteKeyAndSubkeys(name) == ERROR_SUCCESS)
      ++deleted;
  }
  return deleted;
}

int DevmodeMergeCache::PruneCache(int count) {
  if (readOnly_) return 0;
  WritePendingHits();
  if (count <= 0) {
    Clear();
    return 0;
  }
  try {
    RegistryKey hkcu(HKEY_CURRENT_USER, false);
    std::unique_ptr<RegistryKey> level = RegistryKey::OpenRegistryKey(hkcu, secondLevelPath_, KEY_READ | KEY_WRITE);
    if (!level) return 0;
    std::vector<CXString> names;
    level->EnumKeyNames(names);
    std::uint32_t now = Now();
    struct Kept {
      CXString name;
      std::uint32_t last;
    };
    std::vector<Kept> kept;
    for (CXString const& name : names) {
      std::unique_ptr<RegistryKey> entry = RegistryKey::OpenRegistryKey(*level, name, KEY_READ);
      std::uint32_t last = entry ? DecimalValue(*entry, u"Last") : 0;
      std::uint32_t created = entry ? DecimalValue(*entry, u"Created") : 0;
      if (created > now || now - created > kMaximumAge)
        level->DeleteKeyAndSubkeys(name);
      else
        kept.push_back({name, last});
    }
    while (static_cast<int>(kept.size()) > count) {
      std::size_t oldest = 0;
      for (std::size_t i = 1; i < kept.size(); ++i)
        if (now - kept[i].last > now - kept[oldest].last) oldest = i;
      level->DeleteKeyAndSubkeys(kept[oldest].name);
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    return static_cast<int>(kept.size());
  } catch (std::exception const& failure) {
    ReportContention(&failure, u"DevmodeMergeCache::PruneCache", __LINE__, kPruneNote);
    return 0;
  }
}

bool DevmodeMergeCache::DeleteOwnSlotFile(CXString const& printerKey, CXString const& recordedFolder) {
  return OwnTempCacheFile::Delete(
      recordedFolder, Format("l2c_%x_%x.tmp", Hash32::GetHash32(User::GetUserNameW()), Hash32::GetHash32(printerKey)));
}

void DevmodeMergeCache::Clear() {
  stamped_ = false;
  ThreadsPendingHits().Drop(secondLevelPath_);
  Printer(printer_).ClearDevmodeMergeCache();
}
