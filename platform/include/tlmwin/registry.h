// The registry interface of Win32: keys, values, predefined roots, and the shell's recursive helpers.
#pragma once

#include "tlmwin/access.h"
#include "tlmwin/types.h"

// Predefined keys, as sign-extended handle values.
#define TLM_PREDEFINED_HKEY(v) (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(v)))))
#define HKEY_CLASSES_ROOT TLM_PREDEFINED_HKEY(0x80000000)
#define HKEY_CURRENT_USER TLM_PREDEFINED_HKEY(0x80000001)
#define HKEY_LOCAL_MACHINE TLM_PREDEFINED_HKEY(0x80000002)
#define HKEY_USERS TLM_PREDEFINED_HKEY(0x80000003)
#define HKEY_CURRENT_CONFIG TLM_PREDEFINED_HKEY(0x80000005)

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_RESOURCE_LIST 8u
#define REG_FULL_RESOURCE_DESCRIPTOR 9u
#define REG_RESOURCE_REQUIREMENTS_LIST 10u
#define REG_QWORD 11u
#define REG_QWORD_LITTLE_ENDIAN 11u

// Options of RegCreateKeyExW / RegOpenKeyExW.
#define REG_OPTION_RESERVED 0x00000000u
#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_OPTION_CREATE_LINK 0x00000002u
#define REG_OPTION_BACKUP_RESTORE 0x00000004u
#define REG_OPTION_OPEN_LINK 0x00000008u

// Dispositions of RegCreateKeyExW.
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

// Access rights of keys.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_WOW64_RES 0x0300u
#define KEY_READ ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & ~SYNCHRONIZE)
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & ~SYNCHRONIZE)
#define KEY_EXECUTE (KEY_READ & ~SYNCHRONIZE)
#define KEY_ALL_ACCESS                                                                                   \
  ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | \
    KEY_NOTIFY | KEY_CREATE_LINK) &                                                                      \
   ~SYNCHRONIZE)

// Flags of RegGetValueW.
#define RRF_RT_REG_NONE 0x00000001u
#define RRF_RT_REG_SZ 0x00000002u
#define RRF_RT_REG_EXPAND_SZ 0x00000004u
#define RRF_RT_REG_BINARY 0x00000008u
#define RRF_RT_REG_DWORD 0x00000010u
#define RRF_RT_REG_MULTI_SZ 0x00000020u
#define RRF_RT_REG_QWORD 0x00000040u
#define RRF_RT_DWORD (RRF_RT_REG_BINARY | RRF_RT_REG_DWORD)
#define RRF_RT_QWORD (RRF_RT_REG_BINARY | RRF_RT_REG_QWORD)
#define RRF_RT_ANY 0x0000FFFFu
#define RRF_SUBKEY_WOW6464KEY 0x00010000u
#define RRF_SUBKEY_WOW6432KEY 0x00020000u
#define RRF_WOW64_MASK 0x00030000u
#define RRF_NOEXPAND 0x10000000u
#define RRF_ZEROONFAILURE 0x20000000u

// Error codes of this area that the common list does not carry.
#ifndef ERROR_TRANSFER_TOO_LONG
#define ERROR_TRANSFER_TOO_LONG 222L
#endif
#ifndef ERROR_DATATYPE_MISMATCH
#define ERROR_DATATYPE_MISMATCH 1629L
#endif
#ifndef ERROR_UNSUPPORTED_TYPE
#define ERROR_UNSUPPORTED_TYPE 1630L
#endif

/// One entry of RegQueryMultipleValuesW: the name in, the length, place and type of the data out.
struct VALENTW {
  LPWSTR ve_valuename;
  DWORD ve_valuelen;
  DWORD_PTR ve_valueptr;
  DWORD ve_type;
};
using PVALENTW = VALENTW*;

TLM_API LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                                REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                LPDWORD lpdwDisposition);
TLM_API LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
TLM_API LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
TLM_API LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
TLM_API LSTATUS RegOpenCurrentUser(REGSAM samDesired, PHKEY phkResult);
TLM_API LSTATUS RegCloseKey(HKEY hKey);
TLM_API LSTATUS RegFlushKey(HKEY hKey);

TLM_API LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                 LPDWORD lpcbData);
TLM_API LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType,
                             PVOID pvData, LPDWORD pcbData);
TLM_API LSTATUS RegQueryMultipleValuesW(HKEY hKey, PVALENTW val_list, DWORD num_vals, LPWSTR lpValueBuf,
                                        LPDWORD ldwTotsize);
TLM_API LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                               DWORD cbData);
TLM_API LSTATUS RegSetKeyValueW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValueName, DWORD dwType, LPCVOID lpData,
                                DWORD cbData);
TLM_API LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);

TLM_API LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
TLM_API LSTATUS RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, DWORD Reserved);
TLM_API LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

TLM_API LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                              LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
TLM_API LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName);
TLM_API LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                              LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
TLM_API LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                 LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                 LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                 LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime);

TLM_API LSTATUS SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey);
TLM_API LSTATUS SHCopyKeyW(HKEY hkeySrc, LPCWSTR pszSrcSubKey, HKEY hkeyDest, DWORD fReserved);
TLM_API LSTATUS SHGetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, DWORD* pdwType, void* pvData,
                            DWORD* pcbData);
TLM_API LSTATUS SHSetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, DWORD dwType, LPCVOID pvData,
                            DWORD cbData);

namespace tlm::platform {

namespace registry {
class RegistryBatch;
}

/// One write transaction of the calling thread on the registry database that holds `key` and
/// its subkey `subKey`: the machine's (HKEY_LOCAL_MACHINE, HKEY_USERS\.DEFAULT) or a user's hive
/// (HKEY_CURRENT_USER). While it lives, every registry call of the thread on that database
/// belongs to it; `Commit` makes them visible at once, and ending the scope without it (or the
/// process dying) leaves nothing of them. Other processes' writes to that database wait
/// meanwhile. One opened while another is open on the same database joins it: only the outer
/// one commits. Transactions on two databases commit one after the other.
class RegistryTransaction {
 public:
  explicit RegistryTransaction(HKEY key, LPCWSTR subKey = nullptr);
  ~RegistryTransaction();
  RegistryTransaction(const RegistryTransaction&) = delete;
  RegistryTransaction& operator=(const RegistryTransaction&) = delete;

  /// ERROR_SUCCESS when the transaction is open, else why it could not be begun.
  LSTATUS Status() const;
  /// Commits (for the outer one); answers ERROR_SUCCESS or why the changes were not kept.
  LSTATUS Commit();

 private:
  registry::RegistryBatch* batch_;  // owned; a plain pointer keeps <memory> out of this header
};

/// A stamp of one registry database as the calling thread's connection sees it. Two stamps taken
/// on one thread are equal only when no process (this one included) changed anything in that
/// database between them; a change may also move a stamp when nothing a reader sees changed
/// (a write that was rolled back), never the other way round. Stamps of different threads, of
/// different databases or of a connection opened anew (another system root) never compare equal.
struct RegistryChangeStamp {
  std::uint64_t connection = 0;  ///< the thread's connection, never reused in the process
  std::int64_t others = 0;       ///< what SQLite counts of other connections' commits
  std::int64_t own = 0;          ///< rows the connection itself changed
  friend bool operator==(const RegistryChangeStamp&, const RegistryChangeStamp&) = default;
};

/// The change stamp of the database that keeps the keys of the predefined root `root`: the acting
/// user's hive for HKEY_CURRENT_USER (made on first use, as that root's calls make it), the
/// machine's database for HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT and HKEY_CURRENT_CONFIG. Costs one
/// read transaction that reads no row, less than any read of a value, so a caller that keeps what it
/// read of a hive may ask whether it must read again. Answers ERROR_SUCCESS, ERROR_INVALID_HANDLE
/// for any other key, or the registry's error code.
LSTATUS RegistryGetChangeStamp(HKEY root, RegistryChangeStamp* stamp);

/// Ends the emulated machine's boot: every volatile key of the current system root vanishes,
/// as after a restart. Answers ERROR_SUCCESS or the registry's error code.
LSTATUS RegistrySimulateReboot();

}  // namespace tlm::platform
