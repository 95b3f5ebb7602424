// MiscRoutines: processes, privileges, the restart question, folder trees, program start,
// fitting a text to a control, special folders and version texts.
#include "MiscRoutines.h"

#include <algorithm>
#include <vector>

#include "ActivationContext.h"
#include "OperatingSystem.h"
#include "TextResourceLoader.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/security.h"
#include "tlmwin/shell.h"
#include "tlmwin/system.h"
#include "tlmwin/ui.h"

namespace {

constexpr int kMaxKillAttempts = 49;
constexpr UINT kExitWindowsReboot = 0x00000002u;
constexpr UINT kDrawTextEndEllipsis = 0x00008000u;
constexpr UINT kDrawTextModifyString = 0x00010000u;
constexpr UINT kDrawTextSingleLine = 0x00000020u;
constexpr UINT kToolFlags = 19;  // id is a window, centred tip, subclassing the control
constexpr UINT kShellExeType = 0x000002000u;

using SnapshotFunction = HANDLE (*)(DWORD, DWORD);
using ProcessWalkFunction = BOOL (*)(HANDLE, LPPROCESSENTRY32W);
using EnumWindowsFunction = BOOL (*)(BOOL (*)(HWND, LPARAM), LPARAM);
using ExitWindowsFunction = BOOL (*)(UINT, DWORD);
using GetDcFunction = HANDLE (*)(HWND);
using ReleaseDcFunction = int (*)(HWND, HANDLE);
using DrawTextExFunction = int (*)(HANDLE, LPWSTR, int, LPRECT, UINT, void*);
using FileInfoFunction = DWORD_PTR (*)(LPCWSTR, DWORD, void*, UINT, UINT);

// A library loaded by name for one task; a missing one binds nothing.
class NamedLibrary {
 public:
  explicit NamedLibrary(CXString const& name) : m_module(::LoadLibraryW(name)) {}
  ~NamedLibrary() {
    if (m_module) ::FreeLibrary(m_module);
  }
  NamedLibrary(NamedLibrary const&) = delete;
  NamedLibrary& operator=(NamedLibrary const&) = delete;
  bool IsLoaded() const { return m_module != nullptr; }
  template <class Function>
  Function Find(char const* name) const {
    return m_module ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(m_module, name))) : nullptr;
  }

 private:
  HMODULE m_module;
};

// A kernel handle closed at the end of its scope.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr) : m_handle(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(OwnedHandle const&) = delete;
  OwnedHandle& operator=(OwnedHandle const&) = delete;
  void Reset(HANDLE handle = nullptr) {
    if (m_handle && m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
    m_handle = handle;
  }
  HANDLE Get() const { return m_handle; }
  explicit operator bool() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE m_handle;
};

// The user of a process's token; empty when it cannot be read.
std::vector<BYTE> TokenUserOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  OwnedHandle owned(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size < sizeof(TOKEN_USER)) return {};
  std::vector<BYTE> user(size);
  if (!::GetTokenInformation(token, TokenUser, user.data(), size, &size)) return {};
  return user;
}

// Removes trailing backslashes, or trailing slashes when it ends in no backslash.
CXString WithoutTrailingSeparators(CXString path) {
  if (!path.IsEmpty() && path[path.GetLength() - 1] == u'\\')
    path.TrimRight(u'\\');
  else
    path.TrimRight(u'/');
  return path;
}

bool IsDotEntry(LPCWSTR name) { return CXString(name).Compare(u".") == 0 || CXString(name).Compare(u"..") == 0; }

bool IsFolder(CXString const& path) {
  DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// The full path of a folder, taken once against the caller's current folder; empty when it has none.
CXString FullPathOf(CXString const& path) {
  WCHAR buffer[MAX_PATH] = {};
  DWORD length = ::GetFullPathNameW(path, MAX_PATH, buffer, nullptr);
  return length && length < MAX_PATH ? CXString(buffer) : CXString();
}

// Deletes a destination before it is replaced.
void RemoveDestination(CXString const& destination, bool isFolder) {
  ::SetFileAttributesW(destination, FILE_ATTRIBUTE_NORMAL);
  if (isFolder)
    OperatingSystem::DeleteDirectoryUsingShell(destination);
  else
    ::DeleteFileW(destination);
}

}  // namespace

// ---- Processes and privileges ---------------------------------------------------------------

bool MiscRoutines::IsOwnProcess(DWORD processId) {
  DWORD session = 0, ownSession = 0;
  if (!::ProcessIdToSessionId(processId, &session) || !::ProcessIdToSessionId(::GetCurrentProcessId(), &ownSession) ||
      session != ownSession)
    return false;
  OwnedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return false;
  std::vector<BYTE> user = TokenUserOf(process.Get());
  std::vector<BYTE> own = TokenUserOf(::GetCurrentProcess());
  if (user.empty() || own.empty()) return false;
  return ::EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid,
                    reinterpret_cast<TOKEN_USER*>(own.data())->User.Sid) != FALSE;
}

bool MiscRoutines::TlmFindProcess(CXString const& executable, DWORD& processId) {
  CXString system = OperatingSystem::GetSystemDirectoryW();
  system.TrimRight(u'\\');
  TlmbaseActivationScope activation;
  NamedLibrary kernel(system + u"\\Kernel32.DLL");
  auto snapshot = kernel.Find<SnapshotFunction>("CreateToolhelp32Snapshot");
  auto first = kernel.Find<ProcessWalkFunction>("Process32FirstW");
  auto next = kernel.Find<ProcessWalkFunction>("Process32NextW");
  if (!kernel.IsLoaded()) {
    // Where the system folder keeps no kernel library, the layer linked here serves the calls.
    snapshot = &::CreateToolhelp32Snapshot;
    first = &::Process32FirstW;
    next = &::Process32NextW;
  }
  if (!snapshot || !first || !next) return false;
  OwnedHandle processes(snapshot(TH32CS_SNAPPROCESS, 0));
  if (!processes) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = first(processes.Get(), &entry); more; more = next(processes.Get(), &entry)) {
    entry.szExeFile[MAX_PATH - 1] = 0;
    if (executable.CompareNoCase(entry.szExeFile) != 0) continue;
    // Only the caller's own processes: another user's or session's are none of its business.
    if (!IsOwnProcess(entry.th32ProcessID)) continue;
    processId = entry.th32ProcessID;
    return true;
  }
  return false;
}

int MiscRoutines::TlmKillProcess(CXString const& executable, DWORD waitMs, bool force, bool allInstances) {
  DWORD processId = 0;
  if (!TlmFindProcess(executable, processId)) return 0;
  NamedLibrary user32(u"user32.dll");
  auto enumWindows = user32.Find<EnumWindowsFunction>("EnumWindows");
  int result = 0;
  for (int attempt = 1;; ++attempt) {
    OwnedHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (process) {
      if (force) {
        result = ::TerminateProcess(process.Get(), 0) ? 2 : 0;
      } else {
        if (enumWindows) enumWindows(&MiscRoutines::TerminateAppEnum, static_cast<LPARAM>(processId));
        DWORD wait = ::WaitForSingleObject(process.Get(), waitMs);
        if (wait == WAIT_OBJECT_0) {
          result = 1;
        } else if (wait == WAIT_TIMEOUT) {
          result = ::TerminateProcess(process.Get(), 0) ? 2 : 0;
        } else if (wait == WAIT_ABANDONED) {
          process.Reset(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
          result = 1;
          if (process) result = ::TerminateProcess(process.Get(), 0) ? 2 : 0;
        }
      }
      // A terminated process leaves the process list only when it has ended.
      if (result == 2 && process) ::WaitForSingleObject(process.Get(), 1000);
    }
    if (!allInstances || attempt >= kMaxKillAttempts) break;
    if (!TlmFindProcess(executable, processId)) break;
  }
  return result;
}

void MiscRoutines::SetTokenPrivs(CXString const& privilege) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  OwnedHandle owned(token);
  TOKEN_PRIVILEGES privileges{};
  if (!::LookupPrivilegeValueW(nullptr, privilege, &privileges.Privileges[0].Luid)) return;
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
}

BOOL MiscRoutines::TerminateAppEnum(HWND window, LPARAM processId) {
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(processId)) ::PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

void MiscRoutines::TlmRebootDlg(CXString const& message, CXString const& caption) {
  SetTokenPrivs(u"SeShutdownPrivilege");
  TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  CXString text = message.IsEmpty() ? TextResourceLoader::LoadStringW(41023) : message;
  CXString title = caption.IsEmpty() ? TextResourceLoader::LoadStringW(41024) : caption;
  if (::MessageBoxW(nullptr, text, title, MB_YESNO) != IDYES) return;
  NamedLibrary user32(u"user32.dll");
  if (auto exitWindows = user32.Find<ExitWindowsFunction>("ExitWindowsEx")) exitWindows(kExitWindowsReboot, 0);
}

// ---- Files and folders ----------------------------------------------------------------------

bool MiscRoutines::DeleteDir(CXString const& folder, bool recurse, bool scheduleOnReboot, bool keepFolder) {
  CXString const path = WithoutTrailingSeparators(folder);
  DWORD const attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // A folder link is never entered: what it leads to is not part of the tree. It goes as a link.
  if (IsLink(attributes)) return !keepFolder && ::RemoveDirectoryW(path);
  bool result = true;
  WIN32_FIND_DATAW entry{};
  HANDLE find = ::FindFirstFileW(path + u"\\*.*", &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      CXString full = path + u"\\" + entry.cFileName;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (recurse && !IsDotEntry(entry.cFileName)) DeleteDir(full, recurse, scheduleOnReboot, false);
        continue;
      }
      // A file link's attributes would be set on its target: the link is deleted as it is.
      bool const normal = IsLink(entry.dwFileAttributes) || ::SetFileAttributesW(full, FILE_ATTRIBUTE_NORMAL);
      if (!normal || !::DeleteFileW(full)) {
        result = false;
        if (scheduleOnReboot && DoesThisFileOrFolderExist(full))
          ::MoveFileExW(full, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  if (keepFolder) return result;
  ::RemoveDirectoryW(path);
  if (result) {
    for (int check = 0; check < 5 && DoesThisFileOrFolderExist(path); ++check) ::Sleep(100);
  }
  return !DoesThisFileOrFolderExist(path);
}

bool MiscRoutines::DoesThisFileExist(CXString const& path) {
  if (path.IsEmpty() || IsFolder(path)) return false;
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

bool MiscRoutines::DoesThisFileOrFolderExist(CXString const& path) {
  return !path.IsEmpty() && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool MiscRoutines::GetCSIDLPath(CXString& path, int csidl) {
  WCHAR buffer[MAX_PATH + 1] = {};
  if (::SHGetFolderPathW(nullptr, csidl, nullptr, 0, buffer) != S_OK || !buffer[0]) return false;
  buffer[MAX_PATH] = 0;
  path = buffer;
  return true;
}

bool MiscRoutines::IsFileValidExe(CXString const& path) {
  NamedLibrary shell32(u"shell32.dll");
  auto fileInfo = shell32.Find<FileInfoFunction>("SHGetFileInfoW");
  return fileInfo && fileInfo(path, 0, nullptr, 0, kShellExeType) != 0;
}

// ---- Programs -------------------------------------------------------------------------------

bool MiscRoutines::LaunchBinary(CXString const& application, CXString const& commandLine, WaitTypeEnum wait,
                                HANDLE* process, STARTUPINFOW const* startup) {
  STARTUPINFOW startupInfo{};
  if (startup)
    startupInfo = *startup;
  else
    startupInfo.cb = sizeof startupInfo;
  // The command line is writable for the system; its room is never less than the text.
  std::vector<WCHAR> command(static_cast<std::size_t>(std::max(commandLine.GetLength(), 260)) + 1, 0);
  std::copy_n(static_cast<LPCWSTR>(commandLine), commandLine.GetLength(), command.begin());
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(application.IsBlank() ? nullptr : static_cast<LPCWSTR>(application),
                        commandLine.IsBlank() ? nullptr : command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startupInfo, &started))
    return false;
  if (process) *process = started.hProcess;
  if (wait == WAIT_FOR_INPUT_IDLE) ::WaitForInputIdle(started.hProcess, INFINITE);
  if (wait == WAIT_FOR_FIRST_THREAD) ::WaitForSingleObject(started.hThread, INFINITE);
  if (started.hThread) ::CloseHandle(started.hThread);
  if (!process) ::CloseHandle(started.hProcess);
  return true;
}

// ---- Texts in controls ----------------------------------------------------------------------

bool MiscRoutines::FormatStringToFitControlSize(HWND owner, HWND control, CXString& text, CXString& tooltipText,
                                                bool setWindowText, bool fillToolInfo, MiscToolInfo* toolInfo,
                                                bool unescapeAmpersands) {
  NamedLibrary user32(u"user32.dll");
  auto getDc = user32.Find<GetDcFunction>("GetDC");
  auto releaseDc = user32.Find<ReleaseDcFunction>("ReleaseDC");
  auto drawTextEx = user32.Find<DrawTextExFunction>("DrawTextExW");
  HANDLE dc = getDc && releaseDc && drawTextEx ? getDc(control) : nullptr;
  RECT rect{};
  std::vector<WCHAR> copy(static_cast<std::size_t>(text.GetLength()) + 5, 0);
  std::copy_n(static_cast<LPCWSTR>(text), text.GetLength(), copy.begin());
  bool shortened = false;
  if (dc && ::GetWindowRect(control, &rect)) {
    RECT area{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    drawTextEx(dc, copy.data(), -1, &area, kDrawTextModifyString | kDrawTextEndEllipsis | kDrawTextSingleLine, nullptr);
    shortened = text.Compare(copy.data()) != 0;
  }
  if (!shortened) {
    if (setWindowText) ::SetWindowTextW(control, text);
  } else {
    CXString shortText(copy.data());
    if (setWindowText) ::SetWindowTextW(control, shortText);
    if (fillToolInfo && toolInfo) {
      CXString full = text;
      if (unescapeAmpersands) {
        full.Replace(u"&&", u"QQQQ");
        full.Remove(u'&');
        full.Replace(u"QQQQ", u"&");
      }
      tooltipText = full;
      *toolInfo = MiscToolInfo{};
      toolInfo->cbSize = sizeof(MiscToolInfo);
      toolInfo->uFlags = kToolFlags;
      toolInfo->hwnd = owner;
      toolInfo->uId = reinterpret_cast<UINT_PTR>(control);
      toolInfo->lpszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(tooltipText));
    }
    text = shortText;
  }
  if (dc) releaseDc(control, dc);
  return shortened;
}

// ---- Copying --------------------------------------------------------------------------------

MiscRoutines::Comparison MiscRoutines::CompareSourceWithDestination(CXString const& source,
                                                                     CXString const& destination) {
  if (!DoesThisFileOrFolderExist(destination)) return SOURCE_NEWER;
  ULONGLONG sourceVersion = 0, destinationVersion = 0;
  OperatingSystem sourceFile, destinationFile;
  bool const hasSource = sourceFile.GetFileVersion(source, sourceVersion);
  bool const hasDestination = destinationFile.GetFileVersion(destination, destinationVersion);
  if (hasSource && hasDestination) {
    if (sourceVersion == destinationVersion) return SOURCE_SAME;
    return sourceVersion > destinationVersion ? SOURCE_NEWER : SOURCE_OLDER;
  }
  if (hasSource) return SOURCE_NEWER;
  if (hasDestination) return SOURCE_OLDER;
  WIN32_FILE_ATTRIBUTE_DATA sourceData{}, destinationData{};
  bool const sourceTimes = ::GetFileAttributesExW(source, GetFileExInfoStandard, &sourceData) != FALSE;
  bool const destinationTimes = ::GetFileAttributesExW(destination, GetFileExInfoStandard, &destinationData) != FALSE;
  if (sourceTimes && destinationTimes) {
    LONG order = ::CompareFileTime(&sourceData.ftLastWriteTime, &destinationData.ftLastWriteTime);
    return order > 0 ? SOURCE_NEWER : order < 0 ? SOURCE_OLDER : SOURCE_SAME;
  }
  if (sourceTimes) return SOURCE_NEWER;
  if (destinationTimes) return SOURCE_OLDER;
  return NOT_COMPARABLE;
}

bool MiscRoutines::IsCopiedWhenNewer(CXString const& source, CXString const& destination, OverwriteFilesEnum mode) {
  Comparison const comparison = CompareSourceWithDestination(source, destination);
  return comparison == SOURCE_NEWER || (mode == OVERWRITE_IF_NEWER_OR_SAME && comparison == SOURCE_SAME);
}

bool MiscRoutines::CopyFolderPerFile(CXString const& source, CXString const& destination, OverwriteFilesEnum mode,
                                     bool passOn) {
  if (!IsFolder(destination)) {
    if (DoesThisFileOrFolderExist(destination)) return false;
    if (!OperatingSystem::CreateDirectoryW(destination) && !IsFolder(destination)) return false;
  }
  bool ok = true;
  WIN32_FIND_DATAW entry{};
  HANDLE find = ::FindFirstFileW(source + u"\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if (IsDotEntry(entry.cFileName)) continue;
    CXString from = source + u"\\" + entry.cFileName, to = destination + u"\\" + entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ok = CopyFolderPerFile(from, to, mode, passOn) && ok;
      continue;
    }
    if (!IsCopiedWhenNewer(from, to, mode)) continue;
    if (DoesThisFileOrFolderExist(to)) RemoveDestination(to, IsFolder(to));
    ok = ::CopyFileW(from, to, FALSE) && ok;
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return ok;
}

bool MiscRoutines::XCopyFile(CXString const& source, CXString const& destination, OverwriteFilesEnum mode, bool passOn,
                             bool isFolder) {
  if (source.IsBlank() || destination.IsBlank() || !DoesThisFileOrFolderExist(source)) return false;
  switch (mode) {
    case OVERWRITE_ALWAYS:
      if (DoesThisFileOrFolderExist(destination)) RemoveDestination(destination, isFolder);
      if (isFolder) return OperatingSystem::CopyDirectoryUsingShell(source, destination);
      return ::CopyFileW(source, destination, FALSE) != FALSE;
    case OVERWRITE_NEVER:
      if (isFolder) return false;
      return ::CopyFileW(source, destination, TRUE) != FALSE;
    case OVERWRITE_IF_NEWER:
    case OVERWRITE_IF_NEWER_OR_SAME: {
      // A folder is compared file by file: a newer folder never replaces newer files inside it.
      if (isFolder) return CopyFolderPerFile(source, destination, mode, passOn);
      if (!IsCopiedWhenNewer(source, destination, mode)) return false;
      if (DoesThisFileOrFolderExist(destination)) RemoveDestination(destination, false);
      return ::CopyFileW(source, destination, FALSE) != FALSE;
    }
  }
  return false;
}

bool MiscRoutines::XCopyFileDir(CXString const& source, CXString const& destination, CXString const& pattern,
                                bool createDestination, bool cleanDestinationFirst, OverwriteFilesEnum mode,
                                bool passOn) {
  CXString const sourceName = WithoutTrailingSeparators(source);
  if (sourceName.Compare(u".") == 0 || sourceName.Compare(u"..") == 0) return false;
  // Both folders are made full once, against the caller's current folder, which stays as it is:
  // it belongs to the whole process, and other threads may be resolving names against it.
  CXString const from = FullPathOf(sourceName);
  CXString const to = FullPathOf(WithoutTrailingSeparators(destination));
  if (from.IsEmpty() || to.IsEmpty() || !IsFolder(from)) return false;
  if (cleanDestinationFirst) DeleteDir(to, false, false, true);
  if (createDestination && !DoesThisFileOrFolderExist(to)) OperatingSystem::CreateDirectoryW(to);
  if (!DoesThisFileOrFolderExist(to)) return false;
  WIN32_FIND_DATAW entry{};
  HANDLE find = ::FindFirstFileW(from + u"\\" + pattern, &entry);
  if (find == INVALID_HANDLE_VALUE) return true;
  do {
    if (IsDotEntry(entry.cFileName)) continue;
    CXString fromEntry = from + u"\\" + entry.cFileName, toEntry = to + u"\\" + entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (createDestination && !DoesThisFileOrFolderExist(toEntry)) OperatingSystem::CreateDirectoryW(toEntry);
      XCopyFile(fromEntry, toEntry, mode, passOn, true);
    } else {
      XCopyFile(fromEntry, toEntry, mode, passOn, false);
    }
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return true;
}

// ---- Versions -------------------------------------------------------------------------------

bool MiscRoutines::GetULLVersionFromStringVersion(CXString const& text, ULONGLONG& value) {
  value = 0;
  if (text.IsBlank()) return false;
  std::vector<CXString> parts = text.Tokenize(u'.');
  if (parts.empty() || parts.size() > 4) return false;
  ULONGLONG result = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    ULONGLONG part = 0;
    if (i < parts.size()) {
      CXString const& digits = parts[i];
      for (int k = 0; k < digits.GetLength() && digits[k] >= u'0' && digits[k] <= u'9'; ++k)
        part = part * 10 + static_cast<ULONGLONG>(digits[k] - u'0');
    }
    result = result * 65536 + part;
  }
  value = result;
  return true;
}

MiscRoutines::VersionEnum MiscRoutines::CompareFileVersionStrings(CXString const& first, CXString const& second) {
  ULONGLONG a = 0, b = 0;
  if (first.IsBlank() || second.IsBlank()) return VERSION_NOT_COMPARABLE;
  if (!GetULLVersionFromStringVersion(first, a) || !GetULLVersionFromStringVersion(second, b))
    return VERSION_NOT_COMPARABLE;
  if (a == b) return VERSION_EQUAL;
  return a > b ? VERSION_FIRST_GREATER : VERSION_SECOND_GREATER;
}
