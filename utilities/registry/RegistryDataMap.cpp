// RegistryDataMap and its four kinds: writing a bound variable and taking it from a read entry.
#include "RegistryDataMap.h"

#include "TalmoUtilities.h"

namespace {

// The text of a registry type, as the debug string names it.
LPCWSTR TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return u"REG_NONE";
    case REG_SZ: return u"REG_SZ";
    case REG_EXPAND_SZ: return u"REG_EXPAND_SZ";
    case REG_BINARY: return u"REG_BINARY";
    case REG_DWORD: return u"REG_DWORD";
    case REG_DWORD_BIG_ENDIAN: return u"REG_DWORD_BIG_ENDIAN";
    case REG_LINK: return u"REG_LINK";
    case REG_MULTI_SZ: return u"REG_MULTI_SZ";
    case REG_QWORD: return u"REG_QWORD";
    default: return u"<Unknown Type!>";
  }
}

ByteBuffer EntryBytes(value_entW const& entry) {
  if (entry.ve_valuelen == 0 || entry.ve_valueptr == 0) return ByteBuffer();
  return ByteBuffer(reinterpret_cast<unsigned char const*>(entry.ve_valueptr), entry.ve_valuelen);
}

// The long reading of an entry: its first four bytes, zeros after a shorter value.
long LongReading(ByteBuffer bytes) {
  if (bytes.size() < 4) bytes.resize(4, 0);
  return bytes.getAsLongValue();
}

}  // namespace

RegistryDataMap::RegistryDataMap(CXString const& name, value_entW& entry) : m_ValueName(name), m_ValueEntry(entry) {}

RegistryDataMap::~RegistryDataMap() = default;

void RegistryDataMap::Dump() const {}

bool RegistryDataMap::DoesRegistryValueExist(RegistryKey& key) const { return key.DoesValueExist(m_ValueName); }

ByteBuffer RegistryDataMap::GetEntryBytes() const { return EntryBytes(m_ValueEntry); }

CXString RegistryDataMap::GetValueEntryDebugString(value_entW const& entry) {
  ByteBuffer bytes = EntryBytes(entry);
  CXString data;
  switch (entry.ve_type) {
    case REG_SZ: data = bytes.getAsStringValue(); break;
    case REG_BINARY: data = !bytes.empty() && bytes[0] != 0 ? u"true" : u"false"; break;
    case REG_DWORD: data = TalmoUtilities::SafeFormatString(u"%ld", LongReading(bytes)); break;
    default: data = u"<Interpretation not implemented!>"; break;
  }
  CXString name(entry.ve_valuename);
  return TalmoUtilities::SafeFormatString(u"name:%s type:%s len:%ld data:%s", static_cast<LPCWSTR>(name),
                                          TypeName(entry.ve_type), static_cast<long>(entry.ve_valuelen),
                                          static_cast<LPCWSTR>(data));
}

RegistryBoolDataMap::RegistryBoolDataMap(CXString const& name, value_entW& entry, bool& variable)
    : RegistryDataMap(name, entry), m_Variable(variable) {}

void RegistryBoolDataMap::UpdateRegistryFromDataReference(RegistryKey& key) {
  key.SetBooleanValue(GetValueName(), m_Variable);
}

void RegistryBoolDataMap::UpdateDataReferenceFromRegistryValue() {
  ByteBuffer bytes = GetEntryBytes();
  if (GetValueEntry().ve_type != REG_BINARY || bytes.empty()) return;
  m_Variable = bytes[0] != 0;
}

RegistryLongDataMap::RegistryLongDataMap(CXString const& name, value_entW& entry, long& variable)
    : RegistryDataMap(name, entry), m_Variable(variable) {}

void RegistryLongDataMap::UpdateRegistryFromDataReference(RegistryKey& key) {
  key.SetLongValue(GetValueName(), m_Variable);
}

void RegistryLongDataMap::UpdateDataReferenceFromRegistryValue() {
  ByteBuffer bytes = GetEntryBytes();
  if (GetValueEntry().ve_type != REG_DWORD || bytes.empty()) return;
  m_Variable = LongReading(bytes);
}

RegistryStringDataMap::RegistryStringDataMap(CXString const& name, value_entW& entry, CXString& variable)
    : RegistryDataMap(name, entry), m_Variable(variable) {}

void RegistryStringDataMap::UpdateRegistryFromDataReference(RegistryKey& key) {
  key.SetStringValue(GetValueName(), m_Variable);
}

void RegistryStringDataMap::UpdateDataReferenceFromRegistryValue() {
  if (GetValueEntry().ve_type != REG_SZ) return;
  // The text is taken within the entry's length: a value stored without its terminator is not
  // read past its end.
  m_Variable = GetEntryBytes().getAsStringValue();
}

RegistryBytesDataMap::RegistryBytesDataMap(CXString const& name, value_entW& entry, ByteBuffer& variable)
    : RegistryDataMap(name, entry), m_Variable(variable) {}

void RegistryBytesDataMap::UpdateRegistryFromDataReference(RegistryKey& key) {
  key.SetBytesValue(GetValueName(), m_Variable);
}

void RegistryBytesDataMap::UpdateDataReferenceFromRegistryValue() {
  if (GetValueEntry().ve_type != REG_BINARY) return;
  m_Variable = GetEntryBytes();
}
