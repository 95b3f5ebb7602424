// CabFileObjectManager: the process-wide table in which the cabinet callbacks find the file
// object behind a name or a handle, and CabFileAgent, a possibly owning pointer to one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CXString.h"
#include "CabAbstractFile.h"
#include "CriticalResource.h"

/// A file object and whether destroying the agent deletes it.
class CabFileAgent {
 public:
  CabFileAgent(CabAbstractFile* file, bool owned) : m_file(file), m_owned(owned) {}
  ~CabFileAgent() {
    if (m_owned) delete m_file;
  }
  CabFileAgent(CabFileAgent&& other) noexcept : m_file(other.m_file), m_owned(other.m_owned) { other.m_owned = false; }
  CabFileAgent(CabFileAgent const&) = delete;
  CabFileAgent& operator=(CabFileAgent const&) = delete;
  CabFileAgent& operator=(CabFileAgent&&) = delete;

  CabAbstractFile* Get() const { return m_file; }
  CabAbstractFile* operator->() const { return m_file; }
  bool IsOwned() const { return m_owned; }

 private:
  CabAbstractFile* m_file;
  bool m_owned;
};

/// A view of the shared table; the last instance to go deletes the owned objects.
class CabFileObjectManager {
 public:
  struct CabFileObjectInfoStruct {
    CabAbstractFile* file;
    bool owned;
  };
  using Collection = std::vector<CabFileObjectInfoStruct>;

  CabFileObjectManager();
  ~CabFileObjectManager();
  CabFileObjectManager(CabFileObjectManager const&) = delete;
  CabFileObjectManager& operator=(CabFileObjectManager const&) = delete;

  /// Adds a file object the caller keeps.
  void AddCabAbstractFile(CabAbstractFile& file);
  /// Adds a file object the table owns.
  void AddCabAbstractFile(std::unique_ptr<CabAbstractFile> file);
  /// The entry named exactly `name`, or a new owned disk file of that name.
  CabFileAgent GetCabAbstractFile(char const* name, CXString* location);
  /// The first entry registering `handle`, or a new owned disk file over it.
  CabFileAgent GetCabAbstractFile(std::int64_t const& handle, CXString* location);
  /// Removes the entry of that name, deleting an owned object.
  void ReleaseCabAbstractFile(char const* name);
  CabAbstractFile* FindCabAbstractFile(char const* name) const;
  CabAbstractFile* FindCabAbstractFile(std::int64_t handle) const;
  /// By the other object's name when it has one, else by a handle both register.
  CabAbstractFile* FindCabAbstractFile(CabAbstractFile const& file) const;
  Collection::iterator FindCabAbstractFileIterator(char const* name) const;
  /// Dumps every object.
  void Dump() const;

  /// The number of entries now in the table.
  static std::size_t GetNumberOfEntries();

 private:
  static Collection m_cCabFileObjectInfoCollection;
  static unsigned int m_uiNumberOfInstancesOfTheManager;
  static CriticalResource m_scCabFileObjectManagerResource;
};
