// CXSocket: the thin socket wrapper beneath the SNMP mediator and the device search.
#pragma once

#include <memory>

#include "CErrorMap.h"
#include "CXString.h"
#include "RecvFromInfo.h"
#include "tlmwin/winsocktypes.h"

/// One socket and its own Winsock start. Every operation answers -1 without a socket.
class CXSocket {
 public:
  static constexpr int kReceiveBufferSize = 1472;

  CXSocket();
  ~CXSocket();
  CXSocket(CXSocket const&) = delete;
  CXSocket& operator=(CXSocket const&) = delete;

  /// Starts Winsock 2.2 once and makes the socket; 1 on success, 0 on failure.
  int Initialize(int family, int type, int protocol);
  int Connect(CXString const& address, USHORT port);
  /// Binds to the address and port, again with the address as IPv4 when the family is refused.
  int Bind(CXString const& address, USHORT port);
  int Listen(int backlog);
  int Setsockopt(int level, int option, char const* value, int length);
  int Ioctlsocket(long command, ULONG* argument);
  /// Waits until readable (writable) or the time-out passes: 1, 0 on time-out, -1 on error.
  int SelectForRead(TIMEVAL const& timeout);
  int SelectForWrite(TIMEVAL const& timeout);
  int SelectForException(TIMEVAL const&) { return 0; }
  int Select(WINSOCK_FD_SET* read, WINSOCK_FD_SET* write, WINSOCK_FD_SET* except, TIMEVAL const* timeout);
  /// Without a socket sets error 14004.
  int SendTo(char const* bytes, int length, int flags, SOCKADDR const* to, int toLength);
  /// Receives one datagram of at most 1472 bytes into `info`; its length or -1.
  int RecvFrom(RecvFromInfo& info) { return ReadFrom(info); }
  CXSocket& operator<<(char& byte);
  CXSocket& operator>>(char& byte);
  /// A dotted text of four numbers (a digit first, exactly three dots); else error 14003.
  bool VerifyIP(WCHAR const* text);
  void GetError(SXError& error);
  SOCKET Handle() const { return m_socket; }
  int LastError() const { return m_lastError; }

 private:
  int ReadFrom(RecvFromInfo& info);
  int Read(char* buffer, int size);
  int Write(char const* bytes, int length);
  /// Records the platform's socket error on the object, and for the thread when asked.
  int Failed(bool forThread);

  std::unique_ptr<unsigned char[]> m_receiveBuffer;
  SOCKET m_socket;
  int m_family;
  int m_lastError;
  bool m_winsockStarted;
};
