// OperatingSystem: what the driver asks the system about itself (version, architecture, locale,
// display, sessions, process context) and the file, folder, module and version calls that the
// other host-environment classes need.
#pragma once

#include <vector>

#include "CXString.h"
#include "tlmwin/types.h"

/// Made on the stack for one task. Locale, display and browser answers are computed on first
/// use and kept for the object's life; the operating-system type and the 64-bit answer once per
/// process. The object holds at most one module, counted by uses, and the version block of the
/// first file whose version it was asked. Used by one thread.
class OperatingSystem {
 public:
  /// A three-valued cache state.
  enum TriValueType { TriUnknown = 0, TriNo = 1, TriYes = 2 };

  enum OperatingSystemType {
    OSUnknown = 0,
    OSWin2000 = 3,
    OSWinXP32 = 4,
    OSWinXP64 = 5,
    OSWinServer2003_32 = 6,
    OSWinServer2003_64 = 7,
    OSVista32 = 8,
    OSVista64 = 9,
    OSWin7_32 = 10,
    OSWin7_64 = 11,
    OSWinServer2008_32 = 12,
    OSWinServer2008_64 = 13,
    OSOther = 14,
  };

  /// Takes the ANSI code page and the user's default language.
  OperatingSystem();
  /// Releases one use of the module and frees the version block.
  virtual ~OperatingSystem();
  OperatingSystem(OperatingSystem const&) = delete;
  OperatingSystem& operator=(OperatingSystem const&) = delete;

  // ---- Version and platform -----------------------------------------------------------------

  /// True when the running version is at least major.minor.
  static bool IsOsVersionGreaterThanOrEqual(DWORD major, DWORD minor);
  static bool IsOsVersionVistaOrLater();
  static bool IsOsVersionWin7OrLater();
  /// The running system's type, detected once per process.
  static OperatingSystemType GetCurrentOS();
  /// The type's text ("Win7_64" ...); 0 stands for the current system.
  CXString GetOSEnumAsString(OperatingSystemType type);
  /// Whether the type's text (0: the current system) is (include) or is not (!include) in `list`.
  bool IsOSSupported(CXString const& list, bool include, OperatingSystemType type);
  /// True on a 64-bit processor (AMD64 or IA-64), cached per process.
  static bool Is64BitProcess();
  /// True for a server or domain controller; `fallback` when the version query fails.
  static bool IsServerOS(bool fallback);
  /// Always false.
  static bool IsServerOsVersion();
  /// "Windows 10.0, build 19045 (64 bit)" with " with <service pack>" when there is one.
  static CXString GetDisplayableOsVersion();

  // ---- Locale, display and browser ----------------------------------------------------------

  /// True for the user's country codes 0-2, 50-59 and 500-599 (a failed query counts as 1).
  bool UseEnglishPaperSizes();
  /// True when the user's measurement system is metric (a failed query counts as metric).
  bool IsMetricCountry();
  /// True when high contrast is on.
  bool IsHighContrastAccessibilityEnabled();
  /// True when the system folder's "UxTheme.dll" loads, exports "IsThemeActive" and it answers true.
  bool IsUiThemeEnabled();
  /// The installed browser's version from the registry (read once per object); true when all
  /// four parts were found.
  bool GetInternetExplorerVersion(WORD& major, WORD& minor, WORD& build, WORD& subBuild);
  WORD GetCodePage() const { return m_codePage; }
  WORD GetLanguagePage() const { return m_language; }

  // ---- Sessions and process context ---------------------------------------------------------

  /// 0 console, 1 ICA, 2 RDP; -1 when the query fails.
  static int GetTerminalServicesClientProtocol();
  static bool IsTerminalServicesOrCitrixSession();
  static bool IsRdpTerminalServicesConsoleSession();
  static bool IsIcaCitrixSession();
  static bool IsRdpTerminalServicesSession();
  /// The session id, -1 when the query fails.
  static int GetTerminalServicesSessionId();
  /// Whether the running executable is "cpsvc.exe" (without case).
  static bool IsCitrixPresenationServer4x();
  /// Whether the process is a protected-mode browser process.
  bool IsIeProtectedModeProcess();
  /// True when the user's key "Software\Talmo" cannot be opened with full access.
  static bool IsThreadWithLowPermissions();
  /// Brings a window to the foreground (top-most with `topmost`); the system's answer.
  static bool SetForegroundWindowAcrossProcesses(HWND window, bool topmost);

  // ---- Modules and file versions ------------------------------------------------------------

  /// Releases one use of the held module, then loads `path`; raises ExceptionOperatingSystemFailure
  /// (with `throwOnFailure`) when a module is still held or the load fails.
  HMODULE LoadModule(CXString const& path, bool throwOnFailure);
  HMODULE LoadModule(CXString const& path);
  /// The own module: one use less, freed when none remains; any other handle is freed at once.
  void UnloadModule(HMODULE module);
  void UnloadModule();
  /// The own module, counting one more use.
  HMODULE GetCurrentModule();
  /// One use less, without freeing.
  void ReleaseModule();
  /// The module's file path (null: the running executable), or only its file name.
  CXString GetNameOfModule(HMODULE module, bool fullPath);
  CXString GetNameOfModule(bool fullPath);
  /// The module's folder, without the last backslash.
  CXString GetModulePath(HMODULE module);
  /// Loads the file's version block into the object (the first one asked is kept); null when
  /// the file has none.
  std::vector<BYTE> const* GetFileVersionBlock(CXString const& path);
  /// The file version (most significant double word first) from the held or the file's block.
  bool GetFileVersion(CXString const& path, ULONGLONG& version);
  bool GetFileVersion(HMODULE module, ULONGLONG& version);
  bool GetFileVersion(ULONGLONG& version);
  /// The first translation entry (language low word, code page high word); raises
  /// ExceptionOperatingSystemFailure when there is none.
  DWORD GetFileLanguage(CXString const& path);
  DWORD GetFileLanguage(HMODULE module);
  /// "a.b.c.d", or "??.??.??.??" without a version.
  CXString GetDisplayableFileVersion(CXString const& path);
  CXString GetDisplayableFileVersion(HMODULE module);

  // ---- Files and folders --------------------------------------------------------------------

  bool FileExists(CXString const& path);
  /// True when the file cannot be opened for exclusive reading and writing (a missing file too).
  bool IsFileInUse(CXString const& path);
  /// The read-only attribute (a missing file counts as read-only).
  bool FileIsReadOnly(CXString const& path);
  /// Sets or clears read-only and hidden together, keeping the other attributes.
  void SetFileReadonlyHidden(CXString const& path, bool set);
  static bool GetFileCreationTime(CXString const& path, FILETIME* time);
  static bool GetFileModifiedTime(CXString const& path, FILETIME* time);
  static bool DeleteFileW(CXString const& path);
  /// Creates a folder path, one component at a time when its parents are missing.
  static bool CreateDirectoryW(CXString const& path);
  /// Deletes the files matching `pattern` in the folder tree, then the folders that became
  /// empty; always true once the folder could be walked. Never changes the current directory
  /// and never follows a link out of the tree.
  static bool DeleteDirectory(CXString const& folder, CXString const& pattern);
  /// Deletes the folder and everything in it; true on success.
  static bool DeleteDirectoryUsingShell(CXString const& folder);
  /// Copies everything in `source` into `destination` (created when missing); true on success.
  static bool CopyDirectoryUsingShell(CXString const& source, CXString const& destination);
  /// Deletes the folder and everything in it, even while this process holds files in it;
  /// always true.
  static bool DeleteDirUsingSelfDeletingDll(CXString const& folder);
  static CXString GetTempPathW();
  static CXString GetWindowsDirectoryW();
  static CXString GetSystemDirectoryW();
  static CXString GetCurrentDirectoryW();
  CXString GetTempFileNameW(CXString const& folder, CXString const& prefix, UINT unique);
  CXString GetTempFileNameW(CXString const& prefix, UINT unique);
  /// The local machine's colour-profile folder.
  CXString GetColorDirectoryPath();

  /// Process-wide caches, written without a lock (concurrent first calls compute the same).
  static volatile OperatingSystemType m_eOS;
  static volatile TriValueType m_b64bitOS;

 private:
  bool LoadVersionBlock(CXString const& path);

  WORD m_browserVersion[4];
  bool m_bBrowserVersionRead;
  bool m_bBrowserVersionValid;
  TriValueType m_eEnglishPaperSizes;
  TriValueType m_eMetricCountry;
  TriValueType m_eHighContrast;
  TriValueType m_eUiTheme;
  HMODULE m_hModule;
  LONG m_lModuleUseCount;
  std::vector<BYTE> m_versionBlock;
  WORD m_codePage;
  WORD m_language;
};
