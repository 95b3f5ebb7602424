// CSNMPMediator: moves one SNMP version 1 request and its answer between a request object and a
// device over a UDP socket.
#pragma once

#include <memory>

#include "CSNMPUtilBase.h"
#include "CXSocket.h"

class CSNMPMediator {
 public:
  static constexpr int kBufferSize = 1734;
  static constexpr long kAnswerWaitSeconds = 2;

  /// No buffer, port 161.
  CSNMPMediator();
  ~CSNMPMediator() = default;
  CSNMPMediator(CSNMPMediator const&) = delete;
  CSNMPMediator& operator=(CSNMPMediator const&) = delete;

  /// Makes the socket for the local address's family; a non-blank address is bound (any free
  /// port) with broadcast allowed. The last step's result; -1 on failure.
  int Initialize(CXString const& localAddress, USHORT port);
  /// Sends the object's request: the bytes sent, 0 when the address does not resolve or nothing
  /// was built, -1 on failure.
  int SendRequest(CXString const& deviceAddress, CSNMPUtilBase& request);
  /// Waits at most 2 seconds for the device's answer: the object's result for it, 0 on time-out
  /// (error 14005), -1 on failure. Datagrams that cannot be read as an answer are passed over;
  /// when no answer follows, the result is that of the last of them.
  int GetResponse(CSNMPUtilBase& request);
  /// Drains the socket, sends, and reads the answer; the last result.
  int Execute(CXString const& deviceAddress, CSNMPUtilBase& request);
  CXSocket& Socket() { return m_socket; }

 private:
  int ClearSocket();

  std::unique_ptr<unsigned char[]> m_buffer;
  USHORT m_port;
  CXSocket m_socket;
  CIPAddress m_device;  ///< where the last request went; answers from elsewhere are ignored
};
