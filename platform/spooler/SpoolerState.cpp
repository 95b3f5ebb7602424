// The spooler's lock, first-use set-up, folders and caller identity.
#include "spooler/SpoolerState.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "spooler/RegKey.h"
#include "tlmwin/security.h"
#include "tlmwin/spooler.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/identity.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {
namespace {

namespace fs = std::filesystem;

struct LockState {
  int fd = -1;
  int depth = 0;
};
thread_local LockState tLock;

// The default monitors with their libraries, as the spooler lists them.
struct MonitorDefault {
  const char16_t* name;
  const char16_t* library;
};
constexpr MonitorDefault kMonitors[] = {
    {u"Local Port", u"localspl.dll"},
    {u"Standard TCP/IP Port", u"tcpmon.dll"},
    {u"USB Monitor", u"usbmon.dll"},
    {u"WSD Port", u"WSDMon.dll"},
};
constexpr const char16_t* kDefaultLocalPorts[] = {u"LPT1:", u"COM1:", u"FILE:", u"PORTPROMPT:", u"nul:"};

// A link `link` -> `target` unless something of that name exists.
void EnsureLink(const fs::path& link, const fs::path& target) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(link, ec))) return;
  fs::create_directories(link.parent_path(), ec);
  fs::create_symlink(target, link, ec);
}

// The folder of libtlmplatform.so (this library).
fs::path LayerLibrary() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&EnsureSpoolerReady), &info) || !info.dli_fname) return {};
  std::error_code ec;
  return fs::canonical(info.dli_fname, ec);
}

void SetUpFolders(const fs::path& root) {
  std::error_code ec;
  fs::create_directories(root / "drivers/x64/3", ec);
  fs::create_directories(root / "spool/PRINTERS", ec);
  const fs::path spool = root / "c/Windows/System32/spool";
  fs::create_directories(spool / "PRTPROCS/x64", ec);
  // C:\Windows\System32\spool\DRIVERS and ...\PRINTERS are the root's own folders, so that a
  // Windows path the spooler answers maps onto the place the files really are.
  EnsureLink(spool / "drivers", "../../../../drivers");
  EnsureLink(spool / "PRINTERS", "../../../../spool/PRINTERS");
  // "winspool.drv" of the system folder is this library: the driver looks its exports up there.
  fs::path layer = LayerLibrary();
  if (!layer.empty()) EnsureLink(root / "c/Windows/System32/winspool.drv", layer);
}

bool SetUpRegistry() {
  // Set up once, by whoever first may: every user reads it from then on.
  if (RegKey::Open(HKEY_LOCAL_MACHINE, kPrintKey).Dword(u"SpoolerSetUp") == 1) return true;
  RegKey print = RegKey::Create(HKEY_LOCAL_MACHINE, kPrintKey);
  if (!print.Valid()) return false;
  if (print.Dword(u"SpoolerSetUp") == 1) return true;
  for (const auto& monitor : kMonitors) {
    RegKey key = RegKey::Create(HKEY_LOCAL_MACHINE, std::u16string(kMonitorsKey) + u"\\" + monitor.name);
    if (!key.Valid() || key.SetString(u"Driver", monitor.library) != ERROR_SUCCESS) return false;
  }
  RegKey tcpPorts = RegKey::Create(HKEY_LOCAL_MACHINE, std::u16string(kMonitorsKey) + u"\\Standard TCP/IP Port\\Ports");
  RegKey ports = RegKey::Create(HKEY_LOCAL_MACHINE, kLocalPortsKey);
  if (!tcpPorts.Valid() || !ports.Valid()) return false;
  for (const char16_t* port : kDefaultLocalPorts)
    if (ports.SetString(port, u"") != ERROR_SUCCESS) return false;
  RegKey winprint = RegKey::Create(HKEY_LOCAL_MACHINE, std::u16string(kPrintProcessorsKey) + u"\\winprint");
  if (!winprint.Valid() || winprint.SetString(u"Driver", u"winprint.dll") != ERROR_SUCCESS) return false;
  RegKey::Create(HKEY_LOCAL_MACHINE, kPrintersKey);
  RegKey::Create(HKEY_LOCAL_MACHINE, kDriversKey);
  RegKey::Create(HKEY_LOCAL_MACHINE, kFormsKey);
  RegKey::Create(HKEY_LOCAL_MACHINE, kJobsKey);
  return print.SetDword(u"SpoolerSetUp", 1) == ERROR_SUCCESS;
}

// Opens the lock file, making it when it is missing: never through a link planted in its place
// (whose target would be made or locked), and only a regular file. -1 with `why` and the Windows
// `error` when it cannot be had.
int OpenLockFile(const fs::path& file, std::string& why, DWORD& error) {
  // Not blocking, so that a FIFO or a device in its place cannot hang the open; read-only when
  // the lock belongs to another user of a shared root (a read-only descriptor locks as well).
  constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(file.c_str(), O_RDWR | kFlags, 0644);
  if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_RDONLY | kFlags, 0644);
  if (fd < 0) {
    int failure = errno;
    why = failure == ELOOP ? "is a symbolic link" : std::strerror(failure);
    error = failure == EACCES || failure == EPERM ? ERROR_ACCESS_DENIED : ERROR_OPEN_FAILED;
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "is not a regular file";
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

SpoolerLock::SpoolerLock() {
  if (tLock.depth > 0) {
    ++tLock.depth;
    return;
  }
  fs::path file = SystemRoot::Path() / "spool" / "spooler.lock";
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::string why;
  DWORD error = ERROR_OPEN_FAILED;
  int fd = OpenLockFile(file, why, error);
  while (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    why = std::strerror(errno);
    error = ERROR_LOCK_VIOLATION;
    ::close(fd);
    fd = -1;
  }
  // Counted as held only now, so that a failure leaves the thread without the lock.
  if (fd < 0) throw SpoolerLockError("cannot lock " + file.string() + ": " + why, error);
  tLock.fd = fd;
  tLock.depth = 1;
}

SpoolerLock::~SpoolerLock() {
  if (--tLock.depth > 0) return;
  if (tLock.fd >= 0) ::close(tLock.fd);  // closing the descriptor releases the lock
  tLock.fd = -1;
}

bool EnsureSpoolerReady() {
  static std::atomic<std::uint64_t> readyGeneration{0};
  static std::mutex setUp;
  std::uint64_t generation = SystemRoot::Generation() + 1;
  if (readyGeneration.load() == generation) return true;
  std::lock_guard<std::mutex> guard(setUp);
  if (readyGeneration.load() == generation) return true;
  fs::path root;
  try {
    root = SystemRoot::Path();
  } catch (...) {
    return false;
  }
  SetUpFolders(root);
  SpoolerLock lock;
  if (!SetUpRegistry()) return false;
  readyGeneration.store(generation);
  return true;
}

fs::path DriverFilesFolder() { return SystemRoot::Path() / "drivers" / "x64" / "3"; }

fs::path SpoolFolder() { return SystemRoot::Path() / "spool" / "PRINTERS"; }

int OpenSpoolFolder() {
  const fs::path root = SystemRoot::Path();
  struct stat rootInfo {};
  if (::stat(root.c_str(), &rootInfo) != 0) return -1;
  // Each step opened without following a link, then checked on the open folder itself, so that
  // nothing swapped in between the check and the use is taken.
  auto own = [&](int fd) {
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == rootInfo.st_uid) return fd;
    if (fd >= 0) ::close(fd);
    errno = fd >= 0 ? EPERM : errno;
    return -1;
  };
  int spool = own(::open((root / "spool").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (spool < 0) return -1;
  int printers = own(::openat(spool, "PRINTERS", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  int const saved = errno;
  ::close(spool);
  errno = saved;
  return printers;
}

bool IsAdministrator() { return IsUserAnAdmin() != FALSE; }

std::u16string ComputerName() {
  std::string name = HostProfile::Get("system", "computer_name", "TLMHOST");
  return Utf8ToUtf16(name.empty() ? "TLMHOST" : name);
}

bool SameName(const std::u16string& a, const std::u16string& b) { return EqualsNoCase(a, b); }

void SortNoCase(std::vector<std::u16string>& names) {
  std::sort(names.begin(), names.end(),
            [](const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) < 0; });
}

bool CheckServerAndEnvironment(LPCWSTR server, LPCWSTR environment) {
  if (server && *server) {
    std::u16string name(View16(server));
    if (name.rfind(u"\\\\", 0) == 0) name = name.substr(2);
    if (!SameName(name, ComputerName())) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  }
  if (environment && *environment && !SameName(std::u16string(View16(environment)), kEnvironment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return false;
  }
  return true;
}

BOOL AnswerFolder(LPCWSTR server, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                  std::u16string_view folder) {
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!CheckServerAndEnvironment(server, environment)) return FALSE;
  if (!needed) {
    SetLastError(RPC_X_NULL_REF_POINTER);
    return FALSE;
  }
  // The folders are fixed paths, so they are answered even when the spooler cannot be set up.
  try {
    EnsureSpoolerReady();
  } catch (const SpoolerLockError&) {
  }
  *needed = static_cast<DWORD>((folder.size() + 1) * 2);
  if (!buffer || size < *needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, folder.data(), folder.size() * 2);
  std::memset(buffer + folder.size() * 2, 0, 2);
  return TRUE;
}

}  // namespace tlm::platform::spooler
