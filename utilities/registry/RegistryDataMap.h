// RegistryDataMap and its four kinds: the binding of one named registry value to a program
// variable of type bool, long, CXString or ByteBuffer.
#pragma once

#include "ByteBuffer.h"
#include "CXString.h"
#include "RegistryKey.h"

/// One named value of a multi-value set and the entry the set reads it into. The map neither
/// owns the entry nor the variable; both outlive it.
class RegistryDataMap {
 public:
  RegistryDataMap(CXString const& name, value_entW& entry);
  virtual ~RegistryDataMap();
  RegistryDataMap(RegistryDataMap const&) = delete;
  RegistryDataMap& operator=(RegistryDataMap const&) = delete;

  /// Writes the variable under the map's name.
  virtual void UpdateRegistryFromDataReference(RegistryKey& key) = 0;
  /// Copies the entry's data into the variable when the entry has the map's own type.
  virtual void UpdateDataReferenceFromRegistryValue() = 0;
  /// Does nothing.
  virtual void Dump() const;

  /// Whether the key holds the map's value.
  bool DoesRegistryValueExist(RegistryKey& key) const;

  /// "name:%s type:%s len:%ld data:%s" for one entry.
  static CXString GetValueEntryDebugString(value_entW const& entry);

 protected:
  CXString GetValueName() const { return m_ValueName; }
  value_entW& GetValueEntry() const { return m_ValueEntry; }
  /// The entry's bytes (none when it has no data).
  ByteBuffer GetEntryBytes() const;

 private:
  CXString m_ValueName;
  value_entW& m_ValueEntry;
};

/// A Boolean stored as one REG_BINARY byte.
class RegistryBoolDataMap : public RegistryDataMap {
 public:
  RegistryBoolDataMap(CXString const& name, value_entW& entry, bool& variable);
  void UpdateRegistryFromDataReference(RegistryKey& key) override;
  void UpdateDataReferenceFromRegistryValue() override;

 private:
  bool& m_Variable;
};

/// A long stored as REG_DWORD.
class RegistryLongDataMap : public RegistryDataMap {
 public:
  RegistryLongDataMap(CXString const& name, value_entW& entry, long& variable);
  void UpdateRegistryFromDataReference(RegistryKey& key) override;
  void UpdateDataReferenceFromRegistryValue() override;

 private:
  long& m_Variable;
};

/// A text stored as REG_SZ.
class RegistryStringDataMap : public RegistryDataMap {
 public:
  RegistryStringDataMap(CXString const& name, value_entW& entry, CXString& variable);
  void UpdateRegistryFromDataReference(RegistryKey& key) override;
  void UpdateDataReferenceFromRegistryValue() override;

 private:
  CXString& m_Variable;
};

/// Raw bytes stored as REG_BINARY.
class RegistryBytesDataMap : public RegistryDataMap {
 public:
  RegistryBytesDataMap(CXString const& name, value_entW& entry, ByteBuffer& variable);
  void UpdateRegistryFromDataReference(RegistryKey& key) override;
  void UpdateDataReferenceFromRegistryValue() override;

 private:
  ByteBuffer& m_Variable;
};
