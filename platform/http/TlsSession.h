// TlsSession: the client side of one TLS connection over a non-blocking socket the caller owns,
// with the standard certificate checks (chain to a trusted CA, the host's name or address).
#pragma once

#include <cstddef>
#include <string>

struct ssl_st;

namespace tlm::platform::http {

class TlsSession {
 public:
  /// What a step of the session did: bytes moved (the count is returned beside it), waiting for
  /// the socket to become readable or writable, the peer's orderly end, or a failure.
  enum class Status { Done, WantRead, WantWrite, Closed, Failed };

  /// Prepares a session to `host` (a name or an address) over the connected socket `fd`;
  /// `caFile` names the trusted CAs, or the system's are used when it is empty. False when
  /// the session cannot be made.
  bool Begin(int fd, const std::string& host, const std::string& caFile);
  ~TlsSession();
  TlsSession() = default;
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  /// One step of the handshake: Done once the session is up and its certificate was accepted.
  Status Handshake();
  Status Read(void* into, std::size_t size, std::size_t& got);
  Status Write(const void* from, std::size_t size, std::size_t& sent);

  /// The certificate check's result (an X.509 verification code, 0 when it passed or was not
  /// reached).
  long VerifyResult() const;

 private:
  Status Result(int code);

  ssl_st* ssl_ = nullptr;
};

}  // namespace tlm::platform::http
