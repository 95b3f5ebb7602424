// DataCache: CRC-guarded, time-stamped cache entries in the driver's per-user registry area.
#include "DataCache.h"

#include <memory>

#include "CabCompressedBuffer.h"
#include "Crc32.h"
#include "ExceptionClasses.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "tlmwin/kernel.h"
#include "tlmwin/spooler.h"
#include "tlmwin/text.h"

namespace {

constexpr WCHAR kComponent[] = u"PrinterDriver";
// Entries up to this size are stored as they are.
constexpr std::size_t kCompressionThreshold = 256;
// Write time (8 bytes) and CRC (4 bytes) after the payload.
constexpr std::size_t kTrailerSize = 12;

[[noreturn]] void ThrowDataCacheFailure(LPCWSTR function) {
  TLM_THROW_EXCEPTION(ExceptionDataCacheFailure, function, u"");
}

bool IsUsableHandle(HANDLE printer) { return printer != nullptr && printer != INVALID_HANDLE_VALUE; }

// A name without its one trailing backslash.
CXString WithoutTrailingBackslash(CXString const& name) {
  int length = name.GetLength();
  if (length > 0 && name[length - 1] == u'\\') return name.Left(length - 1);
  return name;
}

std::uint32_t CrcOfText(LPCWSTR text, std::uint32_t crc) {
  std::uint32_t bytes = static_cast<std::uint32_t>((::lstrlenW(text) + 1) * sizeof(WCHAR));
  return Crc32::GetCrc(reinterpret_cast<unsigned char const*>(text), bytes, crc);
}

// The text after the last backslash, lower-cased.
CXString LowerFileName(LPCWSTR path) {
  CXString text(path);
  int slash = text.ReverseFind(u'\\');
  CXString name = slash >= 0 ? text.Mid(slash + 1) : text;
  name.MakeLower();
  return name;
}

std::uint32_t CrcOfBytes(void const* bytes, std::uint32_t length, std::uint32_t crc) {
  return Crc32::GetCrc(static_cast<unsigned char const*>(bytes), length, crc);
}

void AppendTrailer(ByteBuffer& entry, std::uint32_t crc) {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  entry.append(ByteBuffer::createFromLongValue(static_cast<LONG>(now.dwLowDateTime)));
  entry.append(ByteBuffer::createFromLongValue(static_cast<LONG>(now.dwHighDateTime)));
  entry.append(ByteBuffer::createFromLongValue(static_cast<LONG>(crc)));
}

DWORD ReadDword(ByteBuffer const& bytes, std::size_t offset) {
  return static_cast<DWORD>(bytes[offset]) | static_cast<DWORD>(bytes[offset + 1]) << 8 |
         static_cast<DWORD>(bytes[offset + 2]) << 16 | static_cast<DWORD>(bytes[offset + 3]) << 24;
}

}  // namespace

// ---- Construction ----------------------------------------------------------------------------

DataCache::DataCache(HANDLE printer, std::uint32_t seed, bool compress)
    : m_User(CXString(kComponent)), m_hRoot(m_User.GetHKEY()), m_bCompress(compress) {
  GenerateNewCRC(printer, seed);
}

DataCache::DataCache(HANDLE printer, CXString const& name, std::uint32_t seed, bool compress)
    : m_User(CXString(kComponent)), m_hRoot(m_User.GetHKEY()), m_bCompress(compress) {
  DataCacheInit(printer, name, seed);
}

DataCache::DataCache(HANDLE printer, HKEY root, std::uint32_t seed, bool compress)
    : m_User(root, CXString(kComponent)), m_hRoot(root), m_bCompress(compress) {
  GenerateNewCRC(printer, seed);
}

DataCache::DataCache(HANDLE printer, HKEY root, CXString const& name, std::uint32_t seed, bool compress)
    : m_User(root, CXString(kComponent)), m_hRoot(root), m_bCompress(compress) {
  DataCacheInit(printer, name, seed);
}

DataCache::DataCache(CXString const& printerName, CXString const& name, std::uint32_t seed, bool compress)
    : m_User(CXString(kComponent)), m_hRoot(m_User.GetHKEY()), m_bCompress(compress) {
  InitFromPrinterName(printerName, &name, seed);
}

DataCache::DataCache(CXString const& printerName, HKEY root, std::uint32_t seed, bool compress)
    : m_User(root, CXString(kComponent)), m_hRoot(root), m_bCompress(compress) {
  InitFromPrinterName(printerName, nullptr, seed);
}

DataCache::DataCache(CXString const& printerName, HKEY root, CXString const& name, std::uint32_t seed, bool compress)
    : m_User(root, CXString(kComponent)), m_hRoot(root), m_bCompress(compress) {
  InitFromPrinterName(printerName, &name, seed);
}

DataCache::DataCache(CXString const& keyName, std::uint32_t seed, bool compress)
    : m_User(CXString(kComponent)), m_hRoot(m_User.GetHKEY()), m_bCompress(compress) {
  InitFromKeyName(keyName, seed);
}

DataCache::DataCache(HKEY root, CXString const& keyName, std::uint32_t seed, bool compress)
    : m_User(root, CXString(kComponent)), m_hRoot(root), m_bCompress(compress) {
  InitFromKeyName(keyName, seed);
}

DataCache::~DataCache() = default;

void DataCache::Dump() const {}

void DataCache::InitFromKeyName(CXString const& keyName, std::uint32_t seed) {
  m_CacheKey = WithoutTrailingBackslash(keyName);
  if (m_CacheKey.IsEmpty()) ThrowDataCacheFailure(u"DataCache::DataCache");
  m_CurrentCRC = CrcOfText(m_CacheKey, seed);
}

void DataCache::InitFromPrinterName(CXString const& printerName, CXString const* name, std::uint32_t seed) {
  if (printerName.IsEmpty()) ThrowDataCacheFailure(u"DataCache::DataCache");
  if (name && name->IsEmpty()) ThrowDataCacheFailure(u"DataCache::DataCache");
  std::unique_ptr<Printer> printer;
  try {
    printer = std::make_unique<Printer>(printerName, false);
  } catch (ExceptionPrinterFailure const&) {
    printer.reset();  // a printer that cannot be opened counts as an invalid handle
  }
  HANDLE handle = printer ? printer->GetPrinterHandle() : INVALID_HANDLE_VALUE;
  if (IsUsableHandle(handle)) m_PrinterKey = TalmoUtilities::ConvertPrinterNameToRegistryKey(printerName, handle);
  if (name)
    DataCacheInit(handle, *name, seed);
  else
    GenerateNewCRC(handle, seed);
}

void DataCache::DataCacheInit(HANDLE printer, CXString const& name, std::uint32_t seed) {
  static constexpr WCHAR kFunction[] = u"DataCache::DataCacheInit";
  if (!IsUsableHandle(printer)) ThrowDataCacheFailure(kFunction);
  try {
    if (m_PrinterKey.IsEmpty()) SetRegKeyFromPrinterName(printer);
    if (m_PrinterKey.IsEmpty()) ThrowDataCacheFailure(kFunction);
    CXString valueKey = WithoutTrailingBackslash(name);
    if (valueKey.IsEmpty()) ThrowDataCacheFailure(kFunction);
    m_CacheKey = TalmoUtilities::SafeFormatString(u"%s\\%s", static_cast<LPCWSTR>(m_PrinterKey),
                                                  static_cast<LPCWSTR>(valueKey));
    GenerateNewCRC(printer, seed);
  } catch (ExceptionPrinterFailure const&) {
    ThrowDataCacheFailure(kFunction);
  } catch (ExceptionPrintDriverFailure const&) {
    ThrowDataCacheFailure(kFunction);
  }
}

void DataCache::SetRegKeyFromPrinterName(HANDLE printer) {
  if (!IsUsableHandle(printer)) return;
  Printer wrapper(printer);
  CXString name;
  if (!wrapper.GetPrinterName(printer, name)) return;
  m_PrinterKey = TalmoUtilities::ConvertPrinterNameToRegistryKey(name, printer);
}

void DataCache::SetHKEY(HKEY root) {
  m_hRoot = root;
  m_User.SetHKEY(root);
}

// ---- Installation CRC ------------------------------------------------------------------------

std::uint32_t DataCache::GenerateNewCRC(HANDLE printer, std::uint32_t seed) {
  m_CurrentCRC = seed;
  if (!IsUsableHandle(printer)) ThrowDataCacheFailure(u"DataCache::GenerateNewCRC");
  DRIVER_INFO_6W const* info = nullptr;
  PrintDriver driver;
  try {
    if (m_PrinterKey.IsEmpty()) SetRegKeyFromPrinterName(printer);
    if (m_CacheKey.IsEmpty()) m_CacheKey = m_PrinterKey;
    info = reinterpret_cast<DRIVER_INFO_6W const*>(driver.GetDriverInfo(printer, 6));
    if (!info) return m_CurrentCRC;

    auto wholeText = [&](LPCWSTR text) {
      if (text) m_CurrentCRC = CrcOfText(text, m_CurrentCRC);
    };
    auto fileName = [&](LPCWSTR path) {
      if (path) m_CurrentCRC = CrcOfText(LowerFileName(path), m_CurrentCRC);
    };
    wholeText(info->pName);
    wholeText(info->pEnvironment);
    fileName(info->pDriverPath);
    fileName(info->pDataFile);
    fileName(info->pConfigFile);
    fileName(info->pHelpFile);
    fileName(info->pMonitorName);
    wholeText(info->pDefaultDataType);
    wholeText(info->pszMfgName);
    wholeText(info->pszOEMUrl);
    wholeText(info->pszHardwareID);
    wholeText(info->pszProvider);
    m_CurrentCRC = CrcOfBytes(&info->ftDriverDate, sizeof info->ftDriverDate, m_CurrentCRC);
    m_CurrentCRC = CrcOfBytes(&info->dwlDriverVersion, sizeof info->dwlDriverVersion, m_CurrentCRC);
    for (LPCWSTR entry = info->pDependentFiles; entry && *entry; entry += ::lstrlenW(entry) + 1)
      fileName(entry);
    for (LPCWSTR entry = info->pszzPreviousNames; entry && *entry; entry += ::lstrlenW(entry) + 1) {
      CXString lower(entry);
      lower.MakeLower();
      m_CurrentCRC = CrcOfText(lower, m_CurrentCRC);
    }
  } catch (ExceptionPrinterFailure const&) {
    // The CRC of the steps done so far stands.
  } catch (ExceptionPrintDriverFailure const&) {
  }

  if (m_CacheKey.IsEmpty() && info && info->pName) {
    SYSTEMTIME date{};
    ::FileTimeToSystemTime(&info->ftDriverDate, &date);
    CXString version = TalmoUtilities::GetDisplayableFileVersion(info->dwlDriverVersion);
    m_CacheKey = TalmoUtilities::SafeFormatString(u"%s_%d_%d_%d_V%s", info->pName, static_cast<int>(date.wMonth),
                                                  static_cast<int>(date.wDay), static_cast<int>(date.wYear),
                                                  static_cast<LPCWSTR>(version));
  }
  return m_CurrentCRC;
}

// ---- Entries ---------------------------------------------------------------------------------

bool DataCache::DoesCacheExist(LPCWSTR name) {
  if (m_CacheKey.IsEmpty() || !name) return false;
  try {
    return m_User.DoesUserDataExistInRegistry(m_CacheKey, CXString(name), true);
  } catch (ExceptionUserFailure const&) {
    return false;
  }
}

void DataCache::DeleteCache(LPCWSTR name, bool deleteKey) {
  if (m_CacheKey.IsEmpty() || !name) return;
  try {
    m_User.DeleteUserDataInRegistry(m_CacheKey, CXString(name), true);
    if (deleteKey) m_User.DeleteUserKeyInRegistry(m_CacheKey, true);
  } catch (ExceptionUserFailure const&) {
  }
}

bool DataCache::StoreEntry(LPCWSTR name, ByteBuffer payload, bool flag) {
  std::uint32_t crc = Crc32::GetCrc(payload.data(), static_cast<std::uint32_t>(payload.size()), m_CurrentCRC);
  AppendTrailer(payload, crc);
  try {
    return m_User.StoreUserDataBytesInRegistry(m_CacheKey, CXString(name), flag, payload, true);
  } catch (ExceptionUserFailure const&) {
    return false;
  }
}

bool DataCache::SetCachedValue(LPCWSTR name, ByteBuffer const& bytes, bool flag) {
  if (bytes.empty() || m_CacheKey.IsEmpty() || !name) return false;
  if (bytes.size() > kCompressionThreshold && m_bCompress) {
    CabCompressedBuffer compressed;
    compressed.Store(bytes);
    ByteBuffer state = compressed.GetCompressedBufferState();
    // The compressed form is kept only when it saves room.
    if (!state.empty() && state.size() < bytes.size()) return StoreEntry(name, std::move(state), flag);
  }
  return StoreEntry(name, bytes, flag);
}

bool DataCache::SetCachedValue(LPCWSTR name, bool value, bool flag) {
  return SetCachedValue(name, ByteBuffer::createFromBoolValue(value), flag);
}

bool DataCache::SetCachedValue(LPCWSTR name, long value, bool flag) {
  return SetCachedValue(name, ByteBuffer::createFromLongValue(static_cast<LONG>(value)), flag);
}

bool DataCache::SetCachedValue(LPCWSTR name, CXString const& value, bool flag) {
  return SetCachedValue(name, ByteBuffer(value), flag);
}

void DataCache::GetCachedBytesValue(LPCWSTR name, ByteBuffer& out, FILETIME* writeTime) {
  if (m_CacheKey.IsEmpty() || !name || !DoesCacheExist(name)) return;
  try {
    out.clear();
    ByteBuffer entry = m_User.GetUserDataBytesFromRegistry(m_CacheKey, CXString(name), ByteBuffer(), true);
    if (entry.size() < kTrailerSize) return;
    std::size_t payloadSize = entry.size() - kTrailerSize;
    if (writeTime) {
      writeTime->dwLowDateTime = ReadDword(entry, payloadSize);
      writeTime->dwHighDateTime = ReadDword(entry, payloadSize + 4);
    }
    std::uint32_t stored = ReadDword(entry, payloadSize + 8);
    entry.resize(payloadSize);
    if (Crc32::GetCrc(entry.data(), static_cast<std::uint32_t>(entry.size()), m_CurrentCRC) != stored) return;
    CabCompressedBuffer::TryToUncompressStateData(entry);
    out = std::move(entry);
  } catch (ExceptionUserFailure const&) {
  }
}

bool DataCache::GetCachedBoolValue(LPCWSTR name, bool defaultValue, FILETIME* writeTime) {
  ByteBuffer bytes;
  GetCachedBytesValue(name, bytes, writeTime);
  return bytes.empty() ? defaultValue : bytes.getAsBoolValue();
}

long DataCache::GetCachedLongValue(LPCWSTR name, long defaultValue, FILETIME* writeTime) {
  ByteBuffer bytes;
  GetCachedBytesValue(name, bytes, writeTime);
  // An entry too short for a double word is not a long.
  return bytes.size() < 4 ? defaultValue : bytes.getAsLongValue();
}

CXString DataCache::GetCachedStringValue(LPCWSTR name, CXString const& defaultValue, FILETIME* writeTime) {
  ByteBuffer bytes;
  GetCachedBytesValue(name, bytes, writeTime);
  return bytes.empty() ? defaultValue : bytes.getAsStringValue();
}
