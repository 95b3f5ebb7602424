// Where the spooler keeps its state, the lock that orders its changes between processes, its
// first-use set-up and the identity of the calling thread.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform::spooler {

/// Registry keys of the spooler (below HKEY_LOCAL_MACHINE unless said otherwise).
inline constexpr char16_t kPrintKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print";
inline constexpr char16_t kPrintersKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr char16_t kDriversKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
inline constexpr char16_t kPrintProcessorsKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Print Processors";
inline constexpr char16_t kFormsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";
inline constexpr char16_t kMonitorsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
inline constexpr char16_t kJobsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Jobs";
inline constexpr char16_t kLocalPortsKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
/// Below HKEY_CURRENT_USER: the user's default printer ("Device") and per-user DEVMODEs.
inline constexpr char16_t kUserWindowsKey[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
inline constexpr char16_t kUserDevModesKey[] = u"Printers\\DevModePerUser";

inline constexpr char16_t kEnvironment[] = u"Windows x64";
inline constexpr char16_t kDriverDirectory[] = u"C:\\Windows\\System32\\spool\\DRIVERS\\x64";
inline constexpr char16_t kSpoolDirectory[] = u"C:\\Windows\\System32\\spool\\PRINTERS";
inline constexpr char16_t kPrintProcessorDirectory[] = u"C:\\Windows\\System32\\spool\\PRTPROCS\\x64";

/// The spooler's lock cannot be had: its text names the lock file and why; Error() is the
/// Windows error the failing spooler function sets.
class SpoolerLockError : public std::runtime_error {
 public:
  SpoolerLockError(const std::string& what, DWORD error) : std::runtime_error(what), error_(error) {}
  DWORD Error() const { return error_; }

 private:
  DWORD error_;
};

/// Holds the spooler's lock file (<root>/spool/spooler.lock) for a scope, so that changes made of
/// several registry steps (adding a printer, numbering a job) do not interleave between processes.
/// A thread that holds it may take it again. The lock is only ever a regular file of the spool
/// folder, never reached through a link; throws SpoolerLockError when it cannot be had, so that
/// no change runs unlocked.
class SpoolerLock {
 public:
  SpoolerLock();
  ~SpoolerLock();
  SpoolerLock(const SpoolerLock&) = delete;
  SpoolerLock& operator=(const SpoolerLock&) = delete;
};

/// Creates, once per system root, the monitors, the local ports, the print processor and the
/// folders the spooler's Windows paths map onto. Answers false when the root cannot be set up;
/// throws SpoolerLockError when the spooler's lock cannot be had.
bool EnsureSpoolerReady();

/// The Linux folder of the version-3 driver files (<root>/drivers/x64/3).
std::filesystem::path DriverFilesFolder();
/// The Linux spool folder (<root>/spool/PRINTERS).
std::filesystem::path SpoolFolder();
/// The spool folder opened as a folder (O_DIRECTORY, close-on-exec): only when it and <root>/spool
/// are real folders, no link at either, owned by the owner of the root. -1 otherwise, errno set.
int OpenSpoolFolder();

/// Whether the calling thread's user administers the print server (root, SYSTEM, or a member
/// of the host profile's administrators groups).
bool IsAdministrator();
/// The machine's name (the host profile's computer name).
std::u16string ComputerName();

/// Printer, port and form names: compared without case.
bool SameName(const std::u16string& a, const std::u16string& b);
/// Sorts names without case, the order the spooler lists them in.
void SortNoCase(std::vector<std::u16string>& names);

/// The server and environment arguments of the driver, port and print-processor calls: the local
/// server (null, empty or this machine's name) and "Windows x64" (or none); false with
/// ERROR_INVALID_NAME or ERROR_INVALID_ENVIRONMENT set otherwise.
bool CheckServerAndEnvironment(LPCWSTR server, LPCWSTR environment);

/// The answer of GetPrinterDriverDirectoryW and GetPrintProcessorDirectoryW: the Windows path
/// `folder` with its terminator (level 1 only), its size in `*needed` whether or not it fits.
BOOL AnswerFolder(LPCWSTR server, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                  std::u16string_view folder);

}  // namespace tlm::platform::spooler
