// CSimpleOIDList: the list of SimpleOID records of one SNMP request.
#pragma once

#include <vector>

#include "CTalmoVector.h"
#include "SimpleOID.h"

/// A list of records; an owning list copies what it is given and deletes its records.
class CSimpleOIDList {
 public:
  explicit CSimpleOIDList(int ownsRecords);
  virtual ~CSimpleOIDList();
  CSimpleOIDList(CSimpleOIDList const&) = delete;
  CSimpleOIDList& operator=(CSimpleOIDList const&) = delete;

  int GetSize() const { return m_items.GetSize(); }
  /// Appends the record, or a copy of it for an owning list.
  void AddItem(SimpleOID* record);
  /// A zeroed record holding `oid` (cut to 511 characters), appended and owned by the list.
  SimpleOID* AddOID(WCHAR const* oid);
  /// Inserts before `position` (at most the size); the position, or -1 when out of range.
  int InsertItem(SimpleOID* record, int position);
  SimpleOID* GetItem(int index) const;
  SimpleOID* operator[](int index) const { return GetItem(index); }
  /// Deletes the record at `index`; the index, or -1 when it is not below the size.
  int RemoveItem(int index);
  /// Deletes every record (an owning list) and empties the list.
  void RemoveAll();
  bool OwnsRecords() const { return m_ownsRecords != 0; }

 private:
  /// Whether the list deletes this record: all of an owning list, those AddOID made otherwise.
  bool Owns(SimpleOID* record) const;
  void Forget(SimpleOID* record);

  CTalmoVector<SimpleOID*> m_items;
  int m_ownsRecords;
  std::vector<SimpleOID*> m_made;  ///< records AddOID made in a list that does not own the others
};
