// Print jobs: StartDocPrinterW to EndDocPrinter, AbortPrinter, AddJobW and ScheduleJob,
// GetJobW, SetJobW and EnumJobsW.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

#include "registry/RegistryBatch.h"
#include "spooler/ApiGuard.h"
#include "spooler/InfoPacker.h"
#include "spooler/JobStore.h"
#include "spooler/PrintProcessorList.h"
#include "spooler/PrinterRecord.h"
#include "spooler/SpoolerHandle.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/identity.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

#ifndef ERROR_PRINT_CANCELLED
#define ERROR_PRINT_CANCELLED 63L
#endif

namespace tlm::platform::spooler {
namespace {

// A new job of the handle's printer, numbered and recorded (status spooling); 0 with the error set.
DWORD CreateJob(const SpoolerHandle& handle, const std::u16string& document, const std::u16string& datatype,
                const std::u16string& outputFile) {
  SpoolerLock lock;
  // The job's number and its record are one registry transaction.
  registry::RegistryBatch batch;
  if (batch.Status() != ERROR_SUCCESS) {
    SetLastError(batch.Status());
    return 0;
  }
  auto printer = PrinterRecord::Load(handle.Name());
  if (!printer) {
    SetLastError(ERROR_PRINTER_DELETED);
    return 0;
  }
  JobRecord job;
  job.datatype = !datatype.empty() ? datatype : !handle.datatype.empty() ? handle.datatype : printer->datatype;
  if (job.datatype.empty()) job.datatype = u"RAW";
  if (!IsKnownDatatype(job.datatype)) {
    SetLastError(ERROR_INVALID_DATATYPE);
    return 0;
  }
  job.id = NextJobId();
  if (job.id == 0) {
    SetLastError(ERROR_CANTWRITE);
    return 0;
  }
  job.printer = printer->name;
  job.document = document;
  job.user = CurrentUserName();
  job.userSid = CurrentUserSid();
  job.machine = u"\\\\" + ComputerName();
  job.notifyName = job.user;
  job.printProcessor = printer->printProcessor;
  job.parameters = printer->parameters;
  job.driver = printer->driver;
  job.outputFile = outputFile;
  job.devmode = !handle.devmode.empty() ? handle.devmode : PrinterDevmode(*printer);
  job.status = JOB_STATUS_SPOOLING;
  job.priority = printer->defaultPriority ? printer->defaultPriority : DEF_PRIORITY;
  auto jobs = JobsOf(printer->name);
  job.order = jobs.empty() ? 1 : jobs.back().order + 1;
  GetSystemTime(&job.submitted);
  LSTATUS s = job.Save();
  if (s == ERROR_SUCCESS) s = batch.Commit();
  if (s != ERROR_SUCCESS) {
    SetLastError(s);  // nothing of the transaction is kept
    return 0;
  }
  return job.id;
}

// Writes a change to a job under the lock; false with the error set when the job is gone.
template <class Change>
bool UpdateJob(DWORD id, Change&& change) {
  SpoolerLock lock;
  auto job = JobRecord::Load(id);
  if (!job) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return false;
  }
  change(*job);
  return Succeeded(job->Save());
}

std::shared_ptr<SpoolerHandle> DocumentHandle(HANDLE hPrinter) {
  auto handle = FindPrinterHandle(hPrinter);
  if (handle && !handle->document) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return nullptr;
  }
  return handle;
}

// How long a write trusts that the job's record it last found is still there.
constexpr std::chrono::milliseconds kRecordCheckInterval{50};

// Whether the document's job still stands, checked cheaply enough for every write: a cancelled
// job's spool file is taken away, which the open file shows at once; the job's record itself is
// looked for again once the last time it was found is older than the interval.
bool JobStillStands(OpenDocument& document) {
  struct stat st {};
  if (::fstat(document.fd, &st) != 0 || st.st_nlink == 0) return false;
  auto const now = std::chrono::steady_clock::now();
  if (now - document.recordSeen < kRecordCheckInterval) return true;
  if (!JobRecord::Load(document.jobId)) return false;
  document.recordSeen = now;
  return true;
}

// How often at most a document's page ends write its pages and size into its job's record (one
// registry commit each); its end always writes them. A killed process leaves the record with
// what was written last, still spooling.
constexpr std::chrono::milliseconds kProgressInterval{50};

// Writes the document's pages and size (and, when `spooled`, the end of its spooling) into its
// job's record; false with ERROR_PRINT_CANCELLED when the job is gone. The registry's transaction
// alone keeps it whole against a cancel at the same time: the record is found and written in one.
bool SavedProgress(const OpenDocument& doc, bool spooled) {
  LSTATUS const s = SaveJobProgress(doc.jobId, doc.pages, static_cast<DWORD>(doc.written), spooled);
  if (s != ERROR_FILE_NOT_FOUND) return Succeeded(s);
  SetLastError(ERROR_PRINT_CANCELLED);
  return false;
}

// Closes the handle's document; `keepProgress` leaves what its page ends noted for this process's
// readers until the caller has written it into the job's record.
void CloseDocument(SpoolerHandle& handle, bool keepProgress = false) {
  if (!handle.document) return;
  if (!keepProgress) UnsavedProgress::Forget(handle.document->jobId);
  if (handle.document->fd >= 0) ::close(handle.document->fd);
  handle.document.reset();
}

// The job `id` of the handle's printer; ERROR_INVALID_PARAMETER for an unknown job.
std::optional<JobRecord> JobOfPrinter(const SpoolerHandle& handle, DWORD id) {
  auto job = JobRecord::Load(id);
  if (!job || !SameName(job->printer, handle.Name())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  return job;
}

void PackJob(InfoPacker& p, const JobRecord& job, DWORD level, DWORD position) {
  if (level == 1) {
    auto* info = p.Fixed<JOB_INFO_1W>();
    JOB_INFO_1W v{};
    v.JobId = job.id;
    v.pPrinterName = p.String(job.printer);
    v.pMachineName = p.String(job.machine);
    v.pUserName = p.String(job.user);
    v.pDocument = p.String(job.document);
    v.pDatatype = p.String(job.datatype);
    v.Status = job.status;
    v.Priority = job.priority;
    v.Position = position;
    v.TotalPages = job.totalPages;
    v.PagesPrinted = job.pagesPrinted;
    v.Submitted = job.submitted;
    if (info) *info = v;
    return;
  }
  auto* info = p.Fixed<JOB_INFO_2W>();
  JOB_INFO_2W v{};
  v.JobId = job.id;
  v.pPrinterName = p.String(job.printer);
  v.pMachineName = p.String(job.machine);
  v.pUserName = p.String(job.user);
  v.pDocument = p.String(job.document);
  v.pNotifyName = p.String(job.notifyName);
  v.pDatatype = p.String(job.datatype);
  v.pPrintProcessor = p.String(job.printProcessor);
  v.pParameters = p.String(job.parameters);
  v.pDriverName = p.String(job.driver);
  v.pDevMode = reinterpret_cast<LPDEVMODEW>(p.Bytes(job.devmode.data(), job.devmode.size()));
  v.Status = job.status;
  v.Priority = job.priority;
  v.Position = position;
  v.TotalPages = job.totalPages;
  v.Size = job.size;
  v.Submitted = job.submitted;
  v.PagesPrinted = job.pagesPrinted;
  if (info) *info = v;
}

DWORD PositionOf(const std::vector<JobRecord>& jobs, DWORD id) {
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (jobs[i].id == id) return static_cast<DWORD>(i + 1);
  return 0;
}

// Moves a job to a position of its printer's queue and renumbers the queue.
bool MoveJob(const std::u16string& printer, DWORD id, DWORD position) {
  auto jobs = JobsOf(printer);
  auto it = std::find_if(jobs.begin(), jobs.end(), [&](const JobRecord& j) { return j.id == id; });
  if (it == jobs.end() || position < 1 || position > jobs.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  JobRecord moved = *it;
  jobs.erase(it);
  jobs.insert(jobs.begin() + (position - 1), moved);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].order == i + 1) continue;
    jobs[i].order = static_cast<DWORD>(i + 1);
    if (!Succeeded(jobs[i].Save())) return false;
  }
  return true;
}

bool ApplyJobInfo(JobRecord& job, DWORD level, LPBYTE data, DWORD& position) {
  position = JOB_POSITION_UNSPECIFIED;
  if (level == 0) return true;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  DWORD priority = 0;
  if (level == 1) {
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(data);
    if (info->pDocument) job.document = Text(info->pDocument);
    priority = info->Priority;
    position = info->Position;
  } else if (level == 2) {
    const auto* info = reinterpret_cast<const JOB_INFO_2W*>(data);
    if (info->pDocument) job.document = Text(info->pDocument);
    if (info->pParameters) job.parameters = Text(info->pParameters);
    priority = info->Priority;
    position = info->Position;
  } else {
    SetLastError(ERROR_INVALID_LEVEL);
    return false;
  }
  if (priority != NO_PRIORITY) {
    if (priority < MIN_PRIORITY || priority > MAX_PRIORITY) {
      SetLastError(ERROR_INVALID_PRIORITY);
      return false;
    }
    job.priority = priority;
  }
  return true;
}

}  // namespace
}  // namespace tlm::platform::spooler

using namespace tlm::platform::spooler;

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  return Guarded([&]() -> DWORD {
    auto handle = FindPrinterHandle(hPrinter);
    if (!handle) return 0;
    if (Level != 1) {
      SetLastError(ERROR_INVALID_LEVEL);
      return 0;
    }
    if (!handle->Has(PRINTER_ACCESS_USE)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    if (handle->document || handle->addedJob) {
      SetLastError(ERROR_INVALID_PRINTER_STATE);
      return 0;
    }
    const auto* info = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
    if (!info) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::u16string const outputFile = Text(info->pOutputFile);
    DWORD id = CreateJob(*handle, Text(info->pDocName), Text(info->pDatatype), outputFile);
    if (id == 0) return 0;
    int fd = CreateSpoolFile(id);
    if (fd < 0) {
      SpoolerLock lock;
      DeleteJob(id);
      SetLastError(ERROR_CANNOT_MAKE);
      return 0;
    }
    handle->document = std::make_unique<OpenDocument>();
    handle->document->jobId = id;
    handle->document->fd = fd;
    handle->document->outputFile = outputFile;
    return id;
  });
}

BOOL StartPagePrinter(HANDLE hPrinter) {
  auto handle = DocumentHandle(hPrinter);
  if (!handle) return FALSE;
  handle->document->pageOpen = true;
  ++handle->document->pages;
  return TRUE;
}

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  auto handle = DocumentHandle(hPrinter);
  if (!handle) return FALSE;
  if (!pcWritten || (!pBuf && cbBuf > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcWritten = 0;
  if (!JobStillStands(*handle->document)) {
    CloseDocument(*handle);
    SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
  const auto* bytes = static_cast<const BYTE*>(pBuf);
  DWORD done = 0;
  while (done < cbBuf) {
    ssize_t n = ::write(handle->document->fd, bytes + done, cbBuf - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *pcWritten = done;
      SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  handle->document->written += done;
  *pcWritten = done;
  return TRUE;
}

BOOL EndPagePrinter(HANDLE hPrinter) {
  return Guarded([&]() -> BOOL {
    auto handle = DocumentHandle(hPrinter);
    if (!handle) return FALSE;
    OpenDocument& doc = *handle->document;
    doc.pageOpen = false;
    // This process's readers see each page at once; the record gets it when the last written
    // progress is old enough. A cancelled job still fails here, as at its next write.
    UnsavedProgress::Note(doc.jobId, doc.pages, static_cast<DWORD>(doc.written));
    auto const now = std::chrono::steady_clock::now();
    if (now - doc.progressSaved < kProgressInterval) {
      if (JobStillStands(doc)) return TRUE;
      SetLastError(ERROR_PRINT_CANCELLED);
      return FALSE;
    }
    if (!SavedProgress(doc, false)) return FALSE;
    doc.progressSaved = now;
    return TRUE;
  });
}

namespace {

// Copies a job's spool file into the file a document is printed to: never through a link and
// only into a regular file (made 0600 when new, emptied first). False with the reason set.
bool CopySpoolFileTo(DWORD id, const std::u16string& windowsPath) {
  std::filesystem::path target;
  DWORD error = 0;
  if (!tlm::platform::MapPathChecked(windowsPath, target, error)) {
    SetLastError(error);
    return false;
  }
  int in = OpenSpoolFileForReading(id);
  if (in < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
  struct stat st {};
  bool ok = out >= 0 && ::fstat(out, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(out, 0) == 0;
  char buffer[65536];
  while (ok) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
  }
  ok = (out < 0 || ::close(out) == 0) && ok;
  ::close(in);
  if (!ok) SetLastError(ERROR_WRITE_FAULT);
  return ok;
}

}  // namespace

BOOL EndDocPrinter(HANDLE hPrinter) {
  return Guarded([&]() -> BOOL {
    auto handle = DocumentHandle(hPrinter);
    if (!handle) return FALSE;
    OpenDocument doc = *handle->document;
    bool synced = ::fsync(doc.fd) == 0;
    // This process's readers see the pages noted until the record has them, whatever comes.
    CloseDocument(*handle, true);
    struct ForgetProgress {
      DWORD id;
      ~ForgetProgress() { UnsavedProgress::Forget(id); }
    } const forget{doc.jobId};
    if (!synced) {
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
    // The spool file is on disk before its record says the job is whole.
    if (!SavedProgress(doc, true)) return FALSE;
    if (doc.outputFile.empty()) return TRUE;
    // A document printed to a file: its data go into that file and the job counts as printed.
    if (!CopySpoolFileTo(doc.jobId, doc.outputFile)) return FALSE;
    return UpdateJob(doc.jobId, [&](JobRecord& job) {
      job.status |= JOB_STATUS_PRINTED;
      job.pagesPrinted = job.totalPages;
    });
  });
}

BOOL AbortPrinter(HANDLE hPrinter) {
  return Guarded([&]() -> BOOL {
    auto handle = DocumentHandle(hPrinter);
    if (!handle) return FALSE;
    DWORD id = handle->document->jobId;
    CloseDocument(*handle);
    SpoolerLock lock;
    DeleteJob(id);
    return TRUE;
  });
}

BOOL AddJobW(HANDLE hPrinter, DWORD Level, LPBYTE pData, DWORD cbBuf, LPDWORD pcbNeeded) {
  return Guarded([&]() -> BOOL {
    auto handle = FindPrinterHandle(hPrinter);
    if (!handle) return FALSE;
    if (Level != 1) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    if (!CheckAnswerBuffer(pData, cbBuf, pcbNeeded)) return FALSE;
    if (handle->document || handle->addedJob) {
      SetLastError(ERROR_INVALID_PRINTER_STATE);
      return FALSE;
    }
    // The answer's size does not depend on the number the job will get.
    const std::u16string longestPath = SpoolFileWindowsPath(0xFFFFFFFFu);
    InfoPacker measure(nullptr, 0);
    measure.Fixed<ADDJOB_INFO_1W>();
    measure.String(longestPath);
    *pcbNeeded = measure.Needed();
    if (cbBuf < *pcbNeeded) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    DWORD id = CreateJob(*handle, u"", u"", u"");
    if (id == 0) return FALSE;
    int fd = CreateSpoolFile(id);
    if (fd < 0) {
      SpoolerLock lock;
      DeleteJob(id);
      SetLastError(ERROR_CANNOT_MAKE);
      return FALSE;
    }
    ::close(fd);
    InfoPacker write(pData, cbBuf);
    auto* info = write.Fixed<ADDJOB_INFO_1W>();
    info->Path = write.String(SpoolFileWindowsPath(id));
    info->JobId = id;
    handle->addedJob = id;
    return TRUE;
  });
}

BOOL ScheduleJob(HANDLE hPrinter, DWORD JobId) {
  return Guarded([&]() -> BOOL {
    auto handle = FindPrinterHandle(hPrinter);
    if (!handle) return FALSE;
    if (JobId == 0 || handle->addedJob != JobId) {
      SetLastError(ERROR_SPL_NO_ADDJOB);
      return FALSE;
    }
    handle->addedJob = 0;
    struct stat info {};
    DWORD size = ::stat(SpoolFile(JobId).c_str(), &info) == 0 ? static_cast<DWORD>(info.st_size) : 0;
    return UpdateJob(JobId, [&](JobRecord& job) {
      job.size = size;
      job.status &= ~JOB_STATUS_SPOOLING;
    });
  });
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  return Guarded([&]() -> BOOL {
    auto handle = FindPrinterHandle(hPrinter);
    if (!handle) return FALSE;
    if (Level != 1 && Level != 2) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    std::optional<JobRecord> job;
    {
      UnsavedProgress::Reading const reading;
      job = JobOfPrinter(*handle, JobId);
      if (!job) return FALSE;
      reading.Apply(*job);
    }
    DWORD position = PositionOf(JobsOf(job->printer), JobId);
    return PackAnswer(pJob, cbBuf, pcbNeeded, [&](InfoPacker& p) { PackJob(p, *job, Level, position); });
  });
}

BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  return Guarded([&]() -> BOOL {
    auto handle = FindPrinterHandle(hPrinter);
    if (!handle) return FALSE;
    SpoolerLock lock;
    auto job = JobOfPrinter(*handle, JobId);
    if (!job) return FALSE;
    if (!handle->Has(PRINTER_ACCESS_ADMINISTER) && job->userSid != tlm::platform::CurrentUserSid()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    DWORD position = 0;
    if (!ApplyJobInfo(*job, Level, pJob, position)) return FALSE;
    switch (Command) {
      case 0: break;
      case JOB_CONTROL_PAUSE: job->status |= JOB_STATUS_PAUSED; break;
      case JOB_CONTROL_RESUME: job->status &= ~JOB_STATUS_PAUSED; break;
      case JOB_CONTROL_RESTART: job->status &= ~(JOB_STATUS_PRINTED | JOB_STATUS_ERROR); break;
      case JOB_CONTROL_CANCEL:
      case JOB_CONTROL_DELETE:
        DeleteJob(JobId);
        return TRUE;
      case JOB_CONTROL_SENT_TO_PRINTER:
      case JOB_CONTROL_LAST_PAGE_EJECTED: job->status |= JOB_STATUS_PRINTED; break;
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Succeeded(job->Save())) return FALSE;
    if (position != JOB_POSITION_UNSPECIFIED && !MoveJob(job->printer, JobId, position)) return FALSE;
    return TRUE;
  });
}

BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return Guarded([&]() -> BOOL {
    if (!StartCount(pcReturned)) return FALSE;
    auto handle = FindPrinterHandle(hPrinter);
    if (!handle) return FALSE;
    if (Level != 1 && Level != 2) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    std::shared_ptr<const std::vector<JobRecord>> jobs;
    {
      SpoolerLock lock;  // one state: no job is added or removed while the queue is read
      UnsavedProgress::Reading const reading;
      std::vector<JobRecord> queue = JobsOf(handle->Name());
      for (JobRecord& job : queue) reading.Apply(job);
      jobs = std::make_shared<const std::vector<JobRecord>>(std::move(queue));
    }
    const std::size_t first = std::min<std::size_t>(FirstJob, jobs->size());
    const std::size_t last = first + std::min<std::size_t>(NoJobs, jobs->size() - first);
    const std::u16string id = ListingId(u"jobs", handle->Name(), {FirstJob, NoJobs, Level});
    return PackListing(id, pJob, cbBuf, pcbNeeded, pcReturned, last - first, [=](InfoPacker& p) {
      for (std::size_t i = first; i < last; ++i) PackJob(p, (*jobs)[i], Level, static_cast<DWORD>(i + 1));
    });
  });
}
