// tlmhost job print --xps: a job of a sample printer whose driver renders through the XPS
// document writer, printed the way the XPS print path prints it: the driver starts the job from
// the print properties (its identifier and name, the application's ticket), every job of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "SamplePrinterTest.h"

namespace {

using tlm::testing::Lines;

constexpr char kXpsPrinter[] = "Xps Desk";

class XpsJobPrintCommand : public tlm::testing::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Tlmhost({"printer", "add", kXpsPrinter, "--model", kPrinter}).exitCode, 0);
    // The document writer as the base driver, with the PCL driver's user interface (0x428).
    auto const set = Tlmhost({"printer", "data", "set", kXpsPrinter, "xBaseDriverCaps", "2804000000000000", "--type",
                              "REG_BINARY", "--key", "PrinterDriverData"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
  }
  /// The job number of "printed job N of ..." (the spooler counts jobs over every printer).
  /// The tracker's records (a count, then a line an argument), waited for until `count` are there.
  std::vector<std::vector<std::string>> TrackerRecords(std::size_t count) {
    std::vector<std::vector<std::string>> records;
    for (int wait = 0; wait < 200 && records.size() < count; ++wait) {
      records.clear();
      for (auto const& entry : std::filesystem::recursive_directory_iterator(m_root.Path()))
        if (entry.path().filename() == "tlmjobtKq.args") {
          std::vector<std::string> const lines = Lines(tlm::testing::ReadWholeFile(entry.path()));
          for (std::size_t i = 0; i < lines.size();) {
            std::size_t const n = std::stoul(lines[i++]);
            if (i + n > lines.size()) break;
            records.emplace_back(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i + n));
            i += n;
          }
        }
      if (records.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return records;
  }
};

// Each job starts at its first page from its own properties: the tracker gets the name the
// application gave the job, and a second job on the same printer gets its own, not the first's.
// With the application's ticket (a snapshot of the driver's settings, far above the size below
// which a ticket is ignored) the job prints the same.
TEST_F(XpsJobPrintCommand, EachJobStartsFromItsOwnPrintProperties) {
  std::ofstream(m_root.Path() / "profile.ini", std::ios::app) << "[ui]\ninteractive=on\n";
  auto const snapshot = Tlmhost({"ticket", "snapshot", kXpsPrinter, (m_root.Path() / "ticket.xml").string()});
  ASSERT_EQ(snapshot.exitCode, 0) << snapshot.err;
  ASSERT_GT(std::filesystem::file_size(m_root.Path() / "ticket.xml"), 2001u);
  struct Case {
    std::vector<std::string> extra;
    std::string document;
    std::string pages;
  } const cases[] = {
      {{}, "Quarterly \"final\"", "1"},
      {{"--ticket", (m_root.Path() / "ticket.xml").string()}, "Minutes", "3"},
  };
  std::vector<std::string> jobs;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.document);
    std::vector<std::string> args = {"job", "print", kXpsPrinter, "--xps", "--pages", c.pages, "--document", c.document};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto const printed = Tlmhost(args);
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    std::string const job = tlm::testing::PrintedJob(printed.out);
    jobs.push_back(job);
    EXPECT_EQ(printed.out, "printed job " + job + " of " + c.pages + (c.pages == "1" ? " page" : " pages") + " to " +
                               kXpsPrinter + "\n");
    EXPECT_EQ(printed.err, "");
  }
  auto const list = Tlmhost({"job", "list", kXpsPrinter});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  ASSERT_EQ(Lines(list.out).size(), 2u) << list.out;
  EXPECT_EQ(Lines(list.out)[0].rfind(jobs[0] + "\tQuarterly \"final\"\t", 0), 0u) << list.out;
  EXPECT_EQ(Lines(list.out)[1].rfind(jobs[1] + "\tMinutes\t", 0), 0u) << list.out;
  std::vector<std::vector<std::string>> const records = TrackerRecords(2);
  ASSERT_EQ(records.size(), 2u);
  std::vector<std::string> documents;
  for (auto const& record : records) {
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[0], kXpsPrinter);
    documents.push_back(record[2]);
  }
  std::sort(documents.begin(), documents.end());
  EXPECT_EQ(documents, (std::vector<std::string>{"Minutes", "Quarterly \"final\""}));
}

// A job printed through the XPS path answers `job list` and `job items` as a device context's
// job does: its item list holds the job data the driver made as the job started (the job's
// DEVMODE, its name and number), though the driver empties that data once the job has started.
// The application's ticket asks for two sides where the printer's own settings say one: the
// job's DEVMODE is the ticket's, and the item of the event the ticket came with says which.
TEST_F(XpsJobPrintCommand, JobItemsAndListAnswerForAnXpsPathJob) {
  std::string const ticket = (m_root.Path() / "ticket.xml").string();
  ASSERT_EQ(Tlmhost({"devmode", "settings", kXpsPrinter, "sides=two-sided-long-edge", "--default"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"ticket", "snapshot", kXpsPrinter, ticket}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"devmode", "settings", kXpsPrinter, "sides=one-sided", "--default"}).exitCode, 0);
  // "Xps Desk" as the DEVMODE's dmDeviceName, in UTF-16 hexadecimal.
  std::string deviceName;
  for (char c : std::string(kXpsPrinter)) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02x00", static_cast<unsigned char>(c));
    deviceName += digits;
  }
  struct Case {
    char const* document;
    bool withTicket;
  } const cases[] = {{"Minutes", true}, {"Agenda", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.document);
    std::vector<std::string> args = {"job", "print", kXpsPrinter, "--xps", "--pages", "2", "--document", c.document};
    if (c.withTicket) args.insert(args.end(), {"--ticket", ticket});
    auto const printed = Tlmhost(args);
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    std::string const job = tlm::testing::PrintedJob(printed.out);
    std::vector<std::string> const listed = Lines(Tlmhost({"job", "list", kXpsPrinter}).out);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back().rfind(job + "\t" + c.document + "\t", 0), 0u) << listed.back();

    auto const items = Tlmhost({"job", "items", kXpsPrinter, job});
    ASSERT_EQ(items.exitCode, 0) << items.err;
    std::vector<std::string> const lines = Lines(items.out);
    auto line = [&](std::string const& start) -> std::string {
      for (std::string const& l : lines)
        if (l.rfind(start, 0) == 0) return l;
      return {};
    };
    std::string const devmode = line("1\t");
    ASSERT_FALSE(devmode.empty()) << items.out;
    std::string const size = devmode.substr(2, devmode.find('\t', 2) - 2);
    EXPECT_GT(std::stoul(size), 220u) << "a DEVMODE with its driver's part";
    std::string const bytes = devmode.substr(devmode.rfind('\t') + 1);
    EXPECT_EQ(bytes.substr(0, deviceName.size()), deviceName);
    // dmDuplex, the 16 bits at byte 94 of the public part: 2 (long edge) from the ticket, else 1.
    ASSERT_GT(bytes.size(), 2 * 96u);
    EXPECT_EQ(bytes.substr(2 * 94, 4), c.withTicket ? "0200" : "0100") << "the job's dmDuplex";
    // The ticket is taken at the job's first ticket event (7); without one item 36 stays 15.
    EXPECT_EQ(line("36\t"), std::string("36\t4\t") + (c.withTicket ? "7" : "15")) << items.out;
    std::string const name = std::string("7\t") + std::to_string((std::string(c.document).size() + 1) * 2) + "\t" + c.document;
    EXPECT_EQ(line("7\t"), name) << items.out;
    EXPECT_EQ(line("16\t"), "16\t4\t" + job) << items.out;
  }
}

TEST_F(XpsJobPrintCommand, WrongUseAndFailuresPrintNothing) {
  std::filesystem::create_directory(m_root.Path() / "folder");
  std::string const folder = (m_root.Path() / "folder").string();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  } const cases[] = {
      {{"job", "print", kXpsPrinter, "--ticket", folder}, 2},  // a ticket is for the XPS path
      {{"job", "print", kXpsPrinter, "--xps", "--xps"}, 2},
      {{"job", "print", kXpsPrinter, "--xps", "--ticket"}, 2},
      {{"job", "print", kXpsPrinter, "--xps", "--ticket", ""}, 2},
      {{"job", "print", kXpsPrinter, "--xps", "--devmode", folder}, 2},
      {{"job", "print", kXpsPrinter, "--xps", "--ticket", folder}, 1},
      {{"job", "print", kXpsPrinter, "--xps", "--ticket", "missing.xml"}, 1},
      {{"job", "print", "No Such Printer", "--xps"}, 1},
      // A driver that renders itself gets its jobs as device-context calls, never the path's events.
      {{"job", "print", kPrinter, "--xps"}, 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.args.back());
    auto const run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
  for (char const* printer : {kXpsPrinter, kPrinter})  // no job was left behind
    EXPECT_EQ(Lines(Tlmhost({"job", "list", printer}).out).size(), 0u) << printer;
  // An option's value is the option's, even when it reads like the switch.
  auto const named = Tlmhost({"job", "print", kXpsPrinter, "--xps", "--document", "--xps"});
  EXPECT_EQ(named.exitCode, 0) << named.err;
}

}  // namespace
