// OperatingSystem: version and platform detection, locale and display answers, session and
// process context, modules and version resources, and the file and folder calls.
#include "OperatingSystem.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "Application.h"
#include "ExceptionClasses.h"
#include "ShellFolderOperation.h"
#include "TalmoException.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "WindowSystem.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/icm.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/resources.h"
#include "tlmwin/system.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"

volatile OperatingSystem::OperatingSystemType OperatingSystem::m_eOS = OperatingSystem::OSUnknown;
volatile OperatingSystem::TriValueType OperatingSystem::m_b64bitOS = OperatingSystem::TriUnknown;

namespace {

constexpr WCHAR kSourceFile[] = u"environment\\operatingsystem";

CXString EmptyMessage() { return CXString(); }

[[noreturn]] void ThrowOperatingSystemFailure(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionOperatingSystemFailure", &GetExceptionOperatingSystemFailure, kSourceFile, line,
                        function, EmptyMessage);
}

struct OsText {
  OperatingSystem::OperatingSystemType type;
  WCHAR const* text;
};

constexpr OsText kOsTexts[] = {
    {OperatingSystem::OSUnknown, u"Unknown"},
    {OperatingSystem::OSWin2000, u"Win2000"},
    {OperatingSystem::OSWinXP32, u"WinXP32"},
    {OperatingSystem::OSWinXP64, u"WinXP64"},
    {OperatingSystem::OSWinServer2003_32, u"WinServer2003_32"},
    {OperatingSystem::OSWinServer2003_64, u"WinServer2003_64"},
    {OperatingSystem::OSVista32, u"Vista32"},
    {OperatingSystem::OSVista64, u"Vista64"},
    {OperatingSystem::OSWin7_32, u"Win7_32"},
    {OperatingSystem::OSWin7_64, u"Win7_64"},
    {OperatingSystem::OSWinServer2008_32, u"WinServer2008_32"},
    {OperatingSystem::OSWinServer2008_64, u"WinServer2008_64"},
};

bool ReadVersion(OSVERSIONINFOEXW& version) {
  version = OSVERSIONINFOEXW{};
  version.dwOSVersionInfoSize = sizeof(version);
  return ::GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version)) != FALSE;
}

OperatingSystem::OperatingSystemType DetectOS() {
  OSVERSIONINFOEXW version;
  if (!ReadVersion(version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return OperatingSystem::OSOther;
  bool is64 = OperatingSystem::Is64BitProcess();
  bool workstation = version.wProductType == VER_NT_WORKSTATION;
  DWORD major = version.dwMajorVersion, minor = version.dwMinorVersion;
  if (major == 5 && minor == 0) return OperatingSystem::OSWin2000;
  if (major == 5 && minor == 1) return is64 ? OperatingSystem::OSWinXP64 : OperatingSystem::OSWinXP32;
  if (major == 5 && minor == 2) {
    if (workstation) return is64 ? OperatingSystem::OSWinXP64 : OperatingSystem::OSOther;
    return is64 ? OperatingSystem::OSWinServer2003_64 : OperatingSystem::OSWinServer2003_32;
  }
  if (major == 6 && minor == 0) {
    if (workstation) return is64 ? OperatingSystem::OSVista64 : OperatingSystem::OSVista32;
    return is64 ? OperatingSystem::OSWinServer2008_64 : OperatingSystem::OSWinServer2008_32;
  }
  if (major == 6 && minor == 1) return is64 ? OperatingSystem::OSWin7_64 : OperatingSystem::OSWin7_32;
  return OperatingSystem::OSOther;
}

// A session value of WTSQuerySessionInformationW of exactly `size` bytes, copied to `out`.
bool QuerySession(WTS_INFO_CLASS what, void* out, DWORD size) {
  LPWSTR buffer = nullptr;
  DWORD bytes = 0;
  if (!::WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, what, &buffer, &bytes))
    return false;
  bool ok = buffer && bytes == size;
  if (ok) std::copy_n(reinterpret_cast<BYTE const*>(buffer), size, static_cast<BYTE*>(out));
  ::WTSFreeMemory(buffer);
  return ok;
}

CXString FolderFromCall(UINT (*call)(LPWSTR, UINT)) {
  WCHAR buffer[MAX_PATH] = {};
  UINT length = call(buffer, MAX_PATH);
  return length && length < MAX_PATH ? CXString(buffer) : CXString();
}

bool OpenForAttributes(CXString const& path, HANDLE& file) {
  file = ::CreateFileW(static_cast<LPCWSTR>(path), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return file != INVALID_HANDLE_VALUE;
}

bool IsDotName(LPCWSTR name) { return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0)); }

// Whether the Windows path names a link (which a folder walk never follows).
bool IsLink(CXString const& path) {
  std::error_code ec;
  std::filesystem::path mapped = tlm::platform::MapPath(std::u16string_view(path, path.GetLength()));
  return !mapped.empty() && std::filesystem::is_symlink(std::filesystem::symlink_status(mapped, ec));
}

CXString Child(CXString const& folder, LPCWSTR name) {
  CXString path = folder;
  if (path.IsEmpty() || path[path.GetLength() - 1] != u'\\') path += u"\\";
  return path + name;
}

}  // namespace

OperatingSystem::OperatingSystem()
    : m_browserVersion{0, 0, 0, 0},
      m_bBrowserVersionRead(false),
      m_bBrowserVersionValid(false),
      m_eEnglishPaperSizes(TriUnknown),
      m_eMetricCountry(TriUnknown),
      m_eHighContrast(TriUnknown),
      m_eUiTheme(TriUnknown),
      m_hModule(nullptr),
      m_lModuleUseCount(0),
      m_codePage(static_cast<WORD>(::GetACP())),
      m_language(::GetUserDefaultLangID()) {}

OperatingSystem::~OperatingSystem() { UnloadModule(); }

// ---- Version and platform -------------------------------------------------------------------

bool OperatingSystem::IsOsVersionGreaterThanOrEqual(DWORD major, DWORD minor) {
  OSVERSIONINFOEXW version;
  if (!ReadVersion(version)) return false;
  return version.dwMajorVersion > major || (version.dwMajorVersion == major && version.dwMinorVersion >= minor);
}

bool OperatingSystem::IsOsVersionVistaOrLater() { return IsOsVersionGreaterThanOrEqual(6, 0); }

bool OperatingSystem::IsOsVersionWin7OrLater() { return IsOsVersionGreaterThanOrEqual(6, 1); }

OperatingSystem::OperatingSystemType OperatingSystem::GetCurrentOS() {
  if (m_eOS == OSUnknown) m_eOS = DetectOS();
  return m_eOS;
}

CXString OperatingSystem::GetOSEnumAsString(OperatingSystemType type) {
  if (type == OSUnknown) type = GetCurrentOS();
  for (OsText const& entry : kOsTexts)
    if (entry.type == type) return CXString(entry.text);
  return CXString(u"Other");
}

bool OperatingSystem::IsOSSupported(CXString const& list, bool include, OperatingSystemType type) {
  CXString text = GetOSEnumAsString(type);
  bool found = list.Find(static_cast<LPCWSTR>(text)) >= 0;
  return include ? found : !found;
}

bool OperatingSystem::Is64BitProcess() {
  if (m_b64bitOS == TriUnknown) {
    SYSTEM_INFO info{};
    ::GetNativeSystemInfo(&info);
    bool is64 = info.u.s.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                info.u.s.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
    m_b64bitOS = is64 ? TriYes : TriNo;
  }
  return m_b64bitOS == TriYes;
}

bool OperatingSystem::IsServerOS(bool fallback) {
  OSVERSIONINFOEXW version;
  if (!ReadVersion(version)) return fallback;
  return version.wProductType == VER_NT_SERVER || version.wProductType == VER_NT_DOMAIN_CONTROLLER;
}

bool OperatingSystem::IsServerOsVersion() { return false; }

CXString OperatingSystem::GetDisplayableOsVersion() {
  OSVERSIONINFOEXW version;
  if (!ReadVersion(version)) return CXString();
  int bits = Is64BitProcess() ? 64 : 32;
  if (version.szCSDVersion[0])
    return TalmoUtilities::SafeFormatString(
        u"Windows %d.%d, build %u (%d bit) with %s", static_cast<int>(version.dwMajorVersion),
        static_cast<int>(version.dwMinorVersion), version.dwBuildNumber, bits, version.szCSDVersion);
  return TalmoUtilities::SafeFormatString(u"Windows %d.%d, build %u (%d bit)", static_cast<int>(version.dwMajorVersion),
                                          static_cast<int>(version.dwMinorVersion), version.dwBuildNumber, bits);
}

// ---- Locale, display and browser ------------------------------------------------------------

bool OperatingSystem::UseEnglishPaperSizes() {
  if (m_eEnglishPaperSizes == TriUnknown) {
    WCHAR country[7] = u"1";
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, country, 7);
    country[6] = 0;
    int code = ::_wtoi(country);
    bool english = (code >= 0 && code <= 2) || (code >= 50 && code <= 59) || (code >= 500 && code <= 599);
    m_eEnglishPaperSizes = english ? TriYes : TriNo;
  }
  return m_eEnglishPaperSizes == TriYes;
}

bool OperatingSystem::IsMetricCountry() {
  if (m_eMetricCountry == TriUnknown) {
    WCHAR measure[3] = {};
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 3);
    measure[2] = 0;
    m_eMetricCountry = ::_wtoi(measure) == 0 ? TriYes : TriNo;
  }
  return m_eMetricCountry == TriYes;
}

bool OperatingSystem::IsHighContrastAccessibilityEnabled() {
  if (m_eHighContrast == TriUnknown) {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof(contrast);
    bool on = ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
              (contrast.dwFlags & HCF_HIGHCONTRASTON);
    m_eHighContrast = on ? TriYes : TriNo;
  }
  return m_eHighContrast == TriYes;
}

bool OperatingSystem::IsUiThemeEnabled() {
  if (m_eUiTheme != TriUnknown) return m_eUiTheme == TriYes;
  m_eUiTheme = TriNo;
  static constexpr WCHAR kFunction[] = u"OperatingSystem::IsUiThemeEnabled";
  ExecutionContextStack* stack = &UtilitiesDllPerThreadStorage::GetExecutionContextStack();
  try {
    CXString path = TalmoUtilities::SafeFormatString(u"%s\\UxTheme.dll", static_cast<LPCWSTR>(GetSystemDirectoryW()));
    OperatingSystem loader;
    HMODULE module = loader.LoadModule(path, false);
    if (!module) return false;
    using IsThemeActiveFunction = BOOL (*)();
    auto isThemeActive =
        reinterpret_cast<IsThemeActiveFunction>(reinterpret_cast<void*>(::GetProcAddress(module, "IsThemeActive")));
    if (isThemeActive && isThemeActive()) m_eUiTheme = TriYes;
  } catch (std::bad_alloc const& e) {
    TalmoException::DisplayExceptionMessage(false, false, &e, kSourceFile, __LINE__, kFunction, stack, nullptr,
                                            CXString(), CXString());
  } catch (std::exception const& e) {
    TalmoException::DisplayExceptionMessage(false, false, &e, kSourceFile, __LINE__, kFunction, stack, nullptr,
                                            CXString(), CXString());
  } catch (...) {
    TalmoException::DisplayExceptionMessage(false, false, nullptr, kSourceFile, __LINE__, kFunction, stack, nullptr,
                                            CXString(), CXString());
  }
  return m_eUiTheme == TriYes;
}

bool OperatingSystem::GetInternetExplorerVersion(WORD& major, WORD& minor, WORD& build, WORD& subBuild) {
  if (!m_bBrowserVersionRead) {
    m_bBrowserVersionRead = true;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Internet Explorer\\", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
      WCHAR text[64] = {};
      DWORD type = 0, size = sizeof(text) - sizeof(WCHAR);
      if (::RegQueryValueExW(key, u"Version", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size) == ERROR_SUCCESS &&
          (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<CXString> pieces = CXString(text).Tokenize(u'.');
        for (std::size_t i = 0; i < pieces.size() && i < 4; ++i)
          m_browserVersion[i] = static_cast<WORD>(::_wtoi(static_cast<LPCWSTR>(pieces[i])));
        m_bBrowserVersionValid = pieces.size() >= 4;
      }
      ::RegCloseKey(key);
    }
  }
  major = m_browserVersion[0];
  minor = m_browserVersion[1];
  build = m_browserVersion[2];
  subBuild = m_browserVersion[3];
  return m_bBrowserVersionValid;
}

// ---- Sessions and process context -----------------------------------------------------------

int OperatingSystem::GetTerminalServicesClientProtocol() {
  USHORT protocol = 0;
  if (!QuerySession(WTSClientProtocolType, &protocol, sizeof(protocol))) return -1;
  return protocol;
}

bool OperatingSystem::IsTerminalServicesOrCitrixSession() { return GetTerminalServicesClientProtocol() != -1; }

bool OperatingSystem::IsRdpTerminalServicesConsoleSession() {
  return GetTerminalServicesClientProtocol() == WTS_PROTOCOL_TYPE_CONSOLE;
}

bool OperatingSystem::IsIcaCitrixSession() { return GetTerminalServicesClientProtocol() == WTS_PROTOCOL_TYPE_ICA; }

bool OperatingSystem::IsRdpTerminalServicesSession() {
  return GetTerminalServicesClientProtocol() == WTS_PROTOCOL_TYPE_RDP;
}

int OperatingSystem::GetTerminalServicesSessionId() {
  DWORD session = 0;
  if (!QuerySession(WTSSessionId, &session, sizeof(session))) return -1;
  return static_cast<int>(session);
}

bool OperatingSystem::IsCitrixPresenationServer4x() {
  CXString name = TalmoUtilities::getFileNameFromFullPath(TalmoUtilities::getModuleName(nullptr));
  return name.CompareNoCase(u"cpsvc.exe") == 0;
}

bool OperatingSystem::IsIeProtectedModeProcess() {
  CXString path =
      TalmoUtilities::SafeFormatString(u"%s\\%s", static_cast<LPCWSTR>(GetSystemDirectoryW()), u"ieframe.dll");
  HMODULE library = ::LoadLibraryW(static_cast<LPCWSTR>(path));
  if (!library) return false;
  using ProtectedModeFunction = HRESULT (*)(BOOL*);
  auto query = reinterpret_cast<ProtectedModeFunction>(
      reinterpret_cast<void*>(::GetProcAddress(library, "IEIsProtectedModeProcess")));
  BOOL answer = FALSE;
  HRESULT result = query ? query(&answer) : S_OK;
  ::FreeLibrary(library);
  if (!query) return false;
  if (result == E_NOTIMPL && IsOsVersionVistaOrLater()) {
    Application application;
    CXString program = TalmoUtilities::getFileNameFromFullPath(application.GetCallingApplicationPathAndFilename());
    if (program.Compare(u"splwow64.exe") == 0) {
      // A protected-mode process cannot write to the user's registry. The store catches a
      // refused write itself and answers false, so that answer counts as a failed attempt too.
      try {
        User user(CXString(u"PrinterDriver"));
        if (!user.StoreUserDataStringInRegistry(u"IEProtectedModeTest", u"Data", false, u"1", false)) answer = TRUE;
      } catch (TalmoException const&) {
        answer = TRUE;
      }
    }
  }
  return answer != FALSE;
}

bool OperatingSystem::IsThreadWithLowPermissions() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Talmo", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return true;
  ::RegCloseKey(key);
  return false;
}

bool OperatingSystem::SetForegroundWindowAcrossProcesses(HWND window, bool topmost) {
  if (topmost)
    WindowSystem::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  else
    WindowSystem::BringWindowToTop(window);
  DWORD self = ::GetCurrentThreadId();
  HWND foreground = ::GetForegroundWindow();
  DWORD other = foreground ? WindowSystem::GetWindowThreadProcessId(foreground, nullptr) : self;
  bool attach = other != 0 && other != self;
  if (attach) WindowSystem::AttachThreadInput(other, self, TRUE);
  BOOL result = WindowSystem::SetForegroundWindow(window);
  if (attach) WindowSystem::AttachThreadInput(other, self, FALSE);
  return result != FALSE;
}

// ---- Modules and file versions --------------------------------------------------------------

HMODULE OperatingSystem::LoadModule(CXString const& path, bool throwOnFailure) {
  static constexpr WCHAR kFunction[] = u"OperatingSystem::LoadModule";
  UnloadModule();
  if (m_hModule && throwOnFailure) ThrowOperatingSystemFailure(kFunction, __LINE__);
  HMODULE loaded = ::LoadLibraryW(static_cast<LPCWSTR>(path));
  if (!loaded && throwOnFailure) ThrowOperatingSystemFailure(kFunction, __LINE__);
  m_hModule = loaded;
  ++m_lModuleUseCount;
  return m_hModule;
}

HMODULE OperatingSystem::LoadModule(CXString const& path) { return LoadModule(path, true); }

void OperatingSystem::UnloadModule(HMODULE module) {
  if (module != m_hModule) {
    if (module) ::FreeLibrary(module);
    return;
  }
  if (m_lModuleUseCount > 0) --m_lModuleUseCount;
  if (m_lModuleUseCount == 0) {
    if (m_hModule) ::FreeLibrary(m_hModule);
    m_hModule = nullptr;
  }
}

void OperatingSystem::UnloadModule() { UnloadModule(m_hModule); }

HMODULE OperatingSystem::GetCurrentModule() {
  ++m_lModuleUseCount;
  return m_hModule;
}

void OperatingSystem::ReleaseModule() {
  if (m_lModuleUseCount > 0) --m_lModuleUseCount;
}

CXString OperatingSystem::GetNameOfModule(HMODULE module, bool fullPath) {
  CXString name = TalmoUtilities::getModuleName(module);
  return fullPath ? name : TalmoUtilities::getFileNameFromFullPath(name);
}

CXString OperatingSystem::GetNameOfModule(bool fullPath) { return GetNameOfModule(m_hModule, fullPath); }

CXString OperatingSystem::GetModulePath(HMODULE module) {
  CXString name = TalmoUtilities::getModuleName(module);
  int last = name.ReverseFind(u'\\');
  return last < 0 ? name : name.Left(last);
}

bool OperatingSystem::LoadVersionBlock(CXString const& path) {
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeW(static_cast<LPCWSTR>(path), &handle);
  if (size == 0) return false;
  std::vector<BYTE> block(size);
  if (!::GetFileVersionInfoW(static_cast<LPCWSTR>(path), 0, size, block.data())) return false;
  m_versionBlock.swap(block);
  return true;
}

std::vector<BYTE> const* OperatingSystem::GetFileVersionBlock(CXString const& path) {
  if (!LoadVersionBlock(path)) return nullptr;
  return &m_versionBlock;
}

bool OperatingSystem::GetFileVersion(CXString const& path, ULONGLONG& version) {
  if (m_versionBlock.empty() && !LoadVersionBlock(path)) return false;
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(m_versionBlock.data(), u"\\", &value, &length) || !value || length < sizeof(VS_FIXEDFILEINFO))
    return false;
  auto const* info = static_cast<VS_FIXEDFILEINFO const*>(value);
  version = (static_cast<ULONGLONG>(info->dwFileVersionMS) << 32) + info->dwFileVersionLS;
  return true;
}

bool OperatingSystem::GetFileVersion(HMODULE module, ULONGLONG& version) {
  return GetFileVersion(TalmoUtilities::getModuleName(module), version);
}

bool OperatingSystem::GetFileVersion(ULONGLONG& version) {
  return GetFileVersion(TalmoUtilities::getModuleName(nullptr), version);
}

DWORD OperatingSystem::GetFileLanguage(CXString const& path) {
  if (m_versionBlock.empty() && !LoadVersionBlock(path))
    ThrowOperatingSystemFailure(u"OperatingSystem::GetFileLanguage", __LINE__);
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(m_versionBlock.data(), u"\\VarFileInfo\\Translation", &value, &length) || !value ||
      length < sizeof(DWORD))
    ThrowOperatingSystemFailure(u"OperatingSystem::GetFileLanguage", __LINE__);
  WORD const* words = static_cast<WORD const*>(value);
  return static_cast<DWORD>(words[0]) | (static_cast<DWORD>(words[1]) << 16);
}

DWORD OperatingSystem::GetFileLanguage(HMODULE module) {
  return GetFileLanguage(TalmoUtilities::getModuleName(module));
}

CXString OperatingSystem::GetDisplayableFileVersion(CXString const& path) {
  ULONGLONG version = 0;
  if (!GetFileVersion(path, version)) return CXString(u"??.??.??.??");
  return TalmoUtilities::GetDisplayableFileVersion(version);
}

CXString OperatingSystem::GetDisplayableFileVersion(HMODULE module) {
  return GetDisplayableFileVersion(TalmoUtilities::getModuleName(module));
}

// ---- Files and folders ----------------------------------------------------------------------

bool OperatingSystem::FileExists(CXString const& path) { return ::PathFileExistsW(static_cast<LPCWSTR>(path)) == 1; }

bool OperatingSystem::IsFileInUse(CXString const& path) {
  HANDLE file = ::CreateFileW(static_cast<LPCWSTR>(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  ::CloseHandle(file);
  return false;
}

bool OperatingSystem::FileIsReadOnly(CXString const& path) {
  DWORD attributes = ::GetFileAttributesW(static_cast<LPCWSTR>(path));
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY);
}

void OperatingSystem::SetFileReadonlyHidden(CXString const& path, bool set) {
  DWORD attributes = ::GetFileAttributesW(static_cast<LPCWSTR>(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  constexpr DWORD kBoth = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  attributes = set ? (attributes | kBoth) : (attributes & ~kBoth);
  ::SetFileAttributesW(static_cast<LPCWSTR>(path), attributes);
}

bool OperatingSystem::GetFileCreationTime(CXString const& path, FILETIME* time) {
  HANDLE file = nullptr;
  if (!time || !OpenForAttributes(path, file)) return false;
  BOOL ok = ::GetFileTime(file, time, nullptr, nullptr);
  ::CloseHandle(file);
  return ok != FALSE;
}

bool OperatingSystem::GetFileModifiedTime(CXString const& path, FILETIME* time) {
  HANDLE file = nullptr;
  if (!time || !OpenForAttributes(path, file)) return false;
  BOOL ok = ::GetFileTime(file, nullptr, nullptr, time);
  ::CloseHandle(file);
  return ok != FALSE;
}

bool OperatingSystem::DeleteFileW(CXString const& path) { return ::DeleteFileW(static_cast<LPCWSTR>(path)) != FALSE; }

bool OperatingSystem::CreateDirectoryW(CXString const& path) {
  auto made = [](CXString const& folder) {
    return ::CreateDirectoryW(static_cast<LPCWSTR>(folder), nullptr) ||
           GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS);
  };
  if (made(path)) return true;
  CXString work = path;
  if (!work.IsEmpty() && work[work.GetLength() - 1] == u'\\') work = work.Left(work.GetLength() - 1);
  int start = -1;
  int drive = work.Find(u":\\");
  if (drive >= 0) {
    start = drive + 2;
  } else {
    int server = work.Find(u"\\\\");
    if (server >= 0) {
      int afterServer = work.Find(u'\\', server + 2);
      if (afterServer >= 0) start = afterServer + 1;
    }
  }
  if (start >= 0) {
    for (int at = work.Find(u'\\', start); at >= 0; at = work.Find(u'\\', at + 1)) {
      if (!made(work.Left(at))) return false;
    }
  }
  return made(work);
}

bool OperatingSystem::DeleteDirectory(CXString const& folder, CXString const& pattern) {
  CXString name = TalmoUtilities::getFileNameFromFullPath(folder);
  if (name.Compare(u".") == 0 || name.Compare(u"..") == 0) return true;
  DWORD attributes = ::GetFileAttributesW(static_cast<LPCWSTR>(folder));
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) || IsLink(folder)) return false;
  // The pattern must name entries of this folder only.
  if (pattern.IsEmpty() || pattern.Find(u'\\') >= 0 || pattern.Find(u'/') >= 0) return false;
  CXString search = Child(folder, static_cast<LPCWSTR>(pattern));

  WIN32_FIND_DATAW entry{};
  HANDLE found = ::FindFirstFileW(static_cast<LPCWSTR>(search), &entry);
  if (found != INVALID_HANDLE_VALUE) {
    do {
      if (IsDotName(entry.cFileName)) continue;
      CXString path = Child(folder, entry.cFileName);
      bool link = IsLink(path);
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link) {
        DeleteDirectory(path, pattern);
      } else if (link || ::SetFileAttributesW(static_cast<LPCWSTR>(path), FILE_ATTRIBUTE_NORMAL)) {
        ::DeleteFileW(static_cast<LPCWSTR>(path));  // a link goes as a link; its target stays
      }
    } while (::FindNextFileW(found, &entry));
    ::FindClose(found);
  }
  found = ::FindFirstFileW(static_cast<LPCWSTR>(Child(folder, u"*.*")), &entry);
  if (found != INVALID_HANDLE_VALUE) {
    do {
      if (IsDotName(entry.cFileName) || !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      CXString path = Child(folder, entry.cFileName);
      if (!IsLink(path)) DeleteDirectory(path, pattern);
    } while (::FindNextFileW(found, &entry));
    ::FindClose(found);
  }
  CXString remove = folder;
  if (!remove.IsEmpty() && remove[remove.GetLength() - 1] == u'\\') remove = remove.Left(remove.GetLength() - 1);
  ::RemoveDirectoryW(static_cast<LPCWSTR>(remove));
  return true;
}

bool OperatingSystem::DeleteDirectoryUsingShell(CXString const& folder) {
  return ShellFolderOperation::DeleteTree(folder);
}

bool OperatingSystem::CopyDirectoryUsingShell(CXString const& source, CXString const& destination) {
  return ShellFolderOperation::CopyTreeContents(source, destination);
}

bool OperatingSystem::DeleteDirUsingSelfDeletingDll(CXString const& folder) {
  // Files this process still holds open do not keep a folder from being deleted here, so the
  // folder is deleted at once, inside this process, with no helper code written or started.
  ShellFolderOperation::DeleteTree(folder);
  return true;
}

CXString OperatingSystem::GetTempPathW() {
  WCHAR buffer[MAX_PATH] = {};
  DWORD length = ::GetTempPathW(MAX_PATH, buffer);
  return length && length < MAX_PATH ? CXString(buffer) : CXString();
}

CXString OperatingSystem::GetWindowsDirectoryW() { return FolderFromCall(&::GetWindowsDirectoryW); }

CXString OperatingSystem::GetSystemDirectoryW() { return FolderFromCall(&::GetSystemDirectoryW); }

CXString OperatingSystem::GetCurrentDirectoryW() {
  WCHAR buffer[MAX_PATH] = {};
  DWORD length = ::GetCurrentDirectoryW(MAX_PATH, buffer);
  return length && length < MAX_PATH ? CXString(buffer) : CXString();
}

CXString OperatingSystem::GetTempFileNameW(CXString const& folder, CXString const& prefix, UINT unique) {
  WCHAR name[MAX_PATH] = {};
  if (!::GetTempFileNameW(static_cast<LPCWSTR>(folder), static_cast<LPCWSTR>(prefix), unique, name)) return CXString();
  return CXString(name);
}

CXString OperatingSystem::GetTempFileNameW(CXString const& prefix, UINT unique) {
  return GetTempFileNameW(GetTempPathW(), prefix, unique);
}

CXString OperatingSystem::GetColorDirectoryPath() {
  // The colour system's folder of the local machine: asked for its size in bytes, then filled.
  DWORD size = 0;
  GetColorDirectoryW(nullptr, nullptr, &size);
  if (size < sizeof(WCHAR)) return CXString();
  std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
  if (!GetColorDirectoryW(nullptr, buffer.data(), &size)) return CXString();
  return CXString(buffer.data());
}
