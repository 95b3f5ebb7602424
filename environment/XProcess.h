// XProcess: starting child processes and waiting for them with a live message queue, and
// questions about processes (own token, owner, executable, parent).
#pragma once

#include "CXString.h"
#include "tlmwin/kernel.h"
#include "tlmwin/security.h"
#include "tlmwin/system.h"
#include "tlmwin/types.h"

/// Holds the own process's token once CreateProcessToken opened it, and closes it at the end.
/// Command lines are split into an argument vector by the platform; no shell is involved.
class XProcess {
 public:
  XProcess();
  virtual ~XProcess();
  XProcess(XProcess const&) = delete;
  XProcess& operator=(XProcess const&) = delete;

  /// Closes a held token and opens the own process's token with `access`; raises
  /// ExceptionUserFailure when it cannot be opened.
  HANDLE CreateProcessToken(DWORD access);
  /// The held token (still owned by this object), or null.
  HANDLE GetProcessToken() const { return m_hToken; }
  /// Closes the held token, if any.
  void CloseProcessToken();

  /// The account name (without domain) of the process's owner; raises ExceptionProcessFailure.
  CXString GetProcessOwner(HANDLE process);
  CXString GetProcessOwner();
  /// The full path of the process's main module (at most 259 characters); empty when the
  /// process cannot be opened.
  CXString GetProcessExecutableName(DWORD processId);
  /// Fills `entry` with the own process's snapshot entry; true when a non-zero parent id was found.
  bool GetParentPID(PROCESSENTRY32W& entry);

  /// Waits for the process, pumping the thread's messages between waits of `interval` ms; a
  /// quit message is posted again and ends the pumping. True when the process ended.
  bool WaitForProcess(HANDLE process, DWORD interval = 100);
  /// Waits until the process waits for input, pumping messages (a quit message is dropped);
  /// false only when the wait fails.
  bool WaitForInputIdleProcess(HANDLE process, DWORD interval = 100);

  /// Starts `commandLine` (no handle inheritance, the inherited environment, `currentFolder` or
  /// the caller's); the caller owns the handles in `info`; raises ExceptionProcessSpawnFailure.
  HANDLE SpawnProcess(CXString const& commandLine, STARTUPINFOW& startup, PROCESS_INFORMATION& info, DWORD flags,
                      LPCWSTR currentFolder = nullptr);
  /// The same; the thread handle is closed at once and the process handle is the caller's.
  HANDLE SpawnProcess(CXString const& commandLine, STARTUPINFOW& startup, DWORD flags, LPCWSTR currentFolder = nullptr);
  HANDLE SpawnProcess(CXString const& commandLine, DWORD flags, LPCWSTR currentFolder = nullptr);
  /// SpawnProcess, then WaitForInputIdleProcess.
  HANDLE SpawnProcessSynchronized(CXString const& commandLine, STARTUPINFOW& startup, PROCESS_INFORMATION& info,
                                  DWORD flags);
  /// SpawnProcessSynchronized, WaitForProcess, then the exit code (0 when the wait failed or
  /// the code cannot be read); both handles are closed.
  DWORD SpawnProcessAndWait(CXString const& commandLine, STARTUPINFOW& startup, PROCESS_INFORMATION& info, DWORD flags);
  DWORD SpawnProcessAndWait(CXString const& commandLine, STARTUPINFOW& startup, DWORD flags);
  DWORD SpawnProcessAndWait(CXString const& commandLine, DWORD flags);

 private:
  /// Enables one privilege in `token`, keeping its previous state in `previous`.
  bool EnableTokenPrivilege(HANDLE token, CXString const& privilege, TOKEN_PRIVILEGES& previous);

  HANDLE m_hToken;
};
