// The Win32 registry functions on values: query, get (typed), query several, set, delete, enumerate.
#include <cstring>

#include "registry/ApiGuard.h"
#include "registry/KeyHandle.h"
#include "registry/KeyPath.h"
#include "registry/Transaction.h"
#include "tlmwin/registry.h"

using namespace tlm::platform::registry;

namespace {

// RegQueryMultipleValuesW answers at most this much data at once.
constexpr std::uint64_t kMaxMultipleValuesData = 1024 * 1024;

// Hands data out by the registry's size protocol: no size pointer asks for the type alone, no
// buffer asks for the size, a short buffer answers ERROR_MORE_DATA with the size needed.
LSTATUS CopyData(DWORD type, const std::vector<BYTE>& data, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpType) *lpType = type;
  if (!lpcbData) return ERROR_SUCCESS;
  auto size = static_cast<DWORD>(data.size());
  if (!lpData) {
    *lpcbData = size;
    return ERROR_SUCCESS;
  }
  if (*lpcbData < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  if (size) std::memcpy(lpData, data.data(), size);
  *lpcbData = size;
  return ERROR_SUCCESS;
}

// The RRF_RT_* flag of a value type; 0 for types only RRF_RT_ANY admits.
DWORD TypeFlag(DWORD type) {
  switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
  }
}

// Checks a value against the types RegGetValueW's flags admit. RRF_RT_DWORD and RRF_RT_QWORD
// admit REG_BINARY data only of their width.
void CheckAdmitted(const ValueEntry& value, DWORD admitted) {
  Require(admitted == RRF_RT_ANY || (TypeFlag(value.type) & admitted) != 0, ERROR_UNSUPPORTED_TYPE);
  if (value.type != REG_BINARY) return;
  if (admitted == RRF_RT_DWORD) Require(value.data.size() == sizeof(DWORD), ERROR_DATATYPE_MISMATCH);
  if (admitted == RRF_RT_QWORD) Require(value.data.size() == sizeof(ULONGLONG), ERROR_DATATYPE_MISMATCH);
}

bool EndsWithNul(const std::vector<BYTE>& data, std::size_t count) {
  if (data.size() < count * sizeof(WCHAR)) return false;
  for (std::size_t i = data.size() - count * sizeof(WCHAR); i < data.size(); ++i)
    if (data[i] != 0) return false;
  return true;
}

// Text as RegGetValueW answers it: a string ends with a terminator and a multi-string with two,
// whatever the stored bytes lacked.
void Terminate(ValueEntry& value) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ && value.type != REG_MULTI_SZ) return;
  if (value.data.size() % sizeof(WCHAR)) value.data.push_back(0);
  if (!EndsWithNul(value.data, 1)) value.data.insert(value.data.end(), sizeof(WCHAR), 0);
  if (value.type == REG_MULTI_SZ && !EndsWithNul(value.data, 2)) value.data.insert(value.data.end(), sizeof(WCHAR), 0);
}

// Reads value `name` of `base` or of its subkey `names`.
ValueEntry ReadValue(const OpenedKey& base, const std::vector<std::u16string_view>& names, std::u16string_view name) {
  KeyStore store = base.Store();
  // A value row lives no longer than its key, so one found by itself is the whole answer; only a
  // miss needs the snapshot that tells a deleted key from a missing value.
  if (names.empty()) {
    if (auto value = store.FindValue(base.Id(), name)) return std::move(*value);
  }
  auto value = ReadTransaction(base.Db(), [&] {
    store.RequireKey(base.Id());
    auto key = store.FindPath(base.Id(), names);
    Require(key.has_value(), ERROR_FILE_NOT_FOUND);
    return store.FindValue(*key, name);
  });
  Require(value.has_value(), ERROR_FILE_NOT_FOUND);
  return std::move(*value);
}

LSTATUS GetValue(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                 LPDWORD pcbData) {
  return Guarded([&]() -> LSTATUS {
    Require(pcbData != nullptr || pvData == nullptr, ERROR_INVALID_PARAMETER);
    Require((dwFlags & RRF_WOW64_MASK) != RRF_WOW64_MASK, ERROR_INVALID_PARAMETER);
    DWORD admitted = dwFlags & RRF_RT_ANY;
    Require(admitted != 0, ERROR_INVALID_PARAMETER);
    auto names = SplitKeyPath(lpSubKey);
    OpenedKey base = Route(ResolveKey(hkey), names);
    if (names.empty())
      base.RequireAccess(KEY_QUERY_VALUE);
    else
      RequireRights(base.KeyHive().Below(names), KEY_QUERY_VALUE);
    ValueEntry value = ReadValue(base, names, CheckedValueName(lpValue));
    CheckAdmitted(value, admitted);
    Terminate(value);  // environment strings are handed out as stored: nothing here expands them
    return CopyData(value.type, value.data, pdwType, static_cast<LPBYTE>(pvData), pcbData);
  });
}

}  // namespace

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
  return Guarded([&]() -> LSTATUS {
    Require(lpReserved == nullptr, ERROR_INVALID_PARAMETER);
    Require(lpcbData != nullptr || lpData == nullptr, ERROR_INVALID_PARAMETER);
    OpenedKey key = ResolveKey(hKey);
    key.RequireAccess(KEY_QUERY_VALUE);
    ValueEntry value = ReadValue(key, {}, CheckedValueName(lpValueName));
    return CopyData(value.type, value.data, lpType, lpData, lpcbData);
  });
}

LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                     LPDWORD pcbData) {
  DWORD capacity = pcbData ? *pcbData : 0;
  LSTATUS status = GetValue(hkey, lpSubKey, lpValue, dwFlags, pdwType, pvData, pcbData);
  if (status != ERROR_SUCCESS && (dwFlags & RRF_ZEROONFAILURE) && pvData && capacity) std::memset(pvData, 0, capacity);
  return status;
}

LSTATUS RegQueryMultipleValuesW(HKEY hKey, PVALENTW val_list, DWORD num_vals, LPWSTR lpValueBuf,
                                LPDWORD ldwTotsize) {
  return Guarded([&]() -> LSTATUS {
    Require(ldwTotsize != nullptr && (val_list != nullptr || num_vals == 0), ERROR_INVALID_PARAMETER);
    OpenedKey key = ResolveKey(hKey);
    key.RequireAccess(KEY_QUERY_VALUE);
    KeyStore store = key.Store();
    auto values = ReadTransaction(key.Db(), [&] {
      store.RequireKey(key.Id());
      std::vector<ValueEntry> found;
      found.reserve(num_vals);
      for (DWORD i = 0; i < num_vals; ++i) {
        auto value = store.FindValue(key.Id(), CheckedValueName(val_list[i].ve_valuename));
        Require(value.has_value(), ERROR_FILE_NOT_FOUND);
        found.push_back(std::move(*value));
      }
      return found;
    });
    std::uint64_t total = 0;
    for (DWORD i = 0; i < num_vals; ++i) {
      val_list[i].ve_valuelen = static_cast<DWORD>(values[i].data.size());
      val_list[i].ve_type = values[i].type;
      total += values[i].data.size();
    }
    Require(total + std::uint64_t{num_vals} * sizeof(VALENTW) <= kMaxMultipleValuesData, ERROR_TRANSFER_TOO_LONG);
    if (!lpValueBuf || *ldwTotsize < total) {
      *ldwTotsize = static_cast<DWORD>(total);
      return ERROR_MORE_DATA;
    }
    auto* out = reinterpret_cast<BYTE*>(lpValueBuf);
    for (DWORD i = 0; i < num_vals; ++i) {
      val_list[i].ve_valueptr = reinterpret_cast<DWORD_PTR>(out);
      if (!values[i].data.empty()) std::memcpy(out, values[i].data.data(), values[i].data.size());
      out += values[i].data.size();
    }
    *ldwTotsize = static_cast<DWORD>(total);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
  return Guarded([&]() -> LSTATUS {
    Require(lpData != nullptr || cbData == 0, ERROR_NOACCESS);
    OpenedKey key = ResolveKey(hKey);
    key.RequireAccess(KEY_SET_VALUE);
    std::u16string_view name = CheckedValueName(lpValueName);
    KeyStore store = key.Store();
    WriteTransaction(key.Db(), [&] {
      store.RequireKey(key.Id());
      store.SetValue(key.Id(), name, dwType, std::span<const BYTE>(lpData, cbData));
    });
    return ERROR_SUCCESS;
  });
}

LSTATUS RegSetKeyValueW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValueName, DWORD dwType, LPCVOID lpData,
                        DWORD cbData) {
  return Guarded([&]() -> LSTATUS {
    Require(lpData != nullptr || cbData == 0, ERROR_NOACCESS);
    auto names = SplitKeyPath(lpSubKey);
    OpenedKey base = Route(ResolveKey(hKey), names, ERROR_ACCESS_DENIED);
    Hive hive = base.KeyHive().Below(names);
    if (names.empty())
      base.RequireAccess(KEY_SET_VALUE);
    else
      RequireRights(hive, KEY_SET_VALUE);
    std::u16string_view name = CheckedValueName(lpValueName);
    KeyStore store = base.Store();
    WriteTransaction(base.Db(), [&] {
      store.RequireKey(base.Id());
      auto key = store.FindPath(base.Id(), names);
      if (!key) {
        // Nothing is created directly below HKEY_USERS; elsewhere the handle must allow it.
        if (base.IsUsersRoot())
          Require(names.size() > 1 && store.FindPath(base.Id(), std::span(names).first(1)), ERROR_ACCESS_DENIED);
        else
          base.RequireAccess(KEY_CREATE_SUB_KEY);
        key = store.CreatePath(base.Id(), names, false).id;
      }
      store.SetValue(*key, name, dwType, std::span<const BYTE>(static_cast<const BYTE*>(lpData), cbData));
    });
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return Guarded([&]() -> LSTATUS {
    OpenedKey key = ResolveKey(hKey);
    key.RequireAccess(KEY_SET_VALUE);
    std::u16string_view name = CheckedValueName(lpValueName);
    KeyStore store = key.Store();
    WriteTransaction(key.Db(), [&] {
      store.RequireKey(key.Id());
      Require(store.DeleteValue(key.Id(), name), ERROR_FILE_NOT_FOUND);
    });
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return Guarded([&]() -> LSTATUS {
    Require(lpValueName != nullptr && lpcchValueName != nullptr, ERROR_INVALID_PARAMETER);
    Require(lpcbData != nullptr || lpData == nullptr, ERROR_INVALID_PARAMETER);
    OpenedKey key = ResolveKey(hKey);
    key.RequireAccess(KEY_QUERY_VALUE);
    KeyStore store = key.Store();
    auto value = ReadTransaction(key.Db(), [&] {
      store.RequireKey(key.Id());
      return store.ValueAt(key.Id(), dwIndex);
    });
    Require(value.has_value(), ERROR_NO_MORE_ITEMS);
    if (LSTATUS status = CopyName(value->name, lpValueName, lpcchValueName); status != ERROR_SUCCESS) return status;
    return CopyData(value->type, value->data, lpType, lpData, lpcbData);
  });
}
