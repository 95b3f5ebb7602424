// What a request sends beyond its line: header fields (WinHttpAddRequestHeaders and the send's
// own), a body given with the send, written after it up to a named length, or framed in chunks
// by the caller, as Python's HTTP server receives them; a redirect that keeps the verb sends the
// body again; and what is refused before anything goes out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "../../../communications/commdll/tests/WsdPeer.h"
#include "LoopbackPort.h"
#include "LoopbackHttpServer.h"
#include "WinHttpFixture.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::testing::HttpAnswer;
using tlm::testing::LoopbackHttpServer;
using tlm::testing::WinHttpTest;

// A chunk of the caller's own framing.
std::string Chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

class BodyTest : public WinHttpTest {
 protected:
  void SetUp() override {
    WinHttpTest::SetUp();
    ASSERT_GT(peer_.Port(), 0) << "the Python server did not start";
    peer_.Reply("<answer/>");
  }
  DWORD_PTR Context() { return reinterpret_cast<DWORD_PTR>(&trace_); }
  // Writes `bytes` as one write and waits for its completion; the count it reported.
  DWORD Write(const std::string& bytes) {
    trace_.Clear();
    if (!WinHttpWriteData(request_, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr)) return 0xFFFFFFFF;
    if (!Wait(WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE)) return 0xFFFFFFFE;
    std::lock_guard guard(trace_.lock);
    return trace_.writtenBytes;
  }
  std::string Head(int n) { return tlm::testing::ReadFile(peer_.HeadFile(n)); }
  std::string Body(int n) { return tlm::testing::ReadFile(peer_.RequestFile(n)); }

  tlm::testing::WsdPeer peer_{root_.Path() / "peer"};
};

// Fields given to WinHttpAddRequestHeaders and to the send arrive as given; libcurl's own
// Content-Type and Accept do not go out; the body given with the send goes with its length.
TEST_F(BodyTest, FieldsAndABodyGivenWithTheSendArrive) {
  Open(peer_.Port(), u"/PrinterService/", 0, u"POST");
  ASSERT_TRUE(WinHttpAddRequestHeaders(request_, u"X-First: one\r\nX-Gone: soon\r\n", static_cast<DWORD>(-1),
                                       WINHTTP_ADDREQ_FLAG_ADD));
  ASSERT_TRUE(WinHttpAddRequestHeaders(request_, u"X-Gone:", static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_REPLACE));
  ASSERT_TRUE(WinHttpAddRequestHeaders(request_, u"X-First: uno", static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_REPLACE));
  EXPECT_FALSE(WinHttpAddRequestHeaders(request_, u"x-first: again", static_cast<DWORD>(-1),
                                        WINHTTP_ADDREQ_FLAG_ADD_IF_NEW));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_HEADER_ALREADY_EXISTS));
  EXPECT_FALSE(WinHttpAddRequestHeaders(request_, u"X-None: x", static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_REPLACE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_HEADER_NOT_FOUND));
  std::string body = std::string("<request>\xc3\xa9") + '\0' + "tail</request>";
  std::u16string fields = u"Content-Type: application/soap+xml; charset=utf-8\r\nX-Second: two";
  ASSERT_TRUE(WinHttpSendRequest(request_, fields.c_str(), static_cast<DWORD>(fields.size()), body.data(),
                                 static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), Context()));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
  std::string answer;
  ASSERT_TRUE(tlm::testing::ReceiveWith(trace_, request_, answer));
  EXPECT_EQ(answer, "<answer/>");
  EXPECT_EQ(Number(WINHTTP_QUERY_STATUS_CODE), 200u);
  EXPECT_EQ(Body(1), body);
  std::string head = Head(1);
  EXPECT_NE(head.find("POST /PrinterService/ HTTP/1.1\n"), std::string::npos) << head;
  EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size()) + "\n"), std::string::npos) << head;
  EXPECT_NE(head.find("Content-Type: application/soap+xml; charset=utf-8\n"), std::string::npos) << head;
  EXPECT_NE(head.find("X-First: uno\n"), std::string::npos) << head;
  EXPECT_NE(head.find("X-Second: two\n"), std::string::npos) << head;
  for (const char* absent : {"X-Gone", "x-www-form-urlencoded", "Accept:", "Expect:", "Transfer-Encoding"})
    EXPECT_EQ(head.find(absent), std::string::npos) << absent << "\n" << head;
}

// A named length: the optional data first, the rest in writes, each reported with its count.
TEST_F(BodyTest, ABodyOfANamedLengthIsWrittenInPieces) {
  Open(peer_.Port(), u"/", 0, u"PUT");
  std::string body(300000, 'b');
  for (std::size_t i = 0; i < body.size(); i += 7) body[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(WinHttpSendRequest(request_, nullptr, 0, body.data(), 1000, static_cast<DWORD>(body.size()), Context()));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
  // The answer is not asked for before the whole body was given.
  EXPECT_FALSE(WinHttpReceiveResponse(request_, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INCORRECT_HANDLE_STATE));
  EXPECT_EQ(Write(body.substr(1000, 99000)), 99000u);
  EXPECT_EQ(Write(body.substr(100000)), 200000u);
  EXPECT_FALSE(WinHttpWriteData(request_, "x", 1, nullptr));  // past the named length
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  std::string answer;
  ASSERT_TRUE(tlm::testing::ReceiveWith(trace_, request_, answer));
  EXPECT_EQ(Body(1), body);
  EXPECT_NE(Head(1).find("PUT / HTTP/1.1\n"), std::string::npos) << Head(1);
}

// The caller frames the chunks itself, as WinHTTP's callers do; written in pieces cut anywhere
// (inside a size, between CR and LF, inside data), the server gets the content, chunked.
TEST_F(BodyTest, ChunksTheCallerFramesArriveAsTheirContent) {
  Open(peer_.Port(), u"/PrinterService/", 0, u"POST");
  std::string content = std::string(70000, 'c') + "<end/>";
  std::string framed = Chunk(content.substr(0, 40000)) + "1a;name=value\r\n" + content.substr(40000, 26) +
                       "\r\n" + Chunk(content.substr(40026)) + "0\r\n\r\n";
  ASSERT_TRUE(WinHttpSendRequest(request_, u"Transfer-Encoding: chunked", static_cast<DWORD>(-1), nullptr, 0,
                                 WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH, Context()));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
  std::size_t at = 0;
  for (std::size_t cut : {std::size_t(2), std::size_t(3), std::size_t(5000), std::size_t(40007), std::size_t(40008),
                          framed.size() - 3}) {
    EXPECT_EQ(Write(framed.substr(at, cut - at)), cut - at) << cut;
    at = cut;
  }
  EXPECT_FALSE(WinHttpReceiveResponse(request_, nullptr));  // the body's end is not written yet
  EXPECT_EQ(Write(framed.substr(at)), 3u);
  std::string answer;
  ASSERT_TRUE(tlm::testing::ReceiveWith(trace_, request_, answer));
  EXPECT_EQ(Body(1), content);
  std::string head = Head(1);
  EXPECT_NE(head.find("Transfer-Encoding: chunked\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("Content-Length"), std::string::npos) << head;
}

// A 307 keeps the verb and sends the body again; a 303 turns to GET without it.
TEST_F(BodyTest, ARedirectThatKeepsTheVerbSendsTheBodyAgain) {
  std::string body = "<again/>";
  for (int status : {307, 303}) {
    SCOPED_TRACE(status);
    LoopbackHttpServer redirect({HttpAnswer(status == 307
                                                ? "HTTP/1.1 307 Temporary\r\nLocation: http://127.0.0.1:" +
                                                      std::to_string(peer_.Port()) + "/next\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                                                : "HTTP/1.1 303 See Other\r\nLocation: /seen\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"),
                                 HttpAnswer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    Open(redirect.Port(), u"/first", 0, u"POST");
    ASSERT_TRUE(WinHttpSendRequest(request_, u"X-Kept: yes", static_cast<DWORD>(-1), body.data(),
                                   static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), Context()));
    ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
    std::string answer;
    ASSERT_TRUE(tlm::testing::ReceiveWith(trace_, request_, answer));
    if (status == 307) {
      EXPECT_EQ(answer, "<answer/>");
      EXPECT_EQ(Body(1), body);
      EXPECT_NE(Head(1).find("POST /next HTTP/1.1\n"), std::string::npos) << Head(1);
      EXPECT_NE(Head(1).find("X-Kept: yes\n"), std::string::npos) << Head(1);
    } else {
      EXPECT_EQ(answer, "ok");
      std::string second = redirect.Request(1);
      EXPECT_EQ(redirect.RequestLine(1), "GET /seen HTTP/1.1");
      EXPECT_EQ(second.find("Content-Length"), std::string::npos) << second;
    }
    CloseRequest();
  }
}

// What cannot be sent is refused by the call, before anything goes out.
TEST_F(BodyTest, WhatCannotBeSentIsRefused) {
  LoopbackHttpServer server({HttpAnswer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
  Open(server.Port(), u"/", 0, u"POST");
  // A line end inside a value would start a field of the caller's choosing; the client writes
  // Host, Content-Length and Connection itself.
  for (const char16_t* fields : {u"X-A: one\rInjected: two", u"X-A: one\nInjected: two", u"No colon here",
                                 u": no name", u"Bad Name: x", u"Host: elsewhere", u"Content-Length: 5",
                                 u"Connection: keep-alive", u"Transfer-Encoding: gzip"}) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(fields));
    EXPECT_FALSE(WinHttpAddRequestHeaders(request_, fields, static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(WinHttpSendRequest(request_, fields, static_cast<DWORD>(-1), nullptr, 0, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // A chunked body comes through writes only; a length shorter than the data given is none.
  EXPECT_FALSE(WinHttpSendRequest(request_, u"Transfer-Encoding: chunked", static_cast<DWORD>(-1), (void*)"ab", 2, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(WinHttpSendRequest(request_, nullptr, 0, (void*)"abc", 3, 2, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Nothing to write before the send completed.
  EXPECT_FALSE(WinHttpWriteData(request_, "x", 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INCORRECT_HANDLE_STATE));
  EXPECT_EQ(server.Requests(), 0u);
  // Chunk framing that is not sound fails the write, and the body is never whole.
  ASSERT_TRUE(WinHttpSendRequest(request_, u"Transfer-Encoding: chunked", static_cast<DWORD>(-1), nullptr, 0, 0,
                                 Context()));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
  EXPECT_EQ(Write("3\r\nabc\r\n"), 8u);
  for (const char* broken : {"3\r\nabcd\r\n", "x\r\n", "\r\n", "3\nabc\r\n", "11111111111111111\r\n"}) {
    EXPECT_FALSE(WinHttpWriteData(request_, broken, static_cast<DWORD>(std::strlen(broken)), nullptr)) << broken;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << broken;
  }
  EXPECT_FALSE(WinHttpReceiveResponse(request_, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INCORRECT_HANDLE_STATE));
  CloseRequest();
  // A HEAD has no body; headers go only before the send.
  Open(server.Port(), u"/", 0, u"HEAD");
  EXPECT_FALSE(WinHttpSendRequest(request_, nullptr, 0, (void*)"ab", 2, 2, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  std::string body;
  ASSERT_TRUE(Fetch(body));
  EXPECT_FALSE(WinHttpAddRequestHeaders(request_, u"X-Late: x", static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINHTTP_INCORRECT_HANDLE_STATE));
}

// A peer that never takes the body ends the write at the send time-out, not never.
TEST_F(BodyTest, ABodyThePeerNeverTakesEndsAtTheSendTimeout) {
  int port = 0;
  int listener = tlm::testing::LoopbackListener(4, port);  // connections wait in its queue, unread
  ASSERT_GE(listener, 0);
  Open(port, u"/", 0, u"POST");
  ASSERT_TRUE(WinHttpSetTimeouts(request_, 0, 2000, 1000, 2000));
  std::string big(16 * 1024 * 1024, 'x');
  ASSERT_TRUE(WinHttpSendRequest(request_, nullptr, 0, nullptr, 0, static_cast<DWORD>(big.size()), Context()));
  ASSERT_TRUE(Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
  trace_.Clear();
  ASSERT_TRUE(WinHttpWriteData(request_, big.data(), static_cast<DWORD>(big.size()), nullptr));
  big.assign(big.size(), 'y');  // the caller's buffer is free once the call returned
  EXPECT_FALSE(Wait(WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, 10000));
  std::lock_guard guard(trace_.lock);
  EXPECT_EQ(trace_.api, static_cast<DWORD>(API_WRITE_DATA));
  EXPECT_EQ(trace_.error, static_cast<DWORD>(ERROR_WINHTTP_TIMEOUT));
  ::close(listener);
}

}  // namespace
