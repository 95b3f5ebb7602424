// Printer drivers: GetPrinterDriverW, EnumPrinterDriversW, AddPrinterDriver(Ex)W,
// DeletePrinterDriver(Ex)W and GetPrinterDriverDirectoryW/A.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/UniqueFd.h"
#include "spooler/ApiGuard.h"
#include "spooler/DriverStore.h"
#include "spooler/InfoPacker.h"
#include "spooler/PrinterRecord.h"
#include "spooler/SpoolerHandle.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {
namespace {

namespace fs = std::filesystem;

// Text of an A form in the ANSI code page; false for a null pointer.
bool FromAnsi(LPCSTR text, std::u16string& wide) {
  wide.clear();
  if (!text) return false;
  int count = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (count <= 1) return true;
  wide.resize(static_cast<std::size_t>(count));
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), count);
  wide.resize(static_cast<std::size_t>(count - 1));
  return true;
}

std::u16string FilePath(const std::u16string& file) {
  return file.empty() ? file : std::u16string(kDriverDirectory) + u"\\3\\" + file;
}

std::vector<std::u16string> FilePaths(const std::vector<std::u16string>& files) {
  std::vector<std::u16string> paths;
  for (const auto& f : files) paths.push_back(FilePath(f));
  return paths;
}

FILETIME AsFileTime(ULONGLONG value) {
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

ULONGLONG FromFileTime(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void PackDriver(InfoPacker& p, const DriverRecord& r, DWORD level) {
  if (level == 1) {
    auto* info = p.Fixed<DRIVER_INFO_1W>();
    LPWSTR name = p.String(r.name);
    if (info) info->pName = name;
    return;
  }
  const std::size_t size = level == 2   ? sizeof(DRIVER_INFO_2W)
                           : level == 3 ? sizeof(DRIVER_INFO_3W)
                           : level == 4 ? sizeof(DRIVER_INFO_4W)
                           : level == 6 ? sizeof(DRIVER_INFO_6W)
                                        : sizeof(DRIVER_INFO_8W);
  void* slot = p.Fixed(size);
  DRIVER_INFO_8W v{};
  v.cVersion = 3;
  v.pName = p.String(r.name);
  v.pEnvironment = p.String(kEnvironment);
  v.pDriverPath = p.String(FilePath(r.driverPath));
  v.pDataFile = p.String(FilePath(r.dataFile));
  v.pConfigFile = p.String(FilePath(r.configFile));
  if (level >= 3) {
    v.pHelpFile = p.String(FilePath(r.helpFile), true);
    v.pDependentFiles = p.MultiString(FilePaths(r.dependentFiles));
    v.pMonitorName = p.String(r.monitor, true);
    v.pDefaultDataType = p.String(r.defaultDatatype, true);
  }
  if (level >= 4) v.pszzPreviousNames = p.MultiString(r.previousNames);
  if (level >= 6) {
    v.ftDriverDate = AsFileTime(r.driverDate);
    v.dwlDriverVersion = r.driverVersion;
    v.pszMfgName = p.String(r.manufacturer, true);
    v.pszOEMUrl = p.String(r.oemUrl, true);
    v.pszHardwareID = p.String(r.hardwareId, true);
    v.pszProvider = p.String(r.provider, true);
  }
  if (level >= 8) {
    v.pszPrintProcessor = p.String(r.printProcessor, true);
    v.pszVendorSetup = p.String(r.vendorSetup, true);
    v.pszzColorProfiles = p.MultiString(r.colorProfiles);
    v.pszInfPath = p.String(r.infPath, true);
    v.dwPrinterDriverAttributes = r.printerDriverAttributes;
    v.pszzCoreDriverDependencies = p.MultiString(r.coreDependencies);
    v.ftMinInboxDriverVerDate = AsFileTime(r.minInboxDate);
    v.dwlMinInboxDriverVerVersion = r.minInboxVersion;
  }
  if (slot) std::memcpy(slot, &v, size);
}

bool ServedDriverLevel(DWORD level) {
  return level == 1 || level == 2 || level == 3 || level == 4 || level == 6 || level == 8;
}

std::vector<std::u16string> ReadMulti(LPCWSTR list) {
  std::vector<std::u16string> values;
  if (!list) return values;
  while (*list) {
    std::u16string value(View16(list));
    list += value.size() + 1;
    values.push_back(value);
  }
  return values;
}

// A file the driver brings: copied from `source` (a Windows path) into the driver folder as
// `name`, unless it is a bare name of a file already there.
struct DriverFile {
  std::u16string name;
  fs::path source;
  fs::path temp;
};

// Splits a given file into its name in the driver folder and the Linux path to copy it from.
bool ResolveFile(const std::u16string& given, std::vector<DriverFile>& files, std::u16string& name) {
  std::size_t slash = given.find_last_of(u"\\/");
  name = slash == std::u16string::npos ? given : given.substr(slash + 1);
  if (name.empty() || name == u"." || name == u"..") {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (slash == std::u16string::npos) return true;  // a file of the driver folder itself
  fs::path source;
  DWORD error = ERROR_SUCCESS;
  if (!MapPathChecked(given, source, error)) {
    SetLastError(error);
    return false;
  }
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  for (const auto& f : files)
    if (SameName(f.name, name)) return true;
  files.push_back({name, source, {}});
  return true;
}

bool NeedsCopy(const DriverFile& file, const fs::path& target, DWORD flags) {
  std::error_code ec;
  if (flags & APD_COPY_ALL_FILES) return true;
  if (!fs::exists(target, ec)) return true;
  if (fs::equivalent(file.source, target, ec)) return false;
  return fs::last_write_time(file.source, ec) > fs::last_write_time(target, ec);
}

// Copies `source` into a new file `temp` with the source's permissions. The name is one an
// earlier process of the same number may have left, or someone may have planted a link at: what
// is there is removed (a link itself, never what it leads to), and the new file is made O_EXCL
// and never through a link, so nothing elsewhere is ever written.
bool CopyToNewFile(const fs::path& source, const fs::path& temp) {
  UniqueFd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!in || fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  UniqueFd out(::open(temp.c_str(), kFlags, st.st_mode & 0777));
  if (!out && errno == EEXIST && ::unlink(temp.c_str()) == 0) out.Reset(::open(temp.c_str(), kFlags, st.st_mode & 0777));
  if (!out || fchmod(out.Get(), st.st_mode & 0777) != 0) return false;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t written = ::write(out.Get(), buffer + done, static_cast<std::size_t>(n - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      done += written;
    }
  }
  return ::close(out.Release()) == 0;
}

// Copies every file under a temporary name first, then renames them all, so that a failure
// leaves the driver folder as it was.
bool InstallFiles(std::vector<DriverFile>& files, DWORD flags) {
  const fs::path folder = DriverFilesFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::vector<DriverFile*> copies;
  bool ok = true;
  for (auto& file : files) {
    if (!NeedsCopy(file, folder / Utf16ToUtf8(file.name), flags)) continue;
    file.temp = folder / (".tmp." + std::to_string(getpid()) + "." + Utf16ToUtf8(file.name));
    if (!CopyToNewFile(file.source, file.temp)) {
      fs::remove(file.temp, ec);
      ok = false;
      break;
    }
    copies.push_back(&file);
  }
  if (ok) {
    for (auto* file : copies) {
      fs::rename(file->temp, folder / Utf16ToUtf8(file->name), ec);
      if (ec) ok = false;
    }
  }
  if (!ok) {
    for (auto* file : copies) fs::remove(file->temp, ec);
    SetLastError(ERROR_CANNOT_MAKE);
  }
  return ok;
}

bool ReadDriverInfo(DWORD level, LPBYTE data, DriverRecord& r, std::vector<DriverFile>& files) {
  const auto* v = reinterpret_cast<const DRIVER_INFO_8W*>(data);
  if (v->cVersion != 3) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (v->pEnvironment && *v->pEnvironment && !SameName(Text(v->pEnvironment), kEnvironment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return false;
  }
  r.name = Text(v->pName);
  if (r.name.empty() || r.name.size() > 260 || r.name.find_first_of(u"\\/,") != std::u16string::npos ||
      !v->pDriverPath || !*v->pDriverPath || !v->pDataFile || !*v->pDataFile || !v->pConfigFile ||
      !*v->pConfigFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!ResolveFile(Text(v->pDriverPath), files, r.driverPath) || !ResolveFile(Text(v->pDataFile), files, r.dataFile) ||
      !ResolveFile(Text(v->pConfigFile), files, r.configFile))
    return false;
  if (level >= 3) {
    if (v->pHelpFile && *v->pHelpFile && !ResolveFile(Text(v->pHelpFile), files, r.helpFile)) return false;
    for (const auto& given : ReadMulti(v->pDependentFiles)) {
      std::u16string name;
      if (!ResolveFile(given, files, name)) return false;
      r.dependentFiles.push_back(name);
    }
    r.monitor = Text(v->pMonitorName);
    r.defaultDatatype = Text(v->pDefaultDataType);
  }
  if (level >= 4) r.previousNames = ReadMulti(v->pszzPreviousNames);
  if (level >= 6) {
    r.driverDate = FromFileTime(v->ftDriverDate);
    r.driverVersion = v->dwlDriverVersion;
    r.manufacturer = Text(v->pszMfgName);
    r.oemUrl = Text(v->pszOEMUrl);
    r.hardwareId = Text(v->pszHardwareID);
    r.provider = Text(v->pszProvider);
  }
  if (level >= 8) {
    r.printProcessor = Text(v->pszPrintProcessor);
    r.vendorSetup = Text(v->pszVendorSetup);
    r.colorProfiles = ReadMulti(v->pszzColorProfiles);
    r.infPath = Text(v->pszInfPath);
    r.printerDriverAttributes = v->dwPrinterDriverAttributes;
    r.coreDependencies = ReadMulti(v->pszzCoreDriverDependencies);
    r.minInboxDate = FromFileTime(v->ftMinInboxDriverVerDate);
    r.minInboxVersion = v->dwlMinInboxDriverVerVersion;
  }
  return true;
}

bool DriverInUse(const std::u16string& driver) {
  for (const auto& name : PrinterNames()) {
    auto printer = PrinterRecord::Load(name);
    if (printer && SameName(printer->driver, driver)) return true;
  }
  return false;
}

void DeleteUnusedFiles(const DriverRecord& removed) {
  std::vector<std::u16string> used;
  for (const auto& name : DriverNames())
    if (auto other = DriverRecord::Load(name)) {
      auto files = other->Files();
      used.insert(used.end(), files.begin(), files.end());
    }
  std::error_code ec;
  for (const auto& file : removed.Files()) {
    bool inUse = false;
    for (const auto& u : used) inUse = inUse || SameName(u, file);
    if (!inUse) fs::remove(DriverFilesFolder() / Utf16ToUtf8(file), ec);
  }
}

// The caller's right to change drivers, and a spooler to change them in; false with the error set.
bool CheckDriverChange() {
  if (!IsAdministrator()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return RequireSpoolerReady();
}

}  // namespace
}  // namespace tlm::platform::spooler

using namespace tlm::platform::spooler;

BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded) {
  return Guarded([&]() -> BOOL {
    auto handle = FindPrinterHandle(hPrinter);
    if (!handle) return FALSE;
    if (!ServedDriverLevel(Level)) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    if (!CheckServerAndEnvironment(nullptr, pEnvironment)) return FALSE;
    auto printer = PrinterRecord::Load(handle->Name());
    if (!printer) {
      SetLastError(ERROR_PRINTER_DELETED);
      return FALSE;
    }
    auto driver = DriverRecord::Load(printer->driver);
    if (!driver) {
      SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
      return FALSE;
    }
    return PackAnswer(pDriverInfo, cbBuf, pcbNeeded, [&](InfoPacker& p) { PackDriver(p, *driver, Level); });
  });
}

BOOL EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                         LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return Guarded([&]() -> BOOL {
    if (!StartCount(pcReturned)) return FALSE;
    if (!ServedDriverLevel(Level)) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    const bool all = pEnvironment && SameName(Text(pEnvironment), u"all");
    if (!CheckServerAndEnvironment(pName, all ? nullptr : pEnvironment)) return FALSE;
    if (!RequireSpoolerReady()) return FALSE;
    auto drivers = std::make_shared<std::vector<DriverRecord>>();
    {
      SpoolerLock lock;  // one state: no driver is added or deleted while they are read
      for (const auto& name : DriverNames())
        if (auto record = DriverRecord::Load(name)) drivers->push_back(*record);
    }
    return PackListing(ListingId(u"drivers", Text(pEnvironment), {Level}), pDriverInfo, cbBuf, pcbNeeded, pcReturned,
                       drivers->size(), [=](InfoPacker& p) {
                         for (const auto& d : *drivers) PackDriver(p, d, Level);
                       });
  });
}

BOOL AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags) {
  return Guarded([&]() -> BOOL {
    if (!CheckServerAndEnvironment(pName, nullptr)) return FALSE;
    if (Level != 2 && Level != 3 && Level != 4 && Level != 6 && Level != 8) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    if (!pDriverInfo) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!CheckDriverChange()) return FALSE;
    DriverRecord record;
    std::vector<DriverFile> files;
    if (!ReadDriverInfo(Level, pDriverInfo, record, files)) return FALSE;
    SpoolerLock lock;
    if (!InstallFiles(files, dwFileCopyFlags)) return FALSE;
    return Succeeded(record.Save());
  });
}

BOOL AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  return AddPrinterDriverExW(pName, Level, pDriverInfo, APD_COPY_NEW_FILES);
}

BOOL DeletePrinterDriverExW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName, DWORD dwDeleteFlag,
                            DWORD dwVersionFlag) {
  return Guarded([&]() -> BOOL {
    if (!CheckServerAndEnvironment(pName, pEnvironment)) return FALSE;
    if ((dwDeleteFlag & DPD_DELETE_SPECIFIC_VERSION) && dwVersionFlag != 3) {
      SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
      return FALSE;
    }
    if (!CheckDriverChange()) return FALSE;
    SpoolerLock lock;
    auto record = pDriverName ? DriverRecord::Load(Text(pDriverName)) : std::nullopt;
    if (!record) {
      SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
      return FALSE;
    }
    if (DriverInUse(record->name)) {
      SetLastError(ERROR_PRINTER_DRIVER_IN_USE);
      return FALSE;
    }
    if (!Succeeded(SHDeleteKeyW(HKEY_LOCAL_MACHINE, (std::u16string(kDriversKey) + u"\\" + record->name).c_str())))
      return FALSE;
    if (dwDeleteFlag & (DPD_DELETE_UNUSED_FILES | DPD_DELETE_ALL_FILES)) DeleteUnusedFiles(*record);
    return TRUE;
  });
}

BOOL DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName) {
  return DeletePrinterDriverExW(pName, pEnvironment, pDriverName, 0, 0);
}

BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                LPDWORD pcbNeeded) {
  return AnswerFolder(pName, pEnvironment, Level, pDriverDirectory, cbBuf, pcbNeeded, kDriverDirectory);
}

BOOL GetPrinterDriverDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                LPDWORD pcbNeeded) {
  std::u16string server, environment;
  bool hasServer = FromAnsi(pName, server), hasEnvironment = FromAnsi(pEnvironment, environment);
  DWORD wideNeeded = 0;
  WCHAR probe[1];
  if (GetPrinterDriverDirectoryW(hasServer ? server.data() : nullptr, hasEnvironment ? environment.data() : nullptr,
                                 Level, reinterpret_cast<LPBYTE>(probe), 0, pcbNeeded ? &wideNeeded : nullptr) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return FALSE;  // level, server, environment or pcbNeeded refused, with the W form's error
  std::u16string folder(wideNeeded / sizeof(WCHAR), u'\0');
  if (!GetPrinterDriverDirectoryW(hasServer ? server.data() : nullptr, hasEnvironment ? environment.data() : nullptr,
                                  Level, reinterpret_cast<LPBYTE>(folder.data()), wideNeeded, &wideNeeded))
    return FALSE;
  // The answer in the ANSI code page, counted in bytes with its terminator.
  int bytes = WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return FALSE;
  *pcbNeeded = static_cast<DWORD>(bytes);
  if (!pDriverDirectory || cbBuf < *pcbNeeded) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, reinterpret_cast<LPSTR>(pDriverDirectory), bytes, nullptr,
                      nullptr);
  return TRUE;
}
