// The WinHTTP client against answers that hand-written HTTP code gets wrong: redirect targets
// (a query that holds "://", dot segments, a NUL in the host, a chain that comes back down to
// http), a Transfer-Encoding given over two lines, the connection's end, and a name whose first
// address drops what is sent to it. Loopback servers of the test and Debian's nginx.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "LoopbackHttpServer.h"
#include "WinHttpFixture.h"
#include "tlmwin/SystemRoot.h"

namespace {

using tlm::testing::HttpAnswer;
using tlm::testing::LoopbackHttpServer;
using tlm::testing::WinHttpTest;

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string OkAnswer(const std::string& body) { return Ok(body); }

std::string Found(const std::string& location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
}

class FaultTest : public WinHttpTest {
 protected:
  void Open(int port, const char16_t* path, DWORD flags = 0) {
    WinHttpTest::Open(port, path, flags);
    ASSERT_TRUE(WinHttpSetTimeouts(request_, 0, 2000, 2000, 2000));
  }
  std::string Failure() {
    std::lock_guard guard(trace_.lock);
    return std::to_string(trace_.api) + "/" + std::to_string(trace_.error);
  }
  static std::string Expected(DWORD api, DWORD error) { return std::to_string(api) + "/" + std::to_string(error); }
};

// Relative redirect targets are resolved against the URL of their hop: a "://" in the query does
// not make them absolute, and dot segments are taken out before the request goes.
TEST_F(FaultTest, RelativeRedirectTargetsAreResolvedAsUrls) {
  struct Case {
    const char16_t* start;
    const char* location;
    const char* line;
  };
  for (const Case& c : {Case{u"/dir/start", "/next?back=http://printer.example/x", "GET /next?back=http://printer.example/x HTTP/1.1"},
                        Case{u"/dir/start", "next?u=https://a/b#frag", "GET /dir/next?u=https://a/b HTTP/1.1"},
                        Case{u"/a/x/start", "../b/./c/../d.xml", "GET /a/b/d.xml HTTP/1.1"},
                        Case{u"/a/start", "/../../etc/./passwd", "GET /etc/passwd HTTP/1.1"},
                        Case{u"/a/start", "?only=1", "GET /a/start?only=1 HTTP/1.1"}}) {
    SCOPED_TRACE(c.location);
    LoopbackHttpServer server({Found(c.location), Ok("next")});
    Open(server.Port(), c.start);
    std::string body;
    ASSERT_TRUE(Fetch(body)) << Failure();
    EXPECT_EQ(body, "next");
    EXPECT_EQ(server.RequestLine(1), c.line);
    CloseRequest();
  }
}

// An absolute target's dot segments go too.
TEST_F(FaultTest, AnAbsoluteRedirectTargetLosesItsDotSegments) {
  LoopbackHttpServer other({Ok("other")});
  LoopbackHttpServer server({Found("http://127.0.0.1:" + std::to_string(other.Port()) + "/a/../b/./c.xml")});
  Open(server.Port(), u"/start");
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(body, "other");
  EXPECT_EQ(other.RequestLine(0), "GET /b/c.xml HTTP/1.1");
}

// A Location whose host holds a NUL is refused: nothing goes to the host before or after it.
TEST_F(FaultTest, ALocationWithANulIsNotFollowed) {
  LoopbackHttpServer other({Ok("other")});
  std::string location = "http://127.0.0.1";
  location += '\0';
  location += ".evil.example:" + std::to_string(other.Port()) + "/x";
  LoopbackHttpServer server({Found(location)});
  Open(server.Port(), u"/start");
  std::string body;
  ASSERT_FALSE(Fetch(body));
  EXPECT_EQ(Failure(), Expected(API_RECEIVE_RESPONSE, ERROR_WINHTTP_INVALID_SERVER_RESPONSE));
  EXPECT_EQ(server.Requests(), 1u);
  EXPECT_EQ(other.Requests(), 0u);
}

// Transfer codings given over two field lines are one list: the body is framed by its chunks,
// and the chunk framing never reaches the caller.
TEST_F(FaultTest, TransferEncodingOverTwoLinesFramesByChunks) {
  LoopbackHttpServer server(
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n\r\n"
       "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"});
  Open(server.Port(), u"/te");
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(body, "hello world");
}

// No connection is kept for a later request, and every request says so: a server that would
// keep it open gets "Connection: close", and the next request comes on a connection of its own.
TEST_F(FaultTest, EveryRequestSaysConnectionClose) {
  LoopbackHttpServer server({Ok("one"), Ok("two")});
  Open(server.Port(), u"/1");
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_NE(server.Request(0).find("\r\nConnection: close\r\n"), std::string::npos) << server.Request(0);
  CloseRequest();
  Open(server.Port(), u"/2");
  body.clear();
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(body, "two");
  EXPECT_NE(server.Request(1).find("\r\nConnection: close\r\n"), std::string::npos) << server.Request(1);
  EXPECT_EQ(server.Connections(), 2u);
}

// A chain from http over https back down to http ends where it would come down: the last hop's
// server (nginx's plain port) is never asked.
TEST_F(FaultTest, AChainThatComesBackDownToHttpIsRefused) {
  tlm::testing::Nginx nginx(root_.Path() / "nginx");
  ASSERT_TRUE(nginx.Ready()) << "nginx did not start";
  tlm::platform::HostProfile::Set("http", "ca_file", nginx.CaFile().string());
  // nginx's https "/down" sends the client to its own plain port.
  LoopbackHttpServer server({Found("https://127.0.0.1:" + std::to_string(nginx.HttpsPort()) + "/down")});
  Open(server.Port(), u"/start");
  std::string body;
  ASSERT_FALSE(Fetch(body));
  EXPECT_EQ(Failure(), Expected(API_RECEIVE_RESPONSE, ERROR_WINHTTP_REDIRECT_FAILED));
  EXPECT_NE(nginx.AccessLogOf(true, 1).find("GET /down "), std::string::npos) << nginx.AccessLog(true);
  EXPECT_EQ(nginx.AccessLog(false).find("hello.txt"), std::string::npos) << nginx.AccessLog(false);
  CloseRequest();
  // Over https alone the chain is followed: nginx's "/redirect" stays on https.
  Open(server.Port(), u"/start");
  LoopbackHttpServer secureStart({Found("https://127.0.0.1:" + std::to_string(nginx.HttpsPort()) + "/redirect")});
  CloseRequest();
  Open(secureStart.Port(), u"/start");
  body.clear();
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(body, "hello from the device\n");
}

// --- A name with two addresses, the first of which drops what is sent to it ---

// A listener whose queue is full: the connection attempts sent to it are dropped, not refused.
class DroppingListener {
 public:
  explicit DroppingListener(const char* address) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &a.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 0) != 0) return;
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    // Fill the queue; it is never accepted from.
    for (int i = 0; i < 3; ++i) {
      int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers_[i] = c;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ~DroppingListener() {
    for (int c : fillers_)
      if (c >= 0) ::close(c);
    ::close(fd_);
  }
  DroppingListener(const DroppingListener&) = delete;
  DroppingListener& operator=(const DroppingListener&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1, port_ = 0;
  int fillers_[3] = {-1, -1, -1};
};

// A one-request server on 127.0.0.2 at a given port.
class SecondAddressServer {
 public:
  explicit SecondAddressServer(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0;
    if (ok_) thread_ = std::thread([this] { Serve(); });
  }
  ~SecondAddressServer() {
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  SecondAddressServer(const SecondAddressServer&) = delete;
  SecondAddressServer& operator=(const SecondAddressServer&) = delete;
  bool Listening() const { return ok_; }

 private:
  void Serve() {
    int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    char buffer[4096];
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    std::string answer = OkAnswer("second address");
    ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close(c);
  }
  int fd_ = -1;
  bool ok_ = false;
  std::thread thread_;
};

// The request itself, run in a child that sees a hosts file of the test (its own user and mount
// namespace): "printer.test" names 127.0.0.1 (which drops) and 127.0.0.2 (which answers).
TEST(WinHttpAddresses, ChildFetchesTheTwoAddressName) {
  const char* port = std::getenv("TLM_TWO_ADDRESS_PORT");
  if (!port) GTEST_SKIP() << "run by SecondAddressIsTriedWhenTheFirstDrops";
  HINTERNET session = WinHttpOpen(u"test", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
  ASSERT_NE(session, nullptr);
  tlm::testing::Trace trace;
  tlm::testing::gTrace = &trace;
  WinHttpSetStatusCallback(session, tlm::testing::TraceCallback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
  HINTERNET connect = WinHttpConnect(session, u"printer.test", static_cast<INTERNET_PORT>(std::atoi(port)), 0);
  HINTERNET request = WinHttpOpenRequest(connect, u"GET", u"/", nullptr, nullptr, nullptr, 0);
  ASSERT_TRUE(WinHttpSetTimeouts(request, 0, 6000, 2000, 2000));
  std::string body;
  bool fetched = tlm::testing::FetchWith(trace, request, body);
  EXPECT_TRUE(fetched) << trace.api << "/" << trace.error;
  EXPECT_EQ(body, "second address");
  WinHttpCloseHandle(request);
  WaitForSingleObject(trace.closed, 2000);
  std::_Exit(fetched && body == "second address" ? 0 : 1);
}

TEST(WinHttpAddresses, SecondAddressIsTriedWhenTheFirstDrops) {
  tlm::testing::TempRoot root;
  DroppingListener first("127.0.0.1");
  ASSERT_GT(first.Port(), 0);
  SecondAddressServer second(first.Port());
  if (!second.Listening()) GTEST_SKIP() << "127.0.0.2 cannot be bound here";
  std::filesystem::path hosts = root.Path() / "hosts";
  std::ofstream(hosts) << "127.0.0.1 printer.test\n127.0.0.2 printer.test\n127.0.0.1 localhost\n";
  uid_t uid = ::getuid();
  gid_t gid = ::getgid();
  pid_t pid = ::fork();
  if (pid == 0) {
    // A user and mount namespace of its own, in which the test's hosts file is the machine's.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) std::_Exit(77);
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
      std::_Exit(77);
    std::string port = std::to_string(first.Port());
    ::setenv("TLM_TWO_ADDRESS_PORT", port.c_str(), 1);
    char self[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=WinHttpAddresses.ChildFetchesTheTwoAddressName";
    char* argv[] = {self, filter, nullptr};
    ::execv(self, argv);
    std::_Exit(78);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  auto start = std::chrono::steady_clock::now();
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      FAIL() << "the child did not end";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no user namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
