// The WinHTTP client's HTTP/1.1 on the wire, against loopback servers of the test: how bodies are
// framed, what the request carries, redirects, servers that lie, stall or break off, proxies, and
// several requests at once on threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "LoopbackHttpServer.h"
#include "WinHttpFixture.h"
#include "tlmwin/SystemRoot.h"

namespace {

using tlm::testing::FetchWith;
using tlm::testing::HttpAnswer;
using tlm::testing::LoopbackHttpServer;
using tlm::testing::Trace;
using tlm::testing::WinHttpTest;

// Receive time-out of the tests (ms).
constexpr int kReceiveMs = 1500;

std::string Pattern(std::size_t size, unsigned seed = 0) {
  std::string text;
  text.reserve(size + 16);
  for (unsigned i = seed; text.size() < size; ++i) text += std::to_string(i) + ",";
  text.resize(size);
  return text;
}

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

HttpAnswer Closing(std::string text) {
  HttpAnswer answer(std::move(text));
  answer.close = true;
  return answer;
}

HttpAnswer Pieces(std::string text, std::size_t piece, int pauseMs) {
  HttpAnswer answer(std::move(text));
  answer.piece = piece;
  answer.pauseMs = pauseMs;
  return answer;
}

// Requests whose time-outs are short: a client that waits for what never comes fails fast.
class WireTest : public WinHttpTest {
 protected:
  void Open(int port, const char16_t* path, DWORD flags = 0, const char16_t* verb = u"GET",
            const char16_t* host = u"127.0.0.1") {
    WinHttpTest::Open(port, path, flags, verb, host);
    ASSERT_TRUE(WinHttpSetTimeouts(request_, 0, 2000, 2000, kReceiveMs));
  }
  // The error of a fetch that failed, as "api/error".
  std::string Failure() {
    std::lock_guard guard(trace_.lock);
    return std::to_string(trace_.api) + "/" + std::to_string(trace_.error);
  }
};

std::string Expected(DWORD api, DWORD error) { return std::to_string(api) + "/" + std::to_string(error); }

// --- One answer, one request: what the caller gets ---

struct WireCase {
  const char* name;
  std::vector<HttpAnswer> answers;
  // What the caller sees: the status and body on success; else the call that fails, its error,
  // and the body bytes delivered before.
  DWORD status;
  std::string body;
  DWORD api = 0, error = 0;
  const char16_t* verb = u"GET";
  std::size_t block = 1000;
};

void PrintTo(const WireCase& c, std::ostream* out) { *out << c.name; }

class WireCases : public WireTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(WireCases, TheCallerGetsWhatTheAnswerFramesAndNoMore) {
  const WireCase& c = GetParam();
  LoopbackHttpServer server(c.answers);
  Open(server.Port(), u"/r", 0, c.verb);
  auto start = std::chrono::steady_clock::now();
  std::string body;
  bool fetched = Fetch(body, c.block);
  if (c.error == 0) {
    ASSERT_TRUE(fetched) << Failure();
    EXPECT_EQ(Number(WINHTTP_QUERY_STATUS_CODE), c.status);
  } else {
    ASSERT_FALSE(fetched);
  }
  EXPECT_EQ(body.size(), c.body.size());
  EXPECT_TRUE(body == c.body) << body.substr(0, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  if (c.error == 0) return;
  EXPECT_EQ(Failure(), Expected(c.api, c.error));
}

const std::string kTwoMiB = Pattern(2 * 1024 * 1024);
const std::string kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Bodies, WireCases,
    ::testing::Values(
        WireCase{"ContentLengthZero", {Ok("")}, 200, ""},
        WireCase{"ContentLengthSmall", {Ok("hello")}, 200, "hello"},
        WireCase{"ContentLengthLargerThanTheReadBlock", {Ok(Pattern(2500))}, 200, Pattern(2500), 0, 0, u"GET", 1000},
        WireCase{"TwoMiBIn1000ByteBlocks", {Ok(kTwoMiB)}, 200, kTwoMiB, 0, 0, u"GET", 1000},
        WireCase{"TwoMiBIn64KiBBlocks", {Ok(kTwoMiB)}, 200, kTwoMiB, 0, 0, u"GET", 64 * 1024},
        WireCase{"ChunkedInSeveralChunks", {kChunked + "5\r\nhello\r\n1\r\n \r\n5\r\nworld\r\n0\r\n\r\n"}, 200,
                 "hello world"},
        WireCase{"ChunkExtensionsAreSkipped", {kChunked + "5;x=y\r\nhello\r\n3 ; name=\"v\"\r\nabc\r\n0;z\r\n\r\n"},
                 200, "helloabc"},
        WireCase{"UpperCaseHexChunkSizes",
                 {kChunked + "A\r\n0123456789\r\n1F\r\n" + std::string(31, 'q') + "\r\n0\r\n\r\n"}, 200,
                 "0123456789" + std::string(31, 'q')},
        WireCase{"ATrailerSectionIsNotBody",
                 {kChunked + "3\r\nabc\r\n0\r\nX-Checksum: 1\r\nX-Other: two\r\n\r\n"}, 200, "abc"},
        WireCase{"AZeroChunkAtOnce", {kChunked + "0\r\n\r\n"}, 200, ""},
        WireCase{"ChunkedTwoMiB", {kChunked + "200000\r\n" + kTwoMiB + "\r\n0\r\n\r\n"}, 200, kTwoMiB, 0, 0, u"GET",
                 64 * 1024},
        WireCase{"ABodyEndedByClosing", {Closing("HTTP/1.1 200 OK\r\n\r\nuntil the end")}, 200, "until the end"},
        WireCase{"AnHttp10BodyEndedByClosing", {Closing("HTTP/1.0 200 OK\r\n\r\nold")}, 200, "old"},
        WireCase{"TransferEncodingWinsOverContentLength",
                 {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"},
                 200, "abc"},
        WireCase{"AHeadAnswerHasNoBody", {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"}, 200, "", 0, 0, u"HEAD"},
        WireCase{"A204HasNoBody", {"HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n"}, 204, ""},
        WireCase{"A304HasNoBody", {"HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n"}, 304, ""},
        WireCase{"AStatusLineWithoutReason", {"HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok"}, 200, "ok"},
        WireCase{"BareLineFeeds", {"HTTP/1.1 200 OK\nContent-Length: 2\n\nok"}, 200, "ok"},
        WireCase{"A100ContinueThenTheAnswer",
                 {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, 200, "ok"},
        WireCase{"SeveralInterimAnswers",
                 {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n" + Ok("ok")}, 200, "ok"},
        WireCase{"OddHeaderSpacingAndCase",
                 {"HTTP/1.1 200 OK\r\ncontent-LENGTH:   5  \r\nX-Empty:\r\nX-Tab:\tv\r\n\r\nhello"}, 200, "hello"},
        WireCase{"AFoldedHeaderLine", {"HTTP/1.1 200 OK\r\nX-Long: a\r\n b\r\n\tc\r\nContent-Length: 2\r\n\r\nok"},
                 200, "ok"},
        WireCase{"AnAnswerOneByteAtATime",
                 {Pieces(kChunked + "5\r\nhello\r\n6;e=1\r\n world\r\n0\r\nX-T: 1\r\n\r\n", 1, 1)}, 200,
                 "hello world"},
        WireCase{"AnAnswerBeforeTheRequest",
                 {[] {
                   HttpAnswer answer(Ok("early"));
                   answer.early = true;
                   return answer;
                 }()},
                 200, "early"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    BrokenServers, WireCases,
    ::testing::Values(
        WireCase{.name = "AStatusLineThatIsNotHttp",
                 .answers = {Closing("SSH-2.0-OpenSSH_9.2\r\nhello\r\n\r\n")},
                 .status = 0,
                 .body = "",
                 .api = API_RECEIVE_RESPONSE,
                 .error = ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
        WireCase{.name = "AStatusCodeThatIsNotANumber",
                 .answers = {Closing("HTTP/1.1 abc OK\r\nContent-Length: 0\r\n\r\n")},
                 .status = 0,
                 .body = "",
                 .api = API_RECEIVE_RESPONSE,
                 .error = ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
        WireCase{"AHeaderSectionWithoutEnd",
                 {[] {
                   HttpAnswer answer("HTTP/1.1 200 OK\r\n");
                   answer.more = "X-Filler: " + std::string(60, 'f') + "\r\n";
                   answer.times = 100'000'000;  // 7 GB: the client must give up long before
                   return answer;
                 }()},
                 0, "", API_RECEIVE_RESPONSE, ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
        WireCase{"AMebibyteOfHeaderLines",
                 {[] {
                   std::string text = "HTTP/1.1 200 OK\r\n";
                   for (int i = 0; text.size() < 1024 * 1024; ++i)
                     text += "X-Filler-" + std::to_string(i) + ": " + std::string(60, 'f') + "\r\n";
                   return HttpAnswer(text);  // then stalls, the connection open
                 }()},
                 0, "", API_RECEIVE_RESPONSE, ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
        WireCase{"AChunkSizeOverflowing64Bits", {Closing(kChunked + "ffffffffffffffffff\r\nabc\r\n0\r\n\r\n")}, 0, "",
                 API_READ_DATA, ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
        WireCase{"ANegativeChunkSize", {Closing(kChunked + "-5\r\nabc\r\n0\r\n\r\n")}, 0, "", API_READ_DATA,
                 ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
        WireCase{"ANonHexChunkSize", {Closing(kChunked + "3\r\nabc\r\nzz\r\nabc\r\n0\r\n\r\n")}, 0, "abc",
                 API_READ_DATA, ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
        WireCase{"AChunkWithoutItsLineEnd", {Closing(kChunked + "3\r\nabcXY5\r\nhello\r\n0\r\n\r\n")}, 0, "abc",
                 API_READ_DATA, ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
        WireCase{"AContentLengthOverflowing64Bits",
                 {Closing("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nabc")}, 0, "",
                 API_RECEIVE_RESPONSE, ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
        WireCase{"ANegativeContentLength", {Closing("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabc")}, 0, "",
                 API_RECEIVE_RESPONSE, ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
        WireCase{"ClosedBeforeContentLengthBytes", {Closing("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc")}, 0,
                 "abc", API_READ_DATA, ERROR_WINHTTP_CONNECTION_ERROR},
        WireCase{"ClosedInTheMiddleOfAChunk", {Closing(kChunked + "3\r\nabc\r\nA\r\ndef")}, 0, "abcdef",
                 API_READ_DATA, ERROR_WINHTTP_CONNECTION_ERROR},
        WireCase{"ClosedBeforeTheLastChunk", {Closing(kChunked + "3\r\nabc\r\n")}, 0, "abc", API_READ_DATA,
                 ERROR_WINHTTP_CONNECTION_ERROR},
        WireCase{"AcceptedAndClosedWithoutAnswer", {Closing("")}, 0, "", API_RECEIVE_RESPONSE,
                 ERROR_WINHTTP_CONNECTION_ERROR},
        WireCase{"ClosedInTheHeaderSection", {Closing("HTTP/1.1 200 OK\r\nContent-Le")}, 0, "", API_RECEIVE_RESPONSE,
                 ERROR_WINHTTP_CONNECTION_ERROR},
        WireCase{"AHeaderSectionStalling", {"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConte"}, 0, "",
                 API_RECEIVE_RESPONSE, ERROR_WINHTTP_TIMEOUT},
        WireCase{"ABodyStallingAfterSomeBytes", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"}, 0, "abc",
                 API_READ_DATA, ERROR_WINHTTP_TIMEOUT},
        WireCase{"ABodyLargerThanContentLength", {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"}, 200, "abc"},
        WireCase{"ABodyLargerThanContentLengthThenClosed",
                 {Closing("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n" + Pattern(100000))}, 200, "0,1"},
        WireCase{"ConflictingContentLengths",
                 {Closing("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 6\r\n\r\nabcdef")}, 0, "",
                 API_RECEIVE_RESPONSE, ERROR_WINHTTP_INVALID_SERVER_RESPONSE}),
    [](const auto& info) { return std::string(info.param.name); });

// Interim answers without end: the client gives up within its time-outs instead of waiting
// for a final answer that never comes.
TEST_F(WireTest, InterimAnswersWithoutEndFailTheRequest) {
  HttpAnswer answer("");
  answer.more = "HTTP/1.1 100 Continue\r\n\r\n";
  answer.times = 100'000'000;
  LoopbackHttpServer server({answer});
  Open(server.Port(), u"/r");
  auto start = std::chrono::steady_clock::now();
  std::string body;
  EXPECT_FALSE(Fetch(body));
  // No final answer came within the head's time-out (or too many interim ones came).
  EXPECT_TRUE(Failure() == Expected(API_RECEIVE_RESPONSE, ERROR_WINHTTP_TIMEOUT) ||
              Failure() == Expected(API_RECEIVE_RESPONSE, ERROR_WINHTTP_INVALID_SERVER_RESPONSE))
      << Failure();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

// A body without end that the caller does not read: the client stops taking it from the
// connection once it holds a little, instead of gathering it in memory.
TEST_F(WireTest, AnUnreadBodyIsNotGatheredWithoutBound) {
  HttpAnswer answer(kChunked);
  answer.more = "4000\r\n" + std::string(0x4000, 'e') + "\r\n";
  answer.times = 100'000'000;
  LoopbackHttpServer server({answer});
  Open(server.Port(), u"/endless");
  ASSERT_TRUE(WinHttpSendRequest(request_, nullptr, 0, nullptr, 0, 0, 0));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
  ASSERT_TRUE(WinHttpReceiveResponse(request_, nullptr));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  std::size_t first = server.Sent();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  std::size_t second = server.Sent();
  // What the socket buffers hold and a little more; a client that kept reading would have
  // taken hundreds of megabytes by now.
  EXPECT_LT(first, 32u << 20);
  EXPECT_LT(second - first, 1u << 20);
  // The body still comes when it is read.
  char block[1000];
  trace_.Clear();
  ASSERT_TRUE(WinHttpReadData(request_, block, sizeof block, nullptr));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_READ_COMPLETE));
  EXPECT_EQ(trace_.readBytes, sizeof block);
  EXPECT_EQ(block[0], 'e');
}

// --- Headers the caller reads ---

TEST_F(WireTest, HeaderValuesAreTrimmedAndFoldedLinesJoined) {
  LoopbackHttpServer server({"HTTP/1.1 200 OK\r\ncontent-type:text/xml;\r\n charset=utf-8\r\nContent-Length:  2 \r\n"
                             "\r\nok"});
  Open(server.Port(), u"/h");
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(Number(WINHTTP_QUERY_CONTENT_LENGTH), 2u);
  EXPECT_EQ(body, "ok");
  // An obsolete folded line continues the header before it, joined by a space.
  EXPECT_EQ(Text(WINHTTP_QUERY_CONTENT_TYPE), "text/xml; charset=utf-8");
}

// --- The request on the wire ---

struct LineCase {
  const char16_t* verb;
  const char16_t* path;
  const char* line;
};

class RequestLines : public WireTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(RequestLines, AreSentAsGiven) {
  LoopbackHttpServer server({"HTTP/1.1 204 No Content\r\n\r\n"});
  Open(server.Port(), GetParam().path, 0, GetParam().verb);
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(server.RequestLine(0), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Wire, RequestLines,
                         ::testing::Values(LineCase{u"GET", u"/a/b.xml?x=1&y=%20z", "GET /a/b.xml?x=1&y=%20z HTTP/1.1"},
                                           LineCase{u"GET", u"q?only", "GET /q?only HTTP/1.1"},
                                           LineCase{u"GET", u"/", "GET / HTTP/1.1"},
                                           LineCase{u"HEAD", u"/status", "HEAD /status HTTP/1.1"},
                                           LineCase{u"DELETE", u"/jobs/7", "DELETE /jobs/7 HTTP/1.1"}));

// The head holds the host with its port, the session's user agent, one blank line at its end
// and none of the cache headers unless the refresh flag asks for them.
TEST_F(WireTest, TheHeadNamesHostPortAndAgent) {
  UseSession(WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, u"Tlm-Agent/1.0");
  LoopbackHttpServer server({Ok("ok")});
  Open(server.Port(), u"/x");
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  std::string head = server.Request(0);
  EXPECT_NE(head.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nUser-Agent: Tlm-Agent/1.0\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("Pragma"), std::string::npos) << head;
  EXPECT_EQ(head.find("Cache-Control"), std::string::npos) << head;
  EXPECT_EQ(head.find("Authorization"), std::string::npos) << head;
  EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
  EXPECT_EQ(head.find("\r\n\r\n"), head.size() - 4) << head;
}

TEST_F(WireTest, TheRefreshFlagAsksCachesNotToAnswer) {
  LoopbackHttpServer server({Ok("ok")});
  Open(server.Port(), u"/x", WINHTTP_FLAG_REFRESH);
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  std::string head = server.Request(0);
  EXPECT_NE(head.find("\r\nPragma: no-cache\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nCache-Control: no-cache\r\n"), std::string::npos) << head;
}

TEST_F(WireTest, BasicCredentialsAreTheBase64OfUserColonPassword) {
  LoopbackHttpServer server({Ok("ok")});
  Open(server.Port(), u"/x");
  // A colon in the password and a non-ASCII letter (sent as UTF-8) stay as they are.
  ASSERT_TRUE(WinHttpSetCredentials(request_, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC, u"admin",
                                    u"s3cr:t p\u00e4", nullptr));
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_NE(server.Request(0).find("\r\nAuthorization: Basic YWRtaW46czNjcjp0IHDDpA==\r\n"), std::string::npos)
      << server.Request(0);
}

// --- Redirects ---

struct RedirectCase {
  int status;
  bool absolute;
};

class Redirects : public WireTest, public ::testing::WithParamInterface<RedirectCase> {};

// The redirect is followed to the final answer, whose status and headers the caller sees.
TEST_P(Redirects, AreFollowedToTheFinalAnswer) {
  const RedirectCase& c = GetParam();
  std::string final = "HTTP/1.1 200 OK\r\nX-Final: yes\r\nContent-Length: 5\r\n\r\nfinal";
  LoopbackHttpServer other({final});
  std::string location =
      c.absolute ? "http://127.0.0.1:" + std::to_string(other.Port()) + "/final?z=1" : std::string("/final?z=1");
  LoopbackHttpServer first({"HTTP/1.1 " + std::to_string(c.status) + " Moved\r\nLocation: " + location +
                                "\r\nX-First: yes\r\nContent-Length: 4\r\n\r\nmove",
                            final});
  Open(first.Port(), u"/start");
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(body, "final");
  EXPECT_EQ(Number(WINHTTP_QUERY_STATUS_CODE), 200u);
  EXPECT_EQ(Text(WINHTTP_QUERY_LOCATION), "<none>");
  std::string raw = Text(WINHTTP_QUERY_RAW_HEADERS_CRLF);
  EXPECT_EQ(raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << raw;
  EXPECT_NE(raw.find("X-Final: yes"), std::string::npos) << raw;
  EXPECT_EQ(raw.find("X-First"), std::string::npos) << raw;
  LoopbackHttpServer& target = c.absolute ? other : first;
  std::size_t index = c.absolute ? 0 : 1;
  EXPECT_EQ(target.RequestLine(index), "GET /final?z=1 HTTP/1.1");
}

INSTANTIATE_TEST_SUITE_P(Wire, Redirects,
                         ::testing::Values(RedirectCase{301, true}, RedirectCase{301, false}, RedirectCase{302, true},
                                           RedirectCase{302, false}, RedirectCase{303, true}, RedirectCase{303, false},
                                           RedirectCase{307, true}, RedirectCase{307, false}, RedirectCase{308, true},
                                           RedirectCase{308, false}),
                         [](const auto& info) {
                           return std::to_string(info.param.status) + (info.param.absolute ? "Absolute" : "Relative");
                         });

// 303 turns the follow into a GET; 307 and 308 keep the verb.
TEST_F(WireTest, RedirectsKeepOrChangeTheVerbAsTheirStatusSays) {
  struct Case {
    int status;
    const char* line;
  };
  for (const Case& c : {Case{307, "DELETE /next HTTP/1.1"}, Case{308, "DELETE /next HTTP/1.1"},
                        Case{303, "GET /next HTTP/1.1"}}) {
    SCOPED_TRACE(c.status);
    LoopbackHttpServer server({"HTTP/1.1 " + std::to_string(c.status) + " See\r\nLocation: /next\r\n"
                               "Content-Length: 0\r\n\r\n",
                               Ok("next")});
    Open(server.Port(), u"/jobs/1", 0, u"DELETE");
    std::string body;
    ASSERT_TRUE(Fetch(body)) << Failure();
    EXPECT_EQ(body, "next");
    EXPECT_EQ(server.RequestLine(0), "DELETE /jobs/1 HTTP/1.1");
    std::string line = server.RequestLine(1);
    CloseRequest();
    EXPECT_EQ(line, c.line);
  }
}

// A connection the server closed after its answer, though the answer did not say so, is not
// taken for the next request as if it were open: the next request gets its own answer.
TEST_F(WireTest, AConnectionClosedAfterItsAnswerIsNotReused) {
  LoopbackHttpServer server({Closing(Ok("one")), Closing(Ok("two"))});
  Open(server.Port(), u"/1");
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(body, "one");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the close has reached the client
  HINTERNET second = WinHttpOpenRequest(connect_, u"GET", u"/2", nullptr, nullptr, nullptr, 0);
  ASSERT_NE(second, nullptr);
  WinHttpCloseHandle(request_);
  ASSERT_EQ(WaitForSingleObject(trace_.closed, 2000), WAIT_OBJECT_0);
  {
    std::lock_guard guard(trace_.lock);
    trace_.closing.erase(request_);
    trace_.statuses.clear();
  }
  request_ = second;
  ASSERT_TRUE(WinHttpSetTimeouts(request_, 0, 2000, 2000, kReceiveMs));
  body.clear();
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(body, "two");
  EXPECT_EQ(server.RequestLine(1), "GET /2 HTTP/1.1");
  EXPECT_EQ(server.Connections(), 2u);
}

// A server that answers twice to one request: the second answer is never taken for the next
// request on that connection.
TEST_F(WireTest, AnUnaskedSecondAnswerIsNotTakenForTheNextRequest) {
  LoopbackHttpServer server({Ok("one") + Ok("unasked"), Ok("two")});
  Open(server.Port(), u"/1");
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(body, "one");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  HINTERNET second = WinHttpOpenRequest(connect_, u"GET", u"/2", nullptr, nullptr, nullptr, 0);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(WinHttpSetTimeouts(second, 0, 2000, 2000, kReceiveMs));
  Trace trace;
  std::string next;
  bool fetched = FetchWith(trace, second, next);
  WinHttpCloseHandle(second);
  ASSERT_EQ(WaitForSingleObject(trace.closed, 2000), WAIT_OBJECT_0);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(next, "two");
}

TEST_F(WireTest, ALocationRelativeToTheFolderOfThePath) {
  LoopbackHttpServer server({"HTTP/1.1 302 Found\r\nLocation: next.xml\r\nContent-Length: 0\r\n\r\n", Ok("next")});
  Open(server.Port(), u"/dir/start.xml");
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(body, "next");
  EXPECT_EQ(server.RequestLine(1), "GET /dir/next.xml HTTP/1.1");
}

TEST_F(WireTest, ARedirectLoopFailsAfterTenFollows) {
  LoopbackHttpServer server({"HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n"});
  Open(server.Port(), u"/loop");
  std::string body;
  ASSERT_FALSE(Fetch(body));
  EXPECT_GE(server.Requests(), 2u);
  EXPECT_LE(server.Requests(), 11u);  // the first request and at most ten follows
  EXPECT_EQ(trace_.error, static_cast<DWORD>(ERROR_WINHTTP_REDIRECT_FAILED));
  // The caller never sees a redirect's headers as the answer.
  EXPECT_EQ(Failure(), Expected(API_RECEIVE_RESPONSE, ERROR_WINHTTP_REDIRECT_FAILED));
}

TEST_F(WireTest, ALocationOfAnotherSchemeFailsTheRequest) {
  for (const char* location : {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://127.0.0.1:70/"}) {
    SCOPED_TRACE(location);
    LoopbackHttpServer server(
        {"HTTP/1.1 301 Moved\r\nLocation: " + std::string(location) + "\r\nContent-Length: 0\r\n\r\n"});
    Open(server.Port(), u"/x");
    std::string body;
    ASSERT_FALSE(Fetch(body));
    EXPECT_EQ(Failure(), Expected(API_RECEIVE_RESPONSE, ERROR_WINHTTP_REDIRECT_FAILED));
    EXPECT_EQ(server.Requests(), 1u);
    CloseRequest();
  }
}

// --- Proxies ---

class ProxyTest : public WireTest {
 protected:
  std::u16string ProxyName(const LoopbackHttpServer& proxy) {
    std::string name = "127.0.0.1:" + std::to_string(proxy.Port());
    return std::u16string(name.begin(), name.end());
  }
};

TEST_F(ProxyTest, ANamedProxyGetsTheAbsoluteFormOfTheTarget) {
  LoopbackHttpServer proxy({Ok("via proxy")});
  std::u16string name = ProxyName(proxy);
  UseSession(WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.c_str(), nullptr);
  Open(8080, u"/x.xml?y=1", 0, u"GET", u"printer.example");
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(body, "via proxy");
  EXPECT_EQ(proxy.RequestLine(0), "GET http://printer.example:8080/x.xml?y=1 HTTP/1.1");
  EXPECT_NE(proxy.Request(0).find("\r\nHost: printer.example:8080\r\n"), std::string::npos) << proxy.Request(0);
}

TEST_F(ProxyTest, ARequestsOwnProxyOptionOverridesTheSession) {
  LoopbackHttpServer proxy({Ok("via proxy")});
  std::u16string name = ProxyName(proxy);
  Open(8080, u"/x", 0, u"GET", u"printer.example");
  WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.data(), nullptr};
  ASSERT_TRUE(WinHttpSetOption(request_, WINHTTP_OPTION_PROXY, &info, sizeof info));
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(proxy.RequestLine(0), "GET http://printer.example:8080/x HTTP/1.1");
}

// A request told to go direct goes direct though its session names a proxy.
TEST_F(ProxyTest, ARequestToldToGoDirectSkipsTheSessionsProxy) {
  LoopbackHttpServer proxy({Ok("via proxy")}), direct({Ok("direct")});
  std::u16string name = ProxyName(proxy);
  UseSession(WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.c_str(), nullptr);
  Open(direct.Port(), u"/x");
  WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr};
  ASSERT_TRUE(WinHttpSetOption(request_, WINHTTP_OPTION_PROXY, &info, sizeof info));
  std::string body;
  ASSERT_TRUE(Fetch(body)) << Failure();
  EXPECT_EQ(body, "direct");
  EXPECT_EQ(proxy.Requests(), 0u);
}

struct BypassCase {
  const char16_t* host;
  const char16_t* bypass;
  bool proxied;
};


void PrintTo(const BypassCase& c, std::ostream* out) {
  *out << std::string(c.host, c.host + std::char_traits<char16_t>::length(c.host)) << " / "
       << std::string(c.bypass, c.bypass + std::char_traits<char16_t>::length(c.bypass));
}

class ProxyBypass : public ProxyTest, public ::testing::WithParamInterface<BypassCase> {};

// A host the bypass list names is asked directly: the proxy sees nothing (the names of the test
// do not resolve, "localhost" reaches the direct server).
TEST_P(ProxyBypass, NamesOnTheListGoDirect) {
  const BypassCase& c = GetParam();
  LoopbackHttpServer proxy({Ok("via proxy")}), direct({Ok("direct")});
  std::u16string name = ProxyName(proxy);
  UseSession(WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.c_str(), c.bypass);
  Open(direct.Port(), u"/x", 0, u"GET", c.host);
  std::string body;
  bool fetched = Fetch(body);
  if (c.proxied) {
    ASSERT_TRUE(fetched) << Failure();
    EXPECT_EQ(body, "via proxy");
    EXPECT_EQ(proxy.Requests(), 1u);
  } else {
    EXPECT_EQ(proxy.Requests(), 0u);
    if (fetched) {
      EXPECT_EQ(body, "direct");
    } else {
      EXPECT_EQ(Failure(), Expected(API_SEND_REQUEST, ERROR_WINHTTP_NAME_NOT_RESOLVED));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wire, ProxyBypass,
    ::testing::Values(BypassCase{u"localhost", u"<local>", false},
                      BypassCase{u"printer", u"<local>", false},
                      BypassCase{u"printer.example", u"<local>", true},
                      BypassCase{u"printer.example", u"printer.example", false},
                      BypassCase{u"PRINTER.example", u"printer.example", false},
                      BypassCase{u"printer.example", u"*.example", false},
                      BypassCase{u"other.test", u"*.example", true},
                      BypassCase{u"printer.example", u"a.test;*.example", false},
                      BypassCase{u"printer.example", u"a.test; b.test", true},
                      BypassCase{u"printer.example", u"", true}),
    [](const auto& info) {
      std::string name;
      for (const char16_t* p : {info.param.host, u"_", info.param.bypass})
        for (; *p; ++p)
          if ((*p >= u'a' && *p <= u'z') || (*p >= u'A' && *p <= u'Z') || *p == u'_') name += static_cast<char>(*p);
      return name + "_" + std::to_string(info.index);
    });

// An https request through the proxy opens a tunnel first; a proxy that refuses it fails the
// request, and one that agrees and then speaks no TLS fails it as a secure channel failure.
TEST_F(ProxyTest, AnHttpsRequestAsksForATunnelFirst) {
  LoopbackHttpServer proxy({Closing("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")});
  std::u16string name = ProxyName(proxy);
  UseSession(WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.c_str(), nullptr);
  Open(8443, u"/x", WINHTTP_FLAG_SECURE, u"GET", u"printer.example");
  std::string body;
  ASSERT_FALSE(Fetch(body));
  // A refused tunnel ends the connection: the request fails as a broken connection.
  EXPECT_EQ(Failure(), Expected(API_SEND_REQUEST, ERROR_WINHTTP_CONNECTION_ERROR));
  EXPECT_EQ(proxy.RequestLine(0), "CONNECT printer.example:8443 HTTP/1.1");
  EXPECT_NE(proxy.Request(0).find("\r\nHost: printer.example:8443\r\n"), std::string::npos) << proxy.Request(0);
}

TEST_F(ProxyTest, ATunnelThatSpeaksNoTlsFailsTheRequest) {
  LoopbackHttpServer proxy(
      {Closing("HTTP/1.1 200 Connection established\r\n\r\nthis is no TLS record at all, only text\r\n\r\n")});
  std::u16string name = ProxyName(proxy);
  UseSession(WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.c_str(), nullptr);
  Open(8443, u"/x", WINHTTP_FLAG_SECURE, u"GET", u"printer.example");
  std::string body;
  ASSERT_FALSE(Fetch(body));
  EXPECT_EQ(Failure(), Expected(API_SEND_REQUEST, ERROR_WINHTTP_SECURE_FAILURE));
  EXPECT_EQ(proxy.RequestLine(0), "CONNECT printer.example:8443 HTTP/1.1");
}

// --- TLS ---

// Bodies framed by length and by chunks come whole over TLS from Debian's nginx (certificate of
// a CA made for the test).
TEST_F(WireTest, BodiesOverTlsFromNginx) {
  tlm::testing::Nginx nginx(root_.Path() / "nginx");
  ASSERT_TRUE(nginx.Ready()) << "nginx did not start";
  tlm::platform::HostProfile::Set("http", "ca_file", nginx.CaFile().string());
  std::ofstream(nginx.Document("large.bin"), std::ios::binary) << Pattern(1024 * 1024 + 17);
  struct Case {
    const char16_t* path;
    std::string body;
    std::size_t block;
  };
  for (const Case& c : {Case{u"/hello.txt", "hello from the device\n", 1000},
                        Case{u"/chunked.html", "first 127.0.0.1 last\n", 7},
                        Case{u"/large.bin", Pattern(1024 * 1024 + 17), 64 * 1024}}) {
    SCOPED_TRACE(c.body.substr(0, 20));
    Open(nginx.HttpsPort(), c.path, WINHTTP_FLAG_SECURE);
    std::string body;
    ASSERT_TRUE(Fetch(body, c.block)) << Failure();
    EXPECT_EQ(Number(WINHTTP_QUERY_STATUS_CODE), 200u);
    EXPECT_EQ(body.size(), c.body.size());
    EXPECT_TRUE(body == c.body) << body.substr(0, 100);
    CloseRequest();
  }
}

// --- Threads ---

// Requests of one session at once, each on its own thread: every one gets its own body whole
// and in order.
TEST_F(WireTest, SeveralRequestsOfOneSessionAtOnce) {
  LoopbackHttpServer server([](const std::string& head) {
    unsigned n = static_cast<unsigned>(std::stoul(head.substr(head.find("/n/") + 3)));
    std::string body = Pattern(300 * 1024 + n * 1000, n * 7);
    if (n % 2) return HttpAnswer(Ok(body));
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", body.size());
    return HttpAnswer(kChunked + size + body + "\r\n0\r\n\r\n");
  });
  connect_ = WinHttpConnect(session_, u"127.0.0.1", static_cast<INTERNET_PORT>(server.Port()), 0);
  ASSERT_NE(connect_, nullptr);
  constexpr unsigned kThreads = 6;
  std::vector<std::string> bodies(kThreads);
  std::vector<int> results(kThreads, -1);
  std::vector<std::thread> threads;
  for (unsigned n = 0; n < kThreads; ++n)
    threads.emplace_back([&, n] {
      Trace trace;
      std::u16string path = u"/n/";
      for (char c : std::to_string(n)) path += static_cast<char16_t>(c);
      HINTERNET request = WinHttpOpenRequest(connect_, u"GET", path.c_str(), nullptr, nullptr, nullptr, 0);
      if (!request) return;
      results[n] = FetchWith(trace, request, bodies[n], 1000 + n * 3000) ? 1 : 0;
      WinHttpCloseHandle(request);
      // The trace stays until the request's last notification.
      WaitForSingleObject(trace.closed, 2000);
    });
  for (std::thread& thread : threads) thread.join();
  for (unsigned n = 0; n < kThreads; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(results[n], 1);
    std::string expected = Pattern(300 * 1024 + n * 1000, n * 7);
    EXPECT_EQ(bodies[n].size(), expected.size());
    EXPECT_TRUE(bodies[n] == expected);
  }
}

// A request closed by another thread while its body streams in: HANDLE_CLOSING is its last
// notification, and nothing comes after it.
TEST_F(WireTest, ClosingFromAnotherThreadMidTransfer) {
  LoopbackHttpServer server({Pieces(Ok(kTwoMiB), 16 * 1024, 8)});  // about a second in all
  Open(server.Port(), u"/big");
  ASSERT_TRUE(WinHttpSendRequest(request_, nullptr, 0, nullptr, 0, 0, 0));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
  ASSERT_TRUE(WinHttpReceiveResponse(request_, nullptr));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE));
  std::atomic<std::size_t> received{0};
  std::atomic<bool> stop{false};
  std::vector<char> block(4096);  // outlives the reader: a read may be pending when it stops
  HINTERNET request = request_;
  std::thread reader([&] {
    std::size_t seen = 0;
    while (!stop) {
      if (!WinHttpReadData(request, block.data(), static_cast<DWORD>(block.size()), nullptr)) return;
      for (;;) {  // until this read completes, the request closes, or the reader is told to stop
        {
          std::lock_guard guard(trace_.lock);
          std::size_t reads = std::count(trace_.statuses.begin(), trace_.statuses.end(),
                                         static_cast<DWORD>(WINHTTP_CALLBACK_STATUS_READ_COMPLETE));
          if (reads > seen) {
            seen = reads;
            received += trace_.readBytes;
            break;
          }
          if (!trace_.closing.empty()) return;
        }
        if (stop) return;
        WaitForSingleObject(trace_.event, 50);
      }
    }
  });
  auto start = std::chrono::steady_clock::now();
  while (received < 64 * 1024 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(received.load(), 64u * 1024);
  EXPECT_LT(received.load(), kTwoMiB.size());
  ASSERT_TRUE(WinHttpCloseHandle(request_));
  request_ = nullptr;
  ASSERT_EQ(WaitForSingleObject(trace_.closed, 2000), WAIT_OBJECT_0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  stop = true;
  reader.join();
  std::lock_guard guard(trace_.lock);
  ASSERT_FALSE(trace_.statuses.empty());
  EXPECT_EQ(trace_.statuses.back(), static_cast<DWORD>(WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING));
  EXPECT_EQ(std::count(trace_.statuses.begin(), trace_.statuses.end(),
                       static_cast<DWORD>(WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING)),
            1);
  EXPECT_EQ(trace_.closing.count(request), 1u);
  trace_.closing.erase(request);
}

}  // namespace
