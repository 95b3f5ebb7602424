// Tests of the printer's port address: every kind of port monitor, the monitors' registry keys,
// the transceive answers, URL-style port names and the user's device settings.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesValue.h"
#include "DeviceSettingsManager.h"
#include "Printer.h"
#include "SpoolerFixture.h"

namespace {

using namespace spoolertest;

constexpr char16_t kMonitors[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\";

void SetString(std::u16string const& path, LPCWSTR name, std::u16string const& value) {
  ASSERT_EQ(::SHSetValueW(HKEY_LOCAL_MACHINE, path.c_str(), name, REG_SZ, value.c_str(),
                          static_cast<DWORD>((value.size() + 1) * 2)),
            ERROR_SUCCESS);
}

// A port of `monitor` as the spooler lists it.
void AddMonitorPort(std::u16string const& monitor, std::u16string const& port) {
  HKEY key = nullptr;
  std::u16string path = std::u16string(kMonitors) + monitor + u"\\Ports\\" + port;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
}

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

class PortAddressTest : public SpoolerFixture {
 protected:
  // Adds a printer on `port` and answers GetCurrentPrinterIPOrHost with `settings`.
  bool AddressOf(std::u16string const& port, std::u16string& host, AttributeBytesIndexedList const* settings = nullptr) {
    std::u16string name = u"Printer " + std::u16string(1, static_cast<char16_t>(u'A' + m_count++));
    EXPECT_TRUE(AddPrinter(name, port, kDriver));
    Handle handle(name);
    Printer printer(handle.get());
    CXString answer(u"unset");
    bool found = printer.GetCurrentPrinterIPOrHost(handle.get(), answer, settings);
    host = Text(answer);
    return found;
  }
  int m_count = 0;
};

TEST_F(PortAddressTest, StandardTcpIpPortsAnswerTheirAddressOrHostName) {
  struct Case {
    std::u16string port, address, expected;
  } const cases[] = {
      {u"IP_10.0.0.9", u"10.0.0.9", u"10.0.0.9"},
      {u"named", u"printer.example", u"printer.example"},  // empty "IPAddress", "HostName" set
      {u"v6", u"[fe80::1]", u"fe80::1"},                   // brackets dropped
  };
  for (auto const& c : cases) {
    ASSERT_TRUE(AddStandardPort(c.port, c.address, PROTOCOL_RAWTCP_TYPE));
    std::u16string host;
    EXPECT_TRUE(AddressOf(c.port, host)) << std::string(c.port.begin(), c.port.end());
    EXPECT_EQ(host, c.expected);
  }
}

TEST_F(PortAddressTest, OtherMonitorKeysAreReadInTheirOrder) {
  AddMonitorPort(u"LPR Port", u"lpr1");
  SetString(std::u16string(kMonitors) + u"LPR Port\\Ports\\lpr1", u"Server Name", u"lpd.example");
  AddMonitorPort(u"Talmo TCP/IP Port", u"tlm1");
  SetString(std::u16string(kMonitors) + u"Talmo TCP/IP Port\\Port Names\\tlm1", u"DeviceIP", u"10.3.3.3");
  std::u16string host;
  EXPECT_TRUE(AddressOf(u"lpr1", host));
  EXPECT_EQ(host, u"lpd.example");
  EXPECT_TRUE(AddressOf(u"tlm1", host));
  EXPECT_EQ(host, u"10.3.3.3");

  // A port that no key describes has no address, and the port monitor is still reported.
  AddMonitorPort(u"LPR Port", u"lpr2");
  EXPECT_FALSE(AddressOf(u"lpr2", host));
  ASSERT_TRUE(AddPrinter(u"Monitor", u"lpr2", kDriver));
  Handle handle(u"Monitor");
  Printer printer(handle.get());
  CXString found, monitor;
  EXPECT_FALSE(printer.GetPrinterIPOrHostFromPort(handle.get(), found, monitor));
  EXPECT_EQ(Text(monitor), u"LPR Port");
}

TEST_F(PortAddressTest, SendaraPortsAnswerTheirAddressValue) {
  AddMonitorPort(u"Talmo Sendara Port", u"SND1:");
  SetString(u"Software\\Talmo\\SendaraPort\\Ports\\SND1:", u"Address", u"sendara.example");
  AddMonitorPort(u"Talmo Sendara Port", u"SND2:");
  SetString(u"Software\\Talmo\\SendaraPort\\Ports\\SND2:", u"Address", u"  ");
  std::u16string host;
  EXPECT_TRUE(AddressOf(u"SND1:", host));
  EXPECT_EQ(host, u"sendara.example");
  EXPECT_FALSE(AddressOf(u"SND2:", host));
}

TEST_F(PortAddressTest, IPrintPortsAnswerTheNovellValuesOrFallBackToTheMonitorKeys) {
  struct Case {
    std::u16string addressAndPort, v6, fallback, expected;
    bool found;
  } const cases[] = {
      {u"10.0.0.7:161", u"", u"", u"10.0.0.7", true},
      {u"10.0.0.7", u"", u"10.1.1.1", u"10.1.1.1", true},  // no colon: the registry decides
      {u"10.0.0.7", u"", u"", u"", false},
      {u"", u"fe80::7", u"", u"fe80::7", true},
      {u":161", u"", u"", u"", false},
  };
  int index = 0;
  for (auto const& c : cases) {
    std::u16string port = u"IPRINT" + std::u16string(1, static_cast<char16_t>(u'0' + index++));
    AddMonitorPort(u"iPrint Server Port", port);
    if (!c.fallback.empty())
      SetString(std::u16string(kMonitors) + u"Standard TCP/IP Port\\Ports\\" + port, u"IPAddress", c.fallback);
    std::u16string name = u"iPrint " + port;
    ASSERT_TRUE(AddPrinter(name, port, kDriver));
    Handle admin(name, PRINTER_ALL_ACCESS);
    Printer writer(admin.get());
    if (!c.addressAndPort.empty()) {
      ASSERT_TRUE(writer.SetPrinterDataString(u"NovellSNMPAddressAndPort", CXString(c.addressAndPort.c_str())));
    }
    if (!c.v6.empty()) {
      ASSERT_TRUE(writer.SetPrinterDataString(u"NovellSNMPAddressV6", CXString(c.v6.c_str())));
    }
    CXString host;
    EXPECT_EQ(writer.GetCurrentPrinterIPOrHost(admin.get(), host, nullptr), c.found)
        << std::string(c.addressAndPort.begin(), c.addressAndPort.end());
    EXPECT_EQ(Text(host), c.expected);
  }
}

TEST_F(PortAddressTest, InternetPortNamesAreParsedAsUrls) {
  struct Case {
    std::u16string port, expected;
    bool found;
  } const cases[] = {
      {u"http://10.0.0.5/ipp/print", u"10.0.0.5", true},
      {u"https://10.0.0.5:443/ipp/print", u"10.0.0.5", true},
      {u"ipp://Printer.Local:631/ipp/print", u"printer.local", true},
      {u"ipps://user@[fe80::2]:631/ipp/print", u"fe80::2", true},
      {u"http://[fe80::3]/ipp", u"fe80::3", true},
      {u"http://ippserver.example/ipp/print", u"ippserver.example", true},  // "ipp" inside the host
      {u"http://server/ipp/queue.printer", u"", false},  // no registry fallback either
      {u"http://:631/ipp/print", u"", false},
      {u"http://[fe80::4/ipp", u"", false},
  };
  for (auto const& c : cases) {
    AddMonitorPort(u"Internet Port", c.port);
    // A key the fallback would find must not be used for these ports.
    SetString(std::u16string(kMonitors) + u"Standard TCP/IP Port\\Ports\\" + c.port, u"IPAddress", u"10.9.9.9");
    std::u16string host;
    EXPECT_EQ(AddressOf(c.port, host), c.found) << std::string(c.port.begin(), c.port.end());
    if (c.found) {
      EXPECT_EQ(host, c.expected);
    }
  }
}

TEST_F(PortAddressTest, BracketedIpv6LiteralsLoseTheirBracketsFromEveryKind) {
  struct Case {
    std::u16string monitor, port, key, value, expected;
  } const cases[] = {
      {u"Talmo Sendara Port", u"SND6:", u"Software\\Talmo\\SendaraPort\\Ports\\SND6:", u"Address", u"fe80::6"},
      {u"LPR Port", u"lpr6", std::u16string(kMonitors) + u"LPR Port\\Ports\\lpr6", u"HostName", u"fe80::7"},
      {u"Talmo TCP/IP Port", u"tlm6", std::u16string(kMonitors) + u"Talmo TCP/IP Port\\Port Names\\tlm6", u"IPAddress",
       u"2001:db8::8"},
      {u"WSD Port", u"WSD-0006", std::u16string(kMonitors) + u"WSD Port\\Ports\\WSD-0006", u"IPAddress", u"fe80::9"},
      {u"Internet Port", u"http://[2001:db8::a]:631/ipp/print", u"", u"", u"2001:db8::a"},
  };
  for (auto const& c : cases) {
    AddMonitorPort(c.monitor, c.port);
    if (!c.key.empty()) SetString(c.key, c.value.c_str(), u"[" + c.expected + u"]");
    std::u16string host;
    EXPECT_TRUE(AddressOf(c.port, host)) << std::string(c.port.begin(), c.port.end());
    EXPECT_EQ(host, c.expected);
  }
  // An iPrint port's IPv6 value.
  AddMonitorPort(u"iPrint Server Port", u"IPRINT6");
  ASSERT_TRUE(AddPrinter(u"iPrint v6", u"IPRINT6", kDriver));
  Handle admin(u"iPrint v6", PRINTER_ALL_ACCESS);
  Printer writer(admin.get());
  ASSERT_TRUE(writer.SetPrinterDataString(u"NovellSNMPAddressV6", CXString(u"[fe80::b]")));
  CXString host;
  EXPECT_TRUE(writer.GetCurrentPrinterIPOrHost(admin.get(), host, nullptr));
  EXPECT_EQ(Text(host), u"fe80::b");
}

TEST_F(PortAddressTest, WsdPortsAskTheMonitorThroughItsTransceiveHandle) {
  AddMonitorPort(u"WSD Port", u"WSD-0001");
  SetString(std::u16string(kMonitors) + u"WSD Port\\Ports\\WSD-0001", u"IPAddress", u"10.4.4.4");
  AddMonitorPort(u"WSD Port", u"WSD-0002");
  SetString(std::u16string(kMonitors) + u"WSD Port\\Ports\\WSD-0002", u"HostName", u"wsd.example");
  SetString(std::u16string(kMonitors) + u"WSD Port\\Ports\\WSD-0002", u"IPAddress", u"10.5.5.5");
  std::u16string host;
  EXPECT_TRUE(AddressOf(u"WSD-0001", host));
  EXPECT_EQ(host, u"10.4.4.4");
  EXPECT_TRUE(AddressOf(u"WSD-0002", host));
  EXPECT_EQ(host, u"wsd.example");
}

// A device on the loopback that answers WS-Discovery Resolve requests for its endpoint address.
class WsdDevice {
 public:
  explicit WsdDevice(std::string endpoint) : m_endpoint(std::move(endpoint)) {
    m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~WsdDevice() {
    m_stop = true;
    m_thread.join();
    ::close(m_socket);
  }
  WsdDevice(WsdDevice const&) = delete;
  WsdDevice& operator=(WsdDevice const&) = delete;
  int Port() const { return m_port; }

 private:
  void Serve() {
    std::vector<char> buffer(65536);
    while (!m_stop) {
      pollfd ready{m_socket, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      sockaddr_in from{};
      socklen_t length = sizeof from;
      ssize_t n = ::recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n <= 0) continue;
      std::string request(buffer.data(), static_cast<std::size_t>(n));
      std::size_t begin = request.find("<wsa:MessageID>"), end = request.find("</wsa:MessageID>");
      if (begin == std::string::npos || end == std::string::npos || request.find("<wsd:Resolve>") == std::string::npos)
        continue;
      begin += 15;
      std::string answer =
          "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
          "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
          "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><s:Header><a:RelatesTo>" +
          request.substr(begin, end - begin) +
          "</a:RelatesTo></s:Header><s:Body><d:ResolveMatches><d:ResolveMatch><a:EndpointReference><a:Address>" +
          m_endpoint + "</a:Address></a:EndpointReference><d:Types>wsdp:Device</d:Types><d:XAddrs>"
          "http://127.0.0.1:5357/device</d:XAddrs></d:ResolveMatch></d:ResolveMatches></s:Body></s:Envelope>";
      ::sendto(m_socket, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  }

  std::string m_endpoint;
  int m_socket = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST_F(PortAddressTest, WsdPortWithoutAnAddressIsResolvedThroughItsDeviceId) {
  WsdDevice device("urn:uuid:5c1d2e3f-0000-4000-a000-00000000beef");
  tlm::platform::HostProfile::Set("discovery", "target", "127.0.0.1:" + std::to_string(device.Port()));
  tlm::platform::HostProfile::Set("discovery", "timeout_ms", "300");
  AddMonitorPort(u"WSD Port", u"WSD-0007");
  SetString(std::u16string(kMonitors) + u"WSD Port\\Ports\\WSD-0007", u"DeviceID",
            u"urn:uuid:5c1d2e3f-0000-4000-a000-00000000beef");
  std::u16string host;
  EXPECT_TRUE(AddressOf(u"WSD-0007", host));
  EXPECT_EQ(host, u"127.0.0.1");  // the address the device answered from

  // A device id that no device answers for gives no address.
  AddMonitorPort(u"WSD Port", u"WSD-0008");
  SetString(std::u16string(kMonitors) + u"WSD Port\\Ports\\WSD-0008", u"DeviceID", u"urn:uuid:nobody");
  EXPECT_FALSE(AddressOf(u"WSD-0008", host));
}

AttributeBytesIndexedList Settings(LONG option, std::u16string const& entered) {
  AttributeBytesIndexedList list;
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(256), AttributeBytesOptionValue(AttributeBytesValueId(option))));
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(257), AttributeBytesStringValue(CXString(entered.c_str()))));
  return list;
}

TEST_F(PortAddressTest, BidiSettingsDecideBeforeThePort) {
  ASSERT_TRUE(AddStandardPort(u"IP_10.6.6.6", u"10.6.6.6", PROTOCOL_RAWTCP_TYPE));
  struct Case {
    LONG option;
    std::u16string entered, expected;
    bool found;
  } const cases[] = {
      {7751, u"10.7.7.7", u"", false},         // off: no address even though the port has one
      {7752, u"", u"", true},                  // manual and empty: true with an empty host
      {7752, u"10.7.7.7", u"10.7.7.7", true},  // manual
      {7753, u"10.7.7.7", u"10.6.6.6", true},  // auto: the port's
  };
  for (auto const& c : cases) {
    AttributeBytesIndexedList list = Settings(c.option, c.entered);
    std::u16string host;
    EXPECT_EQ(AddressOf(u"IP_10.6.6.6", host, &list), c.found) << c.option;
    if (c.found) {
      EXPECT_EQ(host, c.expected) << c.option;
    }
  }
}

TEST_F(PortAddressTest, EnteredAddressServesAnInternetPortWithoutOne) {
  AddMonitorPort(u"Internet Port", u"http://server/printers/queue");
  AttributeBytesIndexedList list = Settings(7753, u"10.8.8.8");
  std::u16string host;
  EXPECT_TRUE(AddressOf(u"http://server/printers/queue", host, &list));
  EXPECT_EQ(host, u"10.8.8.8");
  // A port of another kind does not take the entered address.
  AddMonitorPort(u"LPR Port", u"lpr9");
  EXPECT_FALSE(AddressOf(u"lpr9", host, &list));
}

TEST_F(PortAddressTest, StoredDeviceSettingsAreReadWhenNoneAreGiven) {
  ASSERT_TRUE(AddStandardPort(u"IP_10.6.6.6", u"10.6.6.6", PROTOCOL_RAWTCP_TYPE));
  ASSERT_TRUE(AddPrinter(u"Stored", u"IP_10.6.6.6", kDriver));
  Handle admin(u"Stored", PRINTER_ALL_ACCESS);
  Printer printer(admin.get());
  {
    DeviceSettingsManager manager(printer);
    AttributeBytesIndexedList& list = manager.GetAttributeBytesIndexedListRef();
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(256), AttributeBytesOptionValue(AttributeBytesValueId(7752))));
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(257), AttributeBytesStringValue(u"manual.example")));
    ASSERT_TRUE(manager.SaveUpdatedAttributeBytesIndexedList());
  }
  CXString host;
  EXPECT_TRUE(printer.GetCurrentPrinterIPOrHost(host, nullptr));
  EXPECT_EQ(Text(host), u"manual.example");
}

}  // namespace
