// Ports and monitors: the default ports, ports of every monitor kind, and the transceive commands
// of the standard TCP/IP and the local port monitors.
#include <algorithm>

#include "SpoolerFixture.h"

using namespace spoolertest;

namespace {

HANDLE OpenXcv(const std::u16string& name, ACCESS_MASK access = SERVER_ACCESS_ADMINISTER) { return Open(name, access); }

PORT_DATA_1 TcpPort(const std::u16string& name, const std::u16string& host) {
  PORT_DATA_1 data{};
  std::copy(name.begin(), name.end(), data.sztPortName);
  std::copy(host.begin(), host.end(), data.sztHostAddress);
  data.dwVersion = 1;
  data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  data.cbSize = sizeof data;
  data.dwPortNumber = 9100;
  return data;
}

std::u16string XcvText(HANDLE xcv, const char16_t* command, DWORD& status) {
  WCHAR text[261] = {};
  DWORD needed = 0;
  EXPECT_TRUE(XcvDataW(xcv, command, nullptr, 0, reinterpret_cast<BYTE*>(text), sizeof text, &needed, &status));
  return text;
}

}  // namespace

TEST_F(SpoolerTest, PortsOfEveryMonitorAreListed) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\WSD Port\\Ports\\WSD-1234", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\USB Monitor\\Ports\\USB001", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  RegCloseKey(key);
  HANDLE monitor = OpenXcv(u",XcvMonitor Standard TCP/IP Port");
  ASSERT_NE(monitor, nullptr);
  PORT_DATA_1 data = TcpPort(u"IP_10.0.0.5", u"10.0.0.5");
  DWORD needed = 0, status = 99;
  ASSERT_TRUE(XcvDataW(monitor, u"AddPort", reinterpret_cast<BYTE*>(&data), sizeof data, nullptr, 0, &needed, &status));
  ASSERT_EQ(status, 0u);
  ClosePrinter(monitor);

  DWORD returned = 0;
  auto buffer = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) {
    return EnumPortsW(nullptr, 2, b, n, need, &returned) != FALSE;
  });
  std::vector<std::pair<std::u16string, std::u16string>> ports;
  for (DWORD i = 0; i < returned; ++i) {
    auto& p = reinterpret_cast<PORT_INFO_2W*>(buffer.data())[i];
    ports.emplace_back(p.pPortName, p.pMonitorName);
  }
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"COM1:", u"Local Port"},       {u"FILE:", u"Local Port"},  {u"LPT1:", u"Local Port"},
      {u"nul:", u"Local Port"},        {u"PORTPROMPT:", u"Local Port"},
      {u"IP_10.0.0.5", u"Standard TCP/IP Port"}, {u"USB001", u"USB Monitor"}, {u"WSD-1234", u"WSD Port"}};
  EXPECT_EQ(ports, expected);
  auto level1 = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) {
    return EnumPortsW(nullptr, 1, b, n, need, &returned) != FALSE;
  });
  EXPECT_EQ(std::u16string(reinterpret_cast<PORT_INFO_1W*>(level1.data())[0].pName), u"COM1:");

  auto monitors = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) {
    return EnumMonitorsW(nullptr, 1, b, n, need, &returned) != FALSE;
  });
  EXPECT_EQ(returned, 4u);
}

TEST_F(SpoolerTest, TcpMonitorAddsReadsAndDeletesPorts) {
  HANDLE monitor = OpenXcv(u",XcvMonitor Standard TCP/IP Port");
  ASSERT_NE(monitor, nullptr);
  PORT_DATA_1 data = TcpPort(u"Tq_printer", u"printer.example.test");
  std::u16string community = u"s3cret";
  std::copy(community.begin(), community.end(), data.sztSNMPCommunity);
  DWORD needed = 0, status = 99;
  ASSERT_TRUE(XcvDataW(monitor, u"AddPort", reinterpret_cast<BYTE*>(&data), sizeof data, nullptr, 0, &needed, &status));
  ASSERT_EQ(status, 0u);
  ASSERT_TRUE(XcvDataW(monitor, u"AddPort", reinterpret_cast<BYTE*>(&data), sizeof data, nullptr, 0, &needed, &status));
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  PORT_DATA_1 hostile = TcpPort(u"Evil", u"a;rm -rf /");
  ASSERT_TRUE(
      XcvDataW(monitor, u"AddPort", reinterpret_cast<BYTE*>(&hostile), sizeof hostile, nullptr, 0, &needed, &status));
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(XcvDataW(monitor, u"MonitorUI", nullptr, 0, nullptr, 0, &needed, &status));
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_INVALID_FUNCTION));

  // The port's key holds the monitor's values; the community is not kept in the clear.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\Tq_printer",
                          0, KEY_READ, &key),
            0);
  DWORD type = 0, size = 0, number = 0;
  size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"PortNumber", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size), 0);
  EXPECT_EQ(number, 9100u);
  std::vector<BYTE> blob(512);
  size = 512;
  ASSERT_EQ(RegQueryValueExW(key, u"SNMP Community", nullptr, &type, blob.data(), &size), 0);
  EXPECT_EQ(type, REG_BINARY);
  blob.resize(size);
  std::vector<BYTE> clear(reinterpret_cast<const BYTE*>(community.data()),
                          reinterpret_cast<const BYTE*>(community.data()) + community.size() * 2);
  EXPECT_EQ(std::search(blob.begin(), blob.end(), clear.begin(), clear.end()), blob.end());
  RegCloseKey(key);

  HANDLE port = Open(u",XcvPort Tq_printer", 0);  // reading needs no administration
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(XcvText(port, u"HostName", status), u"printer.example.test");
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(XcvText(port, u"IPAddress", status), u"");
  EXPECT_EQ(XcvText(port, u"SNMPCommunity", status), u"s3cret");
  CONFIG_INFO_DATA_1 request{};
  request.dwVersion = 1;
  PORT_DATA_1 config{};
  ASSERT_TRUE(XcvDataW(port, u"GetConfigInfo", reinterpret_cast<BYTE*>(&request), sizeof request,
                       reinterpret_cast<BYTE*>(&config), 100, &needed, &status));
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 964u);
  ASSERT_TRUE(XcvDataW(port, u"GetConfigInfo", reinterpret_cast<BYTE*>(&request), sizeof request,
                       reinterpret_cast<BYTE*>(&config), sizeof config, &needed, &status));
  ASSERT_EQ(status, 0u);
  EXPECT_EQ(std::u16string(config.sztHostAddress), u"printer.example.test");
  EXPECT_EQ(config.dwProtocol, static_cast<DWORD>(PROTOCOL_RAWTCP_TYPE));
  EXPECT_EQ(config.dwPortNumber, 9100u);
  EXPECT_EQ(std::u16string(config.sztSNMPCommunity), u"s3cret");
  ClosePrinter(port);

  DELETE_PORT_DATA_1 remove{};
  std::u16string name = u"Tq_printer";
  std::copy(name.begin(), name.end(), remove.psztPortName);
  remove.dwVersion = 1;
  ASSERT_TRUE(XcvDataW(monitor, u"DeletePort", reinterpret_cast<BYTE*>(&remove), sizeof remove, nullptr, 0, &needed,
                       &status));
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(Open(u",XcvPort Tq_printer", 0), nullptr);
  ClosePrinter(monitor);
}

TEST_F(SpoolerTest, LocalMonitorAddsFilePortsAndGuardsPortsInUse) {
  HANDLE monitor = OpenXcv(u",XcvMonitor Local Port");
  ASSERT_NE(monitor, nullptr);
  const char16_t file[] = u"C:\\out\\print.prn";
  DWORD needed = 0, status = 99, exists = 7;
  ASSERT_TRUE(XcvDataW(monitor, u"PortExists", reinterpret_cast<BYTE*>(const_cast<char16_t*>(file)), sizeof file,
                       reinterpret_cast<BYTE*>(&exists), 4, &needed, &status));
  EXPECT_EQ(exists, 0u);
  ASSERT_TRUE(XcvDataW(monitor, u"AddPort", reinterpret_cast<BYTE*>(const_cast<char16_t*>(file)), sizeof file, nullptr,
                       0, &needed, &status));
  EXPECT_EQ(status, 0u);
  ASSERT_TRUE(XcvDataW(monitor, u"PortExists", reinterpret_cast<BYTE*>(const_cast<char16_t*>(file)), sizeof file,
                       reinterpret_cast<BYTE*>(&exists), 4, &needed, &status));
  EXPECT_EQ(exists, 1u);
  const char16_t lpt[] = u"LPT1:";
  ASSERT_TRUE(XcvDataW(monitor, u"DeletePort", reinterpret_cast<BYTE*>(const_cast<char16_t*>(lpt)), sizeof lpt, nullptr,
                       0, &needed, &status));
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_BUSY));  // the fixture's printer prints there
  ClosePrinter(monitor);

  HANDLE reader = Open(u",XcvMonitor Local Port", 0);
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(XcvDataW(reader, u"AddPort", reinterpret_cast<BYTE*>(const_cast<char16_t*>(lpt)), sizeof lpt, nullptr, 0,
                       &needed, &status));
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(reader);
  EXPECT_EQ(Open(u",XcvMonitor No Such Monitor", 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_FALSE(XcvDataW(printer_, u"HostName", nullptr, 0, nullptr, 0, &needed, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}
