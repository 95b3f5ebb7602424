// RegistryKey: the owner of one open registry key with typed reads and writes, enumeration,
// copy, delete and rename, and the tests of the per-user hive the calling thread sees.
#pragma once

#include <memory>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/registry.h"
#include "tlmwin/types.h"

/// The value-entry record of RegQueryMultipleValuesW under its structure name.
using value_entW = VALENTW;

/// One open key (or a predefined root). Moved, never copied; closes what it owns.
class RegistryKey {
 public:
  /// Wraps `key`; `owns` makes the destructor close it. For HKEY_CURRENT_USER on an
  /// impersonating thread the impersonated user's hive is opened and used instead.
  RegistryKey(HKEY key, bool owns);
  /// Takes the other's handles; the other keeps its handle value but owns nothing.
  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(RegistryKey const&) = delete;
  RegistryKey& operator=(RegistryKey const&) = delete;
  /// Closes the key when owned and the impersonated user's hive when opened.
  ~RegistryKey();

  /// Creates or opens `subKey`; an empty pointer and "RegCreateKeyEx(%s) failed! %s" in
  /// `error` on failure.
  static std::unique_ptr<RegistryKey> CreateRegistryKey(RegistryKey& parent, CXString const& subKey, REGSAM access,
                                                        CXString& error, bool isVolatile);
  /// Creates or opens `subKey`; raises ExceptionRegistryRequest on failure.
  static RegistryKey CreateRegistryKey(RegistryKey& parent, CXString const& subKey, REGSAM access, bool isVolatile);
  /// Opens `subKey`: an empty pointer when it does not exist; raises ExceptionRegistryRequest
  /// on any other failure.
  static std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryKey& parent, CXString const& subKey, REGSAM access);

  /// The key handle is not null.
  bool IsKeyValid() const;

  /// False only when the query answers ERROR_FILE_NOT_FOUND.
  bool DoesValueExist(LPCWSTR name) const;

  /// Typed reads: the default for a missing value (and, except for strings and bytes, an empty
  /// one); raise ExceptionRegistryRequest on errors other than missing, denied or invalid handle.
  bool GetBooleanValue(LPCWSTR name, bool defaultValue) const;
  long GetLongValue(LPCWSTR name, long defaultValue) const;
  CXString GetStringValue(LPCWSTR name, CXString const& defaultValue) const;
  ByteBuffer GetBytesValue(LPCWSTR name, ByteBuffer const& defaultValue) const;

  /// Typed writes (one-byte REG_BINARY, REG_DWORD, terminated REG_SZ, REG_BINARY); raise
  /// ExceptionRegistryRequest when the write fails.
  void SetBooleanValue(LPCWSTR name, bool value);
  void SetLongValue(LPCWSTR name, long value);
  void SetStringValue(LPCWSTR name, CXString const& value);
  void SetBytesValue(LPCWSTR name, ByteBuffer const& value);

  /// Reads every entry's value into `valueData` (grown when too small); raises
  /// ExceptionRegistryRequest when any value is missing or the read fails.
  void QueryMultipleValues(std::vector<value_entW>& entries, ByteBuffer& valueData) const;

  /// The names of the subkeys or values in enumeration order (cleared first).
  void EnumKeyNames(std::vector<CXString>& names) const;
  void EnumValueNames(std::vector<CXString>& names) const;
  /// The numbers of subkeys and values; 0 for an invalid key.
  int GetCountOfSubKeys() const;
  int GetCountOfValues() const;
  /// Whether the key has at least one subkey.
  bool AnySubKeysExist() const;

  /// The system's results of deleting a value, a leaf subkey, a subkey tree, and of copying
  /// `sourceSubKey` of `sourceRoot` into this key. They never raise.
  LSTATUS DeleteValue(LPCWSTR name);
  LSTATUS DeleteKey(LPCWSTR subKey);
  LSTATUS DeleteKeyAndSubkeys(LPCWSTR subKey);
  LSTATUS CopyKeyAndSubkeysFrom(HKEY sourceRoot, LPCWSTR sourceSubKey);

  /// Moves a value to a new name with its type and data; true when it ends under the new name
  /// only. A failed rename leaves the value under its old name.
  bool RenameValue(LPCWSTR oldName, LPCWSTR newName);

  /// False only when writing below "Software" of the per-user hive is denied.
  static bool DoesThreadHavePermissiontoWriteToHkcu();
  /// True when the driver's per-user key marks the per-user hive as the default user's
  /// ("Hive" = ".default"); false on a registry failure.
  static bool IsHkcuRegistryHiveHkuDotDefault();

 protected:
  /// The handle that every operation uses.
  HKEY GetHkey() const { return m_hKey; }

 private:
  /// Reads the raw bytes of `name`; true when the value is there (also when empty).
  bool GetValue(LPCWSTR name, ByteBuffer& out) const;
  /// Writes `bytes` as `type`; raises ExceptionRegistryRequest when the write fails.
  void SetValue(LPCWSTR name, DWORD type, ByteBuffer const& bytes);
  void Release() noexcept;
  void UnitTest() {}

  HKEY m_hKey;
  bool m_bOwnsHandle;
  HKEY m_hCurrentUser;
};
