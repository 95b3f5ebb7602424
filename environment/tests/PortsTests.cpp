// Tests of TCPMonPort and LocalPort against the port monitors of the spooler layer in a fresh
// root: reading and adding standard TCP/IP ports (raw and LPR), the names they get, local ports,
// and the refusal for users who do not administer the print server.
#include <string>

#include <gtest/gtest.h>

#include "LocalPort.h"
#include "SpoolerFixture.h"
#include "SpoolerShim.h"
#include "TCPMonPort.h"

namespace {

using namespace spoolertest;

// The tests mostly add a port through one object and read it back through another, so they check
// what the monitor stored and not what the adding object remembers. Text turns returned names and
// addresses into strings that gtest can compare. Where the number of monitor calls matters, a
// spoolershim::Scope is opened just before the step, so its count leaves out the setup.
class PortsTest : public SpoolerFixture {};

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

TEST_F(PortsTest, TcpPortsAreReusedForTheirAddressOrNumberedForAnother) {
  TCPMonPort first;
  ASSERT_TRUE(first.AddTCPPort(CXString(u"P"), CXString(u"10.0.0.6"), TCPMonPort::PortTypeRaw));
  EXPECT_EQ(u"P", Text(first.GetPortName()));

  TCPMonPort second;
  ASSERT_TRUE(second.AddTCPPort(CXString(u"P"), CXString(u"10.0.0.5"), TCPMonPort::PortTypeRaw));
  TCPMonPort read;
  ASSERT_TRUE(read.OpenPort(CXString(u"P_1")));
  EXPECT_EQ(u"10.0.0.5", Text(read.GetPortAddress()));
  EXPECT_EQ(TCPMonPort::PortTypeRaw, read.GetPortType());
  EXPECT_EQ(static_cast<DWORD>(PROTOCOL_RAWTCP_TYPE), read.GetPortData().dwProtocol);
  EXPECT_EQ(9100u, read.GetPortData().dwPortNumber);
  EXPECT_EQ(0u, read.GetPortData().dwSNMPEnabled);

  // Opened only now, so that the two adds above are not counted. The third request reads P, whose
  // address differs, then P_1, whose address matches, and stops there.
  spoolershim::Scope shim;
  TCPMonPort again;
  ASSERT_TRUE(again.AddTCPPort(CXString(u"P"), CXString(u"10.0.0.5"), TCPMonPort::PortTypeRaw));
  EXPECT_EQ(u"P_1", Text(again.GetPortName())) << "the existing port of the address is used";
  EXPECT_EQ(2, shim->xcvDataCalls) << "two configuration reads, no add";

  // With no name given, the port is named after its address: "Tq_" and the address with its dots
  // turned into underscores.
  TCPMonPort byAddress;
  ASSERT_TRUE(byAddress.AddTCPPort(CXString(u"192.168.1.20"), TCPMonPort::PortTypeRaw));
  EXPECT_EQ(u"Tq_192_168_1_20", Text(byAddress.GetPortName()));
  EXPECT_TRUE(TCPMonPort().OpenPort(CXString(u"Tq_192_168_1_20")));
}

TEST_F(PortsTest, PortKindsOfEveryMonitor) {
  ASSERT_TRUE(AddStandardPort(u"LprPort", u"10.1.1.1", PROTOCOL_LPR_TYPE));
  TCPMonPort lpr;
  ASSERT_TRUE(lpr.OpenPort(CXString(u"LprPort")));
  EXPECT_EQ(TCPMonPort::PortTypeLpr, lpr.GetPortType());
  EXPECT_EQ(u"LprPort", Text(lpr.GetPortName()));
  EXPECT_EQ(u"10.1.1.1", Text(lpr.GetPortAddress()));

  TCPMonPort addedLpr;
  ASSERT_TRUE(addedLpr.AddTCPPort(CXString(u"NewLpr"), CXString(u"10.1.1.2"), TCPMonPort::PortTypeLpr));
  TCPMonPort readLpr;
  ASSERT_TRUE(readLpr.OpenPort(CXString(u"NewLpr")));
  EXPECT_EQ(TCPMonPort::PortTypeLpr, readLpr.GetPortType());

  EXPECT_FALSE(TCPMonPort().OpenPort(CXString(u"NoSuchPort")));
  LocalPort local;
  EXPECT_TRUE(local.OpenPort(CXString(u"FILE:")));
  // This must fail before the add below, or the later successful open would not show that the add
  // created the port.
  EXPECT_FALSE(local.OpenPort(CXString(u"C:\\out\\none.prn")));
  ASSERT_TRUE(local.AddLocalPort(CXString(u"C:\\out\\talmo.prn")));
  EXPECT_TRUE(local.OpenPort(CXString(u"C:\\out\\talmo.prn")));

  spoolershim::Scope shim;
  EXPECT_TRUE(local.AddLocalPort(CXString(u"C:\\out\\talmo.prn")));
  EXPECT_EQ(0, shim->xcvDataCalls) << "an existing port needs no monitor call";
}

TEST_F(PortsTest, NamesAndAddressesThatDoNotFitAreRefused) {
  TCPMonPort port;
  EXPECT_FALSE(port.AddTCPPort(CXString(std::u16string(64, u'N').c_str()), CXString(u"10.0.0.7"),
                               TCPMonPort::PortTypeRaw));
  // The name is short here, so the refusal can only come from the 49-character address.
  EXPECT_FALSE(port.AddTCPPort(CXString(u"Q"), CXString(std::u16string(49, u'a').c_str()), TCPMonPort::PortTypeRaw));
  EXPECT_TRUE(port.AddTCPPort(CXString(std::u16string(63, u'N').c_str()), CXString(u"10.0.0.7"),
                              TCPMonPort::PortTypeRaw));
  // The numbered candidate would not fit: refused rather than cut onto the existing name.
  EXPECT_FALSE(TCPMonPort().AddTCPPort(CXString(std::u16string(63, u'N').c_str()), CXString(u"10.0.0.8"),
                                       TCPMonPort::PortTypeRaw));
}

TEST_F(PortsTest, StandardUsersGetFalseEvenForExistingPorts) {
  // The port has to be added before the user changes, so that it exists when the standard user
  // asks for it with the right name and address.
  ASSERT_TRUE(TCPMonPort().AddTCPPort(CXString(u"Shared"), CXString(u"10.0.0.9"), TCPMonPort::PortTypeRaw));
  ActingUser user(kStandardUser);
  EXPECT_FALSE(TCPMonPort().OpenPort(CXString(u"Shared")));
  EXPECT_FALSE(TCPMonPort().AddTCPPort(CXString(u"Shared"), CXString(u"10.0.0.9"), TCPMonPort::PortTypeRaw));
  EXPECT_FALSE(LocalPort().OpenPort(CXString(u"FILE:")));
  EXPECT_FALSE(LocalPort().AddLocalPort(CXString(u"C:\\out\\denied.prn")));
}

}  // namespace
