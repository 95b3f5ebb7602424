// CXSocket: a socket over the platform's Winsock, recording failures as the object's last error
// and, where callers read it, as the thread's error code.
#include "CXSocket.h"

#include <cstring>

#include "tlmwin/winsock.h"

CXSocket::CXSocket() : m_socket(0), m_family(AF_INET), m_lastError(0), m_winsockStarted(false) {}

CXSocket::~CXSocket() {
  if (m_socket) closesocket(m_socket);
  if (m_winsockStarted) WSACleanup();
}

int CXSocket::Failed(bool forThread) {
  m_lastError = WSAGetLastError();
  if (forThread) CErrorMap::GetInstance()->SetErrorCode(static_cast<DWORD>(m_lastError));
  return -1;
}

int CXSocket::Initialize(int family, int type, int protocol) {
  if (!m_winsockStarted) {
    WSADATA data;
    m_winsockStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  if (m_socket) {
    closesocket(m_socket);
    m_socket = 0;
  }
  m_family = family;
  SOCKET s = socket(family, type, protocol);
  if (s == INVALID_SOCKET) {
    Failed(true);
    return 0;
  }
  m_socket = s;
  return 1;
}

int CXSocket::Connect(CXString const& address, USHORT port) {
  if (!m_socket || address.IsBlank()) return -1;
  CIPAddress target(address, false);
  target.SetPortW(port);
  SOCKADDR* sa = target.GetSockAddr();
  if (!sa) return -1;
  int rc = connect(m_socket, sa, target.GetSizeOfSockAddr());
  if (rc != 0) Failed(false);
  return rc;
}

int CXSocket::Bind(CXString const& address, USHORT port) {
  if (!m_socket) return -1;
  CIPAddress local(address, false);
  SOCKADDR* sa = local.GetSockAddr();
  if (sa) {
    local.SetPortW(port);
    if (bind(m_socket, sa, local.GetSizeOfSockAddr()) == 0) return 0;
  }
  int first = sa ? WSAGetLastError() : WSAEINVAL;
  m_lastError = first;
  if (first != WSAEAFNOSUPPORT) return -1;
  CIPAddress v4(address, true);
  SOCKADDR* sa4 = v4.GetSockAddr();
  if (sa4) {
    v4.SetPortW(port);
    if (bind(m_socket, sa4, v4.GetSizeOfSockAddr()) == 0) return 0;
  }
  CErrorMap::GetInstance()->SetErrorCode(static_cast<DWORD>(first));
  return -1;
}

int CXSocket::Listen(int backlog) {
  if (!m_socket) return -1;
  int rc = listen(m_socket, backlog);
  if (rc != 0) Failed(false);
  return rc;
}

int CXSocket::Setsockopt(int level, int option, char const* value, int length) {
  if (!m_socket) return -1;
  int rc = setsockopt(m_socket, level, option, value, length);
  if (rc != 0) Failed(true);
  return rc;
}

int CXSocket::Ioctlsocket(long command, ULONG* argument) {
  if (!m_socket) return -1;
  int rc = ioctlsocket(m_socket, command, argument);
  if (rc != 0) Failed(true);
  return rc;
}

int CXSocket::SelectForRead(TIMEVAL const& timeout) {
  if (!m_socket) return -1;
  WINSOCK_FD_SET set{};
  set.fd_count = 1;
  set.fd_array[0] = m_socket;
  int rc = select(0, &set, nullptr, nullptr, &timeout);
  if (rc < 0) return Failed(true);
  return rc > 0 ? 1 : 0;
}

int CXSocket::SelectForWrite(TIMEVAL const& timeout) {
  if (!m_socket) return -1;
  WINSOCK_FD_SET set{};
  set.fd_count = 1;
  set.fd_array[0] = m_socket;
  int rc = select(0, nullptr, &set, nullptr, &timeout);
  if (rc < 0) return Failed(true);
  return rc > 0 ? 1 : 0;
}

int CXSocket::Select(WINSOCK_FD_SET* read, WINSOCK_FD_SET* write, WINSOCK_FD_SET* except, TIMEVAL const* timeout) {
  if (!m_socket) return -1;
  return select(0, read, write, except, timeout);
}

int CXSocket::SendTo(char const* bytes, int length, int flags, SOCKADDR const* to, int toLength) {
  if (!m_socket) {
    CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_NO_SOCKET);
    return -1;
  }
  int sent = sendto(m_socket, bytes, length, flags, to, toLength);
  return sent < 0 ? Failed(true) : sent;
}

int CXSocket::ReadFrom(RecvFromInfo& info) {
  if (!m_socket) return -1;
  if (!m_receiveBuffer) m_receiveBuffer.reset(new unsigned char[kReceiveBufferSize]);
  std::memset(m_receiveBuffer.get(), 0, kReceiveBufferSize);
  SOCKADDR_IN6 from{};
  int fromLength = sizeof from;
  int got = recvfrom(m_socket, reinterpret_cast<char*>(m_receiveBuffer.get()), kReceiveBufferSize, 0,
                     reinterpret_cast<SOCKADDR*>(&from), &fromLength);
  if (got < 0) return Failed(true);
  CIPAddress sender;
  sender.SetSockAddr(reinterpret_cast<SOCKADDR*>(&from), true);
  info.m_Address = sender;
  info.SetData(m_receiveBuffer.get(), got);
  return got;
}

int CXSocket::Read(char* buffer, int size) {
  if (!m_socket) return -1;
  int total = 0;
  while (total < size) {
    WINSOCK_FD_SET set{};
    set.fd_count = 1;
    set.fd_array[0] = m_socket;
    if (select(0, &set, nullptr, nullptr, nullptr) < 0) return Failed(true);
    int got = recv(m_socket, buffer + total, size - total, 0);
    if (got <= 0) break;
    total += got;
  }
  return total;
}

int CXSocket::Write(char const* bytes, int length) {
  if (!m_socket) return -1;
  int total = 0;
  while (total < length) {
    int sent = send(m_socket, bytes + total, length - total, 0);
    if (sent <= 0) return Failed(true);
    total += sent;
  }
  return total;
}

CXSocket& CXSocket::operator<<(char& byte) {
  Write(&byte, 1);
  return *this;
}

CXSocket& CXSocket::operator>>(char& byte) {
  Read(&byte, 1);
  return *this;
}

bool CXSocket::VerifyIP(WCHAR const* text) {
  int dots = 0;
  if (text && text[0] >= u'0' && text[0] <= u'9')
    for (WCHAR const* c = text; *c; ++c) dots += *c == u'.';
  if (text && text[0] >= u'0' && text[0] <= u'9' && dots == 3) return true;
  CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_NOT_IPV4);
  return false;
}

void CXSocket::GetError(SXError& error) { CErrorMap::GetInstance()->GetErrorObj(error); }
