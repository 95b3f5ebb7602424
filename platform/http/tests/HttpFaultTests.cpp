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
#include "TwoAddressPeers.h"
#include "WinHttpFixture.h"
#include "tlmwin/SystemRoot.h"

namespace {

using tlm::testing::HttpAnswer;
using tlm::testing::LoopbackHttpServer;
using tlm::testing::WinHttpTest;

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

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
  tlm::testing::DroppingListener first("127.0.0.1");
  ASSERT_GT(first.Port(), 0);
  tlm::testing::SecondAddressServer second(first.Port());
  if (!second.Listening()) GTEST_SKIP() << "127.0.0.2 cannot be bound here";
  std::filesystem::path hosts = root.Path() / "hosts";
  std::ofstream(hosts) << "127.0.0.1 printer.test\n127.0.0.2 printer.test\n127.0.0.1 localhost\n";
  int const code = tlm::testing::RunWithHostsFile(hosts, "WinHttpAddresses.ChildFetchesTheTwoAddressName",
                                                  "TLM_TWO_ADDRESS_PORT", std::to_string(first.Port()));
  ASSERT_NE(code, -1) << "the child did not end";
  if (code == 77) GTEST_SKIP() << "no user namespace here";
  EXPECT_EQ(code, 0);
}

}  // namespace
