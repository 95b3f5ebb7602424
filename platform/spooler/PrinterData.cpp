// Printer data: the values below a printer's key (GetPrinterData(Ex)W, SetPrinterData(Ex)W,
// EnumPrinterData(Ex)W, EnumPrinterKeyW, DeletePrinterData(Ex)W, DeletePrinterKeyW).
#include <algorithm>
#include <cstring>
#include <vector>

#include "spooler/InfoPacker.h"
#include "spooler/PrinterRecord.h"
#include "spooler/RegKey.h"
#include "spooler/SpoolerHandle.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {
namespace {

constexpr char16_t kDriverDataKey[] = u"PrinterDriverData";

// A key path below the printer: no empty part, so that it stays below the printer's key.
bool IsValidKeyPath(const std::u16string& key) {
  if (key.empty() || key.size() > 512) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = key.find(u'\\', start);
    std::size_t end = slash == std::u16string::npos ? key.size() : slash;
    if (end == start) return false;
    if (slash == std::u16string::npos) return true;
    start = slash + 1;
  }
}

// Opens a key of the handle's printer. `key` may be empty only with `allowTop`.
DWORD OpenDataKey(HANDLE hPrinter, LPCWSTR keyName, bool create, bool write, bool allowTop, RegKey& out) {
  auto handle = FindPrinterHandle(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (write && !handle->Has(PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_MANAGE_LIMITED)) return ERROR_ACCESS_DENIED;
  if (!keyName) return ERROR_INVALID_PARAMETER;
  std::u16string key(View16(keyName));
  if (!(allowTop && key.empty()) && !IsValidKeyPath(key)) return ERROR_INVALID_PARAMETER;
  const std::u16string printerPath = PrinterKeyPath(handle->Name());
  RegKey printer = RegKey::Open(HKEY_LOCAL_MACHINE, printerPath);
  if (!printer.Valid() || printer.String(u"Name").empty()) return ERROR_INVALID_HANDLE;
  if (key.empty()) {
    out = std::move(printer);
    return ERROR_SUCCESS;
  }
  out = create ? RegKey::Create(printer.Get(), key) : RegKey::Open(printer.Get(), key);
  return out.Valid() ? ERROR_SUCCESS : static_cast<DWORD>(out.Status());
}

struct Value {
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

// Every value of a key, in the registry's order.
std::vector<Value> ReadValues(const RegKey& key) {
  std::vector<Value> values;
  for (const auto& name : key.ValueNames()) {
    DWORD type = 0;
    auto data = key.Bytes(name.c_str(), &type);
    if (data) values.push_back({name, type, *data});
  }
  return values;
}

}  // namespace
}  // namespace tlm::platform::spooler

using namespace tlm::platform::spooler;

DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                        DWORD nSize, LPDWORD pcbNeeded) {
  try {
    if (!pcbNeeded) return RPC_X_NULL_REF_POINTER;
    if (!pData && nSize > 0) return ERROR_INVALID_USER_BUFFER;
    RegKey key;
    if (DWORD status = OpenDataKey(hPrinter, pKeyName, false, false, false, key); status != ERROR_SUCCESS)
      return status == ERROR_INVALID_HANDLE ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND;
    DWORD type = 0, size = nSize;
    LSTATUS status = RegQueryValueExW(key.Get(), pValueName, nullptr, &type, nSize ? pData : nullptr, &size);
    if (status == ERROR_SUCCESS && nSize == 0 && size > 0) status = ERROR_MORE_DATA;
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return static_cast<DWORD>(status);
    if (pType) *pType = type;
    *pcbNeeded = size;
    return static_cast<DWORD>(status);
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded) {
  return GetPrinterDataExW(hPrinter, kDriverDataKey, pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                        DWORD cbData) {
  try {
    if (!pData && cbData > 0) return ERROR_INVALID_PARAMETER;
    RegKey key;
    if (DWORD status = OpenDataKey(hPrinter, pKeyName, true, true, false, key); status != ERROR_SUCCESS) return status;
    return static_cast<DWORD>(RegSetValueExW(key.Get(), pValueName, 0, Type, pData, cbData));
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  return SetPrinterDataExW(hPrinter, kDriverDataKey, pValueName, Type, pData, cbData);
}

DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName, LPDWORD pcbValueName,
                       LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData) {
  try {
    if (!pcbValueName || !pcbData) return RPC_X_NULL_REF_POINTER;
    RegKey key;
    if (DWORD status = OpenDataKey(hPrinter, kDriverDataKey, false, false, false, key); status != ERROR_SUCCESS)
      return status == ERROR_INVALID_HANDLE ? status : ERROR_NO_MORE_ITEMS;
    std::vector<Value> values = ReadValues(key);
    if (cbValueName == 0 && cbData == 0) {
      // The sizes a caller needs for every value of the key.
      if (dwIndex >= values.size()) return ERROR_NO_MORE_ITEMS;
      DWORD name = 0, data = 0;
      for (const auto& v : values) {
        name = std::max(name, static_cast<DWORD>((v.name.size() + 1) * 2));
        data = std::max(data, static_cast<DWORD>(v.data.size()));
      }
      *pcbValueName = name;
      *pcbData = data;
      return ERROR_SUCCESS;
    }
    if (dwIndex >= values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = values[dwIndex];
    *pcbValueName = static_cast<DWORD>((v.name.size() + 1) * 2);
    *pcbData = static_cast<DWORD>(v.data.size());
    if (!pValueName || cbValueName < *pcbValueName || (v.data.size() && (!pData || cbData < v.data.size())))
      return ERROR_MORE_DATA;
    std::memcpy(pValueName, v.name.c_str(), *pcbValueName);
    if (!v.data.empty()) std::memcpy(pData, v.data.data(), v.data.size());
    if (pType) *pType = v.type;
    return ERROR_SUCCESS;
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                         LPDWORD pcbEnumValues, LPDWORD pnEnumValues) {
  try {
    if (!pcbEnumValues || !pnEnumValues) return RPC_X_NULL_REF_POINTER;
    *pnEnumValues = 0;
    RegKey key;
    if (DWORD status = OpenDataKey(hPrinter, pKeyName, false, false, false, key); status != ERROR_SUCCESS)
      return status == ERROR_INVALID_HANDLE || status == ERROR_INVALID_PARAMETER ? status : ERROR_FILE_NOT_FOUND;
    std::vector<Value> values = ReadValues(key);
    auto pack = [&](InfoPacker& p) {
      for (const auto& v : values) {
        auto* entry = p.Fixed<PRINTER_ENUM_VALUESW>();
        LPWSTR name = p.String(v.name);
        BYTE* data = p.Bytes(v.data.data(), v.data.size());
        if (entry)
          *entry = {name, static_cast<DWORD>((v.name.size() + 1) * 2), v.type, data,
                    static_cast<DWORD>(v.data.size())};
      }
    };
    if (!PackAnswer(pEnumValues, cbEnumValues, pcbEnumValues, pack))
      return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ERROR_MORE_DATA : GetLastError();
    *pnEnumValues = static_cast<DWORD>(values.size());
    return ERROR_SUCCESS;
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey, LPDWORD pcbSubkey) {
  try {
    if (!pcbSubkey) return RPC_X_NULL_REF_POINTER;
    RegKey key;
    if (DWORD status = OpenDataKey(hPrinter, pKeyName, false, false, true, key); status != ERROR_SUCCESS)
      return status == ERROR_INVALID_HANDLE || status == ERROR_INVALID_PARAMETER ? status : ERROR_FILE_NOT_FOUND;
    std::u16string image = JoinMultiString(key.SubkeyNames());
    *pcbSubkey = static_cast<DWORD>(image.size() * 2);
    if (!pSubkey || cbSubkey < *pcbSubkey) return ERROR_MORE_DATA;
    std::memcpy(pSubkey, image.data(), *pcbSubkey);
    return ERROR_SUCCESS;
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
  try {
    RegKey key;
    if (DWORD status = OpenDataKey(hPrinter, pKeyName, false, true, false, key); status != ERROR_SUCCESS)
      return status;
    return static_cast<DWORD>(RegDeleteValueW(key.Get(), pValueName));
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  return DeletePrinterDataExW(hPrinter, kDriverDataKey, pValueName);
}

DWORD DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName) {
  try {
    RegKey printer;
    if (DWORD status = OpenDataKey(hPrinter, u"", false, true, true, printer); status != ERROR_SUCCESS) return status;
    if (!pKeyName || !IsValidKeyPath(std::u16string(tlm::platform::View16(pKeyName)))) return ERROR_INVALID_PARAMETER;
    return static_cast<DWORD>(SHDeleteKeyW(printer.Get(), pKeyName));
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}
