// RegistryMultiValueOperations: a set of named registry values bound to program variables, to be
// completed with defaults, read in one call and written back.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "RegistryDataMap.h"
#include "RegistryKey.h"

/// Up to kMaximumValues values, each bound through one data map; the maps refer to entries of
/// an array that is reserved once and never grows, so their references stay valid.
class RegistryMultiValueOperations {
 public:
  static constexpr std::size_t kMaximumValues = 100;

  RegistryMultiValueOperations();
  virtual ~RegistryMultiValueOperations();
  RegistryMultiValueOperations(RegistryMultiValueOperations const&) = delete;
  RegistryMultiValueOperations& operator=(RegistryMultiValueOperations const&) = delete;
  /// Does nothing.
  virtual void Dump() const;

  /// Binds `name` to the variable; a null variable registers nothing. A value past the limit
  /// raises ExceptionInvalidArgument and registers nothing.
  void AddBooleanValueToOperateOn(CXString const& name, bool* variable);
  void AddLongValueToOperateOn(CXString const& name, long* variable);
  void AddStringValueToOperateOn(CXString const& name, CXString* variable);
  void AddBytesValueToOperateOn(CXString const& name, ByteBuffer* variable);

  /// Writes the variable's current content for every value the key does not hold yet.
  void EnsureAllValuesExist(RegistryKey& key);
  /// Reads every value in one call into the variables; raises ExceptionRegistryRequest when a
  /// value is missing.
  void ReadAllFromRegistry(RegistryKey& key);
  /// Writes every variable.
  void WriteAllToRegistry(RegistryKey& key);

 private:
  value_entW& AddValueEntry(CXString const& name);
  /// Binds `name` through a new `Map` unless the variable is null.
  template <class Map, class T>
  void AddValueToOperateOn(CXString const& name, T* variable);

  ByteBuffer m_ValueData;
  std::list<CXString> m_ValueNames;
  std::vector<value_entW> m_ValueEntries;
  std::vector<std::unique_ptr<RegistryDataMap>> m_DataMaps;
};
