// JobListRegistry: the process-local table of per-job data lists. Nothing of it is named or
// mapped outside the process, so no other process can plant a list or a header in it.
#include "JobListRegistry.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "Hash32.h"
#include "SettableClock.h"

namespace {

// A new header: creation time, its asctime text (line feed and NUL included), the entry number
// where a mapping handle would be, and the hash of bytes 8 to 71 in front.
JobListHeader MakeHeader(std::uint64_t entry) {
  JobListHeader header{};
  std::time_t const now = static_cast<std::time_t>(SettableClock::Now());
  std::uint64_t const seconds = static_cast<std::uint64_t>(now);
  std::memcpy(header.data() + JobListRegistry::kTimeOffset, &seconds, sizeof seconds);
  std::tm local{};
  char text[32] = {};
  if (localtime_r(&now, &local) && asctime_r(&local, text))
    std::memcpy(header.data() + JobListRegistry::kTimeTextOffset, text, std::min<std::size_t>(std::strlen(text) + 1, 26));
  std::memcpy(header.data() + JobListRegistry::kEntryOffset, &entry, sizeof entry);
  std::uint64_t const hash = Hash32::GetHash32(header.data() + 8, static_cast<std::uint32_t>(header.size() - 8));
  std::memcpy(header.data() + JobListRegistry::kHashOffset, &hash, sizeof hash);
  return header;
}

}  // namespace

JobListRegistry& JobListRegistry::Instance() {
  static JobListRegistry* registry = new JobListRegistry;  // lives as long as the process
  return *registry;
}

JobListRegistry::Attached JobListRegistry::Attach(HANDLE key, std::uint32_t instance) {
  std::lock_guard<std::mutex> guard(lock_);
  auto const id = std::make_pair(reinterpret_cast<std::uintptr_t>(key), instance);
  Attached attached;
  auto it = entries_.find(id);
  if (it == entries_.end()) {
    Entry entry;
    entry.header = MakeHeader(nextEntry_++);
    entry.list = std::make_unique<JobDataList>();
    it = entries_.emplace(id, std::move(entry)).first;
    attached.createdHere = true;
  }
  attached.list = it->second.list.get();
  attached.header = it->second.header;
  return attached;
}

void JobListRegistry::Release(HANDLE key, std::uint32_t instance, JobDataList const* list) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = entries_.find(std::make_pair(reinterpret_cast<std::uintptr_t>(key), instance));
  if (it != entries_.end() && it->second.list.get() == list) entries_.erase(it);
}

std::size_t JobListRegistry::Size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return entries_.size();
}

void JobListRegistry::Keep(HANDLE key) {
  std::lock_guard<std::mutex> guard(lock_);
  kept_[reinterpret_cast<std::uintptr_t>(key)].clear();
}

void JobListRegistry::NoteRemoved(JobDataRecord const& record) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = kept_.find(reinterpret_cast<std::uintptr_t>(record.key));
  if (it != kept_.end()) it->second = record.items;
}

std::vector<BYTE> JobListRegistry::KeptItem(HANDLE key, std::int32_t id) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = kept_.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == kept_.end()) return {};
  for (JobDataItem const& item : it->second)
    if (item.id == id) return item.bytes;
  return {};
}

std::vector<JobDataItem> JobListRegistry::TakeKept(HANDLE key) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = kept_.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == kept_.end()) return {};
  std::vector<JobDataItem> items = std::move(it->second);
  kept_.erase(it);
  return items;
}
