// CSNMPMediator: one request, one answer. Datagrams left from earlier requests are drained first;
// while waiting, datagrams from any other sender than the device, for another request, or that
// cannot be read as an answer at all, are dropped, so a stray, forged or broken datagram can
// neither pass as the answer nor end the wait for it.
#include "CSNMPMediator.h"

#include <chrono>
#include <cstring>
#include <optional>

#include "tlmwin/winsock.h"

namespace {

bool SameSender(CIPAddress& a, CIPAddress& b) {
  SOCKADDR* x = a.GetSockAddr();
  SOCKADDR* y = b.GetSockAddr();
  if (!x || !y || x->sa_family != y->sa_family || a.GetPort() != b.GetPort()) return false;
  if (x->sa_family == AF_INET)
    return reinterpret_cast<SOCKADDR_IN*>(x)->sin_addr.S_un.S_addr == reinterpret_cast<SOCKADDR_IN*>(y)->sin_addr.S_un.S_addr;
  return std::memcmp(&reinterpret_cast<SOCKADDR_IN6*>(x)->sin6_addr, &reinterpret_cast<SOCKADDR_IN6*>(y)->sin6_addr,
                     sizeof(IN6_ADDR)) == 0;
}

}  // namespace

CSNMPMediator::CSNMPMediator() : m_port(161) {}

int CSNMPMediator::Initialize(CXString const& localAddress, USHORT port) {
  m_port = port;
  if (!m_buffer) m_buffer.reset(new unsigned char[kBufferSize]);
  CIPAddress local(localAddress, false);
  int result = m_socket.Initialize(local.GetIPVer() == CIPAddress::IP_V6 ? AF_INET6 : AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (localAddress.IsBlank()) return result;
  if (m_socket.Bind(local.GetAddrStr(nullptr, NI_NUMERICHOST), 0) != 0) return -1;
  DWORD on = 1;
  return m_socket.Setsockopt(SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char const*>(&on), sizeof on);
}

int CSNMPMediator::SendRequest(CXString const& deviceAddress, CSNMPUtilBase& request) {
  if (!m_buffer) return -1;
  CXString address = deviceAddress;
  if (!CIPAddress::ValidateIPFormat(address, CIPAddress::IP_NOT_DETERMINED, false)) {
    CXString resolved;
    if (!CIPAddress::ConvertDNSToIPAddress(address, resolved)) return 0;
    address = resolved;
  }
  ClearSocket();
  m_device = CIPAddress(address, false);
  m_device.SetPortW(m_port);
  SOCKADDR* to = m_device.GetSockAddr();
  if (!to) return 0;
  std::memset(m_buffer.get(), 0, kBufferSize);
  int length = request.BuildRequest(m_buffer.get(), kBufferSize);
  if (length < 1) return 0;
  int size = to->sa_family == AF_INET6 ? static_cast<int>(sizeof(SOCKADDR_IN6)) : static_cast<int>(sizeof(SOCKADDR_IN));
  return m_socket.SendTo(reinterpret_cast<char const*>(m_buffer.get()), length, 0, to, size);
}

int CSNMPMediator::GetResponse(CSNMPUtilBase& request) {
  if (!m_buffer) return -1;
  m_buffer[0] = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerWaitSeconds);
  // The device's last datagram that could not be read: when no answer follows within the time,
  // the request ends with it as it would have at once (an unreadable answer, not a time-out).
  std::optional<RecvFromInfo> unreadable;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    TIMEVAL wait{};
    if (left.count() > 0) {
      wait.tv_sec = static_cast<long>(left.count() / 1000000);
      wait.tv_usec = static_cast<long>(left.count() % 1000000);
    }
    int ready = left.count() > 0 ? m_socket.SelectForRead(wait) : 0;
    SXError error;
    if (ready < 0) {
      m_socket.GetError(error);
      return -1;
    }
    if (ready == 0) {
      if (unreadable) return request.ParseResponse(*unreadable, nullptr);
      CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_TIMEOUT);
      return 0;
    }
    RecvFromInfo datagram;
    if (m_socket.RecvFrom(datagram) < 0) {
      m_socket.GetError(error);
      return -1;
    }
    if (!SameSender(datagram.m_Address, m_device)) continue;
    // A datagram whose request id cannot be read (garbage, an answer cut short) is passed over
    // like an answer to an earlier request: the real answer may still come within the time.
    std::int32_t const expected = request.RequestId();
    std::int32_t id = ~expected;
    CSNMPWrapper::ResponseType(datagram.Data(), datagram.GetDataLength(), 0, &id, nullptr);
    if (id == ~expected) unreadable = datagram;
    if (id != expected) continue;
    return request.ParseResponse(datagram, nullptr);
  }
}

int CSNMPMediator::Execute(CXString const& deviceAddress, CSNMPUtilBase& request) {
  ClearSocket();
  int result = SendRequest(deviceAddress, request);
  if (result == -1) return result;
  return GetResponse(request);
}

int CSNMPMediator::ClearSocket() {
  int discarded = 0;
  for (;;) {
    TIMEVAL none{};
    if (m_socket.SelectForRead(none) != 1) break;
    RecvFromInfo datagram;
    if (m_socket.RecvFrom(datagram) < 0) {
      SXError error;
      m_socket.GetError(error);
      break;
    }
    ++discarded;
  }
  return discarded;
}
