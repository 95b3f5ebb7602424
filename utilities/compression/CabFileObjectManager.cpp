// CabFileObjectManager: lookups, additions and removals in the shared table of cabinet file objects.
#include "CabFileObjectManager.h"

#include "CabFile.h"

CabFileObjectManager::Collection CabFileObjectManager::m_cCabFileObjectInfoCollection;
unsigned int CabFileObjectManager::m_uiNumberOfInstancesOfTheManager = 0;
CriticalResource CabFileObjectManager::m_scCabFileObjectManagerResource(u"CabFileObjectManager");

CabFileObjectManager::CabFileObjectManager() {
  OwnedCriticalResource lock(m_scCabFileObjectManagerResource, "CabFileObjectManager");
  ++m_uiNumberOfInstancesOfTheManager;
}

CabFileObjectManager::~CabFileObjectManager() {
  OwnedCriticalResource lock(m_scCabFileObjectManagerResource, "~CabFileObjectManager");
  if (m_uiNumberOfInstancesOfTheManager == 1) {
    for (CabFileObjectInfoStruct const& entry : m_cCabFileObjectInfoCollection) {
      if (entry.owned) delete entry.file;
    }
    m_cCabFileObjectInfoCollection.clear();
  }
  --m_uiNumberOfInstancesOfTheManager;
}

void CabFileObjectManager::AddCabAbstractFile(CabAbstractFile& file) {
  OwnedCriticalResource lock(m_scCabFileObjectManagerResource, "AddCabAbstractFile");
  m_cCabFileObjectInfoCollection.push_back({&file, false});
}

void CabFileObjectManager::AddCabAbstractFile(std::unique_ptr<CabAbstractFile> file) {
  if (!file) return;
  OwnedCriticalResource lock(m_scCabFileObjectManagerResource, "AddCabAbstractFile");
  m_cCabFileObjectInfoCollection.reserve(m_cCabFileObjectInfoCollection.size() + 1);
  m_cCabFileObjectInfoCollection.push_back({file.release(), true});
}

CabFileAgent CabFileObjectManager::GetCabAbstractFile(char const* name, CXString* location) {
  if (CabAbstractFile* file = FindCabAbstractFile(name)) return CabFileAgent(file, false);
  return CabFileAgent(new CabFile(name, location, false), true);
}

CabFileAgent CabFileObjectManager::GetCabAbstractFile(std::int64_t const& handle, CXString* location) {
  if (CabAbstractFile* file = FindCabAbstractFile(handle)) return CabFileAgent(file, false);
  return CabFileAgent(new CabFile(handle, location, false), true);
}

void CabFileObjectManager::ReleaseCabAbstractFile(char const* name) {
  auto entry = FindCabAbstractFileIterator(name);
  if (entry == m_cCabFileObjectInfoCollection.end()) return;
  CabFileObjectInfoStruct removed = *entry;
  m_cCabFileObjectInfoCollection.erase(entry);
  if (removed.owned) delete removed.file;
}

CabFileObjectManager::Collection::iterator CabFileObjectManager::FindCabAbstractFileIterator(char const* name) const {
  auto& table = m_cCabFileObjectInfoCollection;
  if (!name) return table.end();
  CXString wanted(name);
  for (auto entry = table.begin(); entry != table.end(); ++entry) {
    if (entry->file->GetPathAndFileName() == wanted) return entry;
  }
  return table.end();
}

CabAbstractFile* CabFileObjectManager::FindCabAbstractFile(char const* name) const {
  auto entry = FindCabAbstractFileIterator(name);
  return entry == m_cCabFileObjectInfoCollection.end() ? nullptr : entry->file;
}

CabAbstractFile* CabFileObjectManager::FindCabAbstractFile(std::int64_t handle) const {
  for (CabFileObjectInfoStruct const& entry : m_cCabFileObjectInfoCollection) {
    if (entry.file->IsOpenFileInstance(handle)) return entry.file;
  }
  return nullptr;
}

CabAbstractFile* CabFileObjectManager::FindCabAbstractFile(CabAbstractFile const& file) const {
  CXString name = file.GetPathAndFileName();
  for (CabFileObjectInfoStruct const& entry : m_cCabFileObjectInfoCollection) {
    if (!name.IsEmpty() ? entry.file->GetPathAndFileName() == name : entry.file->ContainsMatchingFileHandle(file)) {
      return entry.file;
    }
  }
  return nullptr;
}

void CabFileObjectManager::Dump() const {
  for (CabFileObjectInfoStruct const& entry : m_cCabFileObjectInfoCollection) entry.file->Dump();
}

std::size_t CabFileObjectManager::GetNumberOfEntries() { return m_cCabFileObjectInfoCollection.size(); }
