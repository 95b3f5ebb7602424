// What the device interface's constructor settles: the device state, the kind of status object
// and which download objects it initialised with which termination mode, by bidi flag, port,
// option bits, product and VONT support, against an snmpd of the test on loopback. Every other
// port the download objects use points at a closed loopback port.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <string>
#include <unistd.h>

#include "../NetworkNamespace.h"
#include "DeviceModel.h"
#include "LoopbackDevice.h"
#include "TextResourceLoader.h"
#include "tlmwin/SystemRoot.h"

namespace {

using namespace devicemodel;
using tlm::platform::HostProfile;

constexpr char const* kIdentity = LoopbackDevice::kIdentity;

/// The helpers' termination modes by name; -1 for a helper not initialised.
using Modes = std::map<std::string, int>;

Modes HelperModes(DeviceInterface const& device) {
  Modes modes;
  for (DeviceInterface::HelperReport const& helper : device.GetHelpers())
    modes[helper.name] = helper.helper->IsInitialized() ? helper.helper->GetTerminationMode() : -1;
  return modes;
}

/// Only the capabilities file and the auto-configuration, from their caches and files.
Modes const kFallback{{"DevCapInterface", 2}, {"AutoConfig", 2}, {"ThreadedWsd", -1}, {"K47CustomType", -1},
                      {"K47ColorPin", -1},    {"JobStatus", -1}, {"VelmoorVCDs", -1}};

struct Case {
  char const* name;
  DeviceInterface::_BidiFlag bidi;
  char const* port;  // "agent": the snmpd of the test; "silent": a loopback port where nothing listens
  std::uint64_t flags;
  std::string productId;  // the model's product unique id
  bool vont;
  char const* identity;  // the system object id the agent reports
  DeviceInterface::DeviceState state;
  DeviceInterface::StatusKind status;
  Modes modes;
};

class DeviceConstruction : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LoopbackDevice::Available()) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
    TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  }
  /// An agent reporting `identity` as its system object id; the SNMP port maps to it, the web,
  /// WSD and secure ports to a closed one.
  void StartAgent(std::string const& identity) {
    snmpd.reset();
    snmpd = std::make_unique<LoopbackDevice>(root.Path() / ("snmpd" + std::to_string(++agents)), identity);
    ASSERT_TRUE(snmpd->Ready());
  }

  tlm::testing::TempRoot root;
  int agents = 0;
  std::unique_ptr<LoopbackDevice> snmpd;
};

}  // namespace

TEST_F(DeviceConstruction, StateStatusObjectAndHelpersByBidiPortFlagsAndProduct) {
  auto const B0 = DeviceInterface::BIDI_NONE, B1 = DeviceInterface::BIDI_FULL, B2 = DeviceInterface::BIDI_REDUCED;
  auto const Identified = DeviceInterface::DEVICE_STATE_IDENTIFIED;
  auto const NotIdentified = DeviceInterface::DEVICE_STATE_NOT_IDENTIFIED;
  auto const NotDetermined = DeviceInterface::DEVICE_STATE_NOT_DETERMINED;
  auto const None = DeviceInterface::STATUS_NONE, Snmp = DeviceInterface::STATUS_SNMP,
             Vont = DeviceInterface::STATUS_VONT;
  Modes const full{{"DevCapInterface", 4}, {"AutoConfig", 4},  {"ThreadedWsd", 3},      {"K47CustomType", 3},
                   {"K47ColorPin", 5},     {"JobStatus", 5},   {"DeviceStatusSNMP", 5}, {"VelmoorVCDs", -1}};
  Modes fullNoJobs = full;
  fullNoJobs["JobStatus"] = -1;
  Modes fullVont = full;
  fullVont.erase("DeviceStatusSNMP");
  fullVont["DeviceStatusVONT"] = 5;
  Modes fullNoStatus = full;
  fullNoStatus.erase("DeviceStatusSNMP");
  Modes const reduced{{"DevCapInterface", 4}, {"AutoConfig", 2}, {"ThreadedWsd", 1},       {"K47CustomType", 2},
                      {"K47ColorPin", 2},     {"JobStatus", -1}, {"DeviceStatusSNMP", -1}, {"VelmoorVCDs", -1}};
  char const* const other = "1.3.6.1.4.1.99999.7";
  Case const cases[] = {
      {"no bidi with a port: no network", B0, "agent", 1, "QFIX", false, kIdentity, NotDetermined, None, kFallback},
      {"no port", B1, "", 1, "QFIX", false, kIdentity, NotDetermined, None, kFallback},
      {"nothing answers", B1, "silent", 1, "QFIX", false, kIdentity, NotDetermined, None, kFallback},
      {"full bidi, jobs tracked", B1, "agent", 1, "QFIX", false, kIdentity, Identified, Snmp, full},
      {"full bidi, jobs not tracked", B1, "agent", 0, "QFIX", false, kIdentity, Identified, Snmp, fullNoJobs},
      {"reduced bidi: no status, no jobs", B2, "agent", 1, "QFIX", false, kIdentity, Identified, Snmp, reduced},
      {"VONT device", B1, "agent", 1, "QFIX", true, kIdentity, Identified, Vont, fullVont},
      {"QKAZ: no status object", B1, "agent", 1, "QKAZ", false, kIdentity, Identified, None, fullNoStatus},
      {"unknown device", B1, "agent", 1, "QFIX", false, other, NotIdentified, None, kFallback},
  };
  std::string agentIdentity;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::string const model = std::string("Model: Fixture Model, ") + kIdentity +
                              "\nCONTROLLERFAMILY: Y\nFAMPATH: " + c.productId + "\n";
    FixturePrinter printer(c.vont ? model + "VONT_SUPPORT: 1.0\n" : model, u"pclxl");
    ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    ASSERT_TRUE(product.IsValidated());
    std::string port = c.port;
    if (port == "agent" || port == "silent") {
      if (agentIdentity != c.identity) {
        snmpd.reset();
        StartAgent(c.identity);
        agentIdentity = c.identity;
      }
      if (port == "silent") {
        HostProfile::Set("network", "ports", "161:" + std::to_string(tlm::testing::FreeUdpPort()));
        agentIdentity.clear();
      }
      port = "127.0.0.1";
    }
    DeviceInterface device(printer.Name().c_str(), tlm::platform::Utf8ToUtf16(port).c_str(), printer.Handle(), c.bidi,
                           c.flags, &product, nullptr, CXString(u"tlmsecret"), CXString(u"private"));
    EXPECT_EQ(c.state, device.GetDeviceState());
    EXPECT_EQ(c.state == Identified, device.IsValid());
    EXPECT_EQ(c.status, device.GetStatusKind());
    EXPECT_EQ(c.modes, HelperModes(device));
    // The model name is the device's description whenever a device answered.
    EXPECT_EQ(c.state != NotDetermined ? "Fixture Model" : "",
              tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(device.GetModelName())));
    if (c.state != Identified) {
      EXPECT_FALSE(device.DoesPrinterTrackJobs());
      EXPECT_EQ(-1, device.DeleteActivePrintJob(7));
      EXPECT_FALSE(device.FindCompletedVelmoorJob(JobStatus::_CompletedJob{}));
    }
    // The status object and the job-status object are the further data sources.
    std::vector<DataSource*> sources;
    device.ProvideAdditionalDataSourceObjects(sources);
    EXPECT_EQ(c.status == None ? 1u : 2u, sources.size());
  }
}

TEST_F(DeviceConstruction, TheRefreshIntervalStartsAt3000AndReachesTheStatusObject) {
  StartAgent(kIdentity);
  FixturePrinter printer(std::string("Model: Fixture Model, ") + kIdentity + "\nCONTROLLERFAMILY: Y\n", u"pclxl");
  ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  DeviceInterface device(printer.Name().c_str(), u"127.0.0.1", printer.Handle(), DeviceInterface::BIDI_REDUCED, 0,
                         &product, nullptr, CXString(u"tlmsecret"), CXString(u"private"));
  ASSERT_EQ(DeviceInterface::STATUS_SNMP, device.GetStatusKind());
  EXPECT_EQ(3000, device.SetRefreshInterval(5000, 9000));
  EXPECT_EQ(5000, device.SetRefreshInterval(4000, 9000));
  EXPECT_EQ(u"127.0.0.1", std::u16string(static_cast<LPCWSTR>(device.GetPort())));
  EXPECT_EQ(printer.Name(), std::u16string(static_cast<LPCWSTR>(device.GetName())));
  // A second thread reads the accessors while this one changes the interval.
  std::thread reader([&] {
    for (int i = 0; i < 200; ++i) {
      EXPECT_TRUE(device.IsValid());
      EXPECT_FALSE(device.GetName().IsEmpty());
      EXPECT_FALSE(device.GetPort().IsEmpty());
    }
  });
  for (int i = 0; i < 200; ++i) device.SetRefreshInterval(4000 + i, 9000);
  reader.join();
  EXPECT_EQ(4199, device.SetRefreshInterval(3000, 9000));
  // The product data now names the device by its identity.
  EXPECT_EQ("Fixture Model", tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(product.GetModelName())));
}

// A device address that never answers (inside a network namespace): the constructor ends by the
// detection's time limits and falls back to the caches and files.
TEST(DeviceConstructionNamespace, ANeverAnsweringAddressFallsBack) {
  if (tlm::testing::InNetworkNamespaceChild()) GTEST_SKIP() << "runs only in its own process";
  int const code = tlm::testing::RunInNetworkNamespace("DeviceConstructionNamespaceChild.*");
  if (code == tlm::testing::kNetworkNamespaceSkipped)
    GTEST_SKIP() << "no network namespace with a veth pair can be made here (unshare or ip refused)";
  EXPECT_EQ(code, 0) << "the construction inside the namespace failed (its output is above)";
}

TEST(DeviceConstructionNamespaceChild, NeverAnsweringAddress) {
  if (!tlm::testing::InNetworkNamespaceChild()) GTEST_SKIP() << "runs inside the namespace of DeviceConstructionNamespace";
  tlm::testing::TempRoot root;
  FixturePrinter printer(std::string("Model: Fixture Model, ") + kIdentity + "\nCONTROLLERFAMILY: Y\n", u"pclxl");
  ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  auto start = std::chrono::steady_clock::now();
  DeviceInterface device(printer.Name().c_str(), tlm::testing::kNeverAnsweringAddress, printer.Handle(),
                         DeviceInterface::BIDI_FULL, 1, &product, nullptr, CXString(u"tlmsecret"), CXString());
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(DeviceInterface::DEVICE_STATE_NOT_DETERMINED, device.GetDeviceState());
  EXPECT_EQ(DeviceInterface::STATUS_NONE, device.GetStatusKind());
  EXPECT_EQ(kFallback, HelperModes(device));
  EXPECT_LT(took, std::chrono::seconds(30)) << "the construction ends by the detection's time limits";
}

// The colour modes start with integration: mode 3 with full bidi, 2 with reduced; an unidentified
// device only shows their strings.
TEST_F(DeviceConstruction, TheColourModesStartWithIntegration) {
  StartAgent(kIdentity);
  struct Case {
    DeviceInterface::_BidiFlag bidi;
    char const* identity;
    int mode;
  } const cases[] = {{DeviceInterface::BIDI_FULL, kIdentity, 3},
                     {DeviceInterface::BIDI_REDUCED, kIdentity, 2},
                     {DeviceInterface::BIDI_NONE, kIdentity, -1}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.bidi);
    FixturePrinter printer(std::string("Model: Fixture Model, ") + kIdentity + "\nCONTROLLERFAMILY: Y\n", u"pclxl");
    ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    DeviceInterface device(printer.Name().c_str(), u"127.0.0.1", printer.Handle(), c.bidi, 0, &product, nullptr,
                           CXString(u"tlmsecret"), CXString());
    EXPECT_EQ(-1, HelperModes(device)["VelmoorVCDs"]);
    ManagerFixture model;
    RecordingIntegrator integrator(*model.manager);
    device.IntegrateSourceData(integrator);
    EXPECT_EQ(c.mode, HelperModes(device)["VelmoorVCDs"]);
  }
}
