// Processes of the machine from /proc: the executable of a process and snapshots of the process
// list (id, parent id, threads, executable file name).
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "system/ProcFile.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/system.h"
#include "tlmwin/unicode.h"

using namespace tlm::platform;

namespace {

namespace fs = std::filesystem;

// A process snapshot: the entries taken at creation and the walk's position.
class Snapshot : public KernelObject {
 public:
  explicit Snapshot(std::vector<PROCESSENTRY32W> entries) : entries_(std::move(entries)) {}
  /// Copies entry `first ? 0 : next` into `out`; false at the end.
  bool Next(bool first, PROCESSENTRY32W& out) {
    std::lock_guard<std::mutex> guard(lock_);
    if (first) position_ = 0;
    if (position_ >= entries_.size()) return false;
    out = entries_[position_++];
    return true;
  }

 private:
  std::mutex lock_;
  std::vector<PROCESSENTRY32W> entries_;
  std::size_t position_ = 0;
};

// The pid of a process handle; 0 with the last error when the handle is not a process.
pid_t PidOf(HANDLE process) {
  if (process == GetCurrentProcess()) return getpid();
  DWORD pid = GetProcessId(process);
  if (!pid) SetLastError(ERROR_INVALID_HANDLE);
  return static_cast<pid_t>(pid);
}

// The Windows path of a process's executable; empty with the last error when it cannot be read.
std::u16string ExecutableOf(pid_t pid) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) {
    SetLastError(ec.value() == ENOENT ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return {};
  }
  return UnmapPath(exe);
}

// Parent id and thread count from /proc/<pid>/stat; the fields after the name, which may hold
// blanks and parentheses, start after its last ')'.
bool ReadStat(const std::string& pid, DWORD& parent, DWORD& threads) {
  std::string text = ReadProcFile("/proc/" + pid + "/stat");
  std::size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  std::vector<std::string> values;
  while (fields >> field) values.push_back(field);
  if (values.size() < 18) return false;  // state, ppid ... num_threads is the 18th after the name
  parent = static_cast<DWORD>(std::strtoul(values[1].c_str(), nullptr, 10));
  threads = static_cast<DWORD>(std::strtoul(values[17].c_str(), nullptr, 10));
  return true;
}

// The file name Windows shows for a process: its executable's, else the kernel's name for it.
std::u16string ExeFileName(const std::string& pid) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/" + pid + "/exe", ec);
  std::string name = ec ? std::string() : exe.filename().string();
  if (name.empty()) {
    name = ReadProcFile("/proc/" + pid + "/comm");
    name = name.substr(0, name.find('\n'));
  }
  return Utf8ToUtf16(name).substr(0, MAX_PATH - 1);
}

std::vector<PROCESSENTRY32W> ReadProcesses() {
  std::vector<PROCESSENTRY32W> entries;
  DIR* proc = opendir("/proc");
  if (!proc) return entries;
  while (dirent* entry = readdir(proc)) {
    std::string pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    PROCESSENTRY32W row{};
    row.dwSize = sizeof row;
    row.th32ProcessID = static_cast<DWORD>(std::strtoul(pid.c_str(), nullptr, 10));
    if (!ReadStat(pid, row.th32ParentProcessID, row.cntThreads)) continue;  // ended meanwhile
    row.pcPriClassBase = 8;
    std::u16string name = ExeFileName(pid);
    name.copy(row.szExeFile, name.size());
    entries.push_back(row);
  }
  closedir(proc);
  return entries;
}

BOOL Walk(HANDLE hSnapshot, LPPROCESSENTRY32W lppe, bool first) {
  auto snapshot = HandleTable::FindAs<Snapshot>(hSnapshot);
  if (!snapshot) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lppe || lppe->dwSize < sizeof(PROCESSENTRY32W)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  PROCESSENTRY32W entry{};
  if (!snapshot->Next(first, entry)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  entry.dwSize = lppe->dwSize;
  *lppe = entry;
  return TRUE;
}

}  // namespace

DWORD GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  pid_t pid = PidOf(hProcess);
  if (!pid) return 0;
  if (hModule) {
    if (pid != getpid()) {
      SetLastError(ERROR_NOT_SUPPORTED);  // another process's modules are not listed
      return 0;
    }
    return GetModuleFileNameW(hModule, lpFilename, nSize);
  }
  std::u16string path = ExecutableOf(pid);
  if (path.empty()) return 0;
  // What fits is copied and terminated; a cut name answers the buffer size.
  std::size_t copied = std::min<std::size_t>(path.size(), nSize - 1);
  path.copy(lpFilename, copied);
  lpFilename[copied] = 0;
  return copied < path.size() ? nSize : static_cast<DWORD>(copied);
}

BOOL QueryFullProcessImageNameW(HANDLE hProcess, DWORD dwFlags, LPWSTR lpExeName, PDWORD lpdwSize) {
  if (!lpExeName || !lpdwSize || (dwFlags & ~PROCESS_NAME_NATIVE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pid_t pid = PidOf(hProcess);
  if (!pid) return FALSE;
  std::u16string path = ExecutableOf(pid);
  if (path.empty()) return FALSE;
  if (*lpdwSize <= path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  path.copy(lpExeName, path.size());
  lpExeName[path.size()] = 0;
  *lpdwSize = static_cast<DWORD>(path.size());
  return TRUE;
}

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID) {
  std::vector<PROCESSENTRY32W> entries;
  if (dwFlags & TH32CS_SNAPPROCESS) entries = ReadProcesses();
  HANDLE handle = HandleTable::Insert(std::make_shared<Snapshot>(std::move(entries)));
  if (!handle) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

BOOL Process32FirstW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe) { return Walk(hSnapshot, lppe, true); }

BOOL Process32NextW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe) { return Walk(hSnapshot, lppe, false); }
