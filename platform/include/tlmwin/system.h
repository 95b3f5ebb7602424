// Operating-system queries of the Win32 interface: version, processor, metrics, sessions, themes
// and accessibility, locales and languages, and process snapshots. Answers that Linux cannot give
// come from the host profile.
#pragma once

#include "tlmwin/types.h"

// Versions.
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003
#define VER_SUITE_SINGLEUSERTS 0x00000100
#define VER_MINORVERSION 0x0000001u
#define VER_MAJORVERSION 0x0000002u
#define VER_BUILDNUMBER 0x0000004u
#define VER_PLATFORMID 0x0000008u
#define VER_SERVICEPACKMINOR 0x0000010u
#define VER_SERVICEPACKMAJOR 0x0000020u
#define VER_SUITENAME 0x0000040u
#define VER_PRODUCT_TYPE 0x0000080u
#define VER_EQUAL 1
#define VER_GREATER 2
#define VER_GREATER_EQUAL 3
#define VER_LESS 4
#define VER_LESS_EQUAL 5
#define VER_AND 6
#define VER_OR 7
#ifndef ERROR_OLD_WIN_VERSION
#define ERROR_OLD_WIN_VERSION 1150L
#endif
#ifndef STATUS_SUCCESS
#define STATUS_SUCCESS 0
#endif

using NTSTATUS = LONG;

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
using POSVERSIONINFOW = OSVERSIONINFOW*;
using RTL_OSVERSIONINFOW = OSVERSIONINFOW;
using PRTL_OSVERSIONINFOW = OSVERSIONINFOW*;

struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
using LPOSVERSIONINFOEXW = OSVERSIONINFOEXW*;
using POSVERSIONINFOEXW = OSVERSIONINFOEXW*;

// Processor.
#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF
#define IMAGE_FILE_MACHINE_UNKNOWN 0
#define IMAGE_FILE_MACHINE_I386 0x014c
#define IMAGE_FILE_MACHINE_AMD64 0x8664
#define IMAGE_FILE_MACHINE_ARM64 0xAA64

struct SYSTEM_INFO {
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    } s;
  } u;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CLEANBOOT 67
#define SM_CMONITORS 80
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_REMOTESESSION 0x1000

// System parameters.
#define SPI_GETNONCLIENTMETRICS 0x0029u
#define SPI_GETWORKAREA 0x0030u
#define SPI_GETHIGHCONTRAST 0x0042u
#define HCF_HIGHCONTRASTON 0x00000001u
#define HCF_AVAILABLE 0x00000002u
#define LF_FACESIZE 32

struct HIGHCONTRASTW {
  UINT cbSize;
  DWORD dwFlags;
  LPWSTR lpszDefaultScheme;
};
using LPHIGHCONTRASTW = HIGHCONTRASTW*;

struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
using LPLOGFONTW = LOGFONTW*;

struct NONCLIENTMETRICSW {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTW lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTW lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTW lfMenuFont;
  LOGFONTW lfStatusFont;
  LOGFONTW lfMessageFont;
  int iPaddedBorderWidth;
};

// Terminal-services sessions.
#ifndef WTS_CURRENT_SERVER_HANDLE
#define WTS_CURRENT_SERVER_HANDLE (static_cast<HANDLE>(nullptr))
#endif
#ifndef WTS_CURRENT_SESSION
#define WTS_CURRENT_SESSION (static_cast<DWORD>(-1))
#endif
#define WTS_PROTOCOL_TYPE_CONSOLE 0
#define WTS_PROTOCOL_TYPE_ICA 1
#define WTS_PROTOCOL_TYPE_RDP 2

enum WTS_INFO_CLASS {
  WTSInitialProgram,
  WTSApplicationName,
  WTSWorkingDirectory,
  WTSOEMId,
  WTSSessionId,
  WTSUserName,
  WTSWinStationName,
  WTSDomainName,
  WTSConnectState,
  WTSClientBuildNumber,
  WTSClientName,
  WTSClientDirectory,
  WTSClientProductId,
  WTSClientHardwareId,
  WTSClientAddress,
  WTSClientDisplay,
  WTSClientProtocolType
};

enum WTS_CONNECTSTATE_CLASS {
  WTSActive,
  WTSConnected,
  WTSConnectQuery,
  WTSShadow,
  WTSDisconnected,
  WTSIdle,
  WTSListen,
  WTSReset,
  WTSDown,
  WTSInit
};

struct WTS_SESSION_INFOW {
  DWORD SessionId;
  LPWSTR pWinStationName;
  WTS_CONNECTSTATE_CLASS State;
};
using PWTS_SESSION_INFOW = WTS_SESSION_INFOW*;

// Locales.
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_RETURN_NUMBER 0x20000000u
#define LOCALE_ILANGUAGE 0x00000001u
#define LOCALE_SENGLANGUAGE 0x00001001u
#define LOCALE_SENGLISHLANGUAGENAME 0x00001001u
#define LOCALE_SENGCOUNTRY 0x00001002u
#define LOCALE_SENGLISHCOUNTRYNAME 0x00001002u
#define LOCALE_ICOUNTRY 0x00000005u
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_STHOUSAND 0x0000000Fu
#define LOCALE_IMEASURE 0x0000000Du
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004u
#define LOCALE_IDEFAULTCODEPAGE 0x0000000Bu
#define LOCALE_SISO639LANGNAME 0x00000059u
#define LOCALE_SISO3166CTRYNAME 0x0000005Au
#define LOCALE_SNAME 0x0000005Cu
#define LOCALE_IPAPERSIZE 0x0000100Au
#define LOCALE_ITIME 0x00000023u
#define LOCALE_NAME_MAX_LENGTH 85
#ifndef LOCALE_USER_DEFAULT
#define LOCALE_USER_DEFAULT 0x0400u
#endif
#ifndef LOCALE_SYSTEM_DEFAULT
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#endif
#ifndef LOCALE_NEUTRAL
#define LOCALE_NEUTRAL 0x0000u
#endif
#ifndef LOCALE_INVARIANT
#define LOCALE_INVARIANT 0x007Fu
#endif
#ifndef LOCALE_NAME_USER_DEFAULT
#define LOCALE_NAME_USER_DEFAULT nullptr
#endif
#ifndef LOCALE_NAME_SYSTEM_DEFAULT
#define LOCALE_NAME_SYSTEM_DEFAULT u"!x-sys-default-locale"
#endif
#define LOCALE_ALLOW_NEUTRAL_NAMES 0x08000000u

// Process snapshots.
#define TH32CS_SNAPPROCESS 0x00000002u
#define TH32CS_SNAPTHREAD 0x00000004u
#define TH32CS_SNAPMODULE 0x00000008u

struct PROCESSENTRY32W {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  WCHAR szExeFile[MAX_PATH];
};
using LPPROCESSENTRY32W = PROCESSENTRY32W*;
#define PROCESS_NAME_NATIVE 0x00000001u

/// The version of the host profile: major, minor, build, NT platform and service-pack text;
/// an OSVERSIONINFOEXW (by its size) also gets the service pack numbers and the product type.
TLM_API BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
/// GetVersionExW as the native call answers it (STATUS_SUCCESS).
TLM_API NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW lpVersionInformation);
/// Adds the condition of one field to a condition mask.
TLM_API ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition);
/// TRUE when the running version meets the conditions of the fields in dwTypeMask;
/// ERROR_OLD_WIN_VERSION when it does not.
TLM_API BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask,
                                DWORDLONG dwlConditionMask);

/// The processor and memory layout (the host profile's architecture).
TLM_API void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo);
TLM_API void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
/// FALSE: every process is a native 64-bit one.
TLM_API BOOL IsWow64Process(HANDLE hProcess, PBOOL Wow64Process);
TLM_API BOOL IsWow64Process2(HANDLE hProcess, USHORT* pProcessMachine, USHORT* pNativeMachine);

/// Fixed metrics of a 1920 by 1080 screen; SM_REMOTESESSION from the host profile.
TLM_API int GetSystemMetrics(int nIndex);
/// SPI_GETHIGHCONTRAST (host profile [ui] high_contrast), SPI_GETNONCLIENTMETRICS, SPI_GETWORKAREA.
TLM_API BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
/// Visual themes are on (host profile [ui] themes).
TLM_API BOOL IsThemeActive();
TLM_API BOOL IsAppThemed();
/// The protected-mode browser test: S_OK and the host profile's [session] protected_mode.
TLM_API HRESULT IEIsProtectedModeProcess(BOOL* pbResult);

/// The session of a process: the host profile's [session] id for every process.
TLM_API BOOL ProcessIdToSessionId(DWORD dwProcessId, DWORD* pSessionId);
TLM_API DWORD WTSGetActiveConsoleSessionId();
/// One item of a session's information in a buffer freed with WTSFreeMemory; *pBytesReturned
/// counts the bytes (a text's terminator included).
TLM_API BOOL WTSQuerySessionInformationW(HANDLE hServer, DWORD SessionId, WTS_INFO_CLASS WTSInfoClass,
                                         LPWSTR* ppBuffer, DWORD* pBytesReturned);
/// The sessions of the current server: the one session of the host profile.
TLM_API BOOL WTSEnumerateSessionsW(HANDLE hServer, DWORD Reserved, DWORD Version, PWTS_SESSION_INFOW* ppSessionInfo,
                                   DWORD* pCount);
TLM_API void WTSFreeMemory(PVOID pMemory);

/// Locales and languages of the host profile ([locale] user_lcid, system_lcid, ui_language).
TLM_API LCID GetUserDefaultLCID();
TLM_API LCID GetSystemDefaultLCID();
TLM_API LANGID GetUserDefaultLangID();
TLM_API LANGID GetSystemDefaultLangID();
TLM_API LANGID GetUserDefaultUILanguage();
TLM_API LANGID GetSystemDefaultUILanguage();
/// The calling thread's UI language (the user's until set).
TLM_API LANGID GetThreadUILanguage();
/// Sets the calling thread's UI language (0: back to the user's); answers the language now in use.
TLM_API LANGID SetThreadUILanguage(LANGID LangId);
/// The calling thread's locale (the user's until set).
TLM_API LCID GetThreadLocale();
/// Sets the calling thread's locale; FALSE for a locale the layer does not know.
TLM_API BOOL SetThreadLocale(LCID Locale);
/// One item of a locale, as text or (LOCALE_RETURN_NUMBER) as a DWORD; cchData 0 asks for the size.
TLM_API int GetLocaleInfoW(LCID Locale, DWORD LCType, LPWSTR lpLCData, int cchData);
TLM_API int GetLocaleInfoEx(LPCWSTR lpLocaleName, DWORD LCType, LPWSTR lpLCData, int cchData);
/// The name of a locale ("en-US"); cchName 0 asks for the size.
TLM_API int LCIDToLocaleName(LCID Locale, LPWSTR lpName, int cchName, DWORD dwFlags);
/// The LCID of a locale name, 0 for an unknown name.
TLM_API LCID LocaleNameToLCID(LPCWSTR lpName, DWORD dwFlags);
TLM_API int GetUserDefaultLocaleName(LPWSTR lpLocaleName, int cchLocaleName);

/// The executable of a process (hModule null: its main module) as a Windows path.
TLM_API DWORD GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
/// The executable of a process; *lpdwSize in characters, in and out.
TLM_API BOOL QueryFullProcessImageNameW(HANDLE hProcess, DWORD dwFlags, LPWSTR lpExeName, PDWORD lpdwSize);
/// A snapshot of the machine's processes (TH32CS_SNAPPROCESS), walked with Process32FirstW/NextW.
TLM_API HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
TLM_API BOOL Process32FirstW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe);
TLM_API BOOL Process32NextW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe);
