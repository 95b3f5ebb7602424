// TCPMonPort: reading a standard TCP/IP port's configuration and adding a port for an address.
#include "TCPMonPort.h"

#include <cstring>

#include "TalmoUtilities.h"
#include "XcvHandle.h"

namespace {

constexpr DWORD kProtocolRaw = 1;
constexpr DWORD kProtocolLpr = 2;
constexpr DWORD kRawPortNumber = 9100;
constexpr DWORD kLprPortNumber = 515;
constexpr int kPortNameCapacity = sizeof(PORT_DATA_1::sztPortName) / sizeof(WCHAR);
constexpr int kHostAddressCapacity = sizeof(PORT_DATA_1::sztHostAddress) / sizeof(WCHAR);

void CopyText(WCHAR* target, int capacity, CXString const& text) {
  std::memset(target, 0, static_cast<size_t>(capacity) * sizeof(WCHAR));
  std::memcpy(target, static_cast<LPCWSTR>(text), static_cast<size_t>(text.GetLength()) * sizeof(WCHAR));
}

CXString TextOf(WCHAR const* text, int capacity) {
  int length = 0;
  while (length < capacity && text[length]) ++length;
  return CXString(text, length);
}

}  // namespace

TCPMonPort::TCPMonPort() : m_portType(PortTypeRaw), m_portData{} {}

TCPMonPort::~TCPMonPort() = default;

bool TCPMonPort::OpenPort(CXString const& portName) {
  XcvHandle port(TalmoUtilities::SafeFormatString(u",XcvPort %s", static_cast<LPCWSTR>(portName)));
  if (!port.IsOpen()) return false;

  CONFIG_INFO_DATA_1 request{};
  request.dwVersion = 1;
  PORT_DATA_1 data{};
  DWORD needed = 0;
  DWORD status = 1;
  if (!::XcvDataW(port.Get(), u"GetConfigInfo", reinterpret_cast<PBYTE>(&request), sizeof(request),
                  reinterpret_cast<PBYTE>(&data), sizeof(data), &needed, &status) ||
      status != 0)
    return false;

  m_portData = data;
  if (data.dwProtocol == kProtocolRaw) m_portType = PortTypeRaw;
  if (data.dwProtocol == kProtocolLpr) m_portType = PortTypeLpr;
  return true;
}

CXString TCPMonPort::GetPortName() const { return TextOf(m_portData.sztPortName, kPortNameCapacity); }

CXString TCPMonPort::GetPortAddress() const { return TextOf(m_portData.sztHostAddress, kHostAddressCapacity); }

bool TCPMonPort::AddTCPPort(CXString const& portName, CXString const& hostAddress, PortType type) {
  m_portType = type;
  // A name or address cut to fit would name another port than the one asked for, and the next
  // call would not find it again.
  if (portName.IsEmpty() || hostAddress.IsEmpty() || hostAddress.GetLength() >= kHostAddressCapacity) return false;

  CXString candidate = portName;
  for (int counter = 1;; ++counter) {
    if (candidate.GetLength() >= kPortNameCapacity) return false;
    TCPMonPort existing;
    if (!existing.OpenPort(candidate)) break;
    if (existing.GetPortAddress() == hostAddress) {
      *this = existing;
      return true;
    }
    candidate = TalmoUtilities::SafeFormatString(u"%s_%d", static_cast<LPCWSTR>(portName), counter);
  }

  m_portData.dwVersion = 1;
  m_portData.cbSize = sizeof(PORT_DATA_1);
  CopyText(m_portData.sztPortName, kPortNameCapacity, candidate);
  CopyText(m_portData.sztHostAddress, kHostAddressCapacity, hostAddress);
  m_portData.dwSNMPEnabled = 0;
  if (type == PortTypeRaw) {
    m_portData.dwProtocol = kProtocolRaw;
    m_portData.dwPortNumber = kRawPortNumber;
  } else {
    m_portData.dwProtocol = kProtocolLpr;
    m_portData.dwPortNumber = kLprPortNumber;
  }

  XcvHandle monitor(CXString(u",XcvMonitor Standard TCP/IP Port"));
  if (!monitor.IsOpen()) return false;
  DWORD needed = 0;
  DWORD status = 1;
  if (!::XcvDataW(monitor.Get(), u"AddPort", reinterpret_cast<PBYTE>(&m_portData), m_portData.cbSize, nullptr, 0,
                  &needed, &status))
    return false;
  return status == 0;
}

bool TCPMonPort::AddTCPPort(CXString const& hostAddress, PortType type) {
  CXString name = TalmoUtilities::SafeFormatString(u"Tq_%s", static_cast<LPCWSTR>(hostAddress));
  name.Replace(u'.', u'_');
  return AddTCPPort(name, hostAddress, type);
}
