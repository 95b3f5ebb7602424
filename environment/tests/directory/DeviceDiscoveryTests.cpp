// Tests of the device-address lookup (host parts of service addresses; the lookup through Function
// Discovery against responders on the loopback) and of the default colour profile.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../../platform/discovery/tests/LoopbackResponder.h"
#include "../../../platform/discovery/tests/WsddResponder.h"
#include "../SpoolerFixture.h"
#include "CWSDFunctionDiscovery.h"
#include "OperatingSystem.h"
#include "TempRoot.h"
#include "WindowsColorSystem.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/com.h"
#include "tlmwin/unicode.h"

namespace {

CXString Upper(const std::string& text) {
  CXString out(tlm::platform::Utf8ToUtf16(text).c_str());
  out.MakeUpper();
  return out;
}

TEST(DeviceDiscoveryTest, HostOfServiceAddress) {
  const struct {
    const char16_t* xaddr;
    const char16_t* host;
  } cases[] = {
      {u"http://192.168.1.5:5357/abc", u"192.168.1.5"},
      {u"http://[fe80::1%4]:80/x", u"fe80::1%4"},
      {u"http://printer.example/x", u"printer.example"},
      {u"http://printer.example", u""},  // ends after the host
      {u"\\\\server\\share", u"server"},
      {u"no-scheme", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::u16string(CWSDFunctionDiscovery::GetHostFromXAddr(CXString(c.xaddr))), c.host);
}

// The lookup end to end: CoCreateInstance makes the Function Discovery object, whose query asks
// a responder on the loopback. wsdd answers with its own address as IP address and service host;
// the test's own responder gives a service address on another host, so its IP address must win.
TEST(DeviceDiscoveryTest, FindsTheAddressThroughAResponderOnTheLoopback) {
  tlm::testing::TempRoot root;
  tlm::platform::HostProfile::Set("discovery", "timeout_ms", "200");
  struct Case {
    std::string responder;
    CXString deviceId;  // as the port reports it: upper case
  };
  std::vector<Case> cases;
  std::unique_ptr<tlm::testing::WsddResponder> wsdd;
  if (tlm::testing::WsddResponder::Available()) {
    wsdd = std::make_unique<tlm::testing::WsddResponder>();
    cases.push_back({"wsdd", Upper(wsdd->Endpoint())});
  }
  tlm::testing::LoopbackResponder own("urn:uuid:5d1f6a2e-0c1b-4a8e-9f00-00aa00bb00cc", true,
                                      "http://[fe80::2]:5357/printer");
  cases.push_back({"own", CXString(u"URN:UUID:5D1F6A2E-0C1B-4A8E-9F00-00AA00BB00CC")});

  for (const auto& c : cases) {
    if (c.responder == "wsdd") {
      tlm::platform::HostProfile::Set("discovery", "target", "239.255.255.250:3702");
      tlm::platform::HostProfile::Set("discovery", "interface", "127.0.0.1");
    } else {
      tlm::platform::HostProfile::Set("discovery", "target", own.Target());
    }
    CWSDFunctionDiscovery discovery;
    CXString address;
    EXPECT_TRUE(discovery.GetIPOrHostName(c.deviceId, address)) << c.responder;
    EXPECT_EQ(std::u16string(address), u"127.0.0.1") << c.responder;
    // A device id that no responder knows: not found, and the object is used again.
    CXString none;
    EXPECT_FALSE(discovery.GetIPOrHostName(CXString(u"URN:UUID:00000000-0000-4000-A000-0000000000FF"), none))
        << c.responder;
    EXPECT_TRUE(none.IsBlank());
  }
  EXPECT_EQ(own.Resolves(), 2);  // one Resolve each, and a Probe only for the unknown id
  EXPECT_EQ(own.Probes(), 1);

  // No responder at all (a port nobody serves): false after the bounded wait, on the heap as well.
  tlm::platform::HostProfile::Set("discovery", "target", "127.0.0.1:9");
  auto* onHeap = new CWSDFunctionDiscovery();
  CXString address;
  EXPECT_FALSE(onHeap->GetIPOrHostName(CXString(u"URN:UUID:5D1F6A2E-0C1B-4A8E-9F00-00AA00BB00CC"), address));
  EXPECT_EQ(onHeap->Release(), 0u);
}

TEST(ColorProfileTest, DefaultProfileAndFolderFromTheHost) {
  tlm::testing::TempRoot root;
  std::ofstream(root.Path() / "color" / "Office.icc") << "icc";
  tlm::platform::HostProfile::Set("color", "profile.office", "Office.icc");
  WindowsColorSystem wcs(CXString(u"Office"));
  ASSERT_TRUE(wcs.IsWcsSupported());
  EXPECT_EQ(std::u16string(wcs.GetDefaultColorProfile(CPT_ICC, CPST_PERCEPTUAL, 0)), u"Office.icc");
  EXPECT_TRUE(wcs.WcsGetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE_SYSTEM_WIDE, u"Other", CPT_ICC,
                                            CPST_PERCEPTUAL, 0).IsEmpty());
  OperatingSystem os;
  EXPECT_EQ(std::u16string(os.GetColorDirectoryPath()), u"C:\\Windows\\System32\\spool\\drivers\\color");
  tlm::platform::HostProfile::Set("system", "major_version", "5");
  WindowsColorSystem old(CXString(u"Office"));
  EXPECT_FALSE(old.IsWcsSupported());
  EXPECT_TRUE(old.GetDefaultColorProfile(CPT_ICC, CPST_PERCEPTUAL, 0).IsEmpty());
}

// Made from a printer handle, the object asks for that printer's profile.
class ColorPrinterTest : public spoolertest::SpoolerFixture {};

TEST_F(ColorPrinterTest, ProfileOfTheOpenPrinter) {
  std::ofstream(m_root.Path() / "color" / "Device.icc") << "icc";
  tlm::platform::HostProfile::Set("color", "profile.talmo test printer", "Device.icc");
  spoolertest::Handle printer(spoolertest::kPrinter);
  ASSERT_NE(printer.get(), nullptr);
  WindowsColorSystem wcs(printer.get());
  EXPECT_EQ(std::u16string(wcs.GetDefaultColorProfile(CPT_ICC, CPST_PERCEPTUAL, 0)), u"Device.icc");
  WindowsColorSystem none(static_cast<HANDLE>(nullptr));  // no printer: no device name, no profile of its own
  EXPECT_TRUE(none.GetDefaultColorProfile(CPT_ICC, CPST_PERCEPTUAL, 0).IsEmpty());
}

}  // namespace
