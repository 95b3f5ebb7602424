// MemoEntries: the entries a process-wide memo keeps, under one lock, at most a given number of
// them: a new entry takes the place of the one it answers for as well, and beyond the bound the
// oldest goes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

template <class Entry, std::size_t Max>
class MemoEntries {
 public:
  /// A copy of the first entry `matches` takes, if any.
  template <class Matches>
  std::optional<Entry> Find(Matches matches) {
    std::lock_guard<std::mutex> held(m_lock);
    auto const at = std::find_if(m_entries.begin(), m_entries.end(), matches);
    if (at == m_entries.end()) return std::nullopt;
    return *at;
  }
  /// Keeps `entry` in place of every entry `same` takes.
  template <class Same>
  void Keep(Entry entry, Same same) {
    std::lock_guard<std::mutex> held(m_lock);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), same), m_entries.end());
    if (m_entries.size() >= Max) m_entries.erase(m_entries.begin());
    m_entries.push_back(std::move(entry));
  }
  void Clear() {
    std::lock_guard<std::mutex> held(m_lock);
    m_entries.clear();
  }

 private:
  std::mutex m_lock;
  std::vector<Entry> m_entries;
};
