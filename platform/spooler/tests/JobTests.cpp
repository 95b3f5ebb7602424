// Jobs: documents into spool files, job records at both levels, control commands, positions,
// the enumeration window, AddJob/ScheduleJob, numbering and the jobs of a deleted printer.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "SpoolerFixture.h"
#include "tlmwin/paths.h"

using namespace spoolertest;

namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

DWORD PrintDocument(HANDLE printer, std::u16string name, const std::string& data, int pages = 1) {
  DOC_INFO_1W doc{W(name), nullptr, nullptr};
  DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  for (int page = 0; page < pages && id; ++page) {
    DWORD written = 0;
    StartPagePrinter(printer);
    WritePrinter(printer, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written);
    EndPagePrinter(printer);
  }
  if (id) EndDocPrinter(printer);
  return id;
}

std::vector<std::u16string> Documents(HANDLE printer, DWORD first, DWORD count) {
  DWORD returned = 0, needed = 0;
  if (EnumJobsW(printer, first, count, 1, nullptr, 0, &needed, &returned)) return {};  // no jobs at all
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(EnumJobsW(printer, first, count, 1, buffer.data(), needed, &needed, &returned));
  std::vector<std::u16string> names;
  for (DWORD i = 0; i < returned; ++i) names.push_back(reinterpret_cast<JOB_INFO_1W*>(buffer.data())[i].pDocument);
  return names;
}

}  // namespace

TEST_F(SpoolerTest, DocumentGoesToTheSpoolFileAndTheJobRecord) {
  DWORD id = PrintDocument(printer_, u"report.pdf", "%PDL data%", 2);
  ASSERT_NE(id, 0u);
  char file[32];
  std::snprintf(file, sizeof file, "%05u.SPL", id);
  std::ifstream spool(root_.Path() / "spool" / "PRINTERS" / file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(spool), {}), "%PDL data%%PDL data%");

  auto one = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) { return GetJobW(printer_, id, 1, b, n, need) != FALSE; });
  auto* job1 = reinterpret_cast<JOB_INFO_1W*>(one.data());
  EXPECT_EQ(job1->JobId, id);
  EXPECT_EQ(std::u16string(job1->pPrinterName), u"Office");
  EXPECT_EQ(std::u16string(job1->pDocument), u"report.pdf");
  EXPECT_EQ(std::u16string(job1->pDatatype), u"RAW");
  EXPECT_EQ(job1->Status & JOB_STATUS_SPOOLING, 0u);
  EXPECT_EQ(job1->TotalPages, 2u);
  EXPECT_EQ(job1->Position, 1u);
  EXPECT_GE(job1->Submitted.wYear, 2024);

  auto two = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) { return GetJobW(printer_, id, 2, b, n, need) != FALSE; });
  auto* job2 = reinterpret_cast<JOB_INFO_2W*>(two.data());
  EXPECT_EQ(job2->Size, 20u);
  EXPECT_EQ(std::u16string(job2->pDriverName), u"Test Driver");
  ASSERT_NE(job2->pDevMode, nullptr);
  EXPECT_TRUE(Inside(two, job2->pDevMode, job2->pDevMode->dmSize));

  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(printer_, id + 100, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetJobW(printer_, id, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  DWORD written = 0;
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("x"), 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
}

// A job cancelled while its document is written stops at the next write, at once, whoever
// cancelled it (this handle's printer or another handle), and what was written before stays
// out of any later job; a job whose record alone was taken away (its spool file left) stops
// within a short while.
TEST_F(SpoolerTest, ACancelledJobStopsAtItsNextWrite) {
  for (bool recordOnly : {false, true}) {
    SCOPED_TRACE(recordOnly ? "the record taken away" : "cancelled");
    std::u16string const name = u"long";
    DOC_INFO_1W doc{W(name), nullptr, nullptr};
    DWORD const id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(id, 0u);
    DWORD written = 0;
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("page"), 4, &written));
    if (recordOnly) {
      char key[80];
      std::snprintf(key, sizeof key, "SYSTEM\\CurrentControlSet\\Control\\Print\\Jobs\\%010u", id);
      std::u16string const path(key, key + std::strlen(key));
      ASSERT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str()), ERROR_SUCCESS);
    } else {
      HANDLE other = nullptr;
      std::u16string const office = u"Office";
      ASSERT_TRUE(OpenPrinterW(W(office), &other, nullptr));
      ASSERT_TRUE(SetJobW(other, id, 0, nullptr, JOB_CONTROL_CANCEL));
      ClosePrinter(other);
    }
    // A cancelled job's next write fails; one whose record alone went, within a short while.
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(recordOnly ? 2 : 0);
    BOOL wrote = TRUE;
    do {
      written = 9;
      wrote = WritePrinter(printer_, const_cast<char*>("more"), 4, &written);
    } while (wrote && std::chrono::steady_clock::now() < until);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(63) /* the job was cancelled */);
    EXPECT_EQ(written, 0u);
    // The document is closed with the job: a new one can start on the handle.
    EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("more"), 4, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
    DWORD const next = PrintDocument(printer_, u"next", "new");
    ASSERT_NE(next, 0u);
    char file[32];
    std::snprintf(file, sizeof file, "%05u.SPL", next);
    EXPECT_EQ(ReadAll(root_.Path() / "spool" / "PRINTERS" / file), "new");
  }
}

// A document's pages and its end write its progress into its job's record: the pages, the size
// and, at the end, a status without "spooling", the rest of the record as it was. A job
// cancelled from another thread while its pages end is never made again by a page's or the
// document's end: the end fails as a cancelled job's and the queue stays empty.
TEST_F(SpoolerTest, APagesOrDocumentsEndWritesItsProgressAndNeverRemakesACancelledJob) {
  std::u16string const name = u"paged";
  DOC_INFO_1W doc{W(name), nullptr, nullptr};
  DWORD const id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  DWORD written = 0;
  for (int page = 0; page < 3; ++page) {
    ASSERT_TRUE(StartPagePrinter(printer_));
    ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("page"), 4, &written));
    ASSERT_TRUE(EndPagePrinter(printer_));
  }
  std::vector<BYTE> info(4096);
  DWORD needed = 0;
  ASSERT_TRUE(GetJobW(printer_, id, 2, info.data(), static_cast<DWORD>(info.size()), &needed));
  auto const* job = reinterpret_cast<JOB_INFO_2W const*>(info.data());
  EXPECT_EQ(job->TotalPages, 3u);
  EXPECT_EQ(job->Size, 12u);
  EXPECT_NE(job->Status & JOB_STATUS_SPOOLING, 0u);
  ASSERT_TRUE(EndDocPrinter(printer_));
  ASSERT_TRUE(GetJobW(printer_, id, 2, info.data(), static_cast<DWORD>(info.size()), &needed));
  job = reinterpret_cast<JOB_INFO_2W const*>(info.data());
  EXPECT_EQ(job->TotalPages, 3u);
  EXPECT_EQ(job->Size, 12u);
  EXPECT_EQ(job->Status & JOB_STATUS_SPOOLING, 0u);
  EXPECT_EQ(std::u16string(job->pDocument), name);
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_DELETE));

  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    DWORD const cancelled = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(cancelled, 0u);
    std::thread canceller([&] {
      HANDLE other = nullptr;
      std::u16string const office = u"Office";
      if (!OpenPrinterW(W(office), &other, nullptr)) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
      SetJobW(other, cancelled, 0, nullptr, JOB_CONTROL_CANCEL);
      ClosePrinter(other);
    });
    bool ended = true;
    for (int page = 0; page < 20 && ended; ++page)
      ended = StartPagePrinter(printer_) && EndPagePrinter(printer_);
    if (ended) ended = EndDocPrinter(printer_);
    canceller.join();
    if (!ended) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(63) /* the job was cancelled */);
      AbortPrinter(printer_);
    }
    EXPECT_FALSE(GetJobW(printer_, cancelled, 1, info.data(), static_cast<DWORD>(info.size()), &needed))
        << "the cancelled job stays gone";
    DWORD count = 0;
    ASSERT_TRUE(EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(count, 0u);
  }
}

// Page ends that come faster than their progress is written: every reader of this process, on
// any handle and through either call, sees each page and its bytes at once.
TEST_F(SpoolerTest, ThisProcessesReadersSeeEveryEndedPageAtOnce) {
  std::u16string const name = u"quick pages";
  DOC_INFO_1W doc{W(name), nullptr, nullptr};
  DWORD const id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  HANDLE reader = Open(u"Office", PRINTER_ACCESS_USE);
  ASSERT_NE(reader, nullptr);
  std::vector<BYTE> info(8192);
  DWORD needed = 0, count = 0, written = 0;
  for (DWORD page = 1; page <= 30; ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(StartPagePrinter(printer_));
    ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("pages"), 5, &written));
    ASSERT_TRUE(EndPagePrinter(printer_));
    ASSERT_TRUE(GetJobW(reader, id, 2, info.data(), static_cast<DWORD>(info.size()), &needed));
    auto const* job = reinterpret_cast<JOB_INFO_2W const*>(info.data());
    EXPECT_EQ(job->TotalPages, page);
    EXPECT_EQ(job->Size, 5 * page);
    ASSERT_TRUE(EnumJobsW(reader, 0, 10, 2, info.data(), static_cast<DWORD>(info.size()), &needed, &count));
    ASSERT_EQ(count, 1u);
    auto const* listed = reinterpret_cast<JOB_INFO_2W const*>(info.data());
    EXPECT_EQ(listed->TotalPages, page);
    EXPECT_EQ(listed->Size, 5 * page);
  }
  ASSERT_TRUE(EndDocPrinter(printer_));
  ASSERT_TRUE(GetJobW(reader, id, 1, info.data(), static_cast<DWORD>(info.size()), &needed));
  EXPECT_EQ(reinterpret_cast<JOB_INFO_1W const*>(info.data())->TotalPages, 30u);
  ClosePrinter(reader);
}

// A reader thread of this process, through either call, while another thread spools pages (their
// progress written into the record now and then, noted for this process between): the pages it
// sees never go back, their bytes always match them, and the end shows all of them.
TEST_F(SpoolerTest, AReaderThreadNeverSeesAJobsPagesGoBack) {
  constexpr DWORD kPages = 250;
  std::u16string const name = u"watched pages";
  DOC_INFO_1W doc{W(name), nullptr, nullptr};
  DWORD const id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  std::atomic<bool> done{false};
  std::atomic<bool> wrote{true};
  std::thread writer([&] {
    DWORD written = 0;
    for (DWORD page = 0; page < kPages && wrote; ++page) {
      wrote = StartPagePrinter(printer_) && WritePrinter(printer_, const_cast<char*>("pages"), 5, &written) &&
              EndPagePrinter(printer_);
      std::this_thread::sleep_for(std::chrono::microseconds(800));
    }
    wrote = wrote && EndDocPrinter(printer_);
    done = true;
  });
  HANDLE reader = Open(u"Office", PRINTER_ACCESS_USE);
  EXPECT_NE(reader, nullptr);
  std::vector<BYTE> info(8192);
  DWORD needed = 0, count = 0, seen = 0, reads = 0;
  bool ended = reader == nullptr;
  while (!ended) {
    ended = done;  // a read after the writer's end sees the end
    bool const listed = reads % 2 == 1;
    ++reads;
    bool const read = listed ? EnumJobsW(reader, 0, 10, 2, info.data(), static_cast<DWORD>(info.size()), &needed, &count) &&
                                   count == 1
                             : GetJobW(reader, id, 2, info.data(), static_cast<DWORD>(info.size()), &needed);
    // A failing read stops the reading, not the test, which still waits for its writer.
    EXPECT_TRUE(read) << GetLastError();
    auto const* job = reinterpret_cast<JOB_INFO_2W const*>(info.data());
    EXPECT_TRUE(read && job->TotalPages >= seen) << "read " << reads << ": " << job->TotalPages << " after " << seen;
    EXPECT_TRUE(read && job->Size == 5 * job->TotalPages) << "read " << reads;
    if (!read || job->TotalPages < seen || job->Size != 5 * job->TotalPages) break;
    seen = job->TotalPages;
    if (ended) {
      EXPECT_EQ(job->TotalPages, kPages);
      EXPECT_EQ(job->Status & JOB_STATUS_SPOOLING, 0u);
    }
  }
  writer.join();
  EXPECT_TRUE(wrote);
  EXPECT_GT(reads, 10u);
  if (reader) ClosePrinter(reader);
}

TEST_F(SpoolerTest, JobsAreControlledMovedAndEnumeratedInWindows) {
  DWORD a = PrintDocument(printer_, u"a", "1"), b = PrintDocument(printer_, u"b", "2"),
        c = PrintDocument(printer_, u"c", "3");
  ASSERT_TRUE(a && b && c);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(Documents(printer_, 0, 10), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(Documents(printer_, 1, 1), (std::vector<std::u16string>{u"b"}));
  DWORD needed = 0, returned = 9;
  EXPECT_TRUE(EnumJobsW(printer_, 5, 10, 1, nullptr, 0, &needed, &returned));  // beyond the end: nothing
  EXPECT_EQ(returned, 0u);

  std::vector<BYTE> buffer(1024);
  ASSERT_TRUE(GetJobW(printer_, c, 1, buffer.data(), 1024, &needed));
  auto* info = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
  std::u16string renamed = u"c2";
  info->pDocument = W(renamed);
  info->Position = 1;
  info->Priority = 50;
  ASSERT_TRUE(SetJobW(printer_, c, 1, buffer.data(), 0));
  EXPECT_EQ(Documents(printer_, 0, 10), (std::vector<std::u16string>{u"c2", u"a", u"b"}));
  info->Priority = 100;
  EXPECT_FALSE(SetJobW(printer_, c, 1, buffer.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRIORITY));

  ASSERT_TRUE(SetJobW(printer_, a, 0, nullptr, JOB_CONTROL_PAUSE));
  ASSERT_TRUE(GetJobW(printer_, a, 1, buffer.data(), 1024, &needed));
  EXPECT_TRUE(info->Status & JOB_STATUS_PAUSED);
  ASSERT_TRUE(SetJobW(printer_, a, 0, nullptr, JOB_CONTROL_RESUME));
  ASSERT_TRUE(GetJobW(printer_, a, 1, buffer.data(), 1024, &needed));
  EXPECT_FALSE(info->Status & JOB_STATUS_PAUSED);
  ASSERT_TRUE(SetJobW(printer_, b, 0, nullptr, JOB_CONTROL_DELETE));
  ASSERT_TRUE(SetJobW(printer_, a, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(Documents(printer_, 0, 10), (std::vector<std::u16string>{u"c2"}));
  EXPECT_FALSE(SetJobW(printer_, c, 0, nullptr, 99));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SpoolerTest, AddJobHandsOutASpoolFileAndScheduleJobQueuesIt) {
  DWORD needed = 0;
  EXPECT_FALSE(AddJobW(printer_, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(AddJobW(printer_, 1, buffer.data(), needed, &needed));
  auto* added = reinterpret_cast<ADDJOB_INFO_1W*>(buffer.data());
  std::ofstream(tlm::platform::MapPath(added->Path), std::ios::binary) << "raw bytes";
  EXPECT_FALSE(ScheduleJob(printer_, added->JobId + 1));
  ASSERT_TRUE(ScheduleJob(printer_, added->JobId));
  std::vector<BYTE> job(1024);
  ASSERT_TRUE(GetJobW(printer_, added->JobId, 2, job.data(), 1024, &needed));
  EXPECT_EQ(reinterpret_cast<JOB_INFO_2W*>(job.data())->Size, 9u);
}

TEST_F(SpoolerTest, AbortAndPrinterDeletionTakeTheJobsAlong) {
  std::u16string name = u"aborted";
  DOC_INFO_1W doc{W(name), nullptr, nullptr};
  DWORD id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  ASSERT_TRUE(AbortPrinter(printer_));
  EXPECT_TRUE(Documents(printer_, 0, 10).empty());
  std::u16string datatype = u"NOT A TYPE";
  DOC_INFO_1W bad{W(name), nullptr, W(datatype)};
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&bad)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));

  DWORD kept = PrintDocument(printer_, u"kept", "data");
  ASSERT_NE(kept, 0u);
  ASSERT_TRUE(DeletePrinter(printer_));
  char file[32];
  std::snprintf(file, sizeof file, "%05u.SPL", kept);
  EXPECT_FALSE(std::filesystem::exists(root_.Path() / "spool" / "PRINTERS" / file));
  HANDLE again = AddPrinter(u"Office");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Documents(again, 0, 10).empty());
  EXPECT_GT(PrintDocument(again, u"next", "x"), kept);  // numbers are not reused
  ClosePrinter(again);
}

// A job's spool file is named by its number, which anyone can foresee: what already holds the
// name (a link planted at the next number, a file a killed process left) is never written
// through nor over, and the job takes the next free number.
TEST_F(SpoolerTest, ASpoolFileIsNeverWrittenThroughOrOverWhatHoldsItsName) {
  const auto printers = root_.Path() / "spool" / "PRINTERS", victim = root_.Path() / "victim";
  std::ofstream(victim) << "keep";
  std::filesystem::create_symlink(victim, printers / "00001.SPL");
  std::filesystem::create_symlink(root_.Path() / "missing", printers / "00002.SPL");
  std::ofstream(printers / "00003.SPL") << "left";

  EXPECT_EQ(PrintDocument(printer_, u"first", "data"), 4u);
  BYTE answer[512];
  DWORD needed = 0;
  ASSERT_TRUE(AddJobW(printer_, 1, answer, sizeof answer, &needed)) << GetLastError();
  EXPECT_EQ(reinterpret_cast<ADDJOB_INFO_1W*>(answer)->JobId, 5u);
  ASSERT_TRUE(ScheduleJob(printer_, 5));
  EXPECT_EQ(ReadAll(victim), "keep");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root_.Path() / "missing")));
  EXPECT_EQ(ReadAll(printers / "00003.SPL"), "left");
  EXPECT_EQ(ReadAll(printers / "00004.SPL"), "data");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(printers / "00005.SPL")));
}

// The spool folder is only the root's own folder: one replaced by a link (to a folder elsewhere,
// or to a missing one) is not written through; no spool file, job items or copy reaches its
// target, and the document fails instead.
TEST_F(SpoolerTest, ASpoolFolderReplacedByALinkIsNotWrittenThrough) {
  const auto spool = root_.Path() / "spool", printers = spool / "PRINTERS", elsewhere = root_.Path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::remove_all(printers);
  for (const auto& target : {elsewhere, root_.Path() / "missing"}) {
    std::filesystem::remove(printers);
    std::filesystem::create_symlink(target, printers);
    std::u16string name = u"through a link";
    DOC_INFO_1W doc{W(name), nullptr, nullptr};
    EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 0u) << target;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_MAKE));
    BYTE answer[512];
    DWORD needed = 0;
    EXPECT_FALSE(AddJobW(printer_, 1, answer, sizeof answer, &needed));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_FALSE(std::filesystem::exists(root_.Path() / "missing"));
    EXPECT_TRUE(Documents(printer_, 0, 10).empty()) << "a failed document leaves no job";
  }
  // Back as a folder of its own, the spooler writes there again.
  std::filesystem::remove(printers);
  std::filesystem::create_directory(printers);
  EXPECT_NE(PrintDocument(printer_, u"own folder", "data"), 0u);
}

// The spooler's lock is only ever a regular file of its own name: a link planted in its place is
// not followed (its missing target is not made) and a call that cannot have the lock fails
// instead of changing anything unlocked.
TEST_F(SpoolerTest, ACallThatCannotHaveTheSpoolerLockFailsAndFollowsNoLink) {
  const auto lock = root_.Path() / "spool" / "spooler.lock", target = root_.Path() / "made";
  std::filesystem::remove(lock);
  std::filesystem::create_symlink(target, lock);
  std::u16string name = u"unlocked";
  DOC_INFO_1W doc{W(name), nullptr, nullptr};
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPEN_FAILED));
  EXPECT_EQ(AddPrinter(u"Unlocked"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPEN_FAILED));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target)));

  std::filesystem::remove(lock);
  EXPECT_NE(PrintDocument(printer_, u"locked", "data"), 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(lock)));
}

// A document printed to a file: the data go into that file (a new one, or an existing one
// emptied first), the job counts as printed, and a link, folder or FIFO there is refused.
TEST_F(SpoolerTest, ADocumentPrintedToAFileGoesIntoThatFile) {
  namespace fs = std::filesystem;
  auto print = [&](std::u16string output, std::string const& data) -> std::pair<DWORD, BOOL> {
    std::u16string name = u"cover", datatype = u"RAW";
    DOC_INFO_1W doc{W(name), W(output), W(datatype)};
    DWORD id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    if (!id) return {0, FALSE};
    DWORD written = 0;
    StartPagePrinter(printer_);
    WritePrinter(printer_, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written);
    EndPagePrinter(printer_);
    return {id, EndDocPrinter(printer_)};
  };
  fs::path const folder = tlm::platform::MapPath(u"C:\\out");
  fs::create_directories(folder);
  std::ofstream(folder / "old.tmp") << "an older and longer content";
  auto [id, ended] = print(u"C:\\out\\old.tmp", "%page%");
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(ended);
  EXPECT_EQ(ReadAll(folder / "old.tmp"), "%page%");
  auto one = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) { return GetJobW(printer_, id, 1, b, n, need) != FALSE; });
  EXPECT_NE(reinterpret_cast<JOB_INFO_1W*>(one.data())->Status & JOB_STATUS_PRINTED, 0u);

  EXPECT_TRUE(print(u"C:\\out\\new.tmp", "fresh").second);
  EXPECT_EQ(ReadAll(folder / "new.tmp"), "fresh");
  EXPECT_EQ(fs::status(folder / "new.tmp").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  std::ofstream(folder / "elsewhere") << "kept";
  fs::create_symlink(folder / "elsewhere", folder / "link.tmp");
  EXPECT_FALSE(print(u"C:\\out\\link.tmp", "through a link").second);
  EXPECT_EQ(ReadAll(folder / "elsewhere"), "kept");
  fs::create_directory(folder / "dir.tmp");
  EXPECT_FALSE(print(u"C:\\out\\dir.tmp", "into a folder").second);
  ASSERT_EQ(::mkfifo((folder / "fifo.tmp").c_str(), 0600), 0);
  EXPECT_FALSE(print(u"C:\\out\\fifo.tmp", "into a FIFO").second) << "no hang, no write";
}
