// JobListRegistry: the process's one table of per-job data lists, keyed by device context (or
// printer) and instance, so that every channel of the process, in whichever module, finds the same list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "tlmwin/types.h"

/// One numbered item of a job: its id and its bytes.
struct JobDataItem {
  std::int32_t id = 0;
  std::vector<BYTE> bytes;
};

/// The items of one key, one item per id, in the order they were first written.
struct JobDataRecord {
  HANDLE key = nullptr;
  std::vector<JobDataItem> items;
};

/// The records of a list, one per key. Used unlocked by the one thread that prints through the key.
struct JobDataList {
  std::vector<JobDataRecord> records;
};

/// The list's 72-byte description, laid out as the channel's managers read it: hash of bytes 8 to
/// 71, creation time, its local-time text, an entry number, and zeros where no address is kept.
using JobListHeader = std::array<BYTE, 72>;

class JobListRegistry {
 public:
  static constexpr std::size_t kHashOffset = 0;
  static constexpr std::size_t kTimeOffset = 8;
  static constexpr std::size_t kTimeTextOffset = 16;
  static constexpr std::size_t kEntryOffset = 48;

  /// What Attach answers: the list, a copy of its header, and whether this call created it.
  struct Attached {
    JobDataList* list = nullptr;
    JobListHeader header{};
    bool createdHere = false;
  };

  /// The process's registry.
  static JobListRegistry& Instance();

  /// The list of (key, instance), made with a fresh header when there is none.
  Attached Attach(HANDLE key, std::uint32_t instance);
  /// Drops the entry of (key, instance) when it still holds `list`; the next Attach makes a new one.
  void Release(HANDLE key, std::uint32_t instance, JobDataList const* list);
  /// How many entries the process holds.
  std::size_t Size() const;

  /// From now on, the items of `key`'s record are kept as the record leaves its list (the XPS
  /// print path empties a job's data once the job's start has made it), for the job's rendering
  /// side to take with TakeKept.
  void Keep(HANDLE key);
  /// Called as a record leaves its list: its items are kept when its key is, replacing the ones
  /// kept before.
  void NoteRemoved(JobDataRecord const& record);
  /// The items of the key's last record that left its list since Keep (none when none did); the
  /// key is no longer kept.
  std::vector<JobDataItem> TakeKept(HANDLE key);
  /// A copy of the item `id` among the key's kept items, which stay kept; empty when none.
  std::vector<BYTE> KeptItem(HANDLE key, std::int32_t id) const;

 private:
  struct Entry {
    JobListHeader header{};
    std::unique_ptr<JobDataList> list;
  };

  mutable std::mutex lock_;
  std::map<std::pair<std::uintptr_t, std::uint32_t>, Entry> entries_;
  std::uint64_t nextEntry_ = 1;
  std::map<std::uintptr_t, std::vector<JobDataItem>> kept_;
};
