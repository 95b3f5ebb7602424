// HttpExchange: one HTTP/1.1 request and its answer on the wire, over a socket of its own (TLS for
// https, a tunnel through a proxy where one is named), following redirects; non-blocking, moved on
// by its owner whenever its socket is ready.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "http/TlsSession.h"
#include "tlmwin/types.h"

namespace tlm::platform::http {

/// An http or https URL taken apart.
struct UrlParts {
  bool secure = false;
  std::string host;  // without brackets
  unsigned port = 0;  // the scheme's own when the URL names none
  std::string target = "/";  // the path and query, without the fragment
};

/// The scheme of `url` in lower case ("http"), empty when it names none.
std::string UrlScheme(const std::string& url);

/// Takes `url` apart; false when it is not an http or https URL this client can ask (another
/// scheme, credentials in it, a malformed host or port).
bool ParseHttpUrl(const std::string& url, UrlParts& parts);

/// What to ask, and how.
struct ExchangeRequest {
  bool secure = false;
  std::string host;  // a name or an address (an IPv6 address without brackets)
  unsigned port = 0;  // the port connected to
  std::string target = "/";  // the path and query, starting with '/'
  std::string verb = "GET";
  std::string agent;  // the User-Agent header; none when empty
  bool refresh = false;  // asks caches for a fresh answer
  // Basic credentials, sent to the host and port they were given for only.
  bool credentials = false;
  std::string user, password;
  // A WinHTTP proxy list ("host:port", or "http=host:port;https=host:port") and its bypass list;
  // no proxy when the list is empty.
  std::string proxies, bypass;
  std::string caFile;  // the trusted CAs for https; the system's when empty
  int maxRedirects = 10;  // 0: redirects are answers like any other
  bool downgrade = true;  // whether a redirect may lead from https to http
  DWORD connectMs = 0, sendMs = 0;  // bounds of connecting and of sending the request; 0: none
};

/// The head of the final answer.
struct ExchangeHead {
  long status = 0;
  std::string statusText;
  std::string raw;  // the status line and header lines as they came, each ending in CRLF, then CRLF
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  /// The first value of header `name` (lower case), or null.
  const std::string* Find(const char* name) const;
};

class HttpExchange {
 public:
  using Clock = std::chrono::steady_clock;

  explicit HttpExchange(ExchangeRequest request);
  ~HttpExchange();
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  /// Moves the exchange on as far as its socket allows without waiting, up to the final answer's
  /// head (the body is read by ReadBody). Ends it with ERROR_WINHTTP_TIMEOUT once connecting or
  /// sending outlasts its bound.
  void Advance();

  /// The descriptor to wait on and the poll events to wait for; -1 when there is none (ended, or
  /// the head is in and the body waits for ReadBody).
  int Fd() const { return waitFd_; }
  short Events() const { return waitEvents_; }

  /// Whether the request went out whole on a connection (the first time; redirects send again).
  bool Sent() const { return sent_; }
  /// Whether the final answer's head is in.
  bool HeadDone() const { return headDone_; }
  const ExchangeHead& Head() const { return head_; }

  /// Reads body bytes into `into`, as many as are at hand up to `size`: the count, 0 when none is
  /// at hand now (Fd() then says what to wait for) or the exchange ended.
  std::size_t ReadBody(char* into, std::size_t size);

  /// Whether the exchange ended: the body read to its end, or a failure (Error()).
  bool Ended() const { return phase_ == Phase::Done || phase_ == Phase::Failed; }
  /// 0, or the WinHTTP error that ended the exchange.
  DWORD Error() const { return error_; }
  /// The certificate check's X.509 result when a TLS handshake failed.
  long VerifyResult() const { return verifyResult_; }
  /// When bytes last moved to or from the peer.
  Clock::time_point LastProgress() const { return lastProgress_; }

 private:
  enum class Phase { Resolve, Connect, Tunnel, TunnelHead, Handshake, Send, Head, Body, Done, Failed };
  enum class Framing { None, Length, Chunked, Close };
  enum class Chunk { Size, Data, End, Trailer };
  enum class Io { Done, Wait, Closed, Failed };
  struct Hop;
  struct Resolution;

  void StartHop();
  void Fail(DWORD error);
  void CloseConnection();
  void Resolve();
  void Connect();
  bool StartConnect();
  /// Writes what is left of the bytes going out: true once all went (false while the socket is
  /// full, or when the exchange failed).
  bool WriteOut();
  void Tunnel();
  void Handshake();
  void EnterSend();
  void Send();
  void ReadHead(bool tunnel);
  bool TakeHead(std::size_t end);
  bool FrameBody(const ExchangeHead& head);
  void Redirect(const std::string& location);
  std::string RequestHead() const;
  std::size_t ReadBodyOnce(char* into, std::size_t size);
  std::size_t ReadSpan(char* into, std::size_t size, std::uint64_t& remaining, bool toClose);
  bool ChunkLine(std::string& line);
  /// A TLS step's status as the exchange's own, with the wait it asks for.
  Io FromTls(TlsSession::Status status);
  Io ReadSome(void* into, std::size_t size, std::size_t& got);
  Io WriteSome(const void* from, std::size_t size, std::size_t& sent);
  Io Fill();
  void Wait(short events) { waitFd_ = fd_, waitEvents_ = events; }

  ExchangeRequest request_;
  std::unique_ptr<Hop> hop_;
  std::shared_ptr<Resolution> resolution_;
  std::vector<std::vector<unsigned char>> addresses_;
  std::size_t nextAddress_ = 0;
  int fd_ = -1;
  std::unique_ptr<TlsSession> tls_;
  Phase phase_ = Phase::Resolve;
  int waitFd_ = -1;
  short waitEvents_ = 0;
  bool sent_ = false, headDone_ = false;
  DWORD error_ = 0;
  long verifyResult_ = 0;
  int redirects_ = 0;
  Clock::time_point deadline_ = Clock::time_point::max();
  Clock::time_point lastProgress_ = Clock::now();
  // Bytes going out, and bytes come in that are not yet taken (the head, chunk framing).
  std::string out_;
  std::size_t outPos_ = 0;
  std::string in_;
  std::size_t inPos_ = 0;
  // Bytes after inPos_ already searched for the end of the head.
  std::size_t headScanned_ = 0;
  ExchangeHead head_;
  Framing framing_ = Framing::None;
  Chunk chunk_ = Chunk::Size;
  std::uint64_t remaining_ = 0;
  std::size_t trailerBytes_ = 0;
};

}  // namespace tlm::platform::http
