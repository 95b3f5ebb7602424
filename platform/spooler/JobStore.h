// Print jobs as the spooler keeps them: a record per job below ...\Control\Print\Jobs and the
// job's data in <root>/spool/PRINTERS/<id>.SPL.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform::spooler {

/// One job. "JobId" is written last, so a record without it is half-written and not a job.
struct JobRecord {
  DWORD id = 0;
  std::u16string printer;
  std::u16string document;
  std::u16string user;
  std::u16string userSid;
  std::u16string machine;
  std::u16string notifyName;
  std::u16string datatype;
  std::u16string printProcessor;
  std::u16string parameters;
  std::u16string driver;
  std::u16string outputFile;
  std::vector<BYTE> devmode;
  DWORD status = 0;
  DWORD priority = 1;
  DWORD order = 0;
  DWORD size = 0;
  DWORD totalPages = 0;
  DWORD pagesPrinted = 0;
  SYSTEMTIME submitted{};

  static std::optional<JobRecord> Load(DWORD id);
  /// Writes the whole record in one registry transaction (joining a batch the caller has open).
  LSTATUS Save() const;

 private:
  LSTATUS SaveValues() const;
};

/// Writes what a job's document has spooled so far, its pages and bytes, and when `spooled`
/// that its spooling has ended, in one registry transaction and without reading the record back;
/// ERROR_FILE_NOT_FOUND when the job is gone (cancelled or deleted), which is not made again.
LSTATUS SaveJobProgress(DWORD id, DWORD pages, DWORD size, bool spooled);

/// What this process's open documents have spooled beyond what their jobs' records say: a page's
/// end writes its progress into the record only every so often (the document's end always), and
/// this process's readers of the job see the pages and size at once.
class UnsavedProgress {
 public:
  /// The pages and size job `id`'s document has spooled so far.
  static void Note(DWORD id, DWORD pages, DWORD size);
  /// The document is closed: its record has all it will get.
  static void Forget(DWORD id);

  /// Held while a reader loads job records and gives them what was noted: a document closed
  /// meanwhile waits, so that a reader never sees fewer pages than an earlier reader saw.
  class Reading {
   public:
    Reading();
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    /// Gives `job` the pages and size noted for it, when any are.
    void Apply(JobRecord& job) const;
  };
};

/// The jobs of a printer in queue order (their positions are their indexes plus one).
std::vector<JobRecord> JobsOf(const std::u16string& printer);
/// How many jobs a printer has.
DWORD CountJobs(const std::u16string& printer);
/// Removes a job: its record, its spool file and its item list.
void DeleteJob(DWORD id);
/// Removes every job of a printer.
void DeleteJobsOf(const std::u16string& printer);
/// A new job number (call with the spooler lock held); numbers grow per print server, and skip
/// a number whose spool file name is taken by anything at all.
DWORD NextJobId();
/// Creates the new, empty spool file of a job for writing: never through a link and never over
/// anything already of that name. A descriptor, or -1 with errno.
int CreateSpoolFile(DWORD id);
/// Opens a job's spool file for reading, through the spool folder only when it is the root's own
/// (OpenSpoolFolder); -1 otherwise.
int OpenSpoolFileForReading(DWORD id);
/// The spool file of a job: its Linux path and its Windows path.
std::filesystem::path SpoolFile(DWORD id);
std::u16string SpoolFileWindowsPath(DWORD id);
/// The list of the job's data items that its device context kept, beside the spool file.
std::filesystem::path JobItemsFile(DWORD id);
/// Writes that list whole (a new temporary file, then renamed into place); false on failure.
bool WriteJobItemsFile(DWORD id, const std::string& content);

}  // namespace tlm::platform::spooler
