// tlmhost job print --fax: on the sample printer with its fax unit the job goes as a fax job to the
// numbers given, its start taking the recipients from the fax data file the switch wrote; a
// printer without the fax job type, a bad number and a switch that cannot go with --fax are
// refused before any job starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::TlmhostRun;

constexpr char kFaxPrinter[] = "Talmo Model 33";  // the Olvarin printer with its fax unit installed
constexpr char kPrintPrinter[] = "Talmo Model 31";
constexpr int kFaxMarkerItem = 19;

class JobPrintFax : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(TLM_DRIVER_PACKAGE_DIR) / "tlmmodels.tsv")) GTEST_SKIP() << "the driver package is not built";
    ASSERT_EQ(Tlmhost({"install"}).exitCode, 0);
    for (char const* model : {kFaxPrinter, kPrintPrinter})
      ASSERT_EQ(Tlmhost({"printer", "add", model, "--model", model}).exitCode, 0);
  }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(m_root.Path(), std::move(args)); }
  std::size_t Jobs(char const* printer) { return Lines(Tlmhost({"job", "list", printer}).out).size(); }
  /// The fax data files (tfdNNN.fax) anywhere in the test's root.
  std::vector<fs::path> FaxDataFiles() {
    std::vector<fs::path> found;
    for (auto const& entry : fs::recursive_directory_iterator(m_root.Path()))
      if (entry.is_regular_file() && entry.path().filename().string().rfind("tfd", 0) == 0 &&
          entry.path().extension() == ".fax")
        found.push_back(entry.path());
    return found;
  }
  tlm::testing::TempRoot m_root;
};

}  // namespace

TEST_F(JobPrintFax, AFaxJobGoesToTheNumbersGiven) {
  TlmhostRun const printed = Tlmhost({"job", "print", kFaxPrinter, "--fax", "555 0100,+1 (555) 0101", "--document", "memo"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  std::vector<std::string> const jobs = Lines(Tlmhost({"job", "list", kFaxPrinter}).out);
  ASSERT_EQ(jobs.size(), 1u);
  std::string const job = jobs.back().substr(0, jobs.back().find('\t'));
  EXPECT_EQ(printed.out, "printed job " + job + " of 1 page to " + kFaxPrinter + "\n");
  std::map<int, std::string> items;
  for (std::string const& line : Lines(Tlmhost({"job", "items", kFaxPrinter, job}).out))
    items[std::stoi(line.substr(0, line.find('\t')))] = line;
  // A fax job: the driver marked it so, and its start took the recipients the switch wrote.
  EXPECT_EQ(items.count(kFaxMarkerItem), 1u) << "the fax marker";
  EXPECT_TRUE(FaxDataFiles().empty());
  // The switch changed no kept settings: the printer's jobs are print jobs again.
  std::string const settings = Tlmhost({"devmode", "settings", kFaxPrinter}).out;
  EXPECT_NE(settings.find("\ntlmd-job-type\tAVTE_OPTION\tspecified\tnormal-print\t"), std::string::npos) << settings;
}

TEST_F(JobPrintFax, WhatCannotBeAFaxJobIsRefusedBeforeAnyJobStarts) {
  std::string const usage = "tlmhost job: ";  // the reason, then the usage line
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the start of stderr
  } const cases[] = {
      {{"job", "print", kPrintPrinter, "--fax", "555 0100"}, 1,
       "tlmhost job: tlmd-job-type does not offer 'fax': the printer offers "},
      {{"job", "print", kFaxPrinter, "--fax", ""}, 2, usage},
      {{"job", "print", kFaxPrinter, "--fax", "555,,556"}, 2, usage},
      {{"job", "print", kFaxPrinter, "--fax", "555 0100,"}, 2, usage},
      {{"job", "print", kFaxPrinter, "--fax", "call me"}, 2, usage},
      {{"job", "print", kFaxPrinter, "--fax", "555\n0100"}, 2, usage},
      {{"job", "print", kFaxPrinter, "--fax", std::string(47, '5')}, 2, usage},
      {{"job", "print", kFaxPrinter, "--fax", "555", "--xps"}, 2, usage},
      {{"job", "print", kFaxPrinter, "--fax", "555", "--devmode", "any.devmode"}, 2, usage},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.args[2] + " " + c.args[4]);
    TlmhostRun const run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    if (c.exitCode == 2) {
      EXPECT_NE(run.err.find("\nusage: tlmhost job "), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.out, "");
  }
  // A thousand numbers are taken; one more is not.
  std::string many = "1";
  for (int i = 1; i < 1000; ++i) many += "," + std::to_string(i);
  TlmhostRun const tooMany = Tlmhost({"job", "print", kFaxPrinter, "--fax", many + ",5"});
  EXPECT_EQ(tooMany.exitCode, 2) << tooMany.err;
  EXPECT_EQ(Jobs(kFaxPrinter), 0u);
  EXPECT_EQ(Jobs(kPrintPrinter), 0u);
  EXPECT_TRUE(FaxDataFiles().empty());
  TlmhostRun const thousand = Tlmhost({"job", "print", kFaxPrinter, "--fax", many});
  EXPECT_EQ(thousand.exitCode, 0) << thousand.err;
  EXPECT_EQ(Jobs(kFaxPrinter), 1u);
}
