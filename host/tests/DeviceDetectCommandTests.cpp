// tlmhost device detect and device wsd on a printer of the sample model with a TCP/IP port at
// 127.0.0.1: the identification against snmpd, a port where nothing answers, the clock difference
// and change counter from the canned WSD endpoint, and a printer without a TCP/IP port.
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>

#include "../../communications/commdll/tests/SnmpdPeer.h"
#include "../../communications/commdll/tests/WsdPeer.h"
#include "LoopbackPort.h"
#include "KeptDevmode.h"
#include "SamplePrinterTest.h"
#include "tlmwin/SystemRoot.h"

namespace {

using tlm::platform::HostProfile;

constexpr char kDevicePrinter[] = "Device Printer";

class DeviceDetectCommand : public tlm::testing::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the printer
    // would still be added to a set-up that was given up.
    if (IsSkipped()) return;
    ASSERT_EQ(Tlmhost({"printer", "add", kDevicePrinter, "--model", kPrinter, "--port", "127.0.0.1"}).exitCode, 0);
  }
};

TEST_F(DeviceDetectCommand, DetectIdentifiesTheDeviceAtThePortAddress) {
  if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  int port = tlm::testing::FreeUdpPort();
  // Each pair reads as the standard port, a colon and the port used in its place. SNMP's 161 is
  // thus sent to a free unprivileged port, and the map has to be set before tlmhost runs.
  HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  tlm::testing::Snmpd snmpd(m_root.Path() / "snmpd", "127.0.0.1", port,
                            "rocommunity public\nsysobjectid 1.3.6.1.4.1.51234.1.2.31\n"
                            "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 5, firmware 2\"\n"
                            "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id 1.3.6.1.2.1.25.3.1.5\n");
  // The daemon must answer before the command asks; otherwise a slow start would look the same as
  // the silent port of the next test. The community here has to match the rocommunity line above.
  ASSERT_TRUE(snmpd.WaitReady("-v1 -c public"));
  auto run = Tlmhost({"device", "detect", kDevicePrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("address\t127.0.0.1\nconnection\tlive\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("device string\t1.3.6.1.4.1.51234.1.2.31\n"), std::string::npos) << run.out;
  // The device describes itself as "Model 5, firmware 2"; the newline right after "Model 5" in the
  // expected text proves that the part from the comma on is dropped.
  EXPECT_NE(run.out.find("model string\tModel 5\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("product data\t"), std::string::npos) << run.out;
}

TEST_F(DeviceDetectCommand, DetectWithoutADeviceSaysNotLive) {
  HostProfile::Set("network", "ports", "161:" + std::to_string(tlm::testing::FreeUdpPort()));
  auto run = Tlmhost({"device", "detect", kDevicePrinter});
  // A silent device is a failure of the run, exit code 1, and not the 2 that a wrong command line
  // gives.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("no device answers at 127.0.0.1"), std::string::npos) << run.err;
}

TEST_F(DeviceDetectCommand, WsdShowsTheClockDifferenceAndCounter) {
  // The command's own requests, timed: a DEVMODE the printer keeps would first be merged through
  // the driver, whose data model (built on the first merge of it) asks the device on its own.
  ASSERT_TRUE(tlm::testing::ForgetThePrintersDevmode(kDevicePrinter));
  tlm::testing::WsdPeer wsd(m_root.Path() / "wsd");
  ASSERT_GT(wsd.Port(), 0);
  // WSD requests on 3303 reach the canned endpoint, while 80 leads to a port with no listener,
  // which is why the restrictions are expected to be none further down.
  HostProfile::Set("network", "ports",
                   "3303:" + std::to_string(wsd.Port()) + ", 80:" + std::to_string(tlm::testing::FreeLoopbackPort(SOCK_STREAM)));
  // The canned device clock runs one hour ahead. It is formatted in UTC to agree with the Z at the
  // end of the stamp.
  std::time_t ahead = std::time(nullptr) + 3600;
  char stamp[32];
  std::tm parts{};
  gmtime_r(&ahead, &parts);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &parts);
  wsd.Reply(std::string("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                        "xmlns:p=\"http://schemas.microsoft.com/windows/2006/08/wdp/print\" "
                        "xmlns:c=\"http://www.talmo.com/schemas/2008/cpss\"><s:Header><a:RelatesTo "
                        "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">@MESSAGEID@</a:RelatesTo>"
                        "</s:Header><s:Body><p:GetPrinterElementsResponse><p:PrinterElements><p:ElementData "
                        "Name=\"p:PrinterStatus\" Valid=\"true\"><p:PrinterStatus><p:PrinterCurrentTime>") +
            stamp +
            "</p:PrinterCurrentTime><c:contextBasedRestrictionsChangeCounter>42"
            "</c:contextBasedRestrictionsChangeCounter></p:PrinterStatus></p:ElementData></p:PrinterElements>"
            "</p:GetPrinterElementsResponse></s:Body></s:Envelope>");
  auto run = Tlmhost({"device", "wsd", kDevicePrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("counter\t42\n"), std::string::npos) << run.out;
  auto at = run.out.find("clock difference\t");
  // This has to stop the test on a missing line: npos + 17 would wrap round to 16 and the number
  // would be read from an unrelated place.
  ASSERT_NE(at, std::string::npos) << run.out;
  // 17 is the length of "clock difference" and its tab; stoi stops at the first character after
  // the digits.
  int difference = std::stoi(run.out.substr(at + 17));
  // The stamp is fixed before the command starts, so each second that passes lowers the result:
  // read 4 seconds later, it gives 3596. The range allows ten seconds for a slow run and one
  // second of slack above the hour.
  EXPECT_GE(difference, 3590);
  EXPECT_LE(difference, 3601);
  // Nothing serves the restrictions document.
  EXPECT_NE(run.out.find("restrictions\tnone\n"), std::string::npos) << run.out;

  // The same endpoint now answers with status 500 and no body. The command must then fail, and not
  // show the counter and clock of the run before.
  wsd.Reply("", 500);
  auto silent = Tlmhost({"device", "wsd", kDevicePrinter});
  EXPECT_EQ(silent.exitCode, 1);
  EXPECT_NE(silent.err.find("127.0.0.1 sent no printer status"), std::string::npos) << silent.err;
}

TEST_F(DeviceDetectCommand, PrinterWithoutATcpIpPortIsRefused) {
  for (char const* command : {"detect", "wsd"}) {
    auto run = Tlmhost({"device", command, kPrinter});
    EXPECT_NE(run.exitCode, 0) << command;
    EXPECT_NE(run.err.find("has no TCP/IP port"), std::string::npos) << run.err;
  }
  // A missing printer name is a usage error, so it gives 2 before any printer or port matters.
  EXPECT_EQ(Tlmhost({"device", "detect"}).exitCode, 2);
}

}  // namespace

// device info: what the device interface's constructor settles for the printer's port.
TEST_F(DeviceDetectCommand, InfoShowsTheDeviceStateStatusObjectAndHelpers) {
  if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  int port = tlm::testing::FreeUdpPort();
  // One closed port can stand for 80, 443 and 3303 together because nothing binds it. Only SNMP
  // answers, so the model shown below must come from there.
  int closed = tlm::testing::FreeLoopbackPort(SOCK_STREAM);
  HostProfile::Set("network", "ports",
                   "161:" + std::to_string(port) + ", 80:" + std::to_string(closed) + ", 443:" +
                       std::to_string(closed) + ", 3303:" + std::to_string(closed));
  tlm::testing::Snmpd snmpd(m_root.Path() / "snmpd", "127.0.0.1", port,
                            "rocommunity public\nsysobjectid 1.3.6.1.4.1.51234.1.2.31\n"
                            "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 5, firmware 2\"\n"
                            "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id 1.3.6.1.2.1.25.3.1.5\n");
  ASSERT_TRUE(snmpd.WaitReady("-v1 -c public"));
  auto run = Tlmhost({"device", "info", kDevicePrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("address\t127.0.0.1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("model\tModel 5\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("helper\tVelmoorVCDs\tnot initialised\n"), std::string::npos) << run.out;
  // The daemon's community is the word "public", so the whole output is searched for it, not one
  // line.
  EXPECT_EQ(run.out.find("public"), std::string::npos) << "the community is never printed: " << run.out;
}

TEST_F(DeviceDetectCommand, InfoWithoutADeviceOrPortReadsOnlyCachesAndFiles) {
  HostProfile::Set("network", "ports", "161:" + std::to_string(tlm::testing::FreeUdpPort()));
  ASSERT_EQ(Tlmhost({"printer", "add", "Portless Printer", "--model", kPrinter}).exitCode, 0);
  // One printer has a port where nothing answers, the other was added without a port. Both must
  // print the same block and exit with 0, whereas detect fails on a silent device. The block is
  // compared as one string, so the order of its lines and the empty model count too.
  for (char const* printer : {kDevicePrinter, "Portless Printer"}) {
    SCOPED_TRACE(printer);
    auto run = Tlmhost({"device", "info", printer});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("device state\t2 (not determined)\nmodel\t\nstatus object\tnone\n"
                           "helper\tDevCapInterface\ttermination mode 2\nhelper\tAutoConfig\ttermination mode 2\n"
                           "helper\tThreadedWsd\tnot initialised\n"),
              std::string::npos)
        << run.out;
  }
}
