// DataCache: results kept as per-user registry values, each entry guarded by a CRC that ties it
// to the driver installation (or a key name) and stamped with the time it was written.
#pragma once

#include <cstdint>

#include "ByteBuffer.h"
#include "CXString.h"
#include "User.h"
#include "tlmwin/types.h"

/// One cache key below "Software\Talmo\PrinterDriver\V5.0\". An entry is the payload (the
/// caller's bytes or their compressed state), its write time (FILETIME) and its CRC seeded with
/// the cache's current CRC. An empty cache key makes every operation do nothing.
class DataCache {
 public:
  /// Bound to an open printer; the current CRC is the installation CRC.
  DataCache(HANDLE printer, std::uint32_t seed, bool compress);
  DataCache(HANDLE printer, CXString const& name, std::uint32_t seed, bool compress);
  DataCache(HANDLE printer, HKEY root, std::uint32_t seed, bool compress);
  DataCache(HANDLE printer, HKEY root, CXString const& name, std::uint32_t seed, bool compress);
  /// Bound to a printer by name, opened for the duration of the constructor.
  DataCache(CXString const& printerName, CXString const& name, std::uint32_t seed, bool compress);
  DataCache(CXString const& printerName, HKEY root, std::uint32_t seed, bool compress);
  DataCache(CXString const& printerName, HKEY root, CXString const& name, std::uint32_t seed, bool compress);
  /// Bound to a plain key name; the current CRC is the CRC of the key name.
  DataCache(CXString const& keyName, std::uint32_t seed, bool compress);
  DataCache(HKEY root, CXString const& keyName, std::uint32_t seed, bool compress);
  virtual ~DataCache();
  /// Does nothing.
  virtual void Dump() const;

  /// The entry's original bytes into `out` (emptied when the entry is short or its CRC differs;
  /// left as it was when there is no entry). `writeTime` (may be null) receives the stored time.
  void GetCachedBytesValue(LPCWSTR name, ByteBuffer& out, FILETIME* writeTime = nullptr);
  /// Typed reads: the default when there is no valid entry.
  bool GetCachedBoolValue(LPCWSTR name, bool defaultValue, FILETIME* writeTime = nullptr);
  long GetCachedLongValue(LPCWSTR name, long defaultValue, FILETIME* writeTime = nullptr);
  CXString GetCachedStringValue(LPCWSTR name, CXString const& defaultValue, FILETIME* writeTime = nullptr);

  /// Stores an entry (compressed when longer than 256 bytes, allowed and smaller); true when it
  /// was written.
  bool SetCachedValue(LPCWSTR name, ByteBuffer const& bytes, bool flag);
  bool SetCachedValue(LPCWSTR name, bool value, bool flag);
  bool SetCachedValue(LPCWSTR name, long value, bool flag);
  bool SetCachedValue(LPCWSTR name, CXString const& value, bool flag);

  /// Deletes the entry and, with `deleteKey`, the cache key when it has no subkeys.
  void DeleteCache(LPCWSTR name, bool deleteKey);
  /// Whether an entry of that name exists (valid or not).
  bool DoesCacheExist(LPCWSTR name);

  /// Recomputes the installation CRC of `printer` from `seed`; raises ExceptionDataCacheFailure
  /// for a null or invalid handle.
  std::uint32_t GenerateNewCRC(HANDLE printer, std::uint32_t seed);
  /// Sets the printer key from the printer's name; an invalid handle changes nothing.
  void SetRegKeyFromPrinterName(HANDLE printer);
  /// Replaces the root of the cache and of its user.
  void SetHKEY(HKEY root);
  std::uint32_t GetCurrentCRC() const { return m_CurrentCRC; }

 private:
  void DataCacheInit(HANDLE printer, CXString const& name, std::uint32_t seed);
  void InitFromPrinterName(CXString const& printerName, CXString const* name, std::uint32_t seed);
  void InitFromKeyName(CXString const& keyName, std::uint32_t seed);
  bool StoreEntry(LPCWSTR name, ByteBuffer payload, bool flag);

  std::uint32_t m_CurrentCRC = 0;
  CXString m_CacheKey;
  User m_User;
  CXString m_PrinterKey;
  HKEY m_hRoot;
  bool m_bCompress;
};
