// Job records in the registry and spool files in the spool folder.
#include "spooler/JobStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>

#include "registry/RegistryBatch.h"
#include "spooler/RegKey.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/identity.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {
namespace {

std::u16string JobKeyName(DWORD id) {
  char text[16];
  std::snprintf(text, sizeof text, "%010u", id);
  return Utf8ToUtf16(text);
}

std::u16string JobKeyPath(DWORD id) { return std::u16string(kJobsKey) + u"\\" + JobKeyName(id); }

// The job records are the spooler service's: written as the local system, as the service writes
// them for every user. The job functions check the caller's rights on the job first.
class AsSpoolerService {
 public:
  AsSpoolerService() : previous_(ThreadActingUserSid()) { SetThreadActingUserSid(u"S-1-5-18"); }
  ~AsSpoolerService() {
    if (previous_)
      SetThreadActingUserSid(*previous_);
    else
      ClearThreadActingUser();
  }
  AsSpoolerService(const AsSpoolerService&) = delete;
  AsSpoolerService& operator=(const AsSpoolerService&) = delete;

 private:
  std::optional<std::u16string> previous_;
};

std::string SpoolFileName(DWORD id) {
  char text[24];
  std::snprintf(text, sizeof text, "%05u.SPL", id);
  return text;
}

}  // namespace

std::optional<JobRecord> JobRecord::Load(DWORD id) {
  RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id));
  if (!key.Valid() || key.Dword(u"JobId") != id || id == 0) return std::nullopt;
  JobRecord r;
  r.id = id;
  r.printer = key.String(u"Printer");
  r.document = key.String(u"Document");
  r.user = key.String(u"User");
  r.userSid = key.String(u"UserSid");
  r.machine = key.String(u"Machine");
  r.notifyName = key.String(u"NotifyName");
  r.datatype = key.String(u"Datatype");
  r.printProcessor = key.String(u"PrintProcessor");
  r.parameters = key.String(u"Parameters");
  r.driver = key.String(u"Driver");
  r.outputFile = key.String(u"OutputFile");
  if (auto devmode = key.Bytes(u"DevMode")) r.devmode = *devmode;
  r.status = key.Dword(u"Status");
  r.priority = key.Dword(u"Priority", 1);
  r.order = key.Dword(u"Order");
  r.size = key.Dword(u"Size");
  r.totalPages = key.Dword(u"TotalPages");
  r.pagesPrinted = key.Dword(u"PagesPrinted");
  if (auto submitted = key.Bytes(u"Submitted"); submitted && submitted->size() == sizeof(SYSTEMTIME))
    std::memcpy(&r.submitted, submitted->data(), sizeof(SYSTEMTIME));
  return r;
}

LSTATUS JobRecord::Save() const {
  AsSpoolerService const service;
  // The whole record is one registry transaction: one commit, and a process killed while
  // writing it leaves the record as it was before.
  registry::RegistryBatch batch;
  if (batch.Status() != ERROR_SUCCESS) return batch.Status();
  if (LSTATUS s = SaveValues(); s != ERROR_SUCCESS) return s;
  return batch.Commit();
}

LSTATUS JobRecord::SaveValues() const {
  RegKey key = RegKey::Create(HKEY_LOCAL_MACHINE, JobKeyPath(id));
  if (!key.Valid()) return key.Status();
  if (LSTATUS s = key.SetStrings({{u"Printer", printer},
                                   {u"Document", document},
                                   {u"User", user},
                                   {u"UserSid", userSid},
                                   {u"Machine", machine},
                                   {u"NotifyName", notifyName},
                                   {u"Datatype", datatype},
                                   {u"PrintProcessor", printProcessor},
                                   {u"Parameters", parameters},
                                   {u"Driver", driver},
                                   {u"OutputFile", outputFile}});
      s != ERROR_SUCCESS)
    return s;
  if (LSTATUS s = key.SetDwords({{u"Status", status},
                                 {u"Priority", priority},
                                 {u"Order", order},
                                 {u"Size", size},
                                 {u"TotalPages", totalPages},
                                 {u"PagesPrinted", pagesPrinted}});
      s != ERROR_SUCCESS)
    return s;
  if (LSTATUS s = key.SetBytes(u"Submitted", REG_BINARY, &submitted, sizeof submitted); s != ERROR_SUCCESS) return s;
  if (LSTATUS s = key.SetBytes(u"DevMode", REG_BINARY, devmode.data(), static_cast<DWORD>(devmode.size()));
      s != ERROR_SUCCESS)
    return s;
  return key.SetDword(u"JobId", id);
}

LSTATUS SaveJobProgress(DWORD id, DWORD pages, DWORD size, bool spooled) {
  AsSpoolerService const service;
  registry::RegistryBatch batch;
  if (batch.Status() != ERROR_SUCCESS) return batch.Status();
  // Opened, never created: a job cancelled meanwhile is not made again.
  RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id));
  if (!key.Valid() || id == 0 || key.Dword(u"JobId") != id) return ERROR_FILE_NOT_FOUND;
  if (LSTATUS s = key.SetDwords({{u"TotalPages", pages}, {u"Size", size}}); s != ERROR_SUCCESS) return s;
  if (spooled) {
    if (LSTATUS s = key.SetDword(u"Status", key.Dword(u"Status") & ~DWORD{JOB_STATUS_SPOOLING}); s != ERROR_SUCCESS)
      return s;
  }
  return batch.Commit();
}

namespace {

struct Progress {
  DWORD pages = 0, size = 0;
};

// The table is the process's, guarded for the threads of several handles.
std::mutex& UnsavedLock() {
  static std::mutex lock;
  return lock;
}
std::map<DWORD, Progress>& Unsaved() {
  static std::map<DWORD, Progress> unsaved;
  return unsaved;
}

}  // namespace

void UnsavedProgress::Note(DWORD id, DWORD pages, DWORD size) {
  std::lock_guard<std::mutex> guard(UnsavedLock());
  Unsaved()[id] = Progress{pages, size};
}

void UnsavedProgress::Forget(DWORD id) {
  std::lock_guard<std::mutex> guard(UnsavedLock());
  Unsaved().erase(id);
}

UnsavedProgress::Reading::Reading() { UnsavedLock().lock(); }

UnsavedProgress::Reading::~Reading() { UnsavedLock().unlock(); }

void UnsavedProgress::Reading::Apply(JobRecord& job) const {
  auto const it = Unsaved().find(job.id);
  if (it == Unsaved().end()) return;
  job.totalPages = it->second.pages;
  job.size = it->second.size;
}

std::vector<JobRecord> JobsOf(const std::u16string& printer) {
  std::vector<JobRecord> jobs;
  for (const auto& name : RegKey::Open(HKEY_LOCAL_MACHINE, kJobsKey).SubkeyNames()) {
    DWORD id = 0;
    for (char16_t c : name) id = c >= u'0' && c <= u'9' ? id * 10 + (c - u'0') : 0;
    auto job = JobRecord::Load(id);
    if (job && SameName(job->printer, printer)) jobs.push_back(*job);
  }
  std::sort(jobs.begin(), jobs.end(), [](const JobRecord& a, const JobRecord& b) {
    return a.order != b.order ? a.order < b.order : a.id < b.id;
  });
  return jobs;
}

DWORD CountJobs(const std::u16string& printer) { return static_cast<DWORD>(JobsOf(printer).size()); }

void DeleteJob(DWORD id) {
  AsSpoolerService const service;
  SHDeleteKeyW(HKEY_LOCAL_MACHINE, JobKeyPath(id).c_str());
  std::error_code ec;
  std::filesystem::remove(SpoolFile(id), ec);
  std::filesystem::remove(JobItemsFile(id), ec);
}

void DeleteJobsOf(const std::u16string& printer) {
  for (const auto& job : JobsOf(printer)) DeleteJob(job.id);
}

DWORD NextJobId() {
  AsSpoolerService const service;
  RegKey print = RegKey::Create(HKEY_LOCAL_MACHINE, kPrintKey);
  DWORD id = print.Dword(u"NextJobId", 1);
  if (id == 0) id = 1;
  // Never a live number, nor one whose spool file name something (a leftover, a planted link)
  // already holds.
  struct stat st {};
  while (RegKey::Open(HKEY_LOCAL_MACHINE, JobKeyPath(id)).Valid() || lstat(SpoolFile(id).c_str(), &st) == 0) ++id;
  if (print.SetDword(u"NextJobId", id + 1) != ERROR_SUCCESS) return 0;
  return id;
}

int CreateSpoolFile(DWORD id) {
  int const folder = OpenSpoolFolder();
  if (folder < 0) return -1;
  int const fd = ::openat(folder, SpoolFileName(id).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  ::close(folder);
  return fd;
}

int OpenSpoolFileForReading(DWORD id) {
  int const folder = OpenSpoolFolder();
  if (folder < 0) return -1;
  int const fd = ::openat(folder, SpoolFileName(id).c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  ::close(folder);
  return fd;
}

std::filesystem::path SpoolFile(DWORD id) { return SpoolFolder() / SpoolFileName(id); }

std::filesystem::path JobItemsFile(DWORD id) {
  char text[24];
  std::snprintf(text, sizeof text, "%05u.ITM", id);
  return SpoolFolder() / text;
}

bool WriteJobItemsFile(DWORD id, const std::string& content) {
  // The temporary and the rename both go through the opened spool folder, never its path.
  int const folder = OpenSpoolFolder();
  if (folder < 0) return false;
  std::string const through = "/proc/self/fd/" + std::to_string(folder) + "/";
  std::string temporary = through + "items-XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    ::close(folder);
    return false;
  }
  std::string const name = temporary.substr(through.size());
  bool written = true;
  for (std::size_t done = 0; written && done < content.size();) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  written = ::fsync(fd) == 0 && written;
  written = ::close(fd) == 0 && written;
  std::string const target = JobItemsFile(id).filename().string();
  if (!written || ::renameat(folder, name.c_str(), folder, target.c_str()) != 0) {
    ::unlinkat(folder, name.c_str(), 0);
    ::close(folder);
    return false;
  }
  ::close(folder);
  return true;
}

std::u16string SpoolFileWindowsPath(DWORD id) {
  return std::u16string(kSpoolDirectory) + u"\\" + Utf8ToUtf16(SpoolFileName(id));
}

}  // namespace tlm::platform::spooler
