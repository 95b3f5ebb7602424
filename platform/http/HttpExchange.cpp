// One HTTP/1.1 exchange on the wire: name resolution on a thread of its own (an address is taken
// as it stands), a non-blocking connection tried address by address, a proxy's tunnel and TLS
// where asked, the request, the answer's head (interim answers skipped, redirects followed) and
// its body by length, by chunks or to the end of the connection. Every piece the peer sends is
// bounded: the head, a chunk's framing, the trailers.
#include "http/HttpExchange.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "tlmwin/winhttp.h"

namespace tlm::platform::http {
namespace {

// The largest answer head (status line and header lines) taken, and the largest chunk-size line
// and trailer section of a chunked body.
constexpr std::size_t kMaxHead = 256 * 1024;
// ChunkLine applies this limit to each line it reads, so it also bounds the line end after a
// chunk's data and each single trailer line.
constexpr std::size_t kMaxChunkLine = 4096;
// The trailers are added up over all their lines, because many short lines would each pass the
// limit of a single line.
constexpr std::size_t kMaxTrailers = 64 * 1024;
// Bytes asked of the socket at once for the head and chunk framing.
constexpr std::size_t kFillBlock = 16 * 1024;

// Only ASCII letters change, whatever the locale, so bytes above 0x7f pass through as they are.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

std::string Trim(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// A colon is enough to tell, because SplitHostPort has already taken a port off and refuses a name
// that still holds several colons outside an address.
bool IsIpv6(const std::string& host) { return host.find(':') != std::string::npos; }

// The host as a URL writes it: an IPv6 address in brackets.
std::string Bracketed(const std::string& host) {
  if (!IsIpv6(host)) return host;
  std::string out;
  out.reserve(host.size() + 2);
  out.append(1, '[').append(host).append(1, ']');
  return out;
}

// The host as a URL or a Host header writes it, with its port unless it is the scheme's own.
std::string Authority(const std::string& host, unsigned port, bool secure) {
  // With secure set, port 443 gives "example.com" and port 8443 gives "example.com:8443"; an IPv6
  // host gives "[::1]:8443".
  std::string out = Bracketed(host);
  if (port != (secure ? 443u : 80u)) out.append(1, ':').append(std::to_string(port));
  return out;
}

// The proxy of a WinHTTP list for one scheme: the first entry that serves it.
std::string ProxyFor(const std::string& list, bool secure) {
  // A list without '=' names one proxy for both schemes, and its first entry is taken.
  if (list.find('=') == std::string::npos) return list.substr(0, list.find_first_of("; "));
  std::string want = secure ? "https=" : "http=";
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find_first_of("; ", start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    // The match ignores case but the returned text keeps its own. For "http=a:80;https=b:81" a
    // secure request gets "b:81". When no entry serves the scheme the result is empty, which
    // StartHop takes as a direct connection.
    if (Lower(entry).rfind(want, 0) == 0) return entry.substr(want.size());
    start = end + 1;
  }
  return {};
}

// Whether `host` is on a WinHTTP bypass list: "*", "<local>" (the loopback names and host names
// without a dot), a name or address, "*.domain" or ".domain" for the names below a domain; a
// name also covers the names below it. Entries are separated by ';', ',' or spaces.
bool Bypassed(const std::string& bypass, const std::string& hostName) {
  std::string host = Lower(hostName);
  std::size_t start = 0;
  while (start < bypass.size()) {
    std::size_t end = bypass.find_first_of("; ,\t", start);
    if (end == std::string::npos) end = bypass.size();
    std::string entry = Lower(bypass.substr(start, end - start));
    start = end + 1;
    // Two separators in a row, as in "a; b", leave an empty entry. It must be skipped here because
    // front() below needs at least one character.
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry == "<local>") {
      if (host == "localhost" || host == "127.0.0.1" || host == "::1" ||
          (host.find('.') == std::string::npos && !IsIpv6(host)))
        return true;
      continue;
    }
    // An IPv6 address may be listed in brackets, while the host being compared carries none, so
    // "[::1]" becomes "::1".
    if (entry.size() > 2 && entry.front() == '[' && entry.back() == ']') entry = entry.substr(1, entry.size() - 2);
    // "*.example.com" becomes ".example.com", so both spellings share the suffix test below.
    if (entry.rfind("*.", 0) == 0) entry.erase(0, 1);
    if (entry.front() == '.') {
      // The host must be longer than the entry, so ".example.com" covers "api.example.com" but not
      // "example.com" itself.
      if (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0) return true;
      continue;
    }
    if (host == entry) return true;
    // The character before the suffix must be a dot: "example.com" covers "api.example.com", but
    // for "badexample.com" index 14 - 11 - 1 = 2 holds 'd' and the entry does not match.
    if (host.size() > entry.size() && host[host.size() - entry.size() - 1] == '.' &&
        host.compare(host.size() - entry.size(), entry.size(), entry) == 0)
      return true;
  }
  return false;
}

// A host and optional port ("name", "name:80", "[::1]:80", "::1"); false when it is malformed.
bool SplitHostPort(const std::string& text, std::string& host, unsigned& port, unsigned defaultPort) {
  // The default is set first, so text without a port leaves a usable value. On false, host and
  // port may already have been changed and must not be used.
  port = defaultPort;
  std::string rest;
  if (!text.empty() && text.front() == '[') {
    std::size_t close = text.find(']');
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    // From here on rest is either empty or starts with its colon, as in ":80"; the digit checks
    // below count on that.
    rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
  } else if (std::count(text.begin(), text.end(), ':') > 1) {
    host = text;  // a bare IPv6 address
  } else {
    std::size_t colon = text.find(':');
    host = text.substr(0, colon);
    if (colon != std::string::npos) rest = text.substr(colon);
  }
  // The host later goes into the CONNECT line and the Host header, where a blank, a line end or a
  // URL delimiter would change the meaning of the line.
  if (host.empty() || host.find_first_of(" \t\r\n/?#@") != std::string::npos) return false;
  if (rest.size() > 1) {
    // A colon and at most five digits keep the value at or below 99999, so std::stoul cannot throw
    // and the range check sees the true number.
    if (rest.size() > 6 || rest.find_first_not_of("0123456789", 1) != std::string::npos) return false;
    unsigned long value = std::stoul(rest.substr(1));
    if (value == 0 || value > 65535) return false;
    port = static_cast<unsigned>(value);
  } else if (rest.size() == 1) {
    return false;
  }
  return true;
}

std::string Base64(const std::string& text) {
  // EVP_EncodeBlock writes a terminating NUL after the text, hence the extra byte. Five input
  // bytes need 4 * ((5 + 2) / 3) = 8 characters, so 9 are reserved and the return value 8 trims
  // the string.
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// A request target as it goes on the wire: bytes a request line cannot hold are escaped.
std::string WireTarget(const std::string& target) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : target) {
    // A space becomes "%20" and the two UTF-8 bytes C3 A9 become "%C3%A9". A '%' is left alone, so
    // a target that is already escaped is not escaped twice.
    if (c <= 0x20 || c >= 0x7f) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string UrlScheme(const std::string& url) {
  std::size_t colon = url.find("://");
  return colon == std::string::npos ? std::string() : Lower(url.substr(0, colon));
}

// Splits an absolute http or https URL into the parts a hop needs. The parts are filled as the
// parse goes on, so after a false return they may be half set and must not be used.
bool ParseHttpUrl(const std::string& url, UrlParts& parts) {
  std::string name = UrlScheme(url);
  if (name != "http" && name != "https") return false;
  std::size_t scheme = url.find("://");
  parts.secure = name == "https";
  std::size_t start = scheme + 3;
  // The authority ends at the first of these three characters, as a URL may go straight from the
  // host to a query or a fragment.
  std::size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (authority.find('@') != std::string::npos) return false;  // no credentials in a URL
  if (!SplitHostPort(authority, parts.host, parts.port, parts.secure ? 443 : 80)) return false;
  std::string target = end == std::string::npos ? "/" : url.substr(end);
  target = target.substr(0, target.find('#'));
  if (target.empty() || target.front() != '/') target = "/" + target;
  if (target.find_first_of("\r\n", 0) != std::string::npos || target.find('\0') != std::string::npos) return false;
  parts.target = target;
  return true;
}

// Compares exactly, so the name must be given in lower case, as TakeHead stores it. The first
// header of that name wins, and the pointer lasts only as long as the header list is unchanged.
const std::string* ExchangeHead::Find(const char* name) const {
  for (auto& header : headers)
    if (header.first == name) return &header.second;
  return nullptr;
}

// One leg of the exchange: where the request goes and what connection it takes.
struct HttpExchange::Hop {
  // The final target of this hop. The Host header, the TLS host and the bypass test use it even
  // when the connection goes to a proxy.
  UrlParts url;
  // The peer the socket connects to: the proxy when viaProxy is set, otherwise the URL's own host
  // and port.
  std::string connectHost;
  unsigned connectPort = 0;
  bool viaProxy = false, credentials = false;
};

// A name resolved on a thread of its own, which signals the end through a pipe the exchange
// waits on. Shared with the thread, so that an exchange that ends first leaves it behind.
struct HttpExchange::Resolution {
  // The exchange waits on fds[0] and the resolver thread writes one byte to fds[1].
  int fds[2] = {-1, -1};
  std::mutex lock;
  // Guarded by lock together with addresses; the byte in the pipe only wakes the waiter, and this
  // flag is what it believes.
  bool done = false;
  std::vector<std::vector<unsigned char>> addresses;
  // Runs when the last owner lets go, be it the exchange or the thread, so the thread never writes
  // to a descriptor that has been closed and given to something else.
  ~Resolution() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
};

// Starts the first hop at once. An address as host goes straight on to connecting, so the exchange
// may already have failed, or have a descriptor to wait on, when the constructor returns.
HttpExchange::HttpExchange(ExchangeRequest request) : request_(std::move(request)) {
  hop_ = std::make_unique<Hop>();
  hop_->url = {request_.secure, request_.host, request_.port, request_.target};
  StartHop();
}

HttpExchange::~HttpExchange() {
  CloseConnection();
  std::fill(request_.password.begin(), request_.password.end(), '\0');
}

// The single way into the Failed phase. Dropping resolution_ releases only this side's share, so a
// lookup still running finishes on its own. Clearing waitFd_ keeps a caller from polling a
// descriptor that has just been closed.
void HttpExchange::Fail(DWORD error) {
  CloseConnection();
  resolution_.reset();
  error_ = error;
  phase_ = Phase::Failed;
  waitFd_ = -1;
}

void HttpExchange::CloseConnection() {
  // The TLS session was begun on this descriptor, so it has to go first, while the descriptor is
  // still open.
  tls_.reset();
  if (fd_ >= 0) ::close(fd_);
  // A negative descriptor also tells Connect to start on the next address.
  fd_ = -1;
}

// Sets up a connection to hop_->url, for the first request and again for each redirect. Proxy,
// bypass and credentials are decided afresh each time, because a redirect may change the host or
// the scheme.
void HttpExchange::StartHop() {
  Hop& hop = *hop_;
  // Credentials go only to the host, port and scheme of the original request. A redirect elsewhere
  // drops them, and a later one back to the origin brings them into use again.
  hop.credentials = request_.credentials && Lower(hop.url.host) == Lower(request_.host) &&
                    hop.url.port == request_.port && hop.url.secure == request_.secure;
  std::string proxy = request_.proxies.empty() ? "" : ProxyFor(request_.proxies, hop.url.secure);
  hop.viaProxy = !proxy.empty() && !Bypassed(request_.bypass, hop.url.host);
  hop.connectHost = hop.url.host;
  hop.connectPort = hop.url.port;
  if (hop.viaProxy) {
    std::string text = proxy;
    if (Lower(text).rfind("http://", 0) == 0) text.erase(0, 7);
    while (!text.empty() && text.back() == '/') text.pop_back();
    if (text.find("://") != std::string::npos || !SplitHostPort(text, hop.connectHost, hop.connectPort, 80)) {
      Fail(ERROR_WINHTTP_CANNOT_CONNECT);
      return;
    }
  }
  // Bytes left over from the previous hop, such as a redirect's body, must not be read as the
  // start of the next answer.
  in_.clear();
  inPos_ = 0;
  out_.clear();
  outPos_ = 0;
  addresses_.clear();
  nextAddress_ = 0;
  // One limit covers the lookup, the attempts on all addresses, the proxy's tunnel and the TLS
  // handshake together. Zero means no limit, and each redirect starts it again.
  deadline_ = request_.connectMs ? Clock::now() + std::chrono::milliseconds(request_.connectMs) : Clock::time_point::max();
  phase_ = Phase::Resolve;
  Resolve();
}

// Resumes the exchange where it last had to wait. Each step calls the next one directly, so one
// call runs on until the socket would block, the body begins or the exchange ends; the switch only
// finds the step to resume. The body is left to ReadBody.
void HttpExchange::Advance() {
  // A step that has to wait sets this again, so a value of -1 afterwards means there is nothing to
  // wait for.
  waitFd_ = -1;
  if (Ended() || phase_ == Phase::Body) return;
  if (Clock::now() > deadline_) {
    Fail(ERROR_WINHTTP_TIMEOUT);
    return;
  }
  switch (phase_) {
    case Phase::Resolve: Resolve(); break;
    case Phase::Connect: Connect(); break;
    case Phase::Tunnel: Tunnel(); break;
    case Phase::TunnelHead: ReadHead(true); break;
    case Phase::Handshake: Handshake(); break;
    case Phase::Send: Send(); break;
    case Phase::Head: ReadHead(false); break;
    default: break;
  }
}

// Entered from StartHop and again from Advance while the lookup runs. The first call starts it or
// takes a literal address, and later calls only check whether the thread is done.
void HttpExchange::Resolve() {
  const std::string& host = hop_->connectHost;
  unsigned char bytes[16];
  // Builds a socket address with port zero; StartConnect fills in the port for literal and
  // looked-up addresses alike.
  auto address = [&](int family, const void* raw, std::size_t size) {
    std::vector<unsigned char> entry(family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
    if (family == AF_INET) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      std::memcpy(&a.sin_addr, raw, size);
      std::memcpy(entry.data(), &a, sizeof a);
    } else {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      std::memcpy(&a.sin6_addr, raw, size);
      std::memcpy(entry.data(), &a, sizeof a);
    }
    return entry;
  };
  if (!resolution_) {
    // An address is taken as it stands, without a thread.
    if (inet_pton(AF_INET, host.c_str(), bytes) == 1) {
      addresses_.push_back(address(AF_INET, bytes, 4));
    } else if (inet_pton(AF_INET6, host.c_str(), bytes) == 1) {
      addresses_.push_back(address(AF_INET6, bytes, 16));
    } else {
      // The thread holds its own reference and its own copy of the host, so it touches nothing of
      // the exchange, which may be destroyed while getaddrinfo still blocks.
      auto resolution = std::make_shared<Resolution>();
      if (::pipe2(resolution->fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        Fail(ERROR_WINHTTP_INTERNAL_ERROR);
        return;
      }
      // std::thread throws std::system_error when the system cannot start another thread; that
      // ends this exchange instead of leaving the constructor or Advance by exception.
      try {
        std::thread([resolution, host] {
          addrinfo hints{};
          hints.ai_family = AF_UNSPEC;
          hints.ai_socktype = SOCK_STREAM;
          hints.ai_flags = AI_ADDRCONFIG;
          addrinfo* found = nullptr;
          // A name that cannot be resolved leaves no address, which the exchange reports.
          if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) found = nullptr;
          std::vector<std::vector<unsigned char>> addresses;
          for (addrinfo* at = found; at; at = at->ai_next)
            if (at->ai_family == AF_INET || at->ai_family == AF_INET6) {
              auto* raw = reinterpret_cast<unsigned char*>(at->ai_addr);
              // The address is copied out because freeaddrinfo releases the whole list below.
              addresses.emplace_back(raw, raw + at->ai_addrlen);
            }
          if (found) ::freeaddrinfo(found);
          {
            // The result is published before the byte is written, so an exchange woken by the pipe
            // is sure to see done set.
            std::lock_guard guard(resolution->lock);
            resolution->addresses = std::move(addresses);
            resolution->done = true;
          }
          char signal = 1;
          // The result needs no check: the pipe is empty, so one byte fits, and this thread's
          // reference keeps the read end open, so the write cannot raise SIGPIPE.
          [[maybe_unused]] ssize_t written = ::write(resolution->fds[1], &signal, 1);
        }).detach();
      } catch (const std::system_error&) {
        Fail(ERROR_WINHTTP_INTERNAL_ERROR);
        return;
      }
      resolution_ = std::move(resolution);
    }
  }
  if (resolution_) {
    // The guard must end with this block, because the reset after it may destroy the Resolution
    // along with its mutex.
    std::lock_guard guard(resolution_->lock);
    if (!resolution_->done) {
      waitFd_ = resolution_->fds[0];
      waitEvents_ = POLLIN;
      return;
    }
    addresses_ = std::move(resolution_->addresses);
  }
  resolution_.reset();
  if (addresses_.empty()) {
    Fail(ERROR_WINHTTP_NAME_NOT_RESOLVED);
    return;
  }
  phase_ = Phase::Connect;
  Connect();
}

// Opens a socket to the next untried address. True means fd_ is connected or connecting; false
// means the list is used up. nextAddress_ moves on before the attempt, so no entry is tried twice.
bool HttpExchange::StartConnect() {
  while (nextAddress_ < addresses_.size()) {
    std::vector<unsigned char>& entry = addresses_[nextAddress_++];
    auto* address = reinterpret_cast<sockaddr*>(entry.data());
    std::uint16_t port = htons(static_cast<std::uint16_t>(hop_->connectPort));
    if (address->sa_family == AF_INET) reinterpret_cast<sockaddr_in*>(address)->sin_port = port;
    else reinterpret_cast<sockaddr_in6*>(address)->sin6_port = port;
    fd_ = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) continue;
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A non-blocking connect normally reports EINPROGRESS, and Connect learns the outcome later.
    // Any other error moves on to the next address.
    if (::connect(fd_, address, static_cast<socklen_t>(entry.size())) == 0 || errno == EINPROGRESS) return true;
    CloseConnection();
  }
  return false;
}

void HttpExchange::Connect() {
  for (;;) {
    if (fd_ < 0 && !StartConnect()) {
      Fail(ERROR_WINHTTP_CANNOT_CONNECT);
      return;
    }
    // A poll with no timeout only asks whether the attempt has ended, so calling Advance too early
    // does no harm.
    pollfd ready{fd_, POLLOUT, 0};
    if (::poll(&ready, 1, 0) <= 0) {
      Wait(POLLOUT);
      return;
    }
    // A socket also turns writable when its connection failed, so the pending error decides. If
    // the first of two addresses refuses, the error is set, the socket is closed and the loop
    // starts on the second.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) break;
    CloseConnection();
  }
  lastProgress_ = Clock::now();
  // Only https needs a tunnel through the proxy. Plain http goes straight to EnterSend, and
  // RequestHead writes the full URL for the proxy to act on.
  if (hop_->viaProxy && hop_->url.secure) {
    // CONNECT names the port even when it is the default, as in "example.com:443", which is why
    // Authority is not used here.
    std::string authority = Bracketed(hop_->url.host) + ":" + std::to_string(hop_->url.port);
    out_ = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (!request_.agent.empty()) out_ += "User-Agent: " + request_.agent + "\r\n";
    out_ += "\r\n";
    outPos_ = 0;
    phase_ = Phase::Tunnel;
    Tunnel();
  } else if (hop_->url.secure) {
    phase_ = Phase::Handshake;
    Handshake();
  } else {
    EnterSend();
  }
}

// Sends what is left of out_, with outPos_ keeping the place between calls. False means either
// waiting or failed; callers simply return, since the phase and waitFd_ already tell which.
bool HttpExchange::WriteOut() {
  while (outPos_ < out_.size()) {
    std::size_t sent = 0;
    Io io = WriteSome(out_.data() + outPos_, out_.size() - outPos_, sent);
    if (io == Io::Wait) return false;
    if (io != Io::Done) return Fail(ERROR_WINHTTP_CONNECTION_ERROR), false;
    outPos_ += sent;
  }
  return true;
}

void HttpExchange::Tunnel() {
  if (!WriteOut()) return;
  phase_ = Phase::TunnelHead;
  ReadHead(true);
}

// The session is made on the first call and kept while the handshake waits, so later calls carry
// on with it.
void HttpExchange::Handshake() {
  if (!tls_) {
    tls_ = std::make_unique<TlsSession>();
    // The session is given the target's host, not the proxy's, since through a tunnel the far end
    // of TLS is the target.
    if (!tls_->Begin(fd_, hop_->url.host, request_.caFile)) return Fail(ERROR_WINHTTP_SECURE_FAILURE);
  }
  switch (tls_->Handshake()) {
    case TlsSession::Status::Done: break;
    case TlsSession::Status::WantRead: return Wait(POLLIN);
    case TlsSession::Status::WantWrite: return Wait(POLLOUT);
    // The verify result must be saved before Fail, which destroys the session that holds it.
    default: verifyResult_ = tls_->VerifyResult(); return Fail(ERROR_WINHTTP_SECURE_FAILURE);
  }
  lastProgress_ = Clock::now();
  EnterSend();
}

void HttpExchange::EnterSend() {
  phase_ = Phase::Send;
  out_ = RequestHead();
  outPos_ = 0;
  // Sending has its own limit, which replaces the one for connecting; zero again means none.
  deadline_ = request_.sendMs ? Clock::now() + std::chrono::milliseconds(request_.sendMs) : Clock::time_point::max();
  Send();
}

std::string HttpExchange::RequestHead() const {
  const Hop& hop = *hop_;
  std::string target = WireTarget(hop.url.target);
  if (hop.viaProxy && !hop.url.secure) target = "http://" + Authority(hop.url.host, hop.url.port, false) + target;
  std::string head = request_.verb + " " + target + " HTTP/1.1\r\nHost: " +
                     Authority(hop.url.host, hop.url.port, hop.url.secure) + "\r\n";
  if (!request_.agent.empty()) head += "User-Agent: " + request_.agent + "\r\n";
  // Room for the rest at once: a buffer that held the credentials is never left behind unwiped.
  head.reserve(head.size() + 256 + 2 * (request_.user.size() + request_.password.size()));
  if (hop.credentials) {
    std::string pair = request_.user + ":" + request_.password;
    std::string encoded = Base64(pair);
    head.append("Authorization: Basic ").append(encoded).append("\r\n");
    std::fill(pair.begin(), pair.end(), '\0');
    std::fill(encoded.begin(), encoded.end(), '\0');
  }
  head += "Accept: */*\r\n";
  if (request_.refresh) head += "Pragma: no-cache\r\nCache-Control: no-cache\r\n";
  head += "\r\n";
  return head;
}

void HttpExchange::Send() {
  if (!WriteOut()) return;
  // The request may hold credentials: nothing of it stays behind.
  std::fill(out_.begin(), out_.end(), '\0');
  out_.clear();
  outPos_ = 0;
  sent_ = true;
  // Advance applies no deadline while the answer is awaited; from here only lastProgress_ records
  // when bytes last moved.
  deadline_ = Clock::time_point::max();
  phase_ = Phase::Head;
  ReadHead(false);
}

// Reads until a whole head is in the buffer and hands it to TakeHead, for the proxy's answer to
// CONNECT and for the server's own answers. It returns when it must wait or when TakeHead has
// moved the exchange on.
void HttpExchange::ReadHead(bool tunnel) {
  for (;;) {
    // The head ends at its first empty line (CRLF or a bare LF). The scan goes on from where the
    // last one stopped, less the two bytes a line end split between reads may have begun with.
    std::size_t end = std::string::npos;
    // If a read stopped after "...\r\n\r", the last line end starts two bytes before the end of
    // the scanned part; going back two finds it again once the final '\n' arrives.
    std::size_t from = inPos_ + (headScanned_ > 2 ? headScanned_ - 2 : 0);
    for (std::size_t at = in_.find('\n', from); at != std::string::npos; at = in_.find('\n', at + 1)) {
      if (at + 1 < in_.size() && in_[at + 1] == '\n') {
        end = at + 2;
        break;
      }
      if (at + 2 < in_.size() && in_[at + 1] == '\r' && in_[at + 2] == '\n') {
        end = at + 3;
        break;
      }
    }
    // Counted from inPos_, not from the start of in_, so it stays right when Fill drops the
    // consumed bytes in front.
    headScanned_ = in_.size() - inPos_;
    if (end != std::string::npos) {
      // Cleared before TakeHead, which may start a handshake or a whole new hop whose head must be
      // scanned from its first byte.
      headScanned_ = 0;
      if (!TakeHead(end)) return;
      if (tunnel) return;
      if (phase_ != Phase::Head) return;  // a final answer, a redirect or a failure
      continue;  // an interim answer: the next head follows
    }
    if (in_.size() - inPos_ > kMaxHead) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
    switch (Fill()) {
      case Io::Done: break;
      case Io::Wait: return;
      default: return Fail(ERROR_WINHTTP_CONNECTION_ERROR);
    }
  }
}

// Parses the head that ends at `end` and acts on it. True is returned only for an interim answer,
// after which ReadHead looks for the next head. False covers the rest: a tunnel's answer, a
// redirect, the final answer or a failure, with the phase already set.
bool HttpExchange::TakeHead(std::size_t end) {
  ExchangeHead head;
  std::size_t at = inPos_;
  bool first = true;
  while (at < end) {
    std::size_t nl = in_.find('\n', at);
    std::string line = in_.substr(at, nl - at);
    at = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    // The raw text gets CRLF line ends even where the server sent a bare LF, and keeps lines that
    // the header list below leaves out.
    head.raw += line + "\r\n";
    if (first) {
      first = false;
      // HTTP/x.y SSS[ text]
      if (line.size() < 12 || line.compare(0, 5, "HTTP/") != 0 || !std::isdigit(static_cast<unsigned char>(line[5])) ||
          line[6] != '.' || !std::isdigit(static_cast<unsigned char>(line[7])) || line[8] != ' ' ||
          !std::isdigit(static_cast<unsigned char>(line[9])) || !std::isdigit(static_cast<unsigned char>(line[10])) ||
          !std::isdigit(static_cast<unsigned char>(line[11])) || (line.size() > 12 && line[12] != ' ')) {
        Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
        return false;
      }
      // In "HTTP/1.1 200 OK" the code is at 9 to 11 and the text starts at 13. The checks above
      // have proved three digits, so std::stol cannot throw.
      head.status = std::stol(line.substr(9, 3));
      head.statusText = line.size() > 13 ? line.substr(13) : "";
      continue;
    }
    if ((line.front() == ' ' || line.front() == '\t')) {
      // A line that starts with a blank continues the previous header's value, joined by one
      // space; before any header there is nothing to join it to.
      if (!head.headers.empty()) head.headers.back().second += " " + Trim(line);
      continue;
    }
    std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    if (name.find_first_of(" \t") != std::string::npos) continue;
    head.headers.emplace_back(Lower(name), Trim(line.substr(colon + 1)));
  }
  head.raw += "\r\n";
  inPos_ = end;
  if (in_.size() == inPos_) in_.clear(), inPos_ = 0;
  lastProgress_ = Clock::now();
  if (phase_ == Phase::TunnelHead) {
    // A refused tunnel ends the connection; bytes after an agreeing answer, before the client's
    // first TLS message, cannot be the server's TLS.
    if (head.status / 100 != 2 || inPos_ < in_.size()) {
      Fail(head.status / 100 != 2 ? ERROR_WINHTTP_CONNECTION_ERROR : ERROR_WINHTTP_SECURE_FAILURE);
      return false;
    }
    phase_ = Phase::Handshake;
    Handshake();
    return false;
  }
  // Interim answers such as 100 or 103 come before the real one and are dropped with their
  // headers.
  if (head.status / 100 == 1) {
    if (head.status == 101) {  // nothing here asks to switch protocols
      Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
      return false;
    }
    return true;
  }
  const std::string* location = head.Find("location");
  bool redirect = head.status == 300 || head.status == 301 || head.status == 302 || head.status == 303 ||
                  head.status == 307 || head.status == 308;
  // With maxRedirects at zero, or without a Location header, the redirect answer itself is handed
  // to the caller as the final one.
  if (redirect && location && request_.maxRedirects > 0) {
    if (redirects_ >= request_.maxRedirects) {
      Fail(ERROR_WINHTTP_REDIRECT_FAILED);
      return false;
    }
    ++redirects_;
    // The method changes as browsers do it: 303 turns everything but HEAD into GET, and 301 or 302
    // turn only POST into GET. 307 and 308 keep the method.
    if (head.status == 303 && request_.verb != "HEAD") request_.verb = "GET";
    if ((head.status == 301 || head.status == 302) && request_.verb == "POST") request_.verb = "GET";
    // This may run the next hop as far as its own answer before it returns, so nothing of the
    // exchange may be touched afterwards. The nesting is bounded by maxRedirects.
    Redirect(*location);
    return false;
  }
  // The final answer.
  if (!FrameBody(head)) return false;
  head_ = std::move(head);
  headDone_ = true;
  if (framing_ == Framing::None) {
    CloseConnection();
    phase_ = Phase::Done;
  } else {
    phase_ = Phase::Body;
  }
  return false;
}

// How the final answer's body is framed: none, by its chunks, by its one Content-Length, or to the
// end of the connection. False (the exchange failed) when its lengths cannot frame it.
bool HttpExchange::FrameBody(const ExchangeHead& head) {
  // The fallback when no header gives a length: the body lasts until the peer closes.
  framing_ = Framing::Close;
  // These answers have no body even if their headers announce a length; waiting for one would
  // hang.
  if (request_.verb == "HEAD" || head.status == 204 || head.status == 304) {
    framing_ = Framing::None;
    return true;
  }
  // Transfer-Encoding is looked at first and hides any Content-Length, which is then not even
  // checked.
  if (const std::string* coding = head.Find("transfer-encoding")) {
    // Only the last coding frames the body: "gzip, chunked" is read by chunks, and the bytes
    // handed out are still gzip.
    std::size_t comma = coding->rfind(',');
    std::string last = Lower(Trim(coding->substr(comma == std::string::npos ? 0 : comma + 1)));
    framing_ = last == "chunked" ? Framing::Chunked : Framing::Close;
    chunk_ = Chunk::Size;
    trailerBytes_ = 0;
    return true;
  }
  // Each Content-Length is "n" or a list of one repeated value, and all agree.
  bool known = false;
  for (auto& header : head.headers) {
    if (header.first != "content-length") continue;
    const std::string& value = header.second;
    for (std::size_t start = 0;;) {
      std::size_t comma = value.find(',', start);
      // "5, 5" gives a length of 5, while "5, 6" or an empty item fails the exchange. At most 19
      // digits are taken, since the largest such number still fits in 64 bits and std::stoull
      // cannot throw.
      std::string item = Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (item.empty() || item.size() > 19 || item.find_first_not_of("0123456789") != std::string::npos ||
          (known && std::stoull(item) != remaining_))
        return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE), false;
      known = true;
      remaining_ = std::stoull(item);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  // A length of zero is treated as no body, so TakeHead can finish the exchange without another
  // read.
  if (known) framing_ = remaining_ == 0 ? Framing::None : Framing::Length;
  return true;
}

void HttpExchange::Redirect(const std::string& location) {
  UrlParts next;
  std::string text = Trim(location);
  if (std::string scheme = UrlScheme(text); !scheme.empty()) {
    if (scheme != "http" && scheme != "https") return Fail(ERROR_WINHTTP_REDIRECT_FAILED);
    if (!ParseHttpUrl(text, next)) return Fail(ERROR_WINHTTP_INVALID_URL);
  } else if (text.rfind("//", 0) == 0) {
    // "//host/path" takes over the scheme of the current hop.
    if (!ParseHttpUrl((hop_->url.secure ? "https:" : "http:") + text, next)) return Fail(ERROR_WINHTTP_INVALID_URL);
  } else {
    if (text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos)
      return Fail(ERROR_WINHTTP_INVALID_URL);
    next = hop_->url;
    text = text.substr(0, text.find('#'));
    if (text.empty()) {
      // the same target again
    } else if (text.front() == '/') {
      next.target = text;
    } else if (text.front() == '?') {
      // Only the query is replaced: "/a?x=1" with "?y=2" gives "/a?y=2".
      next.target = next.target.substr(0, next.target.find('?')) + text;
    } else {
      // The old query goes first, so that a '/' inside it is not taken for part of the path.
      // "/a/b?x=1" with "c" gives "/a/c".
      std::string path = next.target.substr(0, next.target.find('?'));
      next.target = path.substr(0, path.rfind('/') + 1) + text;
    }
  }
  // Going from https to http is refused unless the request allows it, because the rest of the
  // exchange would travel unencrypted.
  if (hop_->url.secure && !next.secure && !request_.downgrade) return Fail(ERROR_WINHTTP_REDIRECT_FAILED);
  CloseConnection();
  hop_->url = next;
  StartHop();
}

// Fills the buffer with whatever is at hand and may return less than was asked. Zero does not by
// itself mean the end: the caller has to tell waiting from Done or Failed by the phase. Bytes read
// before a failure are still returned.
std::size_t HttpExchange::ReadBody(char* into, std::size_t size) {
  waitFd_ = -1;
  std::size_t total = 0;
  while (total < size && phase_ == Phase::Body) {
    std::size_t n = ReadBodyOnce(into + total, size - total);
    if (n == 0) break;  // nothing more at hand, or the end
    total += n;
  }
  return total;
}

// Takes body bytes from in_ first, since reading the head or a chunk line may have pulled some in,
// and then from the connection straight into the caller's buffer. It makes at most one read.
std::size_t HttpExchange::ReadSpan(char* into, std::size_t size, std::uint64_t& remaining, bool toClose) {
  // Never asks for more than the span holds, so the framing after a chunk is left for ChunkLine.
  std::size_t want = toClose ? size : static_cast<std::size_t>(std::min<std::uint64_t>(size, remaining));
  if (want == 0) return 0;
  if (inPos_ < in_.size()) {
    std::size_t n = std::min(want, in_.size() - inPos_);
    std::memcpy(into, in_.data() + inPos_, n);
    inPos_ += n;
    if (inPos_ == in_.size()) in_.clear(), inPos_ = 0;
    if (!toClose) remaining -= n;
    return n;
  }
  std::size_t got = 0;
  switch (ReadSome(into, want, got)) {
    case Io::Done:
      lastProgress_ = Clock::now();
      if (!toClose) remaining -= got;
      return got;
    case Io::Wait: return 0;
    case Io::Closed:
      // The peer's close is the proper end of a body without a length, but cuts short one whose
      // length or chunk size is known.
      if (toClose) {
        CloseConnection();
        phase_ = Phase::Done;
      } else {
        Fail(ERROR_WINHTTP_CONNECTION_ERROR);
      }
      return 0;
    default: Fail(ERROR_WINHTTP_CONNECTION_ERROR); return 0;
  }
}

std::size_t HttpExchange::ReadBodyOnce(char* into, std::size_t size) {
  switch (framing_) {
    case Framing::Length: {
      std::size_t n = ReadSpan(into, size, remaining_, false);
      // The exchange ends with the last byte of the body, without waiting for the server to close.
      if (remaining_ == 0 && phase_ == Phase::Body) {
        CloseConnection();
        phase_ = Phase::Done;
      }
      return n;
    }
    case Framing::Close: return ReadSpan(into, size, remaining_, true);
    case Framing::Chunked: break;
    default: phase_ = Phase::Done; return 0;
  }
  std::string line;
  // chunk_ and remaining_ outlive the call, so a read that stops in the middle of a chunk or of
  // its framing goes on from there next time.
  while (phase_ == Phase::Body) {
    switch (chunk_) {
      case Chunk::Size: {
        if (!ChunkLine(line)) return 0;
        // hex digits, then optional spaces and extensions after ';'
        std::size_t digits = line.find_first_not_of("0123456789abcdefABCDEF");
        if (line.empty() || digits == 0) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE), 0;
        std::string rest = digits == std::string::npos ? "" : Trim(line.substr(digits));
        if (!rest.empty() && rest.front() != ';') return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE), 0;
        std::string hex = line.substr(0, digits);
        // Leading zeros are dropped so they do not count against the limit below, but one digit
        // stays: "001A" becomes "1A", which is 26, and "0000" becomes "0".
        hex.erase(0, std::min(hex.find_first_not_of('0'), hex.size() - 1));
        // Sixteen hex digits are exactly 64 bits, so std::stoull cannot overflow.
        if (hex.size() > 16) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE), 0;
        remaining_ = std::stoull(hex, nullptr, 16);
        chunk_ = remaining_ == 0 ? Chunk::Trailer : Chunk::Data;
        break;
      }
      case Chunk::Data: {
        std::size_t n = ReadSpan(into, size, remaining_, false);
        // With the chunk's last byte taken, the line end after it is still due, and the next pass
        // or call reads it as an empty line.
        if (remaining_ == 0) chunk_ = Chunk::End;
        if (n > 0 || remaining_ > 0) return n;
        break;
      }
      case Chunk::End:
        if (!ChunkLine(line)) return 0;
        if (!line.empty()) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE), 0;
        chunk_ = Chunk::Size;
        break;
      case Chunk::Trailer:
        if (!ChunkLine(line)) return 0;
        // The two bytes for the line end are counted as well, so very short lines also add up to
        // the limit.
        trailerBytes_ += line.size() + 2;
        if (trailerBytes_ > kMaxTrailers) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE), 0;
        if (line.empty()) {
          CloseConnection();
          phase_ = Phase::Done;
        }
        break;
    }
  }
  return 0;
}

// Takes one line off the buffer without its line end. On false the exchange is waiting or has
// failed; an incomplete line stays in in_ and is searched again from its start on the next call.
bool HttpExchange::ChunkLine(std::string& line) {
  for (;;) {
    std::size_t nl = in_.find('\n', inPos_);
    if (nl != std::string::npos) {
      line.assign(in_, inPos_, nl - inPos_);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      inPos_ = nl + 1;
      if (inPos_ == in_.size()) in_.clear(), inPos_ = 0;
      // One read can bring in 16 KB, so a complete line may be over the limit without ever having
      // met the check below.
      if (line.size() > kMaxChunkLine) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE), false;
      return true;
    }
    if (in_.size() - inPos_ > kMaxChunkLine) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE), false;
    switch (Fill()) {
      case Io::Done: break;
      case Io::Wait: return false;
      default: return Fail(ERROR_WINHTTP_CONNECTION_ERROR), false;
    }
  }
}

// Appends up to one block to in_. The consumed part is removed first, so the buffer does not grow
// with the length of the answer, and positions into in_ taken before the call no longer hold.
HttpExchange::Io HttpExchange::Fill() {
  if (inPos_ > 0) {
    in_.erase(0, inPos_);
    inPos_ = 0;
  }
  std::size_t had = in_.size();
  in_.resize(had + kFillBlock);
  std::size_t got = 0;
  Io io = ReadSome(in_.data() + had, kFillBlock, got);
  // Trimmed to what arrived; when nothing did, got is zero and the buffer is back at its former
  // size.
  in_.resize(had + got);
  if (io == Io::Done) lastProgress_ = Clock::now();
  return io;
}

// The direction to wait for comes from the session, not from the call made: a TLS read may need
// the socket writable, and a write may need it readable.
HttpExchange::Io HttpExchange::FromTls(TlsSession::Status status) {
  switch (status) {
    case TlsSession::Status::Done: return Io::Done;
    case TlsSession::Status::WantRead: Wait(POLLIN); return Io::Wait;
    case TlsSession::Status::WantWrite: Wait(POLLOUT); return Io::Wait;
    case TlsSession::Status::Closed: return Io::Closed;
    default: return Io::Failed;
  }
}

HttpExchange::Io HttpExchange::ReadSome(void* into, std::size_t size, std::size_t& got) {
  got = 0;
  if (tls_) return FromTls(tls_->Read(into, size, got));
  for (;;) {
    ssize_t n = ::recv(fd_, into, size, 0);
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      return Io::Done;
    }
    // Zero bytes mean the peer has closed its side in order. Whether that is an end or an error
    // depends on the body's framing, so the caller decides.
    if (n == 0) return Io::Closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      Wait(POLLIN);
      return Io::Wait;
    }
    return Io::Failed;
  }
}

HttpExchange::Io HttpExchange::WriteSome(const void* from, std::size_t size, std::size_t& sent) {
  sent = 0;
  if (tls_) {
    Io io = FromTls(tls_->Write(from, size, sent));
    if (io == Io::Done) lastProgress_ = Clock::now();
    return io;
  }
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE,
    // which would by default end the whole process.
    ssize_t n = ::send(fd_, from, size, MSG_NOSIGNAL);
    if (n >= 0) {
      sent = static_cast<std::size_t>(n);
      lastProgress_ = Clock::now();
      return Io::Done;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      Wait(POLLOUT);
      return Io::Wait;
    }
    return Io::Failed;
  }
}

}  // namespace tlm::platform::http
