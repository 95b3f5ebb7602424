// tlmhost device status on a printer of the sample model with a TCP/IP port at 127.0.0.1: the
// status records from snmpd with the family and toner rule given, and the command's usage errors.
#include <unistd.h>

#include <chrono>
#include <string>

#include "../../communications/commdll/tests/SnmpdPeer.h"
#include "LoopbackPort.h"
#include "KeptDevmode.h"
#include "OutgrownAnswersDevice.h"
#include "SamplePrinterTest.h"
#include "tlmwin/SystemRoot.h"

namespace {

using tlm::platform::HostProfile;

constexpr char kDevicePrinter[] = "Status Printer";

class DeviceStatusCommand : public tlm::testing::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(Tlmhost({"printer", "add", kDevicePrinter, "--model", kPrinter, "--port", "127.0.0.1"}).exitCode, 0);
  }
};

std::string Override(std::string const& oid, char const* type, std::string const& value) {
  return "override " + oid + " " + type + " " + value + "\n";
}

TEST_F(DeviceStatusCommand, StatusRecordsFromTheDevice) {
  if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  int port = tlm::testing::FreeUdpPort();
  HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  std::string agent = "rocommunity public\n";
  std::string const alert = "1.3.6.1.2.1.43.18.1.1.";
  agent += Override(alert + "2.1.1", "integer", "3") + Override(alert + "4.1.1", "integer", "5") +
           Override(alert + "7.1.1", "integer", "8") + Override(alert + "8.1.1", "octet_str", "\"Paper jam\"");
  for (int supply = 1; supply <= 4; ++supply) {
    agent += Override("1.3.6.1.2.1.43.11.1.1.8.1." + std::to_string(supply), "integer", "200");
    agent += Override("1.3.6.1.2.1.43.11.1.1.9.1." + std::to_string(supply), "integer", std::to_string(50 * supply));
  }
  auto input = [](int column) { return "1.3.6.1.2.1.43.8.2.1." + std::to_string(column) + ".1.1"; };
  agent += Override(input(11), "integer", "0") + Override(input(13), "octet_str", "\"Tray 2\"") +
           Override(input(18), "octet_str", "\"Lower\"") + Override(input(21), "octet_str", "\"Plain\"") +
           Override(input(3), "integer", "3") + Override(input(7), "integer", "85000") +
           Override(input(6), "integer", "110000") + Override(input(9), "integer", "100") +
           Override(input(10), "integer", "60") + Override(input(22), "octet_str", "\"white\"") +
           Override(input(20), "integer", "80");
  tlm::testing::Snmpd snmpd(m_root.Path() / "snmpd", "127.0.0.1", port, agent);
  ASSERT_TRUE(snmpd.WaitReady("-v1 -c public"));
  auto run = Tlmhost({"device", "status", kDevicePrinter, "--family", "8431", "--toner", "ColorKYMC_Order", "--cycles",
                      "2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("address\t127.0.0.1\nconnection\tconnected\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("alert\tcritical (9940)\tPaper jam\t\n"), std::string::npos) << run.out;
  // Supply 2 is yellow and supply 4 cyan under this rule.
  EXPECT_NE(run.out.find("colorant\tblack\t25\ncolorant\tyellow\t50\ncolorant\tcyan\t100\ncolorant\tmagenta\t75\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("tray\ttray-2 (7154)\tstatus ready (7569)\tlevel 60"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("directory\t"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("public"), std::string::npos) << "the community is never printed";
}

// A status cycle ends by the download deadline, its readings sharing it, against a silent device
// and against one whose answers outgrow a datagram (every GET refused, the alert table endless):
// the cycle that ran out fails with a clear message, and the printer's saved data stays as it was.
TEST_F(DeviceStatusCommand, ACycleEndsByTheDeadlineAgainstASilentOrOutgrownDevice) {
  // The command's own requests, timed: a DEVMODE the printer keeps would first be merged through
  // the driver, whose data model (built on the first merge of it) asks the device on its own.
  ASSERT_TRUE(tlm::testing::ForgetThePrintersDevmode(kDevicePrinter));
  constexpr double kDeadlineSeconds = 3.0;
  ASSERT_EQ(Tlmhost({"reg", "add", "HKLM\\SOFTWARE\\Talmo\\utility\\device", "/v", "DownloadDeadline", "/t",
                     "REG_DWORD", "/d", "3000", "/f"})
                .exitCode,
            0);
  std::vector<std::string> const saved = {
      "reg", "query", std::string("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") + kDevicePrinter,
      "/s"};
  auto const before = Tlmhost(saved).out;
  for (bool outgrown : {false, true}) {
    int const port = tlm::testing::FreeUdpPort();
    HostProfile::Set("network", "ports", "161:" + std::to_string(port));
    std::unique_ptr<tlm::testing::ScriptedDevice> device;
    if (outgrown) device = tlm::testing::OutgrownAnswersDevice(port);
    auto const start = std::chrono::steady_clock::now();
    auto run = Tlmhost({"device", "status", kDevicePrinter, "--family", "8431", "--toner", "ColorKYMC_Order"});
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, kDeadlineSeconds + 4.0) << (outgrown ? "outgrown" : "silent");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_TRUE(run.out.empty()) << run.out;
    if (outgrown) {
      // Refused at once, the reading fails before the deadline, or at it.
      EXPECT_NE(run.err.find(run.err.find("no status from") != std::string::npos ? "no status from" : "did not answer in time"), std::string::npos) << run.err;
      EXPECT_LE(device->Requests(), 100) << "the walk went on after its first failure";
    } else {
      EXPECT_NE(run.err.find("did not answer in time"), std::string::npos) << run.err;
    }
  }
  EXPECT_EQ(Tlmhost(saved).out, before) << "a failed cycle changed the printer's saved data";
}

TEST_F(DeviceStatusCommand, UsageErrors) {
  for (std::vector<std::string> const& args :
       {std::vector<std::string>{"device", "status", kDevicePrinter, "--cycles", "0"},
        std::vector<std::string>{"device", "status", kDevicePrinter, "--cycles", "1000"},
        std::vector<std::string>{"device", "status", kDevicePrinter, "--family", "x"},
        std::vector<std::string>{"device", "status", kDevicePrinter, "--cycles", "1", "--cycles", "2"},
        std::vector<std::string>{"device", "status"}}) {
    auto run = Tlmhost(args);
    EXPECT_NE(run.exitCode, 0) << args.back();
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find("device status PRINTER"), std::string::npos) << run.err;
  }
}

}  // namespace
