// Cancelling a refused job by its data type, and the job tracker: when it starts and the
// arguments it gets, each one whole whatever the application named the document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobCanceller.h"
#include "JobTrackerLauncher.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"
#include "tlmwin/spooler.h"

namespace {

// Runs the cancelling of a job and the launch decision and command line of the job tracker against
// expected outcomes, mostly from tables of cases. The cancel test starts a real job on a test
// printer, cancels it, then checks both the queue and the items left in the job's data channel.
// The tracker tests start no process: one asks whether a set of conditions allows a start, the
// other builds a command line and parses it back.
std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

/// Whether job `id` is still in the printer's queue.
bool JobListed(HANDLE printer, DWORD id) {
  // With no buffer, the call for an existing job fails with ERROR_INSUFFICIENT_BUFFER, so that
  // error counts as listed; any other failure means the job is gone.
  DWORD needed = 0;
  return GetJobW(printer, id, 1, nullptr, 0, &needed) || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

TEST(JobCanceller, CancelsAsTheDataTypeAllows) {
  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer(u"Cancel Desk", u"Cancel Driver");
  // The first two jobs must leave the queue, and only the EMF one sets the deleted item. The RAW
  // job without an XPS driver stays listed, marked for discard with its output sent to NUL.
  struct Case {
    std::u16string datatype;
    bool xpsDriver;
    bool listed;
    DWORD deleted, discard;
    std::u16string output;
  } const cases[] = {
      {u"NT EMF 1.008", false, false, 1, 0, u""},
      {u"RAW", true, false, 0, 0, u""},
      {u"RAW", false, true, 0, 1, u"NUL"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.datatype.begin(), c.datatype.end()) + (c.xpsDriver ? " xps" : ""));
    // DOC_INFO_1W takes writable string pointers, so the const case text is copied first.
    std::u16string name = u"doc", datatype = c.datatype;
    DOC_INFO_1W doc{name.data(), nullptr, datatype.data()};
    DWORD const job = StartDocPrinterW(printer.Get(), 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_GT(job, 0u);
    // The handle is a number made from the job id, not a real device context, so each job id gives
    // its own.
    VirtualizedPDevJobDataMgr channel(reinterpret_cast<HDC>(0x7C00 + job), nullptr, VirtualizedPDevJobDataMgr::kXpsPdl,
                                      0);
    JobCanceller::CancelJob(printer.Get(), job, c.xpsDriver, channel);
    EXPECT_EQ(JobListed(printer.Get(), job), c.listed);
    // No case expects 9, so a value the channel leaves unwritten fails the check.
    DWORD deleted = 9, discard = 9;
    CXString output;
    channel.GetJobDataInt(JobCanceller::kDeletedItem, deleted);
    channel.GetJobDataInt(JobCanceller::kDiscardItem, discard);
    channel.GetJobDataString(JobCanceller::kOutputItem, output);
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_EQ(discard, c.discard);
    EXPECT_EQ(Text(output), c.output);
    EndDocPrinter(printer.Get());
    channel.RemoveJobData();
  }
}

TEST(JobTrackerLauncher, StartsOnlyForATrackedInteractiveJob) {
  using Conditions = JobTrackerLauncher::Conditions;
  // Only the application name is set; the plain job case proves that the other defaults allow a
  // start. Every later case changes one condition, showing that it alone is enough to prevent the
  // start.
  Conditions base;
  base.applicationName = CXString(u"Writer");
  struct Case {
    char const* what;
    void (*change)(Conditions&);
    bool starts;
  } const cases[] = {
      {"plain job", [](Conditions&) {}, true},
      {"tracker off in the device", [](Conditions& c) { c.trackerSetting = 7751; }, false},
      {"secure print", [](Conditions& c) { c.jobType = 7891; }, false},
      {"job type 7900", [](Conditions& c) { c.jobType = 7900; }, false},
      {"device mode 9681", [](Conditions& c) { c.deviceMode = 9681; }, false},
      {"blank application", [](Conditions& c) { c.applicationName = CXString(u"  "); }, false},
      {"empty application", [](Conditions& c) { c.applicationName = CXString(); }, false},
      {"print to file", [](Conditions& c) { c.printToFile = CXString(u"C:\\out.prn"); }, false},
      {"user turned it off", [](Conditions& c) { c.notifyOn = 0; }, false},
      {"service", [](Conditions& c) { c.interactive = false; }, false},
      {"watermark item", [](Conditions& c) { c.watermarkItem = 1; }, false},
      {"QLIS", [](Conditions& c) { c.productId = CXString(u"QLIS"); }, false},
      {"cancelled", [](Conditions& c) { c.cancelled = true; }, false},
      {"output NUL", [](Conditions& c) { c.output = CXString(u"NUL"); }, false},
  };
  for (Case const& c : cases) {
    // A fresh copy for each case keeps one change from leaking into the next.
    Conditions conditions = base;
    c.change(conditions);
    EXPECT_EQ(JobTrackerLauncher::ShouldStart(conditions), c.starts) << c.what;
  }
}

// The command line the platform splits back into the very arguments, whatever they hold.
TEST(JobTrackerLauncher, EveryValueStaysOneArgument) {
  std::vector<CXString> const arguments = JobTrackerLauncher::Arguments(
      CXString(u"Desk \"A\""), CXString(u"K-1"), CXString(u"a \"b\" c"), CXString());
  // These values strain the quoting: embedded quotes, a backslash right before the closing quote,
  // leading double backslashes, and an empty value that would vanish if left unquoted.
  std::vector<std::vector<std::u16string>> const lists = {
      {u"Desk \"A\"", u"K-1", u"a \"b\" c", u""},
      {u"P", u"K", u"ends with \\", u"\\\\server\\q"},
      {u"P", u"K", u"\" & del /q *", u"10.0.0.1"},
  };
  for (auto const& list : lists) {
    std::vector<CXString> args;
    for (auto const& a : list) args.emplace_back(a.c_str());
    CXString line = JobTrackerLauncher::CommandLine(CXString(u"C:\\drv\\tlmjobtKq.exe"), args);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line, &count);
    ASSERT_NE(argv, nullptr);
    // The program path plus four values makes five; stopping here on a mismatch keeps the loop
    // below from reading past argv.
    ASSERT_EQ(count, 5) << std::string(list[2].begin(), list[2].end());
    EXPECT_EQ(std::u16string(argv[0]), u"C:\\drv\\tlmjobtKq.exe");
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(std::u16string(argv[i + 1]), list[i]);
    LocalFree(argv);
  }
  EXPECT_EQ(arguments.size(), 4u);
  // Arguments hands the document name over unquoted; quoting is left to CommandLine.
  EXPECT_EQ(Text(arguments[2]), u"a \"b\" c");
}

}  // namespace
