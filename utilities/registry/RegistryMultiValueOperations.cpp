// RegistryMultiValueOperations: registering bound values and completing, reading and writing them.
#include "RegistryMultiValueOperations.h"

#include "ExceptionClasses.h"
#include "TalmoThrow.h"

RegistryMultiValueOperations::RegistryMultiValueOperations() { m_ValueEntries.reserve(kMaximumValues); }

RegistryMultiValueOperations::~RegistryMultiValueOperations() = default;

void RegistryMultiValueOperations::Dump() const {}

value_entW& RegistryMultiValueOperations::AddValueEntry(CXString const& name) {
  // The maps refer into the reserved array: growing it would leave those references dangling.
  if (m_ValueEntries.size() >= kMaximumValues)
    TLM_THROW_EXCEPTION(ExceptionInvalidArgument, u"RegistryMultiValueOperations::AddValueEntry", u"");
  m_ValueNames.push_back(name);
  value_entW entry{};
  entry.ve_valuename = const_cast<LPWSTR>(static_cast<LPCWSTR>(m_ValueNames.back()));
  m_ValueEntries.push_back(entry);
  return m_ValueEntries.back();
}

template <class Map, class T>
void RegistryMultiValueOperations::AddValueToOperateOn(CXString const& name, T* variable) {
  if (!variable) return;
  value_entW& entry = AddValueEntry(name);
  m_DataMaps.push_back(std::make_unique<Map>(name, entry, *variable));
}

void RegistryMultiValueOperations::AddBooleanValueToOperateOn(CXString const& name, bool* variable) {
  AddValueToOperateOn<RegistryBoolDataMap>(name, variable);
}

void RegistryMultiValueOperations::AddLongValueToOperateOn(CXString const& name, long* variable) {
  AddValueToOperateOn<RegistryLongDataMap>(name, variable);
}

void RegistryMultiValueOperations::AddStringValueToOperateOn(CXString const& name, CXString* variable) {
  AddValueToOperateOn<RegistryStringDataMap>(name, variable);
}

void RegistryMultiValueOperations::AddBytesValueToOperateOn(CXString const& name, ByteBuffer* variable) {
  AddValueToOperateOn<RegistryBytesDataMap>(name, variable);
}

void RegistryMultiValueOperations::EnsureAllValuesExist(RegistryKey& key) {
  for (auto& map : m_DataMaps)
    if (!map->DoesRegistryValueExist(key)) map->UpdateRegistryFromDataReference(key);
}

void RegistryMultiValueOperations::ReadAllFromRegistry(RegistryKey& key) {
  if (m_DataMaps.empty()) return;
  key.QueryMultipleValues(m_ValueEntries, m_ValueData);
  for (auto& map : m_DataMaps) map->UpdateDataReferenceFromRegistryValue();
}

void RegistryMultiValueOperations::WriteAllToRegistry(RegistryKey& key) {
  for (auto& map : m_DataMaps) map->UpdateRegistryFromDataReference(key);
}
