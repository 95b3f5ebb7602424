// XProcess: the own token, the owner and executable of a process, the parent process, and
// spawning children with waits that keep the thread's messages flowing.
#include "XProcess.h"

#include <vector>

#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "WindowSystem.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"

namespace {

constexpr WCHAR kSourceFile[] = u"environment\\xprocess";
constexpr DWORD kExecutableNameLength = 259;

CXString EmptyMessage() { return CXString(); }

[[noreturn]] void ThrowProcessFailure(WCHAR const* function, int line) {
  TalmoThrowSite::Throw(u"ExceptionProcessFailure", &GetExceptionProcessFailure, kSourceFile, line, function,
                        EmptyMessage);
}

// A handle closed at the end of the scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle = nullptr) : m_handle(handle) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(ScopedHandle const&) = delete;
  ScopedHandle& operator=(ScopedHandle const&) = delete;
  HANDLE* Out() { return &m_handle; }
  HANDLE Get() const { return m_handle; }
  void Close() {
    if (m_handle && m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
    m_handle = nullptr;
  }

 private:
  HANDLE m_handle;
};

// Takes every waiting message; a quit message is posted again (repost) or dropped, and ends it.
void PumpMessages(bool repostQuit) {
  WindowSystem::Message message{};
  while (WindowSystem::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      if (repostQuit) WindowSystem::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    WindowSystem::TranslateMessage(&message);
    WindowSystem::DispatchMessageW(&message);
  }
}

}  // namespace

XProcess::XProcess() : m_hToken(nullptr) {}

XProcess::~XProcess() { CloseProcessToken(); }

HANDLE XProcess::CreateProcessToken(DWORD access) {
  CloseProcessToken();
  if (!::OpenProcessToken(::GetCurrentProcess(), access, &m_hToken)) {
    m_hToken = nullptr;
    TalmoThrowSite::Throw(u"ExceptionUserFailure", &GetExceptionUserFailure, kSourceFile, __LINE__,
                          u"XProcess::CreateProcessToken", EmptyMessage);
  }
  return m_hToken;
}

void XProcess::CloseProcessToken() {
  if (m_hToken) ::CloseHandle(m_hToken);
  m_hToken = nullptr;
}

bool XProcess::EnableTokenPrivilege(HANDLE token, CXString const& privilege, TOKEN_PRIVILEGES& previous) {
  TOKEN_PRIVILEGES wanted{};
  if (!::LookupPrivilegeValueW(nullptr, static_cast<LPCWSTR>(privilege), &wanted.Privileges[0].Luid)) return false;
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  DWORD previousSize = sizeof(previous);
  if (!::AdjustTokenPrivileges(token, FALSE, &wanted, sizeof(previous), &previous, &previousSize)) return false;
  return GetLastError() != static_cast<DWORD>(ERROR_NOT_ALL_ASSIGNED);
}

CXString XProcess::GetProcessOwner(HANDLE process) {
  static constexpr WCHAR kFunction[] = u"XProcess::GetProcessOwner";
  {
    ScopedHandle adjust;
    if (!::OpenProcessToken(process, TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, adjust.Out()))
      ThrowProcessFailure(kFunction, __LINE__);
    // The privilege is put back as it was before the token is closed.
    TOKEN_PRIVILEGES previous{};
    if (EnableTokenPrivilege(adjust.Get(), CXString(SE_TCB_NAME), previous) && previous.PrivilegeCount > 0)
      ::AdjustTokenPrivileges(adjust.Get(), FALSE, &previous, 0, nullptr, nullptr);
  }
  ScopedHandle token;
  if (!::OpenProcessToken(process, TOKEN_QUERY, token.Out())) ThrowProcessFailure(kFunction, __LINE__);
  DWORD size = 0;
  if (::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size) ||
      GetLastError() != static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER) || size == 0)
    ThrowProcessFailure(kFunction, __LINE__);
  std::vector<BYTE> user(size);
  if (!::GetTokenInformation(token.Get(), TokenUser, user.data(), size, &size))
    ThrowProcessFailure(kFunction, __LINE__);
  PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  DWORD nameLength = 0, domainLength = 0;
  SID_NAME_USE use{};
  if (::LookupAccountSidW(nullptr, sid, nullptr, &nameLength, nullptr, &domainLength, &use) ||
      GetLastError() != static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER) || nameLength == 0 || domainLength == 0)
    ThrowProcessFailure(kFunction, __LINE__);
  std::vector<WCHAR> name(nameLength), domain(domainLength);
  if (!::LookupAccountSidW(nullptr, sid, name.data(), &nameLength, domain.data(), &domainLength, &use))
    ThrowProcessFailure(kFunction, __LINE__);
  return CXString(name.data());
}

CXString XProcess::GetProcessOwner() { return GetProcessOwner(::GetCurrentProcess()); }

CXString XProcess::GetProcessExecutableName(DWORD processId) {
  ScopedHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  if (!process.Get()) return CXString();
  WCHAR name[kExecutableNameLength + 1] = {};
  if (!::GetModuleFileNameExW(process.Get(), nullptr, name, kExecutableNameLength)) return CXString();
  return CXString(name);
}

bool XProcess::GetParentPID(PROCESSENTRY32W& entry) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!::GetVersionExW(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
  ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.Get() == INVALID_HANDLE_VALUE || !snapshot.Get()) return false;
  DWORD self = ::GetCurrentProcessId();
  PROCESSENTRY32W current{};
  current.dwSize = sizeof(current);
  bool found = false;
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &current); more;
       more = ::Process32NextW(snapshot.Get(), &current)) {
    if (current.th32ProcessID == self) {
      entry = current;
      found = current.th32ParentProcessID != 0;
      break;
    }
    current.dwSize = sizeof(current);
  }
  return found;
}

bool XProcess::WaitForProcess(HANDLE process, DWORD interval) {
  for (;;) {
    DWORD result = ::WaitForSingleObject(process, interval);
    if (result == WAIT_OBJECT_0) return true;
    if (result == WAIT_FAILED) return false;
    if (result == WAIT_TIMEOUT) PumpMessages(true);
  }
}

bool XProcess::WaitForInputIdleProcess(HANDLE process, DWORD interval) {
  for (;;) {
    DWORD result = WindowSystem::WaitForInputIdle(process, interval);
    if (result == WAIT_FAILED) return false;
    if (result != WAIT_TIMEOUT) return true;
    PumpMessages(false);
  }
}

HANDLE XProcess::SpawnProcess(CXString const& commandLine, STARTUPINFOW& startup, PROCESS_INFORMATION& info,
                              DWORD flags, LPCWSTR currentFolder) {
  std::vector<WCHAR> line(static_cast<LPCWSTR>(commandLine),
                          static_cast<LPCWSTR>(commandLine) + commandLine.GetLength());
  line.push_back(0);
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, currentFolder, &startup,
                        &info)) {
    TalmoThrowSite::Throw(u"ExceptionProcessSpawnFailure", &GetExceptionProcessSpawnFailure, kSourceFile, __LINE__,
                          u"XProcess::SpawnProcess", EmptyMessage);
  }
  return info.hProcess;
}

HANDLE XProcess::SpawnProcess(CXString const& commandLine, STARTUPINFOW& startup, DWORD flags, LPCWSTR currentFolder) {
  PROCESS_INFORMATION info{};
  HANDLE process = SpawnProcess(commandLine, startup, info, flags, currentFolder);
  if (info.hThread) ::CloseHandle(info.hThread);
  return process;
}

HANDLE XProcess::SpawnProcess(CXString const& commandLine, DWORD flags, LPCWSTR currentFolder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  return SpawnProcess(commandLine, startup, flags, currentFolder);
}

HANDLE XProcess::SpawnProcessSynchronized(CXString const& commandLine, STARTUPINFOW& startup, PROCESS_INFORMATION& info,
                                          DWORD flags) {
  HANDLE process = SpawnProcess(commandLine, startup, info, flags);
  WaitForInputIdleProcess(process, 100);
  return process;
}

DWORD XProcess::SpawnProcessAndWait(CXString const& commandLine, STARTUPINFOW& startup, PROCESS_INFORMATION& info,
                                    DWORD flags) {
  HANDLE process = SpawnProcessSynchronized(commandLine, startup, info, flags);
  DWORD exitCode = 0;
  if (WaitForProcess(process, 100)) {
    if (!::GetExitCodeProcess(process, &exitCode)) exitCode = 0;
  }
  ::CloseHandle(process);
  if (info.hThread) ::CloseHandle(info.hThread);
  info.hProcess = info.hThread = nullptr;
  return exitCode;
}

DWORD XProcess::SpawnProcessAndWait(CXString const& commandLine, STARTUPINFOW& startup, DWORD flags) {
  PROCESS_INFORMATION info{};
  return SpawnProcessAndWait(commandLine, startup, info, flags);
}

DWORD XProcess::SpawnProcessAndWait(CXString const& commandLine, DWORD flags) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  return SpawnProcessAndWait(commandLine, startup, flags);
}
