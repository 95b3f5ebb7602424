// Devmode1stLevelCache: the per-user cache from the hash of a caller's whole input DEVMODE to the
// merged DEVMODE answered for it, kept in the registry and mirrored in the process's memory.
#pragma once

#include <cstdint>
#include <optional>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

/// Made on the stack of one operation; holds no open key.
class Devmode1stLevelCache {
 public:
  static constexpr int kEntryLimit = 2;

  explicit Devmode1stLevelCache(HANDLE printer);

  /// The merged DEVMODE stored for `hash`, made for the calling application; empty on a miss.
  void TryToGetMergedDevmodeFrom1stLevelCache(std::uint32_t hash, ByteBuffer& devmode);
  /// Stores `devmode` for `hash` (only a DEVMODE whose private part holds settings).
  void WriteDevmodeToCache(std::uint32_t hash, DEVMODEW const* devmode);
  /// Leaves at most `count` registry entries, the least hit leaving first; answers how many stay.
  int PruneCache(int count);
  /// Empties this printer's store in memory and its registry level.
  void Clear();

  CXString const& GetMergedDmsPath() const { return mergedDmsPath_; }
  CXString const& GetFirstLevelPath() const { return firstLevelPath_; }

 private:
  /// Whether the registry level may be read and written; the thread's permissions are asked on the
  /// first need only, so a lookup answered from memory asks nothing of the registry for them.
  bool RegistryUsable() const;
  std::uint32_t ReadLastTimeCleared(bool create) const;
  /// The tick of the last clearing, read again only once the user's hive has changed.
  std::uint32_t LastTimeClearedSeen() const;

  HANDLE printer_;
  CXString mergedDmsPath_;
  CXString firstLevelPath_;
  bool protectedMode_ = false;
  mutable std::optional<bool> lowPermissions_;
  int entryLimit_ = kEntryLimit;
};
