// User: the driver's per-user and machine-wide registry data, the user's names and folders, and
// the administrator test.
#include "User.h"

#include <memory>
#include <new>

#include "ExceptionClasses.h"
#include "OperatingSystem.h"
#include "RegistryKey.h"
#include "RevertToPrinterSelfWrapper.h"
#include "TalmoException.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "XProcess.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/security.h"
#include "tlmwin/shell.h"

namespace {

constexpr WCHAR kDefaultComponent[] = u"PrinterDriver";
constexpr WCHAR kVersionWord[] = u"V5.0";
constexpr WCHAR kSourceFile[] = u"User.cpp";

// The identity of one registry operation below `root`: inside the spooler, machine-wide data are
// used as the spooler itself rather than as the impersonated client. The wrapper restores the
// client's identity when the scope ends.
class RegistryIdentityScope {
 public:
  explicit RegistryIdentityScope(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) m_Wrapper.RemoveImpersonationTokenOnlyIfInSpooler();
  }
  RegistryIdentityScope(RegistryIdentityScope const&) = delete;
  RegistryIdentityScope& operator=(RegistryIdentityScope const&) = delete;

 private:
  RevertToPrinterSelfWrapper m_Wrapper;
};

// Creates or opens the data key `path` below `root` with `access` and runs `work` on it; false
// when a registry request fails (the failure is not reported further).
template <class Work>
bool WithCreatedKey(HKEY root, CXString const& path, REGSAM access, Work work) {
  RegistryIdentityScope identity(root);
  try {
    RegistryKey base(root, false);
    RegistryKey key = RegistryKey::CreateRegistryKey(base, path, access, false);
    work(key);
    return true;
  } catch (ExceptionRegistryRequest const&) {
    return false;
  }
}

// The value read by `read` from the data key, or `defaultValue` when the key cannot be created
// or opened or the read fails.
template <class T, class Read>
T ReadFromCreatedKey(HKEY root, CXString const& path, T const& defaultValue, Read read) {
  RegistryIdentityScope identity(root);
  try {
    RegistryKey base(root, false);
    CXString error;
    std::unique_ptr<RegistryKey> key = RegistryKey::CreateRegistryKey(base, path, KEY_READ, error, false);
    if (!key) return defaultValue;
    return read(*key);
  } catch (ExceptionRegistryRequest const&) {
    return defaultValue;
  }
}

// "Software\Talmo\<component>\", with "V5.0\" after it when `withVersion`.
CXString BasePath(CXString const& component, bool withVersion) {
  CXString path = CXString(u"Software\\Talmo\\") + component + u"\\";
  if (withVersion) path += CXString(kVersionWord) + u"\\";
  return path;
}

[[noreturn]] void ThrowUserFailure(LPCWSTR function) { TLM_THROW_EXCEPTION(ExceptionUserFailure, function, u""); }

// Runs `list` on the data key `path` below `root` when it exists; an ExceptionUserFailure naming
// `function` when the key cannot be opened for another reason than its absence.
template <class List>
void ListExistingKey(HKEY root, CXString const& path, LPCWSTR function, List list) {
  RegistryIdentityScope identity(root);
  std::unique_ptr<RegistryKey> key;
  try {
    RegistryKey base(root, false);
    key = RegistryKey::OpenRegistryKey(base, path, KEY_READ);
  } catch (ExceptionRegistryRequest const&) {
    ThrowUserFailure(function);
  }
  if (key) list(*key);
}

}  // namespace

User::User() : m_hRoot(TalmoUtilities::GetRegistryHiveByContext()), m_Component(kDefaultComponent) {}

User::User(CXString const& component) : m_hRoot(TalmoUtilities::GetRegistryHiveByContext()), m_Component(component) {}

User::User(HKEY root, CXString const& component) : m_hRoot(root), m_Component(component) {}

User::~User() = default;

CXString User::GetUserBasePathFromRegistry(bool withVersion) { return BasePath(kDefaultComponent, withVersion); }

CXString User::GetCurrentUserBasePath(bool withVersion) const { return BasePath(m_Component, withVersion); }

CXString User::BuildRegistryPath(CXString const& subKey, bool withVersion) const {
  CXString base = GetCurrentUserBasePath(withVersion);
  if (subKey.IsEmpty()) return base;
  return TalmoUtilities::SafeFormatString(u"%s%s", static_cast<LPCWSTR>(base), static_cast<LPCWSTR>(subKey));
}

// ---- Per-user data ---------------------------------------------------------------------------

bool User::StoreUserDataStringInRegistry(CXString const& subKey, CXString const& name, bool, CXString const& value,
                                         bool withVersion) {
  return WithCreatedKey(m_hRoot, BuildRegistryPath(subKey, withVersion), KEY_WRITE,
                        [&](RegistryKey& key) { key.SetStringValue(name, value); });
}

bool User::StoreUserDataLongInRegistry(CXString const& subKey, CXString const& name, bool, long value,
                                       bool withVersion) {
  return WithCreatedKey(m_hRoot, BuildRegistryPath(subKey, withVersion), KEY_WRITE,
                        [&](RegistryKey& key) { key.SetLongValue(name, value); });
}

bool User::StoreUserDataBooleanInRegistry(CXString const& subKey, CXString const& name, bool, bool value,
                                          bool withVersion) {
  return WithCreatedKey(m_hRoot, BuildRegistryPath(subKey, withVersion), KEY_WRITE,
                        [&](RegistryKey& key) { key.SetBooleanValue(name, value); });
}

bool User::StoreUserDataBytesInRegistry(CXString const& subKey, CXString const& name, bool, ByteBuffer const& value,
                                        bool withVersion) {
  return WithCreatedKey(m_hRoot, BuildRegistryPath(subKey, withVersion), KEY_WRITE,
                        [&](RegistryKey& key) { key.SetBytesValue(name, value); });
}

CXString User::GetUserDataStringFromRegistry(CXString const& subKey, CXString const& name,
                                             CXString const& defaultValue, bool withVersion) {
  return ReadFromCreatedKey(m_hRoot, BuildRegistryPath(subKey, withVersion),
                            defaultValue, [&](RegistryKey& key) { return key.GetStringValue(name, defaultValue); });
}

long User::GetUserDataLongFromRegistry(CXString const& subKey, CXString const& name, long defaultValue,
                                       bool withVersion) {
  return ReadFromCreatedKey(m_hRoot, BuildRegistryPath(subKey, withVersion),
                            defaultValue, [&](RegistryKey& key) { return key.GetLongValue(name, defaultValue); });
}

bool User::GetUserDataBooleanFromRegistry(CXString const& subKey, CXString const& name, bool defaultValue,
                                          bool withVersion) {
  return ReadFromCreatedKey(m_hRoot, BuildRegistryPath(subKey, withVersion),
                            defaultValue, [&](RegistryKey& key) { return key.GetBooleanValue(name, defaultValue); });
}

ByteBuffer User::GetUserDataBytesFromRegistry(CXString const& subKey, CXString const& name,
                                              ByteBuffer const& defaultValue, bool withVersion) {
  return ReadFromCreatedKey(m_hRoot, BuildRegistryPath(subKey, withVersion),
                            defaultValue, [&](RegistryKey& key) { return key.GetBytesValue(name, defaultValue); });
}

bool User::DeleteUserDataInRegistry(CXString const& subKey, CXString const& name, bool withVersion) {
  LSTATUS status = ERROR_SUCCESS;
  bool reached = WithCreatedKey(m_hRoot, BuildRegistryPath(subKey, withVersion),
                                KEY_WRITE, [&](RegistryKey& key) { status = key.DeleteValue(name); });
  return reached && status == ERROR_SUCCESS;
}

bool User::DeleteUserKeyInRegistry(CXString const& subKey, bool withVersion) {
  RegistryIdentityScope identity(m_hRoot);
  RegistryKey base(m_hRoot, false);
  return base.DeleteKey(BuildRegistryPath(subKey, withVersion)) == ERROR_SUCCESS;
}

bool User::DoesUserDataExistInRegistry(CXString const& subKey, CXString const& name, bool withVersion) {
  RegistryIdentityScope identity(m_hRoot);
  try {
    RegistryKey base(m_hRoot, false);
    std::unique_ptr<RegistryKey> key =
        RegistryKey::OpenRegistryKey(base, BuildRegistryPath(subKey, withVersion), KEY_READ);
    return key && key->DoesValueExist(name);
  } catch (ExceptionRegistryRequest const&) {
    return false;
  }
}

void User::EnumUserKeyNames(CXString const& subKey, std::vector<CXString>& names, bool withVersion) {
  names.clear();
  ListExistingKey(m_hRoot, BuildRegistryPath(subKey, withVersion), u"User::EnumUserKeyNames",
                  [&](RegistryKey& key) { key.EnumKeyNames(names); });
}

void User::EnumUserValueNames(CXString const& subKey, std::vector<CXString>& names, bool withVersion) {
  names.clear();
  ListExistingKey(m_hRoot, BuildRegistryPath(subKey, withVersion), u"User::EnumUserValueNames",
                  [&](RegistryKey& key) { key.EnumValueNames(names); });
}

// ---- Machine-wide data -----------------------------------------------------------------------

bool User::StoreDataStringInHklmRegistry(CXString const& subKey, CXString const& name, bool, CXString const& value,
                                         bool withVersion) {
  return WithCreatedKey(HKEY_LOCAL_MACHINE, BuildRegistryPath(subKey, withVersion), KEY_WRITE,
                        [&](RegistryKey& key) { key.SetStringValue(name, value); });
}

bool User::StoreDataLongInHklmRegistry(CXString const& subKey, CXString const& name, bool, long value,
                                       bool withVersion) {
  return WithCreatedKey(HKEY_LOCAL_MACHINE, BuildRegistryPath(subKey, withVersion), KEY_WRITE,
                        [&](RegistryKey& key) { key.SetLongValue(name, value); });
}

CXString User::GetDataStringFromHklmRegistry(CXString const& subKey, CXString const& name,
                                             CXString const& defaultValue, bool withVersion) {
  return ReadFromCreatedKey(HKEY_LOCAL_MACHINE, BuildRegistryPath(subKey, withVersion), defaultValue,
                            [&](RegistryKey& key) { return key.GetStringValue(name, defaultValue); });
}

long User::GetDataLongFromHklmRegistry(CXString const& subKey, CXString const& name, long defaultValue,
                                       bool withVersion) {
  return ReadFromCreatedKey(HKEY_LOCAL_MACHINE, BuildRegistryPath(subKey, withVersion), defaultValue,
                            [&](RegistryKey& key) { return key.GetLongValue(name, defaultValue); });
}

// ---- Names -----------------------------------------------------------------------------------

bool User::GetCurrentUserName(CXString& name) {
  static constexpr WCHAR kFunction[] = u"User::GetCurrentUserName";
  LPBYTE buffer = nullptr;
  bool found = false;
  try {
    if (::NetWkstaUserGetInfo(nullptr, 0, &buffer) == NERR_Success && buffer) {
      auto* info = reinterpret_cast<WKSTA_USER_INFO_0*>(buffer);
      if (info->wkui0_username) {
        name = CXString(info->wkui0_username);
        found = true;
      }
    }
  } catch (std::exception const& e) {
    TalmoException::DisplayExceptionMessage(false, false, &e, kSourceFile, __LINE__, kFunction,
                                            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                            CXString(), CXString());
    found = false;
  }
  if (buffer) ::NetApiBufferFree(buffer);
  return found;
}

CXString User::GetUserNameW() {
  CXString name;
  if (!GetCurrentUserName(name)) return CXString();
  return name;
}

bool User::GetCurrentUsersDomain(CXString& domain) {
  LPBYTE buffer = nullptr;
  bool found = false;
  if (::NetWkstaUserGetInfo(nullptr, 1, &buffer) == NERR_Success && buffer) {
    auto* info = reinterpret_cast<WKSTA_USER_INFO_1*>(buffer);
    if (info->wkui1_logon_domain) {
      domain = CXString(info->wkui1_logon_domain);
      found = true;
    }
  }
  if (buffer) ::NetApiBufferFree(buffer);
  return found;
}

CXString User::GetFullComputerName() {
  constexpr DWORD kLength = 32767;
  std::unique_ptr<WCHAR[]> buffer(new WCHAR[kLength]());
  DWORD size = kLength;
  if (!::GetComputerNameW(buffer.get(), &size)) return CXString();
  return CXString(buffer.get());
}

bool User::GetCurrentUserDisplayName(CXString&) { return false; }

// ---- Folders ---------------------------------------------------------------------------------

CXString User::GetUserProfileDirectory() {
  static constexpr WCHAR kFunction[] = u"User::GetUserProfileDirectory";
  using GetProfileFunction = BOOL (*)(HANDLE, LPWSTR, LPDWORD);
  try {
    OperatingSystem system;
    HMODULE module = system.LoadModule(CXString(u"userenv.dll"), true);
    auto getProfile =
        reinterpret_cast<GetProfileFunction>(reinterpret_cast<void*>(::GetProcAddress(module, "GetUserProfileDirectoryW")));
    if (!getProfile) ThrowUserFailure(kFunction);
    XProcess process;
    HANDLE token = process.CreateProcessToken(TOKEN_QUERY);
    DWORD size = 0;
    getProfile(token, nullptr, &size);
    std::unique_ptr<WCHAR[]> buffer(new WCHAR[size + 1]());
    DWORD length = size;
    if (!getProfile(token, buffer.get(), &length)) ThrowUserFailure(kFunction);
    process.CloseProcessToken();
    return CXString(buffer.get());
  } catch (ExceptionOperatingSystemFailure const&) {
    ThrowUserFailure(kFunction);
  }
}

CXString User::GetPersonalFolderPath(int folderId) {
  WCHAR path[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, path);
  path[MAX_PATH - 1] = 0;
  if (path[0] == 0) ::GetWindowsDirectoryW(path, MAX_PATH);
  return CXString(path);
}

CXString User::GetUserApplicationDirectory() { return GetPersonalFolderPath(CSIDL_APPDATA); }

CXString User::GetPersonalFolder() { return GetPersonalFolderPath(CSIDL_PERSONAL); }

CXString User::GetTempFolderPath() {
  WCHAR path[MAX_PATH + 1] = {};
  DWORD length = ::GetTempPathW(MAX_PATH, path);
  if (length == 0 || length > MAX_PATH) return CXString();
  return CXString(path);
}

CXString User::GetTempFileNameW() {
  CXString folder = GetTempFolderPath();
  if (folder.IsEmpty()) return CXString();
  WCHAR path[MAX_PATH + 1] = {};
  if (::GetTempFileNameW(folder, u"ORTMP", 0, path) == 0) return CXString();
  return CXString(path);
}

// ---- Rights ----------------------------------------------------------------------------------

bool User::IsUserAdmin() {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!::AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                  0, &administrators))
    ThrowUserFailure(u"User::IsUserAdmin");
  BOOL member = FALSE;
  bool answered = ::CheckTokenMembership(nullptr, administrators, &member) != FALSE;
  ::FreeSid(administrators);
  return answered && member != FALSE;
}
