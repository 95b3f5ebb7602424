// The TLS client over OpenSSL: one context per set of trusted CAs for the process, a session per
// connection with the peer's chain and name checked.
#include "http/TlsSession.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>

namespace tlm::platform::http {
namespace {

// The process's contexts, one per CA file ("" for the system's CAs): loading the trusted CAs is
// the costly part of a context, done once. Never destroyed: the engine's worker may still run
// while the process exits.
SSL_CTX* ContextFor(const std::string& caFile) {
  static std::mutex& lock = *new std::mutex;
  static auto& contexts = *new std::map<std::string, SSL_CTX*>;
  std::lock_guard guard(lock);
  auto it = contexts.find(caFile);
  if (it != contexts.end()) return it->second;
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (!context) return nullptr;
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  // A server that ends the connection without TLS's closing message ends a body read to the end
  // of the connection as any other end; a framed body still fails when it is short.
  SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  bool trusted = caFile.empty() ? SSL_CTX_set_default_verify_paths(context) == 1
                                : SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) == 1;
  if (!trusted) {
    // A CA file that cannot be read trusts nothing: every handshake then fails its check.
    ERR_clear_error();
  }
  contexts.emplace(caFile, context);
  return context;
}

// The socket under a session: OpenSSL's own socket BIO writes with write(), which raises SIGPIPE
// on a connection the peer has closed; this one sends with MSG_NOSIGNAL.
int SocketOf(BIO* bio) { return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio))); }

int SocketWrite(BIO* bio, const char* data, int size) {
  BIO_clear_retry_flags(bio);
  for (;;) {
    ssize_t n = ::send(SocketOf(bio), data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_write(bio);
    return -1;
  }
}

int SocketRead(BIO* bio, char* data, int size) {
  BIO_clear_retry_flags(bio);
  for (;;) {
    ssize_t n = ::recv(SocketOf(bio), data, static_cast<std::size_t>(size), 0);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_read(bio);
    return -1;
  }
}

long SocketControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

// Made once; never freed (sessions may live until the process ends).
BIO_METHOD* SocketMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_TYPE_SOURCE_SINK | BIO_get_new_index(), "tlm socket");
    if (m) {
      BIO_meth_set_write(m, SocketWrite);
      BIO_meth_set_read(m, SocketRead);
      BIO_meth_set_ctrl(m, SocketControl);
    }
    return m;
  }();
  return method;
}

bool IsAddress(const std::string& host) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace

bool TlsSession::Begin(int fd, const std::string& host, const std::string& caFile) {
  SSL_CTX* context = ContextFor(caFile);
  if (!context) return false;
  ssl_ = SSL_new(context);
  BIO_METHOD* method = SocketMethod();
  BIO* bio = method && ssl_ ? BIO_new(method) : nullptr;
  if (!bio) return false;
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
  BIO_set_init(bio, 1);
  SSL_set_bio(ssl_, bio, bio);  // the session owns it now
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
  if (IsAddress(host)) {
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) return false;
  } else {
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (SSL_set1_host(ssl_, host.c_str()) != 1 || SSL_set_tlsext_host_name(ssl_, host.c_str()) != 1) return false;
  }
  SSL_set_connect_state(ssl_);
  return true;
}

TlsSession::~TlsSession() {
  if (ssl_) SSL_free(ssl_);
}

TlsSession::Status TlsSession::Result(int code) {
  switch (SSL_get_error(ssl_, code)) {
    case SSL_ERROR_WANT_READ: return Status::WantRead;
    case SSL_ERROR_WANT_WRITE: return Status::WantWrite;
    case SSL_ERROR_ZERO_RETURN: return Status::Closed;
    default: ERR_clear_error(); return Status::Failed;
  }
}

TlsSession::Status TlsSession::Handshake() {
  int code = SSL_do_handshake(ssl_);
  return code == 1 ? Status::Done : Result(code);
}

TlsSession::Status TlsSession::Read(void* into, std::size_t size, std::size_t& got) {
  got = 0;
  int code = SSL_read_ex(ssl_, into, size, &got);
  return code == 1 ? Status::Done : Result(code);
}

TlsSession::Status TlsSession::Write(const void* from, std::size_t size, std::size_t& sent) {
  sent = 0;
  int code = SSL_write_ex(ssl_, from, size, &sent);
  return code == 1 ? Status::Done : Result(code);
}

long TlsSession::VerifyResult() const { return ssl_ ? SSL_get_verify_result(ssl_) : 0; }

}  // namespace tlm::platform::http
