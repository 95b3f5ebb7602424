// tlmhost printer, driver, form, port and job, each run as its own process against the spooler.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "TlmhostRun.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

// Each step runs tlmhost as a separate process, so what one step leaves for the next must live in
// the spooler state belonging to the fixture's root. Tests set up state with one command and read
// it back with another, or with spooler calls made directly in the test process, which shows that
// both sides see the same printers, data and jobs. The steps within a test depend on their order,
// because later checks count on what earlier ones added or deleted.
extern char** environ;

namespace {

using CommandRun = tlm::testing::TlmhostRun;

// Googletest builds a new fixture object for each test, so each has its own root_, and the
// printers, ports and drivers of one test do not reach another.
class SpoolerCommand : public ::testing::Test {
 protected:
  // Runs "tlmhost ARGS..." with an argument vector; output through files of the root.
  CommandRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(root_.Path(), std::move(args)); }
  tlm::testing::TempRoot root_;
};

}  // namespace

TEST_F(SpoolerCommand, PrinterAddListDelete) {
  CommandRun add = Tlmhost({"printer", "add", "Office"});
  ASSERT_EQ(add.exitCode, 0) << add.err;
  EXPECT_EQ(add.out, "added printer Office on LPT1: with Talmo Universal Driver\n");
  ASSERT_EQ(Tlmhost({"printer", "add", "Lab", "--port", "10.1.2.3"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "add", "Lab2", "--port", "10.1.2.3"}).exitCode, 0);  // the port is reused
  CommandRun list = Tlmhost({"printer", "list"});
  // The list is sorted by name, not by order of adding: Office was added first and comes last.
  // Comparing the whole text also shows that nothing else is installed.
  EXPECT_EQ(list.out,
            "Lab\tIP_10.1.2.3\tTalmo Universal Driver\nLab2\tIP_10.1.2.3\tTalmo Universal Driver\n"
            "Office\tLPT1:\tTalmo Universal Driver\n");
  EXPECT_NE(Tlmhost({"port", "list"}).out.find("IP_10.1.2.3\tStandard TCP/IP Port\n"), std::string::npos);

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  // Exit code 1 goes with a well-formed command that fails, 2 with a subcommand that does not
  // exist. An empty err means that only the exit code is checked.
  const Case failures[] = {
      {{"printer", "add", "Office"}, 1, "tlmhost printer: cannot add printer 'Office': The printer already exists.\n"},
      {{"printer", "add", "X", "--driver", "Nope"}, 1,
       "tlmhost printer: cannot add printer 'X': The printer driver is unknown.\n"},
      {{"printer", "add", "X", "--port", "bad port!"}, 1,
       "tlmhost printer: cannot add printer 'X': 'bad port!' is no port, host name or address\n"},
      {{"printer", "delete", "Missing"}, 1,
       "tlmhost printer: cannot open printer 'Missing': The printer name is invalid. No printer of that name is "
       "installed; `tlmhost printer list` lists them.\n"},
      {{"printer", "frobnicate"}, 2, ""},
  };
  for (const auto& c : failures) {
    CommandRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1];
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
  }
  ASSERT_EQ(Tlmhost({"printer", "delete", "Lab"}).exitCode, 0);
  // The tab belongs to the search: "Lab" alone would also match Lab2, which is still installed.
  EXPECT_EQ(Tlmhost({"printer", "list"}).out.find("Lab\t"), std::string::npos);
}

TEST_F(SpoolerCommand, PrinterDataOfEveryTypeRoundTrips) {
  ASSERT_EQ(Tlmhost({"printer", "add", "Office"}).exitCode, 0);
  struct Case {
    std::string value, data, type, shown;
  };
  // Data is typed as text and shown in one fixed form, so the two can differ: 0x10 comes back as
  // decimal 16, and hex digits come back in upper case. The list is typed with a backslash and a
  // zero between its strings, since a process argument cannot hold a real NUL.
  const Case cases[] = {{"xModelId", "QKAS 7", "REG_SZ", "QKAS 7"},
                        {"xFlags", "0x10", "REG_DWORD", "16"},
                        {"xBlob", "00ff10ab", "REG_BINARY", "00FF10AB"},
                        {"xList", "a\\0bc", "REG_MULTI_SZ", "a\\0bc"}};
  for (const auto& c : cases) {
    CommandRun set = Tlmhost({"printer", "data", "set", "Office", c.value, c.data, "--type", c.type});
    ASSERT_EQ(set.exitCode, 0) << c.value << set.err;
    EXPECT_EQ(Tlmhost({"printer", "data", "get", "Office", c.value}).out, c.shown + "\n");
  }
  // What the command wrote is what the spooler gives any other client.
  HANDLE printer = nullptr;
  std::u16string name = u"Office";
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  DWORD type = 0, needed = 0, flags = 0;
  // Values set without --key are found under PrinterDriverData. The call returns an error code
  // rather than a BOOL, so 0 is success, and the 4 is the size of the DWORD that receives the 16.
  ASSERT_EQ(GetPrinterDataExW(printer, u"PrinterDriverData", u"xFlags", &type, reinterpret_cast<BYTE*>(&flags), 4,
                              &needed),
            0u);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(flags, 16u);
  ClosePrinter(printer);

  CommandRun list = Tlmhost({"printer", "data", "list", "Office"});
  EXPECT_NE(list.out.find("xFlags\tREG_DWORD\t16\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("xList\tREG_MULTI_SZ\ta\\0bc\n"), std::string::npos);
  ASSERT_EQ(Tlmhost({"printer", "data", "set", "Office", "v", "x", "--key", "Talmo\\Sub"}).exitCode, 0);
  // The exact match shows that a key lists just its own values, with none of those set above, and
  // that a value set without --type is a REG_SZ.
  EXPECT_EQ(Tlmhost({"printer", "data", "list", "Office", "--key", "Talmo\\Sub"}).out, "v\tREG_SZ\tx\n");
  ASSERT_EQ(Tlmhost({"printer", "data", "delete", "Office", "xBlob"}).exitCode, 0);
  CommandRun missing = Tlmhost({"printer", "data", "get", "Office", "xBlob"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "tlmhost printer: cannot read 'xBlob': The system cannot find the file specified.\n");
  EXPECT_EQ(Tlmhost({"printer", "data", "set", "Office", "n", "-1", "--type", "REG_DWORD"}).exitCode, 1);
  // Three hex digits do not make whole bytes, so "abc" is refused as binary data.
  EXPECT_EQ(Tlmhost({"printer", "data", "set", "Office", "n", "abc", "--type", "REG_BINARY"}).exitCode, 1);
}

TEST_F(SpoolerCommand, DriversFormsPortsAndJobs) {
  std::filesystem::path file = root_.Path() / "model.gpd", plug = root_.Path() / "tlmplug.dll";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the child process reads it.
  std::ofstream(file) << "*GPD";
  std::ofstream(plug) << "plug";
  CommandRun driver = Tlmhost({"driver", "add", "Talmo Model", "--file", file.string(), "--file", plug.string()});
  ASSERT_EQ(driver.exitCode, 0) << driver.err;
  EXPECT_TRUE(std::filesystem::exists(root_.Path() / "drivers/x64/3/tlmplug.dll"));
  // The GPD file makes this a driver on unidrv.dll, although that module was not among the files
  // given.
  EXPECT_EQ(Tlmhost({"driver", "list"}).out, "Talmo Model\tC:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\unidrv.dll\n");
  // A PPD makes a PostScript driver, with the PostScript base driver's modules.
  std::filesystem::path ppd = root_.Path() / "model.ppd";
  std::ofstream(ppd) << "*PPD-Adobe: \"4.3\"";
  ASSERT_EQ(Tlmhost({"driver", "add", "Talmo PS", "--file", ppd.string()}).exitCode, 0);
  EXPECT_NE(Tlmhost({"driver", "list"}).out.find("Talmo PS\tC:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\pscript5.dll\n"),
            std::string::npos);
  EXPECT_NE(Tlmhost({"reg", "query", "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\Talmo PS",
                     "/v", "Configuration File"})
                .out.find("ps5ui.dll"),
            std::string::npos);
  ASSERT_EQ(Tlmhost({"driver", "delete", "Talmo PS"}).exitCode, 0);

  ASSERT_EQ(Tlmhost({"form", "add", "Banner", "210", "900.5"}).exitCode, 0);
  CommandRun forms = Tlmhost({"form", "list"});
  // rfind with position 0 can match only at the start, so this checks that Letter is the first
  // line.
  EXPECT_EQ(forms.out.rfind("Letter\t215.9 x 279.4 mm\tbuiltin\n", 0), 0u);
  EXPECT_NE(forms.out.find("Banner\t210.0 x 900.5 mm\tuser\n"), std::string::npos);
  // A4 is refused although nobody added it here: the name is already taken by a form that exists
  // from the start.
  EXPECT_EQ(Tlmhost({"form", "add", "A4", "1", "1"}).exitCode, 1);
  EXPECT_EQ(Tlmhost({"form", "add", "Neg", "-1", "1"}).exitCode, 1);

  ASSERT_EQ(Tlmhost({"port", "add", "Tq_lab", "--host", "lab.example.test", "--port", "9101"}).exitCode, 0);
  EXPECT_EQ(Tlmhost({"port", "add", "Tq_bad", "--host", "x;y"}).exitCode, 1);
  // The printer joins the port and the driver made above, so both must still exist here; only
  // Talmo PS was deleted.
  ASSERT_EQ(Tlmhost({"printer", "add", "Model", "--port", "Tq_lab", "--driver", "Talmo Model"}).exitCode, 0);

  HANDLE printer = nullptr;
  std::u16string name = u"Model", document = u"letter.txt";
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  // The null members ask for no output file and leave the data type to the printer's default.
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  DWORD written = 0;
  // WritePrinter takes a non-const pointer, hence the cast; 5 is the length of "hello" and the
  // size the job list must show below.
  ASSERT_TRUE(WritePrinter(printer, const_cast<char*>("hello"), 5, &written));
  ASSERT_TRUE(EndDocPrinter(printer));
  ClosePrinter(printer);
  CommandRun jobs = Tlmhost({"job", "list", "Model"});
  ASSERT_EQ(jobs.exitCode, 0) << jobs.err;
  // The first column, up to the first tab, is the job id, which must equal the one
  // StartDocPrinterW returned in this process. The job outlives the closed handle and is still
  // queued.
  EXPECT_EQ(jobs.out.substr(0, jobs.out.find('\t')), std::to_string(id));
  EXPECT_NE(jobs.out.find("\tletter.txt\t"), std::string::npos);
  EXPECT_NE(jobs.out.find("\tqueued\t5\n"), std::string::npos);
}
