// tlmhost device autoconfig and device jobs on printers of the sample models with a TCP/IP port at
// 127.0.0.1: the sample mapping file run against snmpd and its results in the data model, a model
// without a mapping file, an invented job table listed and a job cancelled by its SET, a family
// that reports no jobs, and the command lines' errors.
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "../../communications/commdll/tests/HostileHttpPeer.h"
#include "../../communications/commdll/tests/SnmpdPeer.h"
#include "AttributeBytesId.h"
#include "AttributeBytesValue.h"
#include "DeviceSettingsStore.h"
#include "LoopbackPort.h"
#include "KeptDevmode.h"
#include "OutgrownAnswersDevice.h"
#include "SamplePrinterTest.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::platform::HostProfile;

constexpr char kArc[] = "1.3.6.1.4.1.51234";

class DeviceDownloadCommand : public tlm::testing::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    if (IsSkipped()) return;
    for (char const* model : {"Talmo Model 22", "Talmo Model 31", "Talmo Model 07"})
      ASSERT_EQ(Tlmhost({"printer", "add", std::string("Port ") + model, "--model", model, "--port", "127.0.0.1"})
                    .exitCode,
                0);
  }
  bool StartSnmpd(std::string const& lines) {
    if (::access("/usr/sbin/snmpd", X_OK) != 0) return false;
    return tlm::testing::StartOnFreeUdpPort(0, [&](int port, std::string const& n) {
             HostProfile::Set("network", "ports", "161:" + std::to_string(port));
             snmpd = std::make_unique<tlm::testing::Snmpd>(m_root.Path() / ("snmpd" + n), "127.0.0.1", port,
                                                           "rocommunity public\nrwcommunity private\n" + lines);
             return snmpd->WaitReady("-v1 -c public");
           }) != 0;
  }
  std::unique_ptr<tlm::testing::Snmpd> snmpd;
};

TEST_F(DeviceDownloadCommand, AutoconfigRunsTheSampleMappingFile) {
  if (!StartSnmpd("override 1.3.6.1.4.1.51234.2.3.1.0 integer 1\n"
                  "override 1.3.6.1.2.1.25.2.3.1.3.99 octet_str \"Internal Disk 80GB\"\n"
                  "override 1.3.6.1.2.1.43.8.2.1.18.1.1 octet_str \"Tray 1\"\n"
                  "override 1.3.6.1.2.1.43.8.2.1.18.1.2 octet_str \"Tray 2\"\n"
                  "override 1.3.6.1.2.1.43.8.2.1.18.1.3 octet_str \"HCF\"\n"
                  "override 1.3.6.1.2.1.43.8.2.1.9.1.3 integer 3000\n"))
    GTEST_SKIP() << "snmpd is not installed or did not start";
  auto run = Tlmhost({"device", "autoconfig", "Port Talmo Model 22"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "address\t127.0.0.1\ndevice\tanswered\n"
            "learned\tinstallable-duplex-unit-actual\tinstalled\n"
            "learned\tinstallable-hard-drive-actual\tinstalled\n"
            "variable\t*VARHCF*\t3\n"
            "learned\tinstallable-high-capacity-feeder-actual\thcf-oversized\n"
            "learned\tinstallable-input-paper-trays-actual\t2-trays\n"
            "model\tinstallable-duplex-unit-actual\tinstalled\n"
            "model\tinstallable-hard-drive-actual\tinstalled\n"
            "model\tinstallable-high-capacity-feeder-actual\thcf-oversized\n"
            "model\tinstallable-input-paper-trays-actual\t2-trays\n");
}

// Model 31's file: a device whose duplex object answers 0 has had its standard duplex unit taken
// out; two trays named in the input table are two trays, whatever the model's default.
TEST_F(DeviceDownloadCommand, AutoconfigLearnsAStandardUnitTakenOut) {
  if (!StartSnmpd("override 1.3.6.1.4.1.51234.2.3.1.0 integer 0\n"
                  "override 1.3.6.1.2.1.25.2.3.1.3.99 octet_str \"Internal Disk 80GB\"\n"
                  "override 1.3.6.1.2.1.43.8.2.1.18.1.1 octet_str \"Tray 1\"\n"
                  "override 1.3.6.1.2.1.43.8.2.1.18.1.2 octet_str \"Tray 2\"\n"))
    GTEST_SKIP() << "snmpd is not installed or did not start";
  auto run = Tlmhost({"device", "autoconfig", "Port Talmo Model 31"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "address\t127.0.0.1\ndevice\tanswered\n"
            "learned\tinstallable-duplex-unit-actual\tnot-installed\n"
            "learned\tinstallable-hard-drive-actual\tinstalled\n"
            "learned\tinstallable-input-paper-trays-actual\t2-trays\n"
            "model\tinstallable-duplex-unit-actual\tnot-installed\n"
            "model\tinstallable-hard-drive-actual\tinstalled\n"
            "model\tinstallable-input-paper-trays-actual\t2-trays\n");
}

// No device: the file's defaults (the model default of the first run among them) are applied:
// Model 22's file counts its duplex unit as an option, Model 31's as standard, with three trays.
/// A printer whose device never answers and the lines its file's defaults give.
struct NoDeviceDefaults {
  char const* printer;
  std::vector<std::string> lines;
};

void PrintTo(NoDeviceDefaults const& c, std::ostream* out) { *out << c.printer; }

// One run a case: each waits out the silent device's deadline.
class DeviceDownloadNoDevice : public DeviceDownloadCommand, public ::testing::WithParamInterface<NoDeviceDefaults> {};

TEST_P(DeviceDownloadNoDevice, AutoconfigWithoutADeviceAppliesTheDefaults) {
  HostProfile::Set("network", "ports", "161:" + std::to_string(tlm::testing::FreeUdpPort()));
  NoDeviceDefaults const& c = GetParam();
  auto run = Tlmhost({"device", "autoconfig", c.printer});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("device\tno answer (file defaults)\n"), std::string::npos) << run.out;
  for (std::string const& line : c.lines) EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Models, DeviceDownloadNoDevice,
    ::testing::Values(
        NoDeviceDefaults{"Port Talmo Model 22",
                         {"model\tinstallable-duplex-unit-actual\tnot-installed\n",
                          "model\tinstallable-input-paper-trays-actual\t2-trays\n"}},
        NoDeviceDefaults{"Port Talmo Model 31",
                         {"model\tinstallable-duplex-unit-actual\tinstalled\n",
                          "model\tinstallable-hard-drive-actual\tinstalled\n",
                          "model\tinstallable-input-paper-trays-actual\t3-trays\n"}}),
    [](::testing::TestParamInfo<NoDeviceDefaults> const& info) { return "Model" + std::string(info.param.printer).substr(17); });

TEST_F(DeviceDownloadCommand, AutoconfigOfAModelWithoutAMappingFile) {
  ASSERT_EQ(Tlmhost({"printer", "add", "Port Talmo Model 23", "--model", "Talmo Model 23", "--port", "127.0.0.1"})
                .exitCode,
            0);
  auto run = Tlmhost({"device", "autoconfig", "Port Talmo Model 23"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_NE(run.err.find("has no auto-configuration mapping file"), std::string::npos) << run.err;
}

TEST_F(DeviceDownloadCommand, JobsListsTheJobTableAndCancels) {
  std::string arc = kArc;
  if (!StartSnmpd("override 1.3.6.1.2.1.25.3.2.1.2.1 object_id " + arc + ".8.52.2.55\n" +
                  "override " + arc + ".8.59.6.1.1.5.4.1 integer 101\n" +
                  "override " + arc + ".8.59.6.1.1.4.4.1.3 octet_str \"report\"\n" +
                  "override " + arc + ".8.59.6.1.1.6.4.1.3 octet_str \"anna\"\n" +
                  "override " + arc + ".8.59.6.1.1.9.4.1.3 integer 3\n" +
                  "override " + arc + ".8.59.6.1.1.10.4.1.3 integer 0\n" +
                  "override " + arc + ".8.51.5.1.1.4.4.1.3 integer 2\n" +
                  "override " + arc + ".8.59.10.1.1.4.4.1.3 octet_str 0x07EA0C1F0A1E0000\n" +
                  "override " + arc + ".8.59.10.1.1.10.4.1.3 octet_str \"c1\"\n" +
                  "override -rw " + arc + ".8.76.3.2.1.1.1.101 integer 0\n"))
    GTEST_SKIP() << "snmpd is not installed or did not start";
  auto list = Tlmhost({"device", "jobs", "Port Talmo Model 31"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("active\t0\t101\treport"), std::string::npos) << list.out;
  auto cancel = Tlmhost({"device", "jobs", "Port Talmo Model 31", "--cancel", "0"});
  ASSERT_EQ(cancel.exitCode, 0) << cancel.err;
  EXPECT_NE(cancel.out.find("cancelled\t0\n"), std::string::npos) << cancel.out;
  EXPECT_EQ(snmpd->Tool("snmpget", "-v1 -c public -Oqv", arc + ".8.76.3.2.1.1.1.101"), "8");
  auto beyond = Tlmhost({"device", "jobs", "Port Talmo Model 31", "--cancel", "1"});
  EXPECT_EQ(beyond.exitCode, 1);
  EXPECT_NE(beyond.err.find("did not cancel job 1"), std::string::npos) << beyond.err;
}

// A job's time is read only from an octet string of a DateAndTime's length with every field in
// range; any other answer shows as unknown, never as a date of its own.
TEST_F(DeviceDownloadCommand, JobTimesThatAreNoDateAreUnknown) {
  std::string arc = kArc;
  struct Row {
    char const* answer;  // the submission time as snmpd's override sends it
    char const* shown;
  } const rows[] = {
      {"octet_str 0x07EA0C1F0A1E0000", "20"},            // a date (its text depends on the zone)
      {"octet_str 0x312E332E362E312E", "unknown"},       // month 51, day 46, hour 54
      {"octet_str 0x07EA0C1F0A1E00", "unknown"},         // seven octets
      {"integer 2026", "unknown"},                       // not a text at all
      {"object_id 1.3.6.1.4.1.2026.12.31", "unknown"},
  };
  std::string lines = "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id " + arc + ".8.52.2.55\n";
  for (int i = 0; i < 5; ++i) {
    std::string const n = std::to_string(i + 1);
    lines += "override " + arc + ".8.59.6.1.1.5.4." + n + " integer 10" + n + "\n" +
             "override " + arc + ".8.59.6.1.1.4.4." + n + ".3 octet_str \"job" + n + "\"\n" +
             "override " + arc + ".8.59.6.1.1.6.4." + n + ".3 octet_str \"anna\"\n" +
             "override " + arc + ".8.59.6.1.1.9.4." + n + ".3 integer 3\n" +
             "override " + arc + ".8.59.6.1.1.10.4." + n + ".3 integer 0\n" +
             "override " + arc + ".8.51.5.1.1.4.4." + n + ".3 integer 1\n" +
             "override " + arc + ".8.59.10.1.1.4.4." + n + ".3 " + rows[i].answer + "\n" +
             "override " + arc + ".8.59.10.1.1.10.4." + n + ".3 octet_str \"c" + n + "\"\n";
  }
  if (!StartSnmpd(lines)) GTEST_SKIP() << "snmpd is not installed or did not start";
  auto list = Tlmhost({"device", "jobs", "Port Talmo Model 31"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  for (int i = 0; i < 5; ++i) {
    std::string const line = "active\t" + std::to_string(i) + "\t10" + std::to_string(i + 1) + "\tjob";
    std::size_t const at = list.out.find(line);
    ASSERT_NE(at, std::string::npos) << list.out;
    std::string const row = list.out.substr(at, list.out.find('\n', at) - at);
    std::string const time = row.substr(row.rfind('\t') + 1);
    EXPECT_EQ(time.substr(0, std::string(rows[i].shown).size()), rows[i].shown) << rows[i].answer << ": " << row;
    EXPECT_EQ(time == "unknown", std::string(rows[i].shown) == "unknown") << row;
  }
}

// A device that answers only the read and write communities of the printer's device settings
// (never "public"): detect, autoconfig and jobs read with the read community, a cancel sets with
// the write community, and neither is ever shown.
TEST_F(DeviceDownloadCommand, EveryCommandUsesThePrintersOwnCommunities) {
  if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  std::string arc = kArc;
  std::string const lines =
      "rocommunity Rd4kSecret\nrwcommunity Wr8kSecret\nsysobjectid 1.3.6.1.4.1.51234.1.2.31\n"
      "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 31\"\n"
      "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id " + arc + ".8.52.2.55\n" +
      "override 1.3.6.1.4.1.51234.2.3.1.0 integer 1\n" +
      "override " + arc + ".8.59.6.1.1.5.4.1 integer 101\n" +
      "override " + arc + ".8.59.6.1.1.4.4.1.3 octet_str \"report\"\n" +
      "override " + arc + ".8.59.6.1.1.6.4.1.3 octet_str \"anna\"\n" +
      "override " + arc + ".8.59.6.1.1.9.4.1.3 integer 3\n" +
      "override " + arc + ".8.59.6.1.1.10.4.1.3 integer 0\n" +
      "override " + arc + ".8.51.5.1.1.4.4.1.3 integer 2\n" +
      "override " + arc + ".8.59.10.1.1.4.4.1.3 octet_str 0x07EA0C1F0A1E0000\n" +
      "override " + arc + ".8.59.10.1.1.10.4.1.3 octet_str \"c1\"\n" +
      "override -rw " + arc + ".8.76.3.2.1.1.1.101 integer 0\n";
  int const port = tlm::testing::FreeUdpPort();
  HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  snmpd = std::make_unique<tlm::testing::Snmpd>(m_root.Path() / "snmpd", "127.0.0.1", port, lines);
  ASSERT_TRUE(snmpd->WaitReady("-v1 -c Rd4kSecret"));
  for (char const* model : {"Talmo Model 22", "Talmo Model 31"}) {
    std::u16string const name = tlm::platform::Utf8ToUtf16(std::string("Port ") + model);
    tlm::testing::StoreDeviceSetting(name.c_str(), AttributeBytes(AttributeBytesFeatureId(259),
                                                                  AttributeBytesStringValue(CXString(u"Rd4kSecret"))));
    tlm::testing::StoreDeviceSetting(name.c_str(), AttributeBytes(AttributeBytesFeatureId(260),
                                                                  AttributeBytesStringValue(CXString(u"Wr8kSecret"))));
  }
  auto detect = Tlmhost({"device", "detect", "Port Talmo Model 31"});
  EXPECT_EQ(detect.exitCode, 0) << detect.err;
  EXPECT_NE(detect.out.find("connection\tlive\n"), std::string::npos) << detect.out;
  auto autoconfig = Tlmhost({"device", "autoconfig", "Port Talmo Model 22"});
  EXPECT_EQ(autoconfig.exitCode, 0) << autoconfig.err;
  EXPECT_NE(autoconfig.out.find("device\tanswered\n"), std::string::npos) << autoconfig.out;
  auto list = Tlmhost({"device", "jobs", "Port Talmo Model 31"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("active\t0\t101\treport"), std::string::npos) << list.out;
  auto cancel = Tlmhost({"device", "jobs", "Port Talmo Model 31", "--cancel", "0"});
  EXPECT_EQ(cancel.exitCode, 0) << cancel.err;
  EXPECT_NE(cancel.out.find("cancelled\t0\n"), std::string::npos) << cancel.out;
  EXPECT_EQ(snmpd->Tool("snmpget", "-v1 -c Rd4kSecret -Oqv", arc + ".8.76.3.2.1.1.1.101"), "8");
  for (auto const* run : {&detect, &autoconfig, &list, &cancel})
    for (auto const* text : {&run->out, &run->err})
      for (char const* secret : {"Rd4kSecret", "Wr8kSecret"})
        EXPECT_EQ(text->find(secret), std::string::npos) << "a community is never shown";
}

// A job download ends by the download deadline, its requests sharing it, against a silent device
// and against one whose answers outgrow a datagram (each row's GET refused, its table endless);
// either fails with a clear message and leaves the printer's saved data as it was.
TEST_F(DeviceDownloadCommand, JobsEndByTheDeadlineAgainstASilentOrOutgrownDevice) {
  // The command's own requests, timed: a DEVMODE the printer keeps would first be merged through
  // the driver, whose data model (built on the first merge of it) asks the device on its own.
  ASSERT_TRUE(tlm::testing::ForgetThePrintersDevmode("Port Talmo Model 31"));
  constexpr double kDeadlineSeconds = 3.0;
  ASSERT_EQ(Tlmhost({"reg", "add", "HKLM\\SOFTWARE\\Talmo\\utility\\device", "/v", "DownloadDeadline", "/t",
                     "REG_DWORD", "/d", "3000", "/f"})
                .exitCode,
            0);
  std::vector<std::string> const saved = {"reg", "query",
                                          "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Port Talmo Model 31", "/s"};
  auto const before = Tlmhost(saved).out;
  for (bool outgrown : {false, true}) {
    int const port = tlm::testing::FreeUdpPort();
    HostProfile::Set("network", "ports", "161:" + std::to_string(port));
    std::unique_ptr<tlm::testing::ScriptedDevice> device;
    if (outgrown) device = tlm::testing::OutgrownAnswersDevice(port);
    auto const start = std::chrono::steady_clock::now();
    auto run = Tlmhost({"device", "jobs", "Port Talmo Model 31"});
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, kDeadlineSeconds + 4.0) << (outgrown ? "outgrown" : "silent");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    if (outgrown) {
      // The device table (1000 rows at most) is walked; the job table stops at its first row.
      // Refused at once, the reading fails before the deadline, or at it.
      EXPECT_NE(run.err.find(run.err.find("sent no job list") != std::string::npos ? "sent no job list" : "did not answer in time"), std::string::npos) << run.err;
      EXPECT_LE(device->Requests(), 1003) << "the walk went on after its first failure";
    } else {
      EXPECT_NE(run.err.find("did not answer in time"), std::string::npos) << run.err;
    }
  }
  EXPECT_EQ(Tlmhost(saved).out, before) << "a failed download changed the printer's saved data";
}

// Job lists over HTTP (the device.xml pages of Model 25, the VONT service of Model 26) from a
// device that fails them: each failure exits 1 within its bound, names its cause, prints no list
// and leaves the printer's saved data as the good download before it left it.
TEST_F(DeviceDownloadCommand, AJobListThatFailsOverHttpNamesItsCause) {
  for (char const* model : {"Talmo Model 25", "Talmo Model 26"})
    ASSERT_EQ(Tlmhost({"printer", "add", std::string("Port ") + model, "--model", model, "--port", "127.0.0.1"})
                  .exitCode,
              0);
  // The command's own requests, timed: a DEVMODE the printer keeps would first be merged through
  // the driver, whose data model (built on the first merge of it) asks the device on its own.
  for (char const* model : {"Talmo Model 25", "Talmo Model 26"})
    ASSERT_TRUE(tlm::testing::ForgetThePrintersDevmode(std::string("Port ") + model));
  for (auto const& [key, value, data] :
       {std::tuple{"HKLM\\SOFTWARE\\Talmo\\utility\\device", "DownloadDeadline", "8000"},
        std::tuple{"HKLM\\SOFTWARE\\Talmo\\utility\\http", "StallTimeout", "1000"},
        std::tuple{"HKLM\\SOFTWARE\\Talmo\\utility\\http", "MaximumBodySize", "1048576"}})
    ASSERT_EQ(Tlmhost({"reg", "add", key, "/v", value, "/t", "REG_DWORD", "/d", data, "/f"}).exitCode, 0);
  tlm::testing::HostileHttpPeer peer(m_root.Path() / "web peer");
  ASSERT_GT(peer.Port(), 0);
  int const closed = tlm::testing::FreeTcpPort();
  HostProfile::Set("network", "ports", "80:" + std::to_string(peer.Port()) + ", 443:" + std::to_string(closed) +
                                           ", 161:" + std::to_string(tlm::testing::FreeUdpPort()));
  struct Case {
    char const* mode;
    char const* cause;
  } const cases[] = {
      {"status 404", "answered the job list with HTTP status 404"},
      {"status 401", "refused the job list without credentials (HTTP status 401)"},
      {"stall", "stopped sending the job list (stalled)"},
      {"redirect", "redirected the job list request too often or to a refused place"},
      {"endless", "sent a job list past the download size limit"},
      {"body", "sent no job list"},
  };
  struct Printer {
    char const* name;
    char const* list;
    char const* shown;
  } const printers[] = {
      {"Port Talmo Model 25",
       "<?xml version=\"1.0\"?><device><completedJobs><job><clientjobID>41</clientjobID><jobName>report.pdf"
       "</jobName><jobOwner>anna</jobOwner></job></completedJobs><activeJobs></activeJobs></device>",
       "completed\t41\treport.pdf\tanna\t"},
      {"Port Talmo Model 26", "<GetPrintJobsResponse></GetPrintJobsResponse>", "address\t127.0.0.1\n"},
  };
  for (Printer const& printer : printers) {
    SCOPED_TRACE(printer.name);
    peer.Answer("body", printer.list);
    auto good = Tlmhost({"device", "jobs", printer.name});
    ASSERT_EQ(good.exitCode, 0) << good.err;
    EXPECT_NE(good.out.find(printer.shown), std::string::npos) << good.out;
    std::vector<std::string> const saved = {
        "reg", "query", std::string("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") + printer.name,
        "/s"};
    auto const before = Tlmhost(saved).out;
    for (Case const& failure : cases) {
      SCOPED_TRACE(failure.mode);
      peer.Answer(failure.mode, "<html>no jobs here</html>");
      auto const start = std::chrono::steady_clock::now();
      auto run = Tlmhost({"device", "jobs", printer.name});
      double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_LT(seconds, 8.0 + 4.0);
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_TRUE(run.out.empty()) << run.out;
      EXPECT_EQ(run.err, std::string("tlmhost device jobs: the device at 127.0.0.1 ") + failure.cause + "\n");
    }
    EXPECT_EQ(Tlmhost(saved).out, before) << "a failed download changed the printer's saved data";
  }
}

TEST_F(DeviceDownloadCommand, JobsErrors) {
  HostProfile::Set("network", "ports", "161:" + std::to_string(tlm::testing::FreeUdpPort()));
  auto none = Tlmhost({"device", "jobs", "Port Talmo Model 07"});  // family 8432
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("reports no jobs"), std::string::npos) << none.err;
  for (std::vector<std::string> args : {std::vector<std::string>{"device", "jobs"},
                                         {"device", "jobs", "Port Talmo Model 31", "--cancel", "-1"},
                                         {"device", "jobs", "Port Talmo Model 31", "--cancel", "1x"},
                                         {"device", "jobs", "Port Talmo Model 31", "--cancel"},
                                         {"device", "autoconfig", "a", "b"}}) {
    auto run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 2) << args.size();
    EXPECT_TRUE(run.out.empty());
  }
}

}  // namespace
