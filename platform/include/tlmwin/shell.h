// The shell's and user environment's folder calls and the workstation's logged-on user: shell
// folders by CSIDL, the profile folder of a token, and NetWkstaUserGetInfo.
#pragma once

#include "tlmwin/types.h"

// Folder ids of SHGetFolderPathW.
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

// Path kinds of SHGetFolderPathW.
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

/// The folder `csidl` of the user of `hToken` (null: the calling thread's user; (HANDLE)-1: the
/// default user) into `pszPath` of MAX_PATH characters. Unknown ids answer E_INVALIDARG with an
/// empty path.
TLM_API HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
/// The profile folder of the token's user, with the Windows size protocol in characters.
TLM_API BOOL GetUserProfileDirectoryW(HANDLE hToken, LPWSTR lpProfileDir, LPDWORD lpcchSize);

using NET_API_STATUS = DWORD;
using LMSTR = LPWSTR;
#define NERR_Success 0u

struct WKSTA_USER_INFO_0 {
  LMSTR wkui0_username;
};
struct WKSTA_USER_INFO_1 {
  LMSTR wkui1_username;
  LMSTR wkui1_logon_domain;
  LMSTR wkui1_oth_domains;
  LMSTR wkui1_logon_server;
};
using PWKSTA_USER_INFO_0 = WKSTA_USER_INFO_0*;
using PWKSTA_USER_INFO_1 = WKSTA_USER_INFO_1*;

/// The logged-on user at level 0 (name) or 1 (name, logon domain, other domains, logon server)
/// in one block that NetApiBufferFree releases. `reserved` must be null.
TLM_API NET_API_STATUS NetWkstaUserGetInfo(LMSTR reserved, DWORD level, LPBYTE* bufptr);
/// Frees a block that a Net* call answered; null is accepted.
TLM_API NET_API_STATUS NetApiBufferFree(LPVOID Buffer);
