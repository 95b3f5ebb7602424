// Resources of modules (string tables, binary resources) and version information of files.
#pragma once

#include "tlmwin/types.h"

// Predefined resource types.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

#ifndef LANG_NEUTRAL
#define LANG_NEUTRAL 0x00
#endif
#ifndef LANG_ENGLISH
#define LANG_ENGLISH 0x09
#endif
#ifndef SUBLANG_NEUTRAL
#define SUBLANG_NEUTRAL 0x00
#endif
#ifndef SUBLANG_DEFAULT
#define SUBLANG_DEFAULT 0x01
#endif
#ifndef SUBLANG_ENGLISH_US
#define SUBLANG_ENGLISH_US 0x01
#endif

/// Loads string `uID` of the module (null: the program) into `lpBuffer` of `cchBufferMax`
/// characters, cut to fit and terminated; answers the characters copied. With `cchBufferMax` 0,
/// `lpBuffer` receives a read-only pointer to the text in the module (not terminated) and the
/// answer is its length. A missing string answers 0 with ERROR_RESOURCE_NAME_NOT_FOUND.
TLM_API int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

/// The resource of that name and type in the module (null: the program), in the user-interface
/// language, else neutral, else English, else any; null with the reason as last error.
TLM_API HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
/// FindResourceW preferring `wLanguage` (0: the user-interface language).
TLM_API HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
/// The data of a resource that FindResourceW found in the same module.
TLM_API HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
/// The size in bytes of a resource; 0 when it is not one of the module's.
TLM_API DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
/// The first byte of loaded resource data (the data stay valid while the module is loaded).
TLM_API LPVOID LockResource(HGLOBAL hResData);
/// Does nothing and answers FALSE, as the system does for resource data.
TLM_API BOOL FreeResource(HGLOBAL hResData);

// Version information.
#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VS_FFI_FILEFLAGSMASK 0x0000003Fu
#define VS_FF_DEBUG 0x00000001u
#define VS_FF_PRERELEASE 0x00000002u
#define VOS_NT_WINDOWS32 0x00040004u
#define VFT_UNKNOWN 0x00000000u
#define VFT_APP 0x00000001u
#define VFT_DLL 0x00000002u

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

/// The size of the version-information block of a file (a Windows path); 0 with
/// ERROR_RESOURCE_TYPE_NOT_FOUND when the file has none. `lpdwHandle` (optional) is set to 0.
TLM_API DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
/// Writes the version-information block of a file into `lpData` of `dwLen` bytes; FALSE with
/// ERROR_INSUFFICIENT_BUFFER when it does not fit.
TLM_API BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
/// A value of a version-information block: "\" the VS_FIXEDFILEINFO, "\VarFileInfo\Translation"
/// the language and code-page pairs, "\StringFileInfo\<lang><codepage>\<name>" a text (length
/// in characters with the terminator). Names are compared without case.
TLM_API BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);

namespace tlm::platform {

/// One resource of a module as the build embeds it (tlm_embed_resources).
struct EmbeddedResource {
  const WCHAR* typeName;  ///< the type's name, or null for the integer type `typeId`
  WORD typeId;
  const WCHAR* name;      ///< the resource's name in upper case, or null for the integer id `nameId`
  WORD nameId;
  WORD language;
  const void* data;
  DWORD size;
};

/// The resources of one module, answered by the function it exports as kResourceDirectorySymbol.
struct EmbeddedResourceDirectory {
  DWORD magic;    ///< kResourceDirectoryMagic
  DWORD version;  ///< kResourceDirectoryVersion
  const EmbeddedResource* entries;
  DWORD count;
};

inline constexpr DWORD kResourceDirectoryMagic = 0x544C5253u;  // "TLRS"
inline constexpr DWORD kResourceDirectoryVersion = 1;
inline constexpr char kResourceDirectorySymbol[] = "TlmResourceDirectory";
/// The exported function of a module that answers its resource directory.
using ResourceDirectoryFunction = const EmbeddedResourceDirectory* (*)();

}  // namespace tlm::platform
