// WinHTTP's client over TLS against Debian's nginx on 127.0.0.1 (a certificate of a CA the test
// makes, for IP 127.0.0.1 and DNS localhost): the checks of the chain and of the name, a server
// that does not speak TLS, a CONNECT tunnel through a loopback proxy; a head trickled byte by byte
// that must still end at the receive time-out; what may not go into a request's head.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "LoopbackHttpServer.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"
#include "tlmwin/winhttp.h"

namespace {

using Clock = std::chrono::steady_clock;
using tlm::platform::HostProfile;

// What one request came to: its body, or the error and the secure-failure flags.
struct Outcome {
  // The callback writes the fields below under this lock, and a waiting test reads them under it;
  // `changed` is signalled after each notification.
  std::mutex lock;
  std::condition_variable changed;
  // `done` is set by an error or by the end of the body, `closed` by the handle's last
  // notification. A test waits for them in that order.
  bool done = false, closed = false;
  // `api` is the number of the call that failed, `error` its code; `status` is the HTTP status,
  // and stays 0 when no head arrived.
  DWORD error = 0, api = 0, secureFlags = 0, status = 0;
  std::string body;
  // The pending read writes here, so the outcome must outlive the request. One block is enough,
  // since the next read starts only after the last one was appended to `body`.
  char block[4096];
};

// Drives a whole request from its notifications: the completed send asks for the response, the
// head starts the first read, and each read that brought data starts the next, until an empty one
// or an error sets `done`. `context` is the Outcome's address as given to the send.
void Callback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  auto& o = *reinterpret_cast<Outcome*>(context);
  bool read = false;
  {
    std::lock_guard guard(o.lock);
    switch (status) {
      // The flags alone do not end the wait; the request error does.
      case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE: o.secureFlags = *static_cast<DWORD*>(info); break;
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        o.error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
        o.api = static_cast<DWORD>(static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwResult);
        o.done = true;
        break;
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE: WinHttpReceiveResponse(handle, nullptr); break;
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: {
        DWORD code = 0, size = sizeof code;
        // With the NUMBER flag the status is written as a DWORD, not as text, so `size` is the
        // size of `code` in bytes.
        WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &code, &size,
                            nullptr);
        o.status = code;
        read = true;
        break;
      }
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        // A read of length 0 is the body's end. A 22-byte body that comes in one piece gives two
        // completions, 22 and then 0.
        if (length == 0) o.done = true;
        else o.body.append(o.block, length), read = true;
        break;
      case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: o.closed = true; break;
      default: break;
    }
    // Under the lock: a test that saw the closing may end, and the outcome with it, as soon as
    // the lock is released.
    o.changed.notify_all();
  }
  // Called with the lock released: std::mutex is not recursive, so a completion reported from
  // inside this call would block on it.
  if (read) WinHttpReadData(handle, o.block, sizeof o.block, nullptr);
}

// A loopback server that hands its first connection to `serve` as soon as it is accepted,
// whatever the client sent.
class RawServer {
 public:
  explicit RawServer(std::function<void(int, const std::atomic<bool>&)> serve) {
    // The listener and its port are set before the thread starts, so Port() is valid once the
    // constructor returns and the thread sees both.
    listener_ = tlm::testing::LoopbackListener(4, port_);
    thread_ = std::thread([this, serve] {
      pollfd p{listener_, POLLIN, 0};
      // poll returns 0 at each 50 ms time-out, so the thread notices `stop_` soon even when no
      // client ever connects.
      while (!stop_ && ::poll(&p, 1, 50) == 0) {
      }
      if (stop_) return;
      int client = ::accept(listener_, nullptr, nullptr);
      // The flag is handed on because the destructor joins this thread: a long-running `serve` has
      // to watch it to end early.
      serve(client, stop_);
      ::close(client);
    });
  }
  ~RawServer() {
    stop_ = true;
    // Joined before the listener is closed, so the thread never polls or accepts on a closed
    // descriptor.
    thread_.join();
    ::close(listener_);
  }
  int Port() const { return port_; }

 private:
  int listener_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class WinHttpTls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nginx_.Ready()) << "nginx did not start";
    HostProfile::Set("http", "ca_file", nginx_.CaFile().string());
  }

  // Fetches `path` from `host`:`port` (https unless `plain`) through `proxy` when one is given,
  // with `receiveMs` as the receive time-outs; waits for the end and for every handle's closing.
  void Fetch(Outcome& o, const char16_t* host, int port, const char16_t* path, const char16_t* proxy = nullptr,
             bool plain = false, int receiveMs = 5000) {
    HINTERNET session = WinHttpOpen(u"tls-test", proxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
                                    proxy, nullptr, WINHTTP_FLAG_ASYNC);
    ASSERT_NE(session, nullptr);
    HINTERNET connect = WinHttpConnect(session, host, static_cast<INTERNET_PORT>(port), 0);
    HINTERNET request =
        WinHttpOpenRequest(connect, u"GET", path, nullptr, nullptr, nullptr, plain ? 0 : WINHTTP_FLAG_SECURE);
    ASSERT_NE(request, nullptr);
    WinHttpSetTimeouts(request, 5000, 5000, 5000, receiveMs);
    // Set before the send, so that no notification of the exchange is missed.
    WinHttpSetStatusCallback(request, Callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
    ASSERT_TRUE(WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, reinterpret_cast<DWORD_PTR>(&o)));
    {
      std::unique_lock guard(o.lock);
      // Longer than each of the request's 5 s time-outs, so a request that never reports its end
      // fails here instead of hanging the test.
      EXPECT_TRUE(o.changed.wait_for(guard, std::chrono::seconds(20), [&] { return o.done; }));
    }
    WinHttpCloseHandle(request);
    {
      std::unique_lock guard(o.lock);
      // The outcome lives on the caller's stack and the callback writes to it, so Fetch must not
      // return before the handle's closing was reported.
      EXPECT_TRUE(o.changed.wait_for(guard, std::chrono::seconds(5), [&] { return o.closed; }));
    }
    WinHttpCloseHandle(connect);
    WinHttpCloseHandle(session);
  }

  // Declared before `nginx_`, which takes its directory from it and, destroyed in reverse order,
  // goes first.
  tlm::testing::TempRoot root_;
  tlm::testing::Nginx nginx_{root_.Path() / "nginx"};
};

TEST_F(WinHttpTls, TheChainAndTheNameAreChecked) {
  struct Case {
    const char16_t* host;
    bool otherCa;
    DWORD error, flags;
  } const cases[] = {
      {u"127.0.0.1", false, 0, 0},  // the certificate's address
      {u"localhost", false, 0, 0},  // its name, resolved on the exchange's own thread
      // a name for the same address that the certificate does not name
      {u"127.1", false, ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID},
      {u"127.0.0.1", true, ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    // Set anew for each case, as the last one trusts a CA that did not sign the server's
    // certificate.
    HostProfile::Set("http", "ca_file", (c.otherCa ? nginx_.OtherCaFile() : nginx_.CaFile()).string());
    Outcome o;
    Fetch(o, c.host, nginx_.HttpsPort(), u"/hello.txt");
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.secureFlags, c.flags);
    if (c.error) {
      // The handshake comes before the request goes out, so its failure is reported against the
      // send, not against receiving the response.
      EXPECT_EQ(o.api, static_cast<DWORD>(API_SEND_REQUEST));
      EXPECT_EQ(o.body, "");
    } else {
      EXPECT_EQ(o.status, 200u);
      EXPECT_EQ(o.body, "hello from the device\n");
    }
  }
}

TEST_F(WinHttpTls, AServerThatDoesNotSpeakTlsFailsTheHandshake) {
  RawServer server([](int client, const std::atomic<bool>&) {
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    char ignored[4096];
    // Reads until the client ends the connection. Closing with unread data would make TCP reset
    // it, and the client could see a lost connection instead of the plain-text answer.
    while (::recv(client, ignored, sizeof ignored, 0) > 0) {
    }
  });
  Outcome o;
  Fetch(o, u"127.0.0.1", server.Port(), u"/x");
  EXPECT_EQ(o.error, static_cast<DWORD>(ERROR_WINHTTP_SECURE_FAILURE));
  EXPECT_EQ(o.secureFlags, static_cast<DWORD>(WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR));
}

// A loopback proxy that serves one CONNECT: it answers 200 and relays both ways until either side
// ends. Records the request head it was sent.
class TunnelProxy {
 public:
  int Port() const { return server_.Port(); }
  std::string Head() {
    std::lock_guard guard(lock_);
    return head_;
  }

 private:
  void Relay(int client, const std::atomic<bool>& stop) {
    std::string head;
    char buffer[16384];
    // The head may arrive in several pieces, so it is gathered until its blank line. Bytes that
    // came after that line would not be relayed; the client is expected to wait for the 200 before
    // it starts TLS.
    while (head.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    {
      // Stored before the 200 is sent, so a test whose fetch came through the tunnel finds the
      // head complete.
      std::lock_guard guard(lock_);
      head_ = head;
    }
    // "CONNECT 127.0.0.1:PORT HTTP/1.1"
    std::size_t colon = head.find(':');
    int port = colon == std::string::npos ? 0 : std::atoi(head.c_str() + colon + 1);
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      std::string ok = "HTTP/1.1 200 Connection established\r\nProxy-Agent: test\r\n\r\n";
      ::send(client, ok.data(), ok.size(), MSG_NOSIGNAL);
      pollfd both[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      bool ended = false;
      while (!stop && !ended) {
        if (::poll(both, 2, 50) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
          // A hang-up or error is taken to recv as well, whose result of 0 or less then ends the
          // relay.
          if (!(both[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
          ssize_t got = ::recv(both[i].fd, buffer, sizeof buffer, 0);
          // `1 - i` is the other side: what came from the client (0) goes to the server (1), and
          // the reverse.
          if (got <= 0 || ::send(both[1 - i].fd, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) < 0) ended = true;
        }
      }
    }
    ::close(server);
  }

  std::mutex lock_;
  std::string head_;
  // Declared last: its thread uses the lock and the head, so they must exist before it starts and
  // outlive its join.
  RawServer server_{[this](int client, const std::atomic<bool>& stop) { Relay(client, stop); }};
};

TEST_F(WinHttpTls, AnHttpsRequestThroughAProxyGoesThroughItsTunnel) {
  TunnelProxy proxy;
  std::u16string list = tlm::platform::Utf8ToUtf16("127.0.0.1:" + std::to_string(proxy.Port()));
  Outcome o;
  Fetch(o, u"127.0.0.1", nginx_.HttpsPort(), u"/hello.txt", list.c_str());
  EXPECT_EQ(o.error, 0u);
  EXPECT_EQ(o.body, "hello from the device\n");
  std::string head = proxy.Head();
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "CONNECT 127.0.0.1:" + std::to_string(nginx_.HttpsPort()) + " HTTP/1.1");
  EXPECT_NE(head.find("\r\nHost: 127.0.0.1:" + std::to_string(nginx_.HttpsPort()) + "\r\n"), std::string::npos);
}

TEST(WinHttpHead, AHeadTrickledByteByByteEndsAtTheReceiveTimeout) {
  tlm::testing::TempRoot root;
  // A status line, then a byte of a header line every 50 ms, for 20 s.
  RawServer server([](int client, const std::atomic<bool>& stop) {
    std::string start = "HTTP/1.1 200 OK\r\n";
    ::send(client, start.data(), start.size(), MSG_NOSIGNAL);
    // Every 40th byte ends a line, so a line of 39 x's is complete about every 2 s. With 50 ms
    // between bytes, a time-out that began again at each byte would never run out.
    for (int i = 0; !stop && i < 400; ++i) {
      const char* byte = i % 40 == 39 ? "\n" : "x";
      // Fails once the client has closed; MSG_NOSIGNAL makes that an error return instead of a
      // SIGPIPE that would end the test program.
      if (::send(client, byte, 1, MSG_NOSIGNAL) < 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  Outcome o;
  auto begin = Clock::now();
  HINTERNET session = WinHttpOpen(u"t", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
  HINTERNET connect = WinHttpConnect(session, u"127.0.0.1", static_cast<INTERNET_PORT>(server.Port()), 0);
  HINTERNET request = WinHttpOpenRequest(connect, u"GET", u"/", nullptr, nullptr, nullptr, 0);
  // Only the receive time-out is 1000 ms; the others are 2000.
  WinHttpSetTimeouts(request, 2000, 2000, 2000, 1000);
  WinHttpSetStatusCallback(request, Callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
  ASSERT_TRUE(WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, reinterpret_cast<DWORD_PTR>(&o)));
  {
    std::unique_lock guard(o.lock);
    EXPECT_TRUE(o.changed.wait_for(guard, std::chrono::seconds(10), [&] { return o.done; }));
  }
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
  EXPECT_EQ(o.error, static_cast<DWORD>(ERROR_WINHTTP_TIMEOUT));
  EXPECT_EQ(o.api, static_cast<DWORD>(API_RECEIVE_RESPONSE));
  // The end is due at about 1 s; 3 s leaves room for a slow machine and is still far below the 20
  // s of trickling.
  EXPECT_LT(took, 3000) << "the head's bound is counted from the end of sending, not from its last byte";
  WinHttpCloseHandle(request);
  {
    std::unique_lock guard(o.lock);
    // As in Fetch, the callback must be finished with `o` before it goes out of scope.
    o.changed.wait_for(guard, std::chrono::seconds(5), [&] { return o.closed; });
  }
  WinHttpCloseHandle(connect);
  WinHttpCloseHandle(session);
}

TEST(WinHttpHead, AVerbOrAgentThatWouldBreakTheRequestHeadIsRefused) {
  tlm::testing::TempRoot root;
  EXPECT_EQ(WinHttpOpen(u"agent\r\nX-Injected: 1", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  HINTERNET session = WinHttpOpen(u"agent", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
  // No server is needed on port 80, as no request is sent in this test.
  HINTERNET connect = WinHttpConnect(session, u"127.0.0.1", 80, 0);
  // The first verb would carry a whole request of its own ahead of the real one, the second would
  // add a word to the request line, and the empty one would leave it without a verb.
  for (const char16_t* verb : {u"GET / HTTP/1.1\r\nX-Injected: 1\r\n\r\nGET", u"GE T", u""}) {
    EXPECT_EQ(WinHttpOpenRequest(connect, verb, u"/", nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // A less common verb made of valid characters is accepted, so the refusals above are not for
  // want of a GET or POST.
  HINTERNET request = WinHttpOpenRequest(connect, u"PROPFIND", u"/", nullptr, nullptr, nullptr, 0);
  EXPECT_NE(request, nullptr);
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connect);
  WinHttpCloseHandle(session);
}

}  // namespace
