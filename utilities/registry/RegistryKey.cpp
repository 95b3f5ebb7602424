// RegistryKey: typed access to one open registry key and the per-user hive tests.
#include "RegistryKey.h"

#include <utility>

#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "ThreadTokenManager.h"
#include "User.h"
#include "tlmwin/errors.h"
#include "tlmwin/text.h"

namespace {

// The name buffers of counting and value enumeration.
constexpr DWORD kNameBufferLength = 260;

LSTATUS CreateKey(HKEY parent, LPCWSTR subKey, REGSAM access, bool isVolatile, HKEY& created) {
  DWORD options = isVolatile ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE;
  return ::RegCreateKeyExW(parent, subKey, 0, nullptr, options, access, nullptr, &created, nullptr);
}

// The number of entries `enumerate(index, name, length)` walks until it answers no more items or
// fails; a name longer than the buffer still counts.
template <class Enumerate>
int CountEntries(Enumerate enumerate) {
  WCHAR buffer[kNameBufferLength];
  int count = 0;
  for (DWORD index = 0;; ++index) {
    DWORD length = kNameBufferLength;
    LSTATUS status = enumerate(index, buffer, &length);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) break;
    ++count;
  }
  return count;
}

}  // namespace

RegistryKey::RegistryKey(HKEY key, bool owns) : m_hKey(key), m_bOwnsHandle(owns), m_hCurrentUser(nullptr) {
  if (key != HKEY_CURRENT_USER || !ThreadTokenManager::IsThisThreadImpersonating()) return;
  HKEY user = nullptr;
  if (::RegOpenCurrentUser(MAXIMUM_ALLOWED, &user) == ERROR_SUCCESS && user) {
    m_hCurrentUser = user;
    m_hKey = user;
  }
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : m_hKey(other.m_hKey), m_bOwnsHandle(other.m_bOwnsHandle), m_hCurrentUser(other.m_hCurrentUser) {
  other.m_bOwnsHandle = false;
  other.m_hCurrentUser = nullptr;
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  if (this == &other) return *this;
  Release();
  m_hKey = other.m_hKey;
  m_bOwnsHandle = other.m_bOwnsHandle;
  m_hCurrentUser = other.m_hCurrentUser;
  other.m_bOwnsHandle = false;
  other.m_hCurrentUser = nullptr;
  return *this;
}

RegistryKey::~RegistryKey() { Release(); }

void RegistryKey::Release() noexcept {
  // The current-user handle is also the key handle; it is closed once.
  if (m_bOwnsHandle && m_hKey && m_hKey != m_hCurrentUser) ::RegCloseKey(m_hKey);
  if (m_hCurrentUser) ::RegCloseKey(m_hCurrentUser);
  m_bOwnsHandle = false;
  m_hCurrentUser = nullptr;
}

std::unique_ptr<RegistryKey> RegistryKey::CreateRegistryKey(RegistryKey& parent, CXString const& subKey,
                                                            REGSAM access, CXString& error, bool isVolatile) {
  error.Empty();
  HKEY created = nullptr;
  LSTATUS status = CreateKey(parent.GetHkey(), subKey, access, isVolatile, created);
  if (status == ERROR_SUCCESS) return std::make_unique<RegistryKey>(created, true);
  error = TalmoUtilities::SafeFormatString(u"RegCreateKeyEx(%s) failed! %s", static_cast<LPCWSTR>(subKey),
                                           static_cast<LPCWSTR>(TalmoUtilities::FormatLastErrorDisplayString(
                                               static_cast<DWORD>(status))));
  return nullptr;
}

RegistryKey RegistryKey::CreateRegistryKey(RegistryKey& parent, CXString const& subKey, REGSAM access,
                                           bool isVolatile) {
  HKEY created = nullptr;
  if (CreateKey(parent.GetHkey(), subKey, access, isVolatile, created) != ERROR_SUCCESS)
    TLM_THROW_EXCEPTION(ExceptionRegistryRequest, u"RegistryKey::CreateRegistryKey", u"");
  return RegistryKey(created, true);
}

std::unique_ptr<RegistryKey> RegistryKey::OpenRegistryKey(RegistryKey& parent, CXString const& subKey,
                                                          REGSAM access) {
  HKEY opened = nullptr;
  LSTATUS status = ::RegOpenKeyExW(parent.GetHkey(), subKey, 0, access, &opened);
  if (status == ERROR_SUCCESS) return std::make_unique<RegistryKey>(opened, true);
  if (status == ERROR_FILE_NOT_FOUND) return nullptr;
  TLM_THROW_EXCEPTION(ExceptionRegistryRequest, u"RegistryKey::OpenRegistryKey", u"");
}

bool RegistryKey::IsKeyValid() const { return m_hKey != nullptr; }

bool RegistryKey::DoesValueExist(LPCWSTR name) const {
  DWORD size = 0;
  return ::RegQueryValueExW(m_hKey, name, nullptr, nullptr, nullptr, &size) != ERROR_FILE_NOT_FOUND;
}

bool RegistryKey::GetValue(LPCWSTR name, ByteBuffer& out) const {
  out.clear();
  DWORD size = 0;
  LSTATUS status = ::RegQueryValueExW(m_hKey, name, nullptr, nullptr, nullptr, &size);
  bool result = false;
  if (status == ERROR_SUCCESS) {
    if (size == 0) return true;
    out.assign(size, 0);
    result = true;
    status = ::RegQueryValueExW(m_hKey, name, nullptr, nullptr, out.data(), &size);
    // The value may shrink between the two queries.
    if (status == ERROR_SUCCESS && size < out.size()) out.resize(size);
  }
  switch (status) {
    case ERROR_SUCCESS:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
      return result;
    default:
      TLM_THROW_EXCEPTION(ExceptionRegistryRequest, u"RegistryKey::GetValue", u"");
  }
}

void RegistryKey::SetValue(LPCWSTR name, DWORD type, ByteBuffer const& bytes) {
  LSTATUS status = ::RegSetValueExW(m_hKey, name, 0, type, bytes.empty() ? nullptr : bytes.data(),
                                    static_cast<DWORD>(bytes.size()));
  if (status != ERROR_SUCCESS) TLM_THROW_EXCEPTION(ExceptionRegistryRequest, u"RegistryKey::SetValue", u"");
}

bool RegistryKey::GetBooleanValue(LPCWSTR name, bool defaultValue) const {
  ByteBuffer bytes;
  if (!GetValue(name, bytes) || bytes.empty()) return defaultValue;
  return bytes[0] != 0;
}

long RegistryKey::GetLongValue(LPCWSTR name, long defaultValue) const {
  ByteBuffer bytes;
  if (!GetValue(name, bytes) || bytes.empty()) return defaultValue;
  // A value shorter than a double word is read with zeros after its bytes.
  if (bytes.size() < 4) bytes.resize(4, 0);
  return bytes.getAsLongValue();
}

CXString RegistryKey::GetStringValue(LPCWSTR name, CXString const& defaultValue) const {
  ByteBuffer bytes;
  if (!GetValue(name, bytes)) return defaultValue;
  return bytes.getAsStringValue();
}

ByteBuffer RegistryKey::GetBytesValue(LPCWSTR name, ByteBuffer const& defaultValue) const {
  ByteBuffer bytes;
  if (!GetValue(name, bytes)) return defaultValue;
  return bytes;
}

void RegistryKey::SetBooleanValue(LPCWSTR name, bool value) {
  SetValue(name, REG_BINARY, ByteBuffer::createFromBoolValue(value));
}

void RegistryKey::SetLongValue(LPCWSTR name, long value) {
  SetValue(name, REG_DWORD, ByteBuffer::createFromLongValue(static_cast<LONG>(value)));
}

void RegistryKey::SetStringValue(LPCWSTR name, CXString const& value) {
  ByteBuffer bytes(value);
  bytes.appendNullChar();
  SetValue(name, REG_SZ, bytes);
}

void RegistryKey::SetBytesValue(LPCWSTR name, ByteBuffer const& value) { SetValue(name, REG_BINARY, value); }

void RegistryKey::QueryMultipleValues(std::vector<value_entW>& entries, ByteBuffer& valueData) const {
  DWORD size = static_cast<DWORD>(valueData.size());
  auto query = [&] {
    return ::RegQueryMultipleValuesW(m_hKey, entries.data(), static_cast<DWORD>(entries.size()),
                                     valueData.empty() ? nullptr : reinterpret_cast<LPWSTR>(valueData.data()), &size);
  };
  LSTATUS status = query();
  if (status == ERROR_MORE_DATA) {
    valueData.resize(size, 0);
    status = query();
  }
  if (status != ERROR_SUCCESS)
    TLM_THROW_EXCEPTION(ExceptionRegistryRequest, u"RegistryKey::QueryMultipleValues", u"");
}

void RegistryKey::EnumKeyNames(std::vector<CXString>& names) const {
  names.clear();
  if (!IsKeyValid()) return;
  DWORD subKeys = 0, longest = 0;
  if (::RegQueryInfoKeyW(m_hKey, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS ||
      subKeys == 0 || longest == 0)
    return;
  std::vector<WCHAR> buffer(longest + 1, 0);
  for (DWORD index = 0; index < subKeys; ++index) {
    DWORD length = static_cast<DWORD>(buffer.size());
    LSTATUS status = ::RegEnumKeyExW(m_hKey, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // A key renamed or grown since the count was taken is skipped rather than read as garbage.
    if (status != ERROR_SUCCESS) continue;
    names.emplace_back(buffer.data(), static_cast<int>(length));
  }
}

void RegistryKey::EnumValueNames(std::vector<CXString>& names) const {
  names.clear();
  if (!IsKeyValid()) return;
  WCHAR buffer[kNameBufferLength];
  for (DWORD index = 0;; ++index) {
    DWORD length = kNameBufferLength;
    LSTATUS status = ::RegEnumValueW(m_hKey, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // Any other failure (a longer name, a vanished key) ends the walk instead of looping on it.
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(buffer, static_cast<int>(length));
  }
}

int RegistryKey::GetCountOfSubKeys() const {
  if (!IsKeyValid()) return 0;
  return CountEntries([this](DWORD index, LPWSTR name, LPDWORD length) {
    return ::RegEnumKeyExW(m_hKey, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

int RegistryKey::GetCountOfValues() const {
  if (!IsKeyValid()) return 0;
  return CountEntries([this](DWORD index, LPWSTR name, LPDWORD length) {
    return ::RegEnumValueW(m_hKey, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

bool RegistryKey::AnySubKeysExist() const {
  if (!IsKeyValid()) return false;
  WCHAR buffer[kNameBufferLength];
  DWORD length = kNameBufferLength;
  return ::RegEnumKeyExW(m_hKey, 0, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
}

LSTATUS RegistryKey::DeleteValue(LPCWSTR name) { return ::RegDeleteValueW(m_hKey, name); }

LSTATUS RegistryKey::DeleteKey(LPCWSTR subKey) { return ::RegDeleteKeyW(m_hKey, subKey); }

LSTATUS RegistryKey::DeleteKeyAndSubkeys(LPCWSTR subKey) { return ::SHDeleteKeyW(m_hKey, subKey); }

LSTATUS RegistryKey::CopyKeyAndSubkeysFrom(HKEY sourceRoot, LPCWSTR sourceSubKey) {
  return ::SHCopyKeyW(sourceRoot, sourceSubKey, m_hKey, 0);
}

bool RegistryKey::RenameValue(LPCWSTR oldName, LPCWSTR newName) {
  DWORD size = 0;
  if (::RegQueryValueExW(m_hKey, oldName, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
  ByteBuffer data(size, 0);
  DWORD type = REG_NONE;
  if (::RegQueryValueExW(m_hKey, oldName, nullptr, &type, data.empty() ? nullptr : data.data(), &size) !=
      ERROR_SUCCESS)
    return false;
  if (size < data.size()) data.resize(size);
  auto write = [&](LPCWSTR name) {
    return ::RegSetValueExW(m_hKey, name, 0, type, data.empty() ? nullptr : data.data(),
                            static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
  };

  bool sameNameIgnoringCase = ::_wcsicmp(oldName ? oldName : u"", newName ? newName : u"") == 0;
  if (sameNameIgnoringCase) {
    // The names find the same value: it has to go before it can be written under the new spelling.
    if (::RegDeleteValueW(m_hKey, oldName) != ERROR_SUCCESS) return false;
    if (write(newName)) return true;
    // Put the value back as it was, so that a failed rename loses nothing.
    write(oldName);
    return false;
  }
  if (!write(newName)) return false;
  return ::RegDeleteValueW(m_hKey, oldName) == ERROR_SUCCESS;
}

bool RegistryKey::DoesThreadHavePermissiontoWriteToHkcu() {
  // Non-owning, so that an impersonating thread tests the impersonated user's hive.
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  HKEY software = nullptr;
  LSTATUS status = ::RegCreateKeyExW(hkcu.GetHkey(), u"Software", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                     nullptr, &software, nullptr);
  if (status == ERROR_ACCESS_DENIED) return false;
  if (status == ERROR_SUCCESS) ::RegCloseKey(software);
  return true;
}

bool RegistryKey::IsHkcuRegistryHiveHkuDotDefault() {
  try {
    // The user base path names the same key whatever hive the context gives a User object, so
    // none is made (finding the context loads the spooler's library).
    CXString path = User::GetUserBasePathFromRegistry(true);
    RegistryKey hkcu(HKEY_CURRENT_USER, false);
    RegistryKey key = CreateRegistryKey(hkcu, path, KEY_READ, false);
    return key.GetStringValue(u"Hive", CXString()) == CXString(u".default");
  } catch (ExceptionRegistryRequest const&) {
    return false;
  }
}
