// Printer: reading, writing, enumerating and deleting printer data values, including the values
// guarded by a CRC-32 checksum.
#include <cstring>

#include "Crc32.h"
#include "Printer.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"

namespace {

constexpr WCHAR kPrinterDriverData[] = u"PrinterDriverData";
constexpr DWORD kNoType = 0xFFFFFFFFu;
constexpr int kMaxRetries = 5;
constexpr DWORD kChecksumSize = 4;

bool AsksForMore(DWORD status) { return status == ERROR_MORE_DATA || status == ERROR_INSUFFICIENT_BUFFER; }

LPWSTR Writable(LPCWSTR text) { return const_cast<LPWSTR>(text); }

// A printer handle opened for the by-name forms and closed on every way out.
class TemporaryHandle {
 public:
  TemporaryHandle(CXString const& printerName, bool allAccess) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!::OpenPrinterW(const_cast<LPWSTR>(static_cast<LPCWSTR>(printerName)), &m_handle,
                        allAccess ? &defaults : nullptr))
      m_handle = nullptr;
  }
  ~TemporaryHandle() {
    if (!Printer::IsValidHandle(m_handle)) return;
    DWORD error = ::GetLastError();
    ::ClosePrinter(m_handle);
    ::SetLastError(error);
  }
  TemporaryHandle(TemporaryHandle const&) = delete;
  TemporaryHandle& operator=(TemporaryHandle const&) = delete;
  bool IsOpen() const { return Printer::IsValidHandle(m_handle); }
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle = nullptr;
};

DWORD ReadLittleEndian32(BYTE const* bytes) {
  return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
         static_cast<DWORD>(bytes[3]) << 24;
}

}  // namespace

// ---- The data buffer ------------------------------------------------------------------------

void Printer::ClearPrinterData() {
  m_dataType = kNoType;
  if (!m_data.empty()) m_data.clear();
}

BYTE* Printer::GetPrinterDataPtr() { return m_data.empty() ? nullptr : m_data.data(); }

DWORD Printer::GetPrinterDataSize() const { return static_cast<DWORD>(m_data.size()); }

DWORD Printer::GetPrinterDataType() const { return m_dataType; }

// ---- Reads ----------------------------------------------------------------------------------

DWORD Printer::CallGetPrinterDataExWithRetries(HANDLE handle, LPCWSTR key, LPCWSTR valueName, DWORD& type,
                                               ByteBuffer& buffer) {
  DWORD size = static_cast<DWORD>(buffer.size());
  DWORD needed = 0;
  DWORD status = ::GetPrinterDataExW(handle, key, valueName, &type, buffer.empty() ? nullptr : buffer.data(), size,
                                     &needed);
  ::SetLastError(status);
  for (int retry = 1; AsksForMore(status) && retry <= kMaxRetries; ++retry) {
    // Another process keeps rewriting the value: give it a moment before the last try.
    if (retry == kMaxRetries) ::Sleep(0);
    if (needed > size) size = needed;
    buffer.resize(size);
    status = ::GetPrinterDataExW(handle, key, valueName, &type, buffer.empty() ? nullptr : buffer.data(), size,
                                 &needed);
    ::SetLastError(status);
  }
  buffer.resize(needed);
  return status;
}

BYTE* Printer::GetPrinterDataExW(HANDLE handle, LPCWSTR key, LPCWSTR valueName) {
  ClearPrinterData();
  DWORD type = 0;
  DWORD needed = 0;
  DWORD status = ::GetPrinterDataExW(handle, key, valueName, &type, nullptr, 0, &needed);
  ::SetLastError(status);
  if (!AsksForMore(status) || needed == 0) return nullptr;

  m_data.resize(needed);
  status = CallGetPrinterDataExWithRetries(handle, key, valueName, type, m_data);
  if (status != ERROR_SUCCESS || m_data.empty()) {
    // What a failed read left in the buffer is no value.
    ClearPrinterData();
    ::SetLastError(status);
    return nullptr;
  }
  m_dataType = type;
  return m_data.data();
}

BYTE* Printer::GetPrinterDataExW(LPCWSTR key, LPCWSTR valueName) { return GetPrinterDataExW(m_hPrinter, key, valueName); }

BYTE* Printer::GetPrinterDataExW(CXString const& printerName, LPCWSTR key, LPCWSTR valueName) {
  TemporaryHandle handle(printerName, false);
  if (!handle.IsOpen()) return nullptr;
  return GetPrinterDataExW(handle.Get(), key, valueName);
}

BYTE* Printer::GetPrinterDataW(HANDLE handle, LPCWSTR valueName) {
  return GetPrinterDataExW(handle, kPrinterDriverData, valueName);
}

BYTE* Printer::GetPrinterDataW(LPCWSTR valueName) { return GetPrinterDataW(m_hPrinter, valueName); }

BYTE* Printer::GetPrinterDataW(CXString const& printerName, LPCWSTR valueName) {
  return GetPrinterDataExW(printerName, kPrinterDriverData, valueName);
}

bool Printer::GetPrinterDataW(HANDLE handle, LPCWSTR valueName, ByteBuffer& bytes) {
  if (!GetPrinterDataW(handle, valueName)) return false;
  bytes = m_data;
  return true;
}

bool Printer::GetPrinterDataW(LPCWSTR valueName, ByteBuffer& bytes) { return GetPrinterDataW(m_hPrinter, valueName, bytes); }

CXString Printer::GetPrinterDataString(LPCWSTR key, LPCWSTR valueName) {
  if (!GetPrinterDataExW(m_hPrinter, key, valueName)) return CXString();
  // Stored text need not end with a NUL, and an odd byte count leaves half a character.
  std::vector<WCHAR> text((m_data.size() + 1) / 2 + 1, 0);
  std::memcpy(text.data(), m_data.data(), m_data.size());
  return CXString(text.data());
}

// ---- Writes ---------------------------------------------------------------------------------

bool Printer::SetPrinterDataExW(HANDLE handle, LPCWSTR key, LPCWSTR valueName, DWORD type, BYTE const* bytes,
                                DWORD length) {
  ClearPrinterData();
  if (!bytes && length != 0) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  m_data.setWithLpbyte(bytes, length);
  m_dataType = type;
  DWORD status = ::SetPrinterDataExW(handle, key, valueName, type, m_data.empty() ? nullptr : m_data.data(), length);
  ::SetLastError(status);
  return status == ERROR_SUCCESS;
}

bool Printer::SetPrinterDataExW(LPCWSTR key, LPCWSTR valueName, DWORD type, BYTE const* bytes, DWORD length) {
  return SetPrinterDataExW(m_hPrinter, key, valueName, type, bytes, length);
}

bool Printer::SetPrinterDataExW(CXString const& printerName, LPCWSTR key, LPCWSTR valueName, DWORD type,
                                BYTE const* bytes, DWORD length) {
  TemporaryHandle handle(printerName, true);
  if (!handle.IsOpen()) return false;
  return SetPrinterDataExW(handle.Get(), key, valueName, type, bytes, length);
}

bool Printer::SetPrinterDataW(HANDLE handle, LPCWSTR valueName, DWORD type, BYTE const* bytes, DWORD length) {
  return SetPrinterDataExW(handle, kPrinterDriverData, valueName, type, bytes, length);
}

bool Printer::SetPrinterDataW(LPCWSTR valueName, DWORD type, BYTE const* bytes, DWORD length) {
  return SetPrinterDataW(m_hPrinter, valueName, type, bytes, length);
}

bool Printer::SetPrinterDataW(CXString const& printerName, LPCWSTR valueName, DWORD type, BYTE const* bytes,
                              DWORD length) {
  return SetPrinterDataExW(printerName, kPrinterDriverData, valueName, type, bytes, length);
}

bool Printer::SetPrinterDataString(HANDLE handle, LPCWSTR valueName, CXString const& text) {
  DWORD length = static_cast<DWORD>(text.GetLength()) * 2 + 2;
  DWORD status = ::SetPrinterDataW(handle, Writable(valueName), REG_SZ,
                                   reinterpret_cast<LPBYTE>(const_cast<LPWSTR>(static_cast<LPCWSTR>(text))), length);
  ::SetLastError(status);
  return status == ERROR_SUCCESS;
}

bool Printer::SetPrinterDataString(LPCWSTR valueName, CXString const& text) {
  return SetPrinterDataString(m_hPrinter, valueName, text);
}

// ---- Checksum-guarded values ----------------------------------------------------------------

BYTE* Printer::GetCrc32PrinterData(HANDLE handle, LPCWSTR valueName) {
  GetPrinterDataW(handle, valueName);
  return GetCrc32PrinterDataPtr();
}

BYTE* Printer::GetCrc32PrinterData(LPCWSTR valueName) { return GetCrc32PrinterData(m_hPrinter, valueName); }

BYTE* Printer::GetCrc32PrinterData(CXString const& printerName, LPCWSTR valueName) {
  GetPrinterDataW(printerName, valueName);
  return GetCrc32PrinterDataPtr();
}

BYTE* Printer::GetCrc32PrinterDataPtr() {
  if (m_data.empty()) return nullptr;
  if (m_data.size() >= kChecksumSize) {
    DWORD stored = ReadLittleEndian32(m_data.data());
    DWORD actual = Crc32::GetCrc(m_data.data() + kChecksumSize, static_cast<DWORD>(m_data.size()) - kChecksumSize,
                                 0xFFFFFFFFu);
    if (stored == actual) return m_data.data() + kChecksumSize;
  }
  // A damaged value reads as a missing one.
  ClearPrinterData();
  return nullptr;
}

DWORD Printer::GetCrc32PrinterDataSize() const {
  return m_data.size() < kChecksumSize ? 0 : static_cast<DWORD>(m_data.size()) - kChecksumSize;
}

bool Printer::SetCrc32PrinterData(HANDLE handle, LPCWSTR valueName, DWORD type, BYTE const* bytes, DWORD length) {
  if (!bytes && length != 0) {
    ClearPrinterData();
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  DWORD crc = Crc32::GetCrc(bytes, length, 0xFFFFFFFFu);
  ByteBuffer guarded;
  guarded.reserve(static_cast<size_t>(length) + kChecksumSize);
  for (int i = 0; i < 4; ++i) guarded.push_back(static_cast<BYTE>(crc >> (8 * i)));
  guarded.appendLpbyte(bytes, length);
  return SetPrinterDataExW(handle, kPrinterDriverData, valueName, type, guarded.data(),
                           static_cast<DWORD>(guarded.size()));
}

bool Printer::SetCrc32PrinterData(LPCWSTR valueName, DWORD type, BYTE const* bytes, DWORD length) {
  return SetCrc32PrinterData(m_hPrinter, valueName, type, bytes, length);
}

bool Printer::SetCrc32PrinterData(CXString const& printerName, LPCWSTR valueName, DWORD type, BYTE const* bytes,
                                  DWORD length) {
  TemporaryHandle handle(printerName, true);
  if (!handle.IsOpen()) return false;
  return SetCrc32PrinterData(handle.Get(), valueName, type, bytes, length);
}

// ---- Deletes and enumerations ---------------------------------------------------------------

bool Printer::DeletePrinterDataExW(HANDLE handle, LPCWSTR key, LPCWSTR valueName) {
  ClearPrinterData();
  DWORD status = ::DeletePrinterDataExW(handle, key, valueName);
  ::SetLastError(status);
  return status == ERROR_SUCCESS;
}

bool Printer::DeletePrinterDataW(HANDLE handle, LPCWSTR valueName) {
  ClearPrinterData();
  DWORD status = ::DeletePrinterDataW(handle, Writable(valueName));
  ::SetLastError(status);
  return status == ERROR_SUCCESS;
}

bool Printer::DeletePrinterDataW(LPCWSTR valueName) { return DeletePrinterDataW(m_hPrinter, valueName); }

bool Printer::DeletePrinterDataW(CXString const& printerName, LPCWSTR valueName) {
  TemporaryHandle handle(printerName, true);
  if (!handle.IsOpen()) {
    ClearPrinterData();
    return false;
  }
  return DeletePrinterDataW(handle.Get(), valueName);
}

void Printer::EnumPrinterDataExW(HANDLE handle, LPCWSTR key, std::vector<CXString>& names) {
  names.clear();
  std::vector<BYTE> buffer;
  DWORD needed = 0;
  DWORD count = 0;
  DWORD status = ::EnumPrinterDataExW(handle, key, nullptr, 0, &needed, &count);
  // The values may grow between the calls; a few rounds settle it.
  for (int round = 0; status == ERROR_MORE_DATA && needed > buffer.size() && round <= kMaxRetries; ++round) {
    buffer.assign(needed, 0);
    status = ::EnumPrinterDataExW(handle, key, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count);
  }
  ::SetLastError(status);
  if (status != ERROR_SUCCESS || buffer.size() < static_cast<size_t>(count) * sizeof(PRINTER_ENUM_VALUESW)) return;
  auto* values = reinterpret_cast<PRINTER_ENUM_VALUESW*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names.emplace_back(values[i].pValueName ? values[i].pValueName : u"");
}

void Printer::EnumPrinterDataExW(LPCWSTR key, std::vector<CXString>& names) { EnumPrinterDataExW(m_hPrinter, key, names); }

void Printer::EnumPrinterKeyW(HANDLE handle, LPCWSTR key, std::vector<CXString>& names) {
  names.clear();
  std::vector<WCHAR> buffer;
  DWORD needed = 0;
  DWORD status = ::EnumPrinterKeyW(handle, key, nullptr, 0, &needed);
  for (int round = 0; status == ERROR_MORE_DATA && needed > buffer.size() * sizeof(WCHAR) && round <= kMaxRetries;
       ++round) {
    buffer.assign(needed / sizeof(WCHAR) + 1, 0);
    status = ::EnumPrinterKeyW(handle, key, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(WCHAR)), &needed);
  }
  ::SetLastError(status);
  if (status != ERROR_SUCCESS || buffer.empty()) return;
  buffer.push_back(0);  // the list ends inside the buffer whatever the spooler wrote
  buffer.push_back(0);
  for (WCHAR const* name = buffer.data(); *name; name += CXString(name).GetLength() + 1) names.emplace_back(name);
}
