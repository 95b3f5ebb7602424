// CSimpleOIDList: records of one request, owned or the caller's.
#include "CSimpleOIDList.h"

#include <cstring>
#include <new>

CSimpleOIDList::CSimpleOIDList(int ownsRecords) : m_ownsRecords(ownsRecords) {}

CSimpleOIDList::~CSimpleOIDList() { RemoveAll(); }

void CSimpleOIDList::AddItem(SimpleOID* record) {
  if (!record) return;
  m_items.AddItem(m_ownsRecords ? new SimpleOID(*record) : record);
}

SimpleOID* CSimpleOIDList::AddOID(WCHAR const* oid) {
  auto* record = new (std::nothrow) SimpleOID{};
  if (!record) return nullptr;
  if (oid)
    for (int i = 0; i < 511 && oid[i]; ++i) record->szOID[i] = oid[i];
  m_items.AddItem(record);
  if (!m_ownsRecords) m_made.push_back(record);  // records made here belong to the list either way
  return record;
}

int CSimpleOIDList::InsertItem(SimpleOID* record, int position) {
  if (!record || position < 0 || position > GetSize()) return -1;
  m_items.InsertAt(position, m_ownsRecords ? new SimpleOID(*record) : record);
  return position;
}

SimpleOID* CSimpleOIDList::GetItem(int index) const {
  return index >= 0 && index < GetSize() ? m_items[index] : nullptr;
}

bool CSimpleOIDList::Owns(SimpleOID* record) const {
  if (m_ownsRecords) return true;
  for (SimpleOID* made : m_made)
    if (made == record) return true;
  return false;
}

void CSimpleOIDList::Forget(SimpleOID* record) {
  for (auto it = m_made.begin(); it != m_made.end(); ++it)
    if (*it == record) {
      m_made.erase(it);
      return;
    }
}

int CSimpleOIDList::RemoveItem(int index) {
  if (index < 0 || index >= GetSize()) return -1;
  SimpleOID* record = m_items[index];
  m_items.RemoveAt(index);
  if (Owns(record)) {
    Forget(record);
    delete record;
  }
  return index;
}

void CSimpleOIDList::RemoveAll() {
  for (int i = 0; i < GetSize(); ++i)
    if (Owns(m_items[i])) delete m_items[i];
  m_made.clear();
  m_items.Clear();
}
