// DevmodeMergeCache: the second DEVMODE cache level, from the settings hashes before and after a
// merge to the application-independent merged DEVMODE, kept as records of a slot file in the
// user's temporary folder and indexed from the registry.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "DevmodeCacheSupport.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

/// Made on the stack of one operation; holds no open key. Its constructor checks the device
/// settings and the driver's install time and clears both levels when either changed. What a
/// thread read of the registry for it (permissions, the check, the level's entries) is read
/// again only once the hives changed; hits are written into their entries in batches, before the
/// thread changes a level itself and when the thread ends.
class DevmodeMergeCache {
 public:
  static constexpr int kEntryLimit = 20;
  static constexpr std::uint32_t kSlotCount = 20;
  static constexpr std::uint32_t kMaximumAge = 604800;  ///< seconds: 7 days
  static constexpr std::uint32_t kNoSlot = 4294967295u;
  static constexpr DWORD kRecordHeaderSize = 12;

  /// Seconds since 1970; tests give a clock of their own.
  using Clock = std::function<std::uint32_t()>;

  explicit DevmodeMergeCache(HANDLE printer, Clock clock = Clock());

  /// The merged DEVMODE of `size` bytes stored under a name one of whose halves is `hash`.
  bool TryToGetAppIndependentMergedDevmodeFromCache(DWORD size, std::uint32_t hash, ByteBuffer& devmode);
  /// Stores `devmode` under (before, after): the slot count, 0 when nothing may be written, -1 when
  /// nothing was written.
  int WriteDevmodeToCache(std::uint32_t before, std::uint32_t after, DEVMODEW const* devmode);
  /// Deletes the entries whose first half is `first` and whose second half is not `second`.
  int DeleteConflictingEntries(std::uint32_t first, std::uint32_t second);
  /// Removes aged entries, then the least recently used down to `count`; answers how many stay.
  int PruneCache(int count);
  /// Clears this level and the first.
  void Clear();

  bool IsDriverInstallTimeChanged() const { return installTimeChanged_; }
  bool IsReadOnly() const { return readOnly_; }
  /// The slot file of this user and printer.
  CXString GetSlotFilePath() const;
  CXString const& GetMergedDmsPath() const { return mergedDmsPath_; }
  CXString const& GetSecondLevelPath() const { return secondLevelPath_; }

  /// Deletes this user's slot file of the printer key `printerKey`, only when `recordedFolder` (a
  /// recorded temporary folder) is the acting user's own temporary folder and the file is a plain
  /// file there; never in the spooler, which acts for no user. True when a file was deleted.
  static bool DeleteOwnSlotFile(CXString const& printerKey, CXString const& recordedFolder);

  /// The record hash of a slot record (its hash field counted as 0).
  static std::uint32_t RecordHash(ByteBuffer const& record);
  /// The index line "I%03u_C%08x_T%08x".
  static CXString IndexLine(std::uint32_t slot, std::uint32_t hash, std::uint32_t time);
  /// Parses an index line written by IndexLine; false for anything else.
  static bool ParseIndexLine(CXString const& line, std::uint32_t& slot, std::uint32_t& hash, std::uint32_t& time);

  /// A level as a lookup reads it: each entry's name and index line, and the slot file they point
  /// into (its Windows path, and its Linux path to ask the file's state from). A thread keeps it
  /// between objects while the user's hive is unchanged.
  struct LevelIndex {
    std::vector<std::pair<CXString, CXString>> entries;
    CXString slotFile;
    std::string slotFileOnDisk;
  };

 private:
  using SlotUses = std::array<int, kSlotCount>;

  void CheckValidity();
  /// The level's index as this thread read it under the user's stamp, else `read` filled now.
  LevelIndex const& ReadLevelIndex(LevelIndex& read);
  void WritePendingHits();
  std::uint32_t Now() const;
  bool CountSlots(SlotUses& uses, int& entries);
  bool ChooseSlot(CXString const& name, std::uint32_t& slot, int& entries);
  void WriteIndexLine(CXString const& name, CXString const& line);
  bool ReadRecord(CXString const& file, CXString const& line, DWORD size, ByteBuffer& devmode);

  HANDLE printer_;
  CXString printerName_;
  CXString mergedDmsPath_;
  CXString secondLevelPath_;
  Clock clock_;
  bool installTimeChanged_ = false;
  bool readOnly_ = false;
  bool lowPermissions_ = false;
  int entryLimit_ = kEntryLimit;
  /// Stamps taken by the constructor before it read anything, while this object changed nothing.
  DevmodeCacheSupport::RegistryStamps stamps_;
  bool stamped_ = false;
};
