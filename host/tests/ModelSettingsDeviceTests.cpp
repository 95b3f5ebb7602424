// tlmhost model settings builds the printer's model with its device interface: against a loopback
// snmpd the listing shows what the device gives (its controller family, its connection); without
// a port, with communication switched off in the printer's device settings or with a device that
// never answers, the values of a device that is not identified, in bounded time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "../../communications/commdll/tests/SnmpAnswer.h"
#include "../../communications/commdll/tests/SnmpdPeer.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesValue.h"
#include "DeviceSettingsManager.h"
#include "DeviceSettingsStore.h"
#include "KeptDevmode.h"
#include "LoopbackPort.h"
#include "Printer.h"
#include "SamplePrinterTest.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/spooler.h"

namespace {

using tlm::platform::HostProfile;

constexpr char kDevicePrinter[] = "Device Printer";
constexpr char16_t kDevicePrinterWide[] = u"Device Printer";

bool HasLine(std::string const& text, std::string const& line) {
  std::istringstream in(text);
  for (std::string each; std::getline(in, each);)
    if (each == line) return true;
  return false;
}

bool HasLineStarting(std::string const& text, std::string const& start) {
  std::istringstream in(text);
  for (std::string each; std::getline(in, each);)
    if (each.rfind(start, 0) == 0) return true;
  return false;
}

/// A web server that takes connections and never answers: the kernel accepts them into the
/// backlog, nothing reads them.
class StallingWebServer {
 public:
  StallingWebServer() {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 64) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      m_port = ntohs(address.sin_port);
  }
  ~StallingWebServer() { ::close(m_fd); }
  StallingWebServer(StallingWebServer const&) = delete;
  StallingWebServer& operator=(StallingWebServer const&) = delete;
  int Port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class ModelSettingsDevice : public tlm::testing::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(Tlmhost({"printer", "add", kDevicePrinter, "--model", kPrinter, "--port", "127.0.0.1"}).exitCode, 0);
    // The web helpers find nothing listening.
    int const closed = tlm::testing::FreeLoopbackPort(SOCK_STREAM);
    m_webPorts = "80:" + std::to_string(closed) + ", 443:" + std::to_string(closed) + ", 3303:" + std::to_string(closed);
  }
  /// Maps SNMP's port to `port` beside the closed web ports, or web ports at `web`.
  void SnmpAt(int port, int web = 0) {
    std::string const webPorts = web ? "80:" + std::to_string(web) + ", 443:" + std::to_string(web) + ", 3303:" +
                                           std::to_string(web)
                                     : m_webPorts;
    HostProfile::Set("network", "ports", "161:" + std::to_string(port) + ", " + webPorts);
  }
  /// Stores `setting` into the printer's device settings.
  void StoreDeviceSetting(AttributeBytes const& setting) { tlm::testing::StoreDeviceSetting(kDevicePrinterWide, setting); }
  /// Bidirectional communication switched off in the printer's device settings.
  void SwitchCommunicationOff() {
    StoreDeviceSetting(AttributeBytes(AttributeBytesFeatureId(256), AttributeBytesOptionValue(AttributeBytesValueId(7751))));
  }
  std::string m_webPorts;
};

// What a device that is not identified leaves: the product data's family, no device link.
void ExpectUnidentified(tlm::testing::TlmhostRun const& run) {
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(HasLine(run.out, "tlmd-printer-controller-family\tAVTE_OPTION\tspecified\ttlmd-sorvik\t")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "tlmd-unidrv-changecolormodeondoc\tAVTE_BOOLEAN\tspecified\ttrue\t")) << run.out;
  EXPECT_FALSE(HasLineStarting(run.out, "web-link-system\tAVTE_STRING\tspecified\thttp")) << run.out;
  EXPECT_FALSE(HasLineStarting(run.out, "tlmd-device-connection\tAVTE_OPTION\tspecified\tdevice-connection-connected"))
      << run.out;
}

// The device's web server takes the helpers' requests and never answers them: the listing does
// not wait for them.
TEST_F(ModelSettingsDevice, AnIdentifiedDeviceGivesItsFamilyAndConnection) {
  if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  int const port = tlm::testing::FreeUdpPort();
  StallingWebServer web;
  ASSERT_GT(web.Port(), 0);
  SnmpAt(port, web.Port());
  // The printer's own model and, for its status, one input tray and one supply.
  std::string agent = "rocommunity public\nsysobjectid 1.3.6.1.4.1.51234.1.2.31\n"
                      "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 5, firmware 2\"\n"
                      "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id 1.3.6.1.2.1.25.3.1.5\n"
                      "override 1.3.6.1.2.1.43.11.1.1.8.1.1 integer 200\n"
                      "override 1.3.6.1.2.1.43.11.1.1.9.1.1 integer 50\n"
                      "override 1.3.6.1.2.1.43.8.2.1.13.1.1 octet_str \"Tray 2\"\n"
                      "override 1.3.6.1.2.1.43.8.2.1.10.1.1 integer 60\n";
  tlm::testing::Snmpd snmpd(m_root.Path() / "snmpd", "127.0.0.1", port, agent);
  ASSERT_TRUE(snmpd.WaitReady("-v1 -c public"));
  auto const start = std::chrono::steady_clock::now();
  auto run = Tlmhost({"model", "settings", kDevicePrinter});
  EXPECT_LT(SecondsSince(start), 20.0);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The family of the product data that the device's identity selected.
  EXPECT_TRUE(HasLine(run.out, "tlmd-printer-controller-family\tAVTE_OPTION\tspecified\ttlmd-sorvik\t")) << run.out;
  // The device's connection: the status object has taken it over (it stays disconnected until its
  // first download reaches the model's thread, which a listing does not wait for).
  EXPECT_TRUE(HasLineStarting(run.out, "tlmd-device-connection\tAVTE_OPTION\tspecified\tdevice-connection-"))
      << run.out;
  EXPECT_TRUE(HasLine(run.out, "tlmd-unidrv-changecolormodeondoc\tAVTE_BOOLEAN\tspecified\ttrue\t")) << run.out;
  // The device's own web page, where the model supports the link.
  if (HasLineStarting(run.out, "web-link-system\t")) {
    EXPECT_TRUE(HasLine(run.out, "web-link-system\tAVTE_STRING\tspecified\thttp://127.0.0.1\t")) << run.out;
  }
  EXPECT_EQ(run.out.find("public"), std::string::npos) << "the community is never printed";
}

// The device answers only the read community that the printer's device settings hold, which is
// never shown.
TEST_F(ModelSettingsDevice, TheDeviceSettingsReadCommunityIsTheOneSent) {
  if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  int const port = tlm::testing::FreeUdpPort();
  SnmpAt(port);
  tlm::testing::Snmpd snmpd(m_root.Path() / "snmpd", "127.0.0.1", port,
                            "rocommunity Qv7readSecret\nsysobjectid 1.3.6.1.4.1.51234.1.2.31\n"
                            "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 5, firmware 2\"\n"
                            "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id 1.3.6.1.2.1.25.3.1.5\n");
  ASSERT_TRUE(snmpd.WaitReady("-v1 -c Qv7readSecret"));
  StoreDeviceSetting(AttributeBytes(AttributeBytesFeatureId(259), AttributeBytesStringValue(CXString(u"Qv7readSecret"))));
  auto info = Tlmhost({"device", "info", kDevicePrinter});
  EXPECT_NE(info.out.find("device state\t0 (identified)\n"), std::string::npos) << info.out;
  auto run = Tlmhost({"model", "settings", kDevicePrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(HasLineStarting(run.out, "tlmd-device-connection\tAVTE_OPTION\tspecified\t")) << run.out;
  for (auto const* text : {&info.out, &info.err, &run.out, &run.err})
    EXPECT_EQ(text->find("Qv7readSecret"), std::string::npos) << "the community is never shown";
}

// A device of no known model answers; then communication is switched off: no address, no request.
TEST_F(ModelSettingsDevice, WithoutAPortOfNoKnownModelOrWithCommunicationOffTheDeviceIsNotIdentified) {
  if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  int const port = tlm::testing::FreeUdpPort();
  SnmpAt(port);
  tlm::testing::Snmpd snmpd(m_root.Path() / "snmpd", "127.0.0.1", port,
                            "rocommunity public\nsysobjectid 1.3.6.1.4.1.51234.1.9.99\n"
                            "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 99\"\n"
                            "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id 1.3.6.1.2.1.25.3.1.5\n");
  ASSERT_TRUE(snmpd.WaitReady("-v1 -c public"));
  struct Case {
    char const* name;
    char const* printer;
    char const* info;  // what device info shows of the same printer
  } const cases[] = {
      {"no port", kPrinter, "address\t(none)\ndevice state\t2 (not determined)\n"},
      {"no known model", kDevicePrinter, "address\t127.0.0.1\ndevice state\t1 (not identified)\n"},
      {"communication off", kDevicePrinter, "address\t(none)\ndevice state\t2 (not determined)\n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "communication off") SwitchCommunicationOff();
    ExpectUnidentified(Tlmhost({"model", "settings", c.printer}));
    auto info = Tlmhost({"device", "info", c.printer});
    EXPECT_NE(info.out.find(c.info), std::string::npos) << info.out;
  }
}

// A device that takes the requests and never answers costs the detection's time limits, no more;
// the job ticket's model, whose device interface has no port, asks it nothing.
TEST_F(ModelSettingsDevice, ADeviceThatNeverAnswersCostsOnlyTheTimeLimits) {
  tlm::testing::UdpPeer silent;
  SnmpAt(silent.Port());
  // The job ticket's model alone: merging a DEVMODE the printer keeps through its driver builds
  // the driver's own data model, whose device interface asks the device.
  ASSERT_TRUE(tlm::testing::ForgetThePrintersDevmode(kDevicePrinter));
  auto jotf = Tlmhost({"model", "jotf", kDevicePrinter});
  EXPECT_EQ(jotf.exitCode, 0) << jotf.err;
  EXPECT_TRUE(silent.Receive(0).empty()) << "the job ticket's model asked the device";

  auto const start = std::chrono::steady_clock::now();
  auto run = Tlmhost({"model", "settings", kDevicePrinter});
  EXPECT_LT(SecondsSince(start), 30.0);
  ExpectUnidentified(run);
  EXPECT_FALSE(silent.Receive(0).empty()) << "the printer's model asked the device nothing";
}

// A device that answers its identification and then falls silent: the listing ends within the
// deadline of the device's downloads, once for the whole population whatever the number of
// auto-configuration entries, says that the device did not answer in time, and leaves the
// printer's saved data (its key: settings, device settings, download caches) as it was.
TEST_F(ModelSettingsDevice, ADeviceThatFallsSilentAfterItsIdentificationCostsTheDeadlineOnce) {
  using tlm::testing::Binding;
  using tlm::testing::Bytes;
  using tlm::testing::OidContent;
  constexpr double kDeadlineSeconds = 3.0;
  ASSERT_EQ(Tlmhost({"reg", "add", "HKLM\\SOFTWARE\\Talmo\\utility\\device", "/v", "DownloadDeadline", "/t",
                     "REG_DWORD", "/d", "3000", "/f"})
                .exitCode,
            0);
  std::atomic<bool> silent{false};
  // Every object of the identification (a GET of several) is answered, whenever it is asked;
  // nothing else ever is.
  auto answer = [&](tlm::testing::Asked const& asked, Bytes const&) -> Bytes {
    if (!asked.ok) return {};
    std::vector<Binding> bindings;
    for (std::string const& oid : asked.oids) {
      std::string const text = "Model 5, firmware 2";
      if (oid == "1.3.6.1.2.1.1.2.0")
        bindings.push_back(Binding{OidContent(oid), 0x06, OidContent("1.3.6.1.4.1.51234.1.4.22")});
      else if (oid == "1.3.6.1.2.1.1.5.0" || oid == "1.3.6.1.2.1.1.6.0" || oid == "1.3.6.1.2.1.1.4.0" ||
               oid == "1.3.6.1.2.1.25.3.2.1.3.1")
        bindings.push_back(Binding{OidContent(oid), 0x04, Bytes(text.begin(), text.end())});
    }
    if (bindings.size() != asked.oids.size()) {
      silent = true;
      return {};
    }
    return tlm::testing::GetResponse(asked.id, bindings);
  };
  // A model whose product data has an auto-configuration mapping file.
  ASSERT_EQ(Tlmhost({"printer", "add", "Silent Printer", "--model", "Talmo Model 22", "--port", "127.0.0.1"}).exitCode, 0);
  int const port = tlm::testing::FreeUdpPort();
  tlm::testing::ScriptedDevice device(port, answer);
  SnmpAt(port);
  // The printer's saved data: its key (settings, device settings, driver data) and the download
  // caches below it.
  std::vector<std::string> const saved = {"reg", "query",
                                          "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Silent Printer", "/s"};
  auto const registryBefore = Tlmhost(saved).out;
  auto const start = std::chrono::steady_clock::now();
  auto run = Tlmhost({"model", "settings", "Silent Printer"});
  double const seconds = SecondsSince(start);
  EXPECT_LT(seconds, kDeadlineSeconds + 5.0) << "identification, one deadline and the population";
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(silent) << "the device was never asked past its identification";
  EXPECT_NE(run.err.find("did not answer in time"), std::string::npos) << run.err;
  EXPECT_TRUE(HasLineStarting(run.out, "tlmd-printer-controller-family\tAVTE_OPTION\tspecified\t")) << run.out;
  auto const registryAfter = Tlmhost(saved).out;
  EXPECT_EQ(registryAfter, registryBefore) << "the device's silence changed the printer's saved data";
}

}  // namespace
