// CActiveDirectoryServer: the directory service interfaces library ("ActiveDS.dll"), the
// directory root of the machine's domain and the search interface bound to it.
#pragma once

#include <optional>
#include <string>

#include "tlmwin/adsi.h"
#include "tlmwin/types.h"

/// Binds the directory on first `Init`; used by one thread for one check.
class CActiveDirectoryServer {
 public:
  /// The machine's domain root, bound as the current user.
  CActiveDirectoryServer();
  /// A given "LDAP://" path, bound as the current user.
  explicit CActiveDirectoryServer(LPCWSTR directoryPath);
  /// A given path bound with a user name and password (kept in memory only, wiped at the end).
  CActiveDirectoryServer(LPCWSTR directoryPath, LPCWSTR userName, LPCWSTR password);
  /// Releases the search interface and the library, and leaves COM when it was joined.
  virtual ~CActiveDirectoryServer();
  CActiveDirectoryServer(CActiveDirectoryServer const&) = delete;
  CActiveDirectoryServer& operator=(CActiveDirectoryServer const&) = delete;

  /// Joins COM, loads the library and binds the search interface (nothing when bound); the last HRESULT.
  HRESULT Init();
  /// A search interface bound on the object `distinguishedName` of the same server; null on failure.
  IDirectorySearch* OpenDirectorySearchObjForDN(LPCWSTR distinguishedName);
  /// The library's ADsOpenObject; E_FAIL without the library.
  HRESULT CallADsOpenObject(LPCWSTR path, LPCWSTR user, LPCWSTR password, DWORD flags, REFIID riid, void** object);
  /// The library's FreeADsMem; 0 without the library.
  int CallFreeADsMem(void* memory);

  bool IsInitialized() const { return m_search != nullptr; }
  bool IsAdsiLoadError() const { return m_adsiLoadError; }
  bool IsServerOpenFailedError() const { return m_serverOpenFailed; }
  LPCWSTR GetPtrToLdapAdsPath() const { return m_directoryPath.c_str(); }
  IDirectorySearch* GetPtrToDirectorySearchObj() const { return m_search; }
  HRESULT GetLastHresult() const { return m_lastHresult; }
  /// Does nothing.
  void LogError(LPCWSTR text) const;

 private:
  void ReleaseLibrary();
  LPCWSTR UserName() const { return m_userName ? m_userName->c_str() : nullptr; }
  LPCWSTR Password() const { return m_password ? m_password->c_str() : nullptr; }

  std::optional<std::u16string> m_userName;  // none: bind as the current user
  std::optional<std::u16string> m_password;
  HMODULE m_library = nullptr;
  ADsOpenObjectFunction m_openObject = nullptr;
  FreeADsMemFunction m_freeMemory = nullptr;
  IDirectorySearch* m_search = nullptr;
  std::u16string m_directoryPath;
  HRESULT m_lastHresult = S_OK;
  bool m_adsiLoadError = false;
  bool m_serverOpenFailed = false;
  bool m_comJoined = false;
};
