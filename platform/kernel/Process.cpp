// Processes: CreateProcessW over posix_spawn (an argument vector, never a shell), process
// handles that are signalled at exit, exit codes, TerminateProcess, OpenProcess.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "kernel/CommandLine.h"
#include "kernel/Environment.h"
#include "kernel/NameSearch.h"
#include "kernel/Thread.h"
#include "kernel/Waitable.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

namespace fs = std::filesystem;

/// A process: a child of ours (reaped by a thread of its own), another process (watched through
/// a pidfd) or this process. Fields are guarded by WaitLock.
class ProcessObject : public Waitable {
 public:
  enum class Kind { Child, Other, Self };
  ProcessObject(Kind kind, pid_t pid, int pidfd) : kind(kind), pid(pid), pidfd(pidfd) {}
  ~ProcessObject() override {
    if (pidfd >= 0) ::close(pidfd);
  }
  bool IsReady(DWORD) override {
    if (kind == Kind::Other && !exited && HasEnded()) {
      exited = true;
      exitCode = terminatedWith.value_or(0);  // another process's exit status is its parent's alone
    }
    return exited;
  }
  bool NeedsPolling() const override { return kind == Kind::Other && !exited; }
  void MarkExited(DWORD code) {
    exitCode = code;
    exited = true;
    WakeWaiters();
    if (mainThread) mainThread->MarkExited(code);
  }
  /// Sends SIGKILL through the pidfd, so that a reused pid is never hit; 0 or the errno.
  int Kill() const {
    long result = pidfd >= 0 ? syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) : ::kill(pid, SIGKILL);
    return result == 0 ? 0 : errno;
  }

  const Kind kind;
  const pid_t pid;
  const int pidfd;
  bool exited = false;
  DWORD exitCode = STILL_ACTIVE;
  std::optional<DWORD> terminatedWith;
  std::shared_ptr<ThreadObject> mainThread;
  // Started with CREATE_NEW_PROCESS_GROUP: the child leads a process group of its own, which its
  // descendants join, so that a job can end them all.
  bool groupLeader = false;

 private:
  bool HasEnded() const {
    if (pidfd >= 0) {
      struct pollfd p {pidfd, POLLIN, 0};
      return ::poll(&p, 1, 0) > 0;
    }
    return ::kill(pid, 0) != 0 && errno == ESRCH;
  }
};

// Our live children by pid (with WaitLock held), so that OpenProcess finds the same object.
std::map<pid_t, std::weak_ptr<ProcessObject>>& Children() {
  static auto* children = new std::map<pid_t, std::weak_ptr<ProcessObject>>;
  return *children;
}

int OpenPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

void Reap(const std::shared_ptr<ProcessObject>& process) {
  int status = 0;
  pid_t reaped;
  do reaped = ::waitpid(process->pid, &status, 0);
  while (reaped < 0 && errno == EINTR);
  std::lock_guard<std::mutex> lock(WaitLock());
  DWORD code = 0;
  if (reaped == process->pid && WIFEXITED(status)) code = static_cast<DWORD>(WEXITSTATUS(status));
  if (reaped == process->pid && WIFSIGNALED(status))
    code = process->terminatedWith.value_or(128u + static_cast<DWORD>(WTERMSIG(status)));
  process->MarkExited(code);
  auto it = Children().find(process->pid);
  if (it != Children().end() && it->second.lock() == process) Children().erase(it);
}

bool IsProgram(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

bool EndsWithExe(std::u16string_view name) {
  return name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), u".exe");
}

// The program of a name with a folder part, mapped like any Windows path; "x.exe" may be "x".
fs::path ResolvePath(std::u16string_view name, DWORD& error) {
  fs::path mapped;
  if (!MapPathChecked(name, mapped, error)) return {};
  if (IsProgram(mapped)) return mapped;
  if (EndsWithExe(name)) {
    fs::path plain;
    if (MapPathChecked(name.substr(0, name.size() - 4), plain, error) && IsProgram(plain)) return plain;
  }
  std::error_code ec;
  error = fs::exists(mapped, ec) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
  return {};
}

// The program of a bare name: the program's folder, System32, the Windows folder, then PATH.
fs::path SearchProgram(std::u16string_view name, DWORD& error) {
  std::vector<std::u16string> candidates = {std::u16string(name)};
  if (EndsWithExe(name)) candidates.emplace_back(name.substr(0, name.size() - 4));
  std::vector<fs::path> folders = {ProgramFolder(), SystemDirectory(), WindowsDirectory()};
  if (const char* path = std::getenv("PATH")) {
    std::stringstream list(path);
    for (std::string folder; std::getline(list, folder, ':');)
      if (!folder.empty() && folder[0] == '/') folders.emplace_back(folder);
  }
  for (const auto& folder : folders) {
    fs::path found = folder.empty() ? fs::path() : FindInFolder(folder, candidates, IsProgram);
    if (!found.empty()) return found;
  }
  error = ERROR_FILE_NOT_FOUND;
  return {};
}

// "NAME=value" texts of an environment block (UTF-16 or narrow, ending in an empty string);
// the hidden "=C:=C:\..." entries of Windows are dropped.
template <class Char>
std::vector<std::string> ParseBlock(const Char* block) {
  std::vector<std::string> out;
  while (*block) {
    const Char* end = block;
    while (*end) ++end;
    if (*block != Char('=')) {
      if constexpr (sizeof(Char) == 2)
        out.push_back(Utf16ToUtf8(std::u16string_view(block, static_cast<std::size_t>(end - block))));
      else
        out.emplace_back(block, static_cast<std::size_t>(end - block));
    }
    block = end + 1;
  }
  return out;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

struct SpawnActions {
  posix_spawn_file_actions_t value;
  SpawnActions() { posix_spawn_file_actions_init(&value); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&value); }
};

struct SpawnAttributes {
  posix_spawnattr_t value;
  SpawnAttributes() {
    posix_spawnattr_init(&value);
    // The child starts with no blocked signals and a default SIGPIPE, whatever this process set.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&value, &none);
    posix_spawnattr_setsigdefault(&value, &defaults);
    posix_spawnattr_setflags(&value, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
  /// The child leads a new process group.
  void NewProcessGroup() {
    short flags = 0;
    posix_spawnattr_getflags(&value, &flags);
    posix_spawnattr_setpgroup(&value, 0);
    posix_spawnattr_setflags(&value, static_cast<short>(flags | POSIX_SPAWN_SETPGROUP));
  }
};

// A job: the processes assigned to it, ended together. A process that leads its own group takes
// the group (its descendants) with it.
class JobObject : public KernelObject {
 public:
  std::vector<std::weak_ptr<ProcessObject>> processes;  // guarded by WaitLock
};

DWORD SpawnError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case E2BIG:
      return ERROR_BAD_ENVIRONMENT;
    case ENOMEM:
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Starts the reaper of a new child; on failure the child is stopped and reaped here.
bool StartReaper(const std::shared_ptr<ProcessObject>& process) {
  try {
    std::thread(Reap, process).detach();
    return true;
  } catch (const std::system_error&) {
    process->Kill();
    Reap(process);
    return false;
  }
}

std::shared_ptr<ProcessObject> FindProcess(HANDLE handle) {
  auto process = HandleTable::FindAs<ProcessObject>(handle);
  if (!process) SetLastError(ERROR_INVALID_HANDLE);
  return process;
}

}  // namespace
}  // namespace tlm::platform

using namespace tlm::platform;

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation) {
  if (!lpProcessInformation || (!lpApplicationName && (!lpCommandLine || !*lpCommandLine))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::u16string> arguments;
  if (lpCommandLine && *lpCommandLine)
    arguments = SplitCommandLine(View16(lpCommandLine));
  else
    arguments.emplace_back(View16(lpApplicationName));

  DWORD error = ERROR_FILE_NOT_FOUND;
  std::u16string_view name = lpApplicationName ? View16(lpApplicationName) : std::u16string_view(arguments[0]);
  fs::path program = lpApplicationName || HasFolderPart(name) ? ResolvePath(name, error) : SearchProgram(name, error);
  if (program.empty()) {
    SetLastError(error);
    return FALSE;
  }
  fs::path folder;
  if (lpCurrentDirectory) {
    std::error_code ec;
    if (!MapPathChecked(View16(lpCurrentDirectory), folder, error) || !fs::is_directory(folder, ec)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  }

  std::vector<std::string> argv = {program.string()};
  for (std::size_t i = 1; i < arguments.size(); ++i) argv.push_back(Utf16ToUtf8(arguments[i]));
  std::vector<std::string> envp;
  if (!lpEnvironment)
    envp = EnvironmentForChild();
  else if (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT)
    envp = ParseBlock(static_cast<const char16_t*>(lpEnvironment));
  else
    envp = ParseBlock(static_cast<const char*>(lpEnvironment));
  std::vector<char*> argvPointers = Pointers(argv), envpPointers = Pointers(envp);

  SpawnActions actions;
  SpawnAttributes attributes;
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions.value, folder.c_str());
  if (dwCreationFlags & CREATE_NEW_PROCESS_GROUP) attributes.NewProcessGroup();
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions.value, &attributes.value, argvPointers.data(),
                            envpPointers.data());
  if (spawned != 0) {
    SetLastError(SpawnError(spawned));
    return FALSE;
  }

  auto process = std::make_shared<ProcessObject>(ProcessObject::Kind::Child, pid, OpenPidfd(pid));
  process->mainThread = std::make_shared<ThreadObject>();
  process->mainThread->tid = static_cast<DWORD>(pid);
  process->groupLeader = (dwCreationFlags & CREATE_NEW_PROCESS_GROUP) != 0;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    Children()[pid] = process;
  }
  if (!StartReaper(process)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  lpProcessInformation->hProcess = HandleTable::Insert(process);
  lpProcessInformation->hThread = HandleTable::Insert(process->mainThread);
  lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
  lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (IsCurrentProcessHandle(hProcess)) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto process = FindProcess(hProcess);
  if (!process) return FALSE;
  std::lock_guard<std::mutex> lock(WaitLock());
  *lpExitCode = process->IsReady(0) ? process->exitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  if (IsCurrentProcessHandle(hProcess)) std::_Exit(static_cast<int>(uExitCode));
  auto process = FindProcess(hProcess);
  if (!process) return FALSE;
  if (process->kind == ProcessObject::Kind::Self) std::_Exit(static_cast<int>(uExitCode));
  std::lock_guard<std::mutex> lock(WaitLock());
  if (process->IsReady(0)) {
    SetLastError(ERROR_ACCESS_DENIED);  // Windows refuses to terminate a process that has ended
    return FALSE;
  }
  process->terminatedWith = uExitCode;
  if (int error = process->Kill(); error != 0 && error != ESRCH) {
    process->terminatedWith.reset();
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD GetProcessId(HANDLE Process) {
  if (IsCurrentProcessHandle(Process)) return static_cast<DWORD>(getpid());
  auto process = FindProcess(Process);
  return process ? static_cast<DWORD>(process->pid) : 0;
}

HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId) {
  pid_t pid = static_cast<pid_t>(dwProcessId);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (pid == getpid()) return HandleTable::Insert(std::make_shared<ProcessObject>(ProcessObject::Kind::Self, pid, -1));
  std::shared_ptr<ProcessObject> child;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    auto it = Children().find(pid);
    if (it != Children().end()) child = it->second.lock();
  }
  if (child) return HandleTable::Insert(child);
  int pidfd = OpenPidfd(pid);
  if (pidfd < 0) {
    // Without pidfds (old kernels) the process is watched with kill(pid, 0).
    int error = errno;
    if (error == ENOSYS && ::kill(pid, 0) != 0) error = errno;
    if (error != ENOSYS && error != EPERM) {
      SetLastError(error == ESRCH ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  return HandleTable::Insert(std::make_shared<ProcessObject>(ProcessObject::Kind::Other, pid, pidfd));
}

HANDLE CreateJobObjectW(LPSECURITY_ATTRIBUTES, LPCWSTR lpName) {
  if (lpName && *lpName) {
    SetLastError(ERROR_NOT_SUPPORTED);  // jobs are not shared between processes here
    return nullptr;
  }
  return HandleTable::Insert(std::make_shared<JobObject>());
}

BOOL AssignProcessToJobObject(HANDLE hJob, HANDLE hProcess) {
  auto job = HandleTable::FindAs<JobObject>(hJob);
  auto process = HandleTable::FindAs<ProcessObject>(hProcess);
  if (!job || !process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (process->kind != ProcessObject::Kind::Child) {
    SetLastError(ERROR_ACCESS_DENIED);  // only a process this one started can be ended with its group
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(WaitLock());
  job->processes.push_back(process);
  return TRUE;
}

BOOL TerminateJobObject(HANDLE hJob, UINT uExitCode) {
  auto job = HandleTable::FindAs<JobObject>(hJob);
  if (!job) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(WaitLock());
  for (auto const& member : job->processes) {
    auto process = member.lock();
    if (!process) continue;
    if (!process->IsReady(0)) {
      process->terminatedWith = uExitCode;
      process->Kill();
    }
    // The group outlives its leader while a descendant lives; its id is not reused until then.
    if (process->groupLeader) ::kill(-process->pid, SIGKILL);
  }
  return TRUE;
}
