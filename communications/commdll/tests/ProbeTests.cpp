// The printing-device probe against Debian's snmpd (override objects reached through the host
// profile's port map in place of 161), and the wanted-model filter over every discovery type.
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelsToDiscover.h"
#include "PrintingDevice.h"
#include "SnmpdPeer.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::testing::Snmpd;

std::string Text(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<WCHAR const*>(text)); }

// A colour printer with a duplex path, PCL and PCL XL interpreters and a processor row whose
// private object holds the subnet mask.
constexpr char kFullDevice[] =
    "rocommunity tlmsecret\n"
    "sysobjectid 1.3.6.1.4.1.51234.1.2.31\n"
    "sysname dev-one\nsyslocation Room 5\nsyscontact admin\n"
    "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Model 5, firmware 2; extra\"\n"
    "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id 1.3.6.1.2.1.25.3.1.5\n"
    "override 1.3.6.1.2.1.25.3.2.1.2.2 object_id 1.3.6.1.2.1.25.3.1.3\n"
    "override 1.3.6.1.4.1.51234.8.64.4.2.1.7.2.22440000 octet_str \"255.255.254.0\"\n"
    "override 1.3.6.1.2.1.43.15.1.1.2.1.1 integer 3\n"
    "override 1.3.6.1.2.1.43.15.1.1.2.1.2 integer 47\n"
    "override 1.3.6.1.2.1.43.13.4.1.9.1.1 integer 1\n"
    "override 1.3.6.1.2.1.43.13.4.1.9.1.2 integer 4\n"
    "override 1.3.6.1.2.1.43.12.1.1.4.1.1 octet_str \"black\"\n"
    "override 1.3.6.1.2.1.43.12.1.1.4.1.2 octet_str \"cyan\"\n";

// A monochrome PCL-only simplex device without a device description; its description is cut at
// a semicolon that comes before any comma.
constexpr char kPartialDevice[] =
    "rocommunity public\n"
    "sysobjectid 1.3.6.1.4.1.51234.1.7\n"
    "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id 1.3.6.1.2.1.25.3.1.5\n"
    "override 1.3.6.1.2.1.25.3.2.1.2.3 object_id 1.3.6.1.2.1.25.3.1.3\n"
    "override 1.3.6.1.4.1.51234.8.64.4.2.1.7.3.22440000 octet_str \"255.0.0.0\"\n"
    "override 1.3.6.1.2.1.43.15.1.1.2.1.1 integer 3\n"
    "override 1.3.6.1.2.1.43.13.4.1.9.1.1 integer 1\n"
    "override 1.3.6.1.2.1.43.12.1.1.4.1.1 octet_str \"black\"\n";

class ProbeSnmpd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
    int const port = tlm::testing::StartOnFreeUdpPort(0, [&](int port, std::string const& n) {
      tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port));
      full_ = std::make_unique<Snmpd>(root_.Path() / ("full" + n), "127.0.0.1", port, kFullDevice);
      partial_ = std::make_unique<Snmpd>(root_.Path() / ("partial" + n), "127.0.0.2", port, kPartialDevice);
      return full_->WaitReady("-v1 -c tlmsecret") && partial_->WaitReady("-v1 -c public");
    });
    ASSERT_NE(port, 0) << "snmpd did not start in five attempts";
  }
  tlm::testing::TempRoot root_;
  std::unique_ptr<Snmpd> full_, partial_;
};

TEST_F(ProbeSnmpd, IdentificationReadsTheSystemGroupAndCutsTheModel) {
  PrintingDevice device;
  ASSERT_TRUE(device.GetIdentification(u"127.0.0.1", false, true, false, u"tlmsecret"));
  EXPECT_EQ(Text(device.m_IPAddress), "127.0.0.1");
  EXPECT_EQ(Text(device.m_Model), "Model 5");
  EXPECT_EQ(Text(device.m_SystemName), "dev-one");
  EXPECT_EQ(Text(device.m_Location), "Room 5");
  EXPECT_EQ(Text(device.m_Contact), "admin");
  EXPECT_EQ(Text(device.m_SysObjectId), "1.3.6.1.4.1.51234.1.2.31");
  // The first processor row (index 2, before the host's own processors) holds the mask.
  EXPECT_EQ(Text(device.m_SubnetMask), "255.255.254.0");

  PrintingDevice unasked;
  ASSERT_TRUE(unasked.GetIdentification(u"127.0.0.1", false, false, true, u"tlmsecret"));
  EXPECT_TRUE(unasked.m_SubnetMask.IsEmpty());
}

TEST_F(ProbeSnmpd, ADeviceWithoutDescriptionKeepsWhatItAnswered) {
  PrintingDevice device;
  // The default community ("public") reaches the second device; its four-object GET fails.
  EXPECT_FALSE(device.GetIdentification(u"127.0.0.2", false, true, true, CXString()));
  EXPECT_EQ(Text(device.m_SysObjectId), "1.3.6.1.4.1.51234.1.7");
  EXPECT_EQ(Text(device.m_SubnetMask), "255.0.0.0");
  EXPECT_TRUE(device.m_Model.IsEmpty());
  // The wrong community gets nothing at all.
  PrintingDevice wrong;
  EXPECT_FALSE(wrong.GetIdentification(u"127.0.0.1", false, true, false, u"public"));
  EXPECT_TRUE(wrong.m_SysObjectId.IsEmpty());
}

TEST_F(ProbeSnmpd, CapabilitiesFollowThePrinterMib) {
  struct Case {
    char16_t const* address;
    char16_t const* community;
    bool printer, duplex, colour, ps, pcl, pclxl;
  };
  const Case cases[] = {
      // long-edge path absent, short-edge (4) present; PCL 3 and PCL XL 47; "cyan" in lower case
      {u"127.0.0.1", u"tlmsecret", true, true, true, false, true, true},
      // only PCL (3), which also serves PCL XL; simplex; black only
      {u"127.0.0.2", u"", true, false, false, false, true, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(Text(c.address));
    PrintingDevice device;
    device.m_IPAddress = c.address;
    EXPECT_EQ(device.IsPrinter(c.community), c.printer);
    EXPECT_EQ(device.CanDuplex(c.community), c.duplex);
    EXPECT_EQ(device.m_ColorSupport, PrintingDevice::COLOR_UNDETERMINED);
    EXPECT_EQ(device.SupportsColorPrinting(c.community), c.colour);
    EXPECT_EQ(device.m_ColorSupport, c.colour ? PrintingDevice::COLOR_SUPPORTED : PrintingDevice::COLOR_MONOCHROME);
    EXPECT_EQ(device.SupportsPDL(PrintingDevice::PDL_POSTSCRIPT, c.community), c.ps);
    EXPECT_EQ(device.SupportsPDL(PrintingDevice::PDL_PCL, c.community), c.pcl);
    EXPECT_EQ(device.SupportsPDL(PrintingDevice::PDL_PCLXL, c.community), c.pclxl);
    // Not a language of the table: never supported, whatever the device has.
    EXPECT_FALSE(device.SupportsPDL(static_cast<PrintingDevice::PDLs>(3), c.community));
  }
}

TEST(Probe, NoAddressMeansNoIdentification) {
  tlm::testing::TempRoot root;
  PrintingDevice device;
  EXPECT_FALSE(device.GetIdentification(false, false, true, CXString()));
  EXPECT_TRUE(device.m_SysObjectId.IsEmpty());
}

PrintingDevice Device(PrintingDevice::DiscoveryTypes type, char16_t const* model, char16_t const* oid,
                      char16_t const* vid = u"", char16_t const* pid = u"") {
  PrintingDevice d;
  d.m_DiscoveryType = type;
  d.m_Model = model;
  d.m_SysObjectId = oid;
  d.m_VendorId = vid;
  d.m_ProductId = pid;
  d.m_IPAddress = model;  // a label to tell the kept devices apart
  return d;
}

TEST(ModelFilter, KeepsDevicesMatchingAWantedModelByDiscoveryType) {
  using P = PrintingDevice;
  ModelsToDiscover models;
  _ModelToDiscover wanted{u"Talmo Model 31", u"tag-31", u"0A5F", u"00C1", u"1.3.6.1.4.1.51234.1.2.31"};
  models.AddModelIfUnique(wanted);
  models.AddModelIfUnique(wanted);
  ASSERT_EQ(models.Models().size(), 1u);

  struct Case {
    PrintingDevice device;
    bool kept;
  };
  std::vector<Case> cases = {
      {Device(P::DISCOVERY_NETWORK, u"Model 31", u""), true},                    // maker's name left out
      {Device(P::DISCOVERY_SNMP_BROADCAST, u"x1", u"1.3.6.1.4.1.51234.1.2.31.5"), true},  // object id prefix
      {Device(P::DISCOVERY_NETWORK_SWEEP, u"Model 32", u"1.3.6.1.4.1.51234.1.2.3"), false},
      {Device(P::DISCOVERY_WALKUP, u"Other", u"1.3.6.1.4.1.9.1"), false},
      {Device(P::DISCOVERY_USB, u"", u"", u"0a5f", u"00c1"), true},   // ids without case; empty model
      {Device(P::DISCOVERY_USB, u"Model 31", u"", u"0A5F", u"00C2"), false},
      {Device(P::DISCOVERY_USB, u"Model 99", u"", u"0A5F", u"00C1"), false},  // name not contained
      {Device(static_cast<P::DiscoveryTypes>(5), u"Model 31", u"1.3.6.1.4.1.51234.1.2.31"), false},
  };
  std::vector<PrintingDevice> devices;
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    cases[i].device.m_IPAddress.Format(u"%d", static_cast<int>(i));
    devices.push_back(cases[i].device);
    if (cases[i].kept) expected.push_back(std::to_string(i));
  }
  models.ValidateDiscoveredPrintingDevices(devices);
  std::vector<std::string> kept;
  for (auto const& d : devices) kept.push_back(Text(d.m_IPAddress));
  EXPECT_EQ(kept, expected);
  // The USB device that matched takes the model's texts into its empty fields.
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(Text(devices[2].m_Model), "Talmo Model 31");
  EXPECT_EQ(Text(devices[2].m_ModelTag), "tag-31");
  EXPECT_EQ(Text(devices[2].m_SysObjectId), "1.3.6.1.4.1.51234.1.2.31");

  // Without wanted models every device stays.
  std::vector<PrintingDevice> all = {Device(P::DISCOVERY_WALKUP, u"Other", u"1.2")};
  ModelsToDiscover none;
  none.ValidateDiscoveredPrintingDevices(all);
  EXPECT_EQ(all.size(), 1u);
}

}  // namespace
