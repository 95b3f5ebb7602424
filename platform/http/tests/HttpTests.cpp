// WinHTTP's client against a loopback HTTP server of the test: notifications and their order,
// status and headers, closing, errors; UUIDs.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "LoopbackHttpServer.h"
#include "WinHttpFixture.h"
#include "tlmwin/rpc.h"

namespace {

using tlm::testing::WinHttpTest;

TEST_F(WinHttpTest, FetchesABodyWithItsStatusAndNotificationsInOrder) {
  tlm::testing::LoopbackHttpServer server({"HTTP/1.1 200 OK\r\nContent-Length: 2500\r\n\r\n" + std::string(2500, 'x')});
  Open(server.Port(), u"device.xml?x=1");
  std::string body;
  ASSERT_TRUE(Fetch(body));
  EXPECT_EQ(body, std::string(2500, 'x'));
  EXPECT_EQ(Number(WINHTTP_QUERY_STATUS_CODE), 200u);
  EXPECT_EQ(Number(WINHTTP_QUERY_CONTENT_LENGTH), 2500u);
  // A path without its leading "/" gets one; one that has it keeps it as it is.
  EXPECT_EQ(server.RequestLine(0), "GET /device.xml?x=1 HTTP/1.1");
}

// A body far larger than what the client keeps between two reads, read in small blocks: the
// transfer pauses and resumes many times, and every byte comes once, in order.
TEST_F(WinHttpTest, ABodyReadInSmallBlocksComesWholeAcrossPauses) {
  std::string expected;
  for (int i = 0; expected.size() < 1536 * 1024; ++i) expected += std::to_string(i) + ",";
  tlm::testing::LoopbackHttpServer server(
      {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(expected.size()) + "\r\n\r\n" + expected});
  Open(server.Port(), u"big.bin");
  std::string body;
  ASSERT_TRUE(Fetch(body));
  EXPECT_EQ(body.size(), expected.size());
  EXPECT_TRUE(body == expected);
}

TEST_F(WinHttpTest, APathWithItsSlashIsSentAsItStands) {
  tlm::testing::LoopbackHttpServer server({"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"});
  Open(server.Port(), u"/storedJobs.xml");
  std::string body;
  ASSERT_TRUE(Fetch(body));
  EXPECT_EQ(Number(WINHTTP_QUERY_STATUS_CODE), 404u);
  EXPECT_EQ(Number(WINHTTP_QUERY_CONTENT_LENGTH), 0u);
  EXPECT_EQ(server.RequestLine(0), "GET /storedJobs.xml HTTP/1.1");
}

TEST_F(WinHttpTest, SendCompletesBeforeHeadersAndAbsentHeaderIsReported) {
  tlm::testing::LoopbackHttpServer server({"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc"});
  Open(server.Port(), u"a");
  std::string body;
  ASSERT_TRUE(Fetch(body));
  EXPECT_EQ(body, "abc");
  DWORD value = 0, size = sizeof value;
  EXPECT_FALSE(WinHttpQueryHeaders(request_, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &value,
                                   &size, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_HEADER_NOT_FOUND));
}

TEST_F(WinHttpTest, ARefusedConnectionFailsTheSend) {
  int port = tlm::testing::LoopbackHttpServer::UnusedPort();
  Open(port, u"x");
  ASSERT_TRUE(WinHttpSendRequest(request_, nullptr, 0, nullptr, 0, 0, 0));
  EXPECT_FALSE(Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
  EXPECT_EQ(trace_.api, static_cast<DWORD>(API_SEND_REQUEST));
  EXPECT_EQ(trace_.error, static_cast<DWORD>(ERROR_WINHTTP_CANNOT_CONNECT));
}

TEST_F(WinHttpTest, ASilentServerEndsAtTheReceiveTimeout) {
  tlm::testing::LoopbackHttpServer server({""});  // accepts, never answers
  Open(server.Port(), u"x");
  DWORD ms = 300;
  ASSERT_TRUE(WinHttpSetOption(request_, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &ms, sizeof ms));
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WinHttpSendRequest(request_, nullptr, 0, nullptr, 0, 0, 0));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
  ASSERT_TRUE(WinHttpReceiveResponse(request_, nullptr));
  EXPECT_FALSE(Wait(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE));
  EXPECT_EQ(trace_.api, static_cast<DWORD>(API_RECEIVE_RESPONSE));
  EXPECT_EQ(trace_.error, static_cast<DWORD>(ERROR_WINHTTP_TIMEOUT));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(WinHttpTest, ClosingMidBodyReportsHandleClosingLastAndNothingAfter) {
  tlm::testing::LoopbackHttpServer server({"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nabc"});  // then stalls
  Open(server.Port(), u"x");
  ASSERT_TRUE(WinHttpSendRequest(request_, nullptr, 0, nullptr, 0, 0, 0));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
  ASSERT_TRUE(WinHttpReceiveResponse(request_, nullptr));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE));
  char block[10];
  ASSERT_TRUE(WinHttpReadData(request_, block, sizeof block, nullptr));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_READ_COMPLETE));
  ASSERT_TRUE(WinHttpReadData(request_, block, sizeof block, nullptr));  // stays pending
  ASSERT_TRUE(WinHttpCloseHandle(request_));
  EXPECT_FALSE(WinHttpCloseHandle(request_));  // the handle is gone at once
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  HINTERNET closed = request_;
  request_ = nullptr;
  ASSERT_EQ(WaitForSingleObject(trace_.closed, 2000), WAIT_OBJECT_0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::lock_guard guard(trace_.lock);
  EXPECT_EQ(trace_.statuses.back(), static_cast<DWORD>(WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING));
  EXPECT_TRUE(trace_.closing.count(closed));
  trace_.closing.erase(closed);
}

// Credentials go along a redirect within their host and port, never to another name or port.
TEST_F(WinHttpTest, CredentialsStayWithTheirHostOverARedirect) {
  for (const char* host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    tlm::testing::LoopbackHttpServer other({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    tlm::testing::LoopbackHttpServer first({"HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n",
                                            "HTTP/1.1 302 Found\r\nLocation: http://" + std::string(host) + ":" +
                                                std::to_string(other.Port()) + "/x\r\nContent-Length: 0\r\n\r\n"});
    Open(first.Port(), u"start");
    ASSERT_TRUE(WinHttpSetCredentials(request_, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC, u"user", u"pw",
                                      nullptr));
    std::string body;
    ASSERT_TRUE(Fetch(body));
    EXPECT_EQ(body, "ok");
    ASSERT_EQ(first.Requests(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_NE(first.Request(i).find("\r\nAuthorization: Basic dXNlcjpwdw==\r\n"), std::string::npos)
          << first.Request(i);
    EXPECT_EQ(first.RequestLine(1), "GET /again HTTP/1.1");
    ASSERT_EQ(other.Requests(), 1u);
    EXPECT_EQ(other.Request(0).find("Authorization"), std::string::npos) << other.Request(0);
    EXPECT_EQ(other.RequestLine(0), "GET /x HTTP/1.1");
    CloseRequest();
  }
}

TEST(Uuid, FreshIdentifiersInTheirTextForm) {
  UUID a{}, b{};
  ASSERT_EQ(UuidCreate(&a), RPC_S_OK);
  ASSERT_EQ(UuidCreate(&b), RPC_S_OK);
  RPC_CSTR ta = nullptr, tb = nullptr;
  ASSERT_EQ(UuidToStringA(&a, &ta), RPC_S_OK);
  ASSERT_EQ(UuidToStringA(&b, &tb), RPC_S_OK);
  std::string first(reinterpret_cast<char*>(ta)), second(reinterpret_cast<char*>(tb));
  EXPECT_EQ(first.size(), 36u);
  EXPECT_NE(first, second);
  EXPECT_EQ(first[14], '4');  // random version
  EXPECT_NE(std::string("89ab").find(first[19]), std::string::npos);
  RpcStringFreeA(&ta);
  RpcStringFreeA(&tb);
  EXPECT_EQ(ta, nullptr);
}

}  // namespace
