// The private-profile (INI file) functions of the Win32 interface, A and W forms.
#pragma once

#include "tlmwin/types.h"

/// Copies a value, or a double-null list of section names (null section) or key names (null key).
TLM_API DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                       DWORD nSize, LPCSTR lpFileName);
TLM_API DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                                       DWORD nSize, LPCWSTR lpFileName);

/// Sets a value; a null value deletes the key, a null key deletes the section.
TLM_API BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
TLM_API BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName);

/// The value read as a whole number, or nDefault when the key is missing or empty.
TLM_API UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
TLM_API UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);

/// The section's entries as a double-null list of "key=value" lines.
TLM_API DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
TLM_API DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);

/// Replaces the section's entries by a double-null list of "key=value" lines; null deletes it.
TLM_API BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);
TLM_API BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName);

/// The file's section names as a double-null list.
TLM_API DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
TLM_API DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);

/// Reads uSizeStruct bytes stored as hexadecimal digits followed by their checksum byte.
TLM_API BOOL GetPrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                      LPCSTR szFile);
TLM_API BOOL GetPrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                      LPCWSTR szFile);

/// Stores uSizeStruct bytes as hexadecimal digits and a checksum byte; a null struct deletes the key.
TLM_API BOOL WritePrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                        LPCSTR szFile);
TLM_API BOOL WritePrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                        LPCWSTR szFile);

namespace tlm::platform {

/// One change of a private-profile file, as WritePrivateProfileStringW takes it: a value set, a
/// key removed (null value) or a whole section removed (null key).
struct ProfileChange {
  LPCWSTR section;
  LPCWSTR key;
  LPCWSTR value;
};

/// Makes `count` changes, in order, in one replacement of the file, so that a reader, or a
/// writer killed at any moment, sees all of them or none. A change that WritePrivateProfileStringW
/// would refuse refuses the whole list (ERROR_INVALID_PARAMETER) with nothing written.
TLM_API BOOL WritePrivateProfileChangesW(const ProfileChange* changes, DWORD count, LPCWSTR lpFileName);

}  // namespace tlm::platform
