// ParentLists: the parent lists a translator has passed on its way down, each with its path.
#pragma once

#include <vector>

#include "SettingIdWithContext.h"
#include "SharedPtr.h"

class ListValue;

/// An ordered sequence of (list, path) entries; copies share the paths.
class ParentLists {
 public:
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;

  ParentLists() = default;
  ParentLists(ParentLists const& other) = default;
  ParentLists& operator=(ParentLists const& other) = default;
  ~ParentLists() = default;

  /// Appends an entry.
  void AddParentInformation(ListValue* list, SharedPath const& path) { m_entries.push_back(Entry{list, path}); }
  unsigned int GetCount() const { return static_cast<unsigned int>(m_entries.size()); }
  bool IsEmpty() const { return m_entries.empty(); }
  /// The entry's list, its path shared into `path`; ExceptionIndexOutOfBounds past the end
  /// (then `path` keeps what it held).
  ListValue* GetParentInformationByIndex(unsigned int index, SharedPath& path) const;

 private:
  struct Entry {
    ListValue* m_pList;
    SharedPath m_path;
  };
  std::vector<Entry> m_entries;
};
