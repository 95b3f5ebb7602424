// The user's shell folders: SHGetFolderPathW and GetUserProfileDirectoryW, below the
// per-user folder C:\Users\<login> that the temporary folder and the environment also use.
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "tlmwin/errors.h"
#include "tlmwin/identity.h"
#include "tlmwin/memory.h"
#include "tlmwin/paths.h"
#include "tlmwin/security.h"
#include "tlmwin/shell.h"

namespace {

constexpr char16_t kSystemProfile[] = u"C:\\Windows\\System32\\config\\systemprofile";
constexpr char16_t kSystemSid[] = u"S-1-5-18";

// The SID text of the token's user, or nothing when the token cannot say.
std::optional<std::u16string> TokenUserSid(HANDLE token) {
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return std::nullopt;
  std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
  if (!::GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) return std::nullopt;
  LPWSTR text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text)) return std::nullopt;
  std::u16string sid(text);
  ::LocalFree(text);
  return sid;
}

// The profile folder of the user `token` stands for: null is the calling thread's user and
// (HANDLE)-1 the default user. Nothing, with the last error set, for a token that names no
// known user.
std::optional<std::u16string> ProfileFolder(HANDLE token) {
  if (token == INVALID_HANDLE_VALUE) return std::u16string(u"C:\\Users\\Default");
  std::u16string const current = tlm::platform::CurrentUserSid();
  std::u16string sid = current;
  if (token) {
    std::optional<std::u16string> tokenSid = TokenUserSid(token);
    if (!tokenSid) {
      ::SetLastError(ERROR_INVALID_HANDLE);
      return std::nullopt;
    }
    sid = *tokenSid;
  }
  if (sid == kSystemSid) return std::u16string(kSystemProfile);
  if (sid == current) return u"C:\\Users\\" + tlm::platform::CurrentUserName();
  // Another user's token: the account's name from the user database.
  PSID binary = nullptr;
  if (!::ConvertStringSidToSidW(sid.c_str(), &binary)) return std::nullopt;
  WCHAR name[256] = {};
  WCHAR domain[256] = {};
  DWORD nameLength = 256, domainLength = 256;
  SID_NAME_USE use{};
  BOOL found = ::LookupAccountSidW(nullptr, binary, name, &nameLength, domain, &domainLength, &use);
  ::LocalFree(binary);
  if (!found || use != SidTypeUser) {
    ::SetLastError(ERROR_NONE_MAPPED);
    return std::nullopt;
  }
  return u"C:\\Users\\" + std::u16string(name);
}

// The folder below the profile for a CSIDL, or nothing for one this layer does not know.
std::optional<std::u16string> FolderBelowProfile(int csidl) {
  switch (csidl) {
    case CSIDL_PROFILE: return std::u16string();
    case CSIDL_PERSONAL: return std::u16string(u"\\Documents");
    case CSIDL_APPDATA: return std::u16string(u"\\AppData\\Roaming");
    case CSIDL_LOCAL_APPDATA: return std::u16string(u"\\AppData\\Local");
    default: return std::nullopt;
  }
}

// The profile's folders exist on a machine with a logged-on user; they are made on first use.
void MakeFolder(std::u16string const& folder) {
  std::error_code ec;
  std::filesystem::create_directories(tlm::platform::MapPath(folder), ec);
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  pszPath[0] = 0;
  if (dwFlags != SHGFP_TYPE_CURRENT && dwFlags != SHGFP_TYPE_DEFAULT) return E_INVALIDARG;
  std::optional<std::u16string> below = FolderBelowProfile(csidl & ~CSIDL_FLAG_MASK);
  if (!below) return E_INVALIDARG;
  std::optional<std::u16string> profile = ProfileFolder(hToken);
  if (!profile) return HRESULT_FROM_WIN32(static_cast<long>(::GetLastError()));
  std::u16string folder = *profile + *below;
  if (folder.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  if (!(csidl & CSIDL_FLAG_DONT_VERIFY)) MakeFolder(folder);
  folder.copy(pszPath, folder.size());
  pszPath[folder.size()] = 0;
  return S_OK;
}

BOOL GetUserProfileDirectoryW(HANDLE hToken, LPWSTR lpProfileDir, LPDWORD lpcchSize) {
  if (!hToken || !lpcchSize) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::u16string> profile = ProfileFolder(hToken);
  if (!profile) return FALSE;
  DWORD needed = static_cast<DWORD>(profile->size() + 1);
  if (!lpProfileDir || *lpcchSize < needed) {
    *lpcchSize = needed;
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  MakeFolder(*profile);
  profile->copy(lpProfileDir, profile->size());
  lpProfileDir[profile->size()] = 0;
  *lpcchSize = needed;
  return TRUE;
}
