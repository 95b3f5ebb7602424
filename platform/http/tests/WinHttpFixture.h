// Test helper: a WinHTTP session with a status callback that records what each request saw (the
// notifications in order, the read counts, the error), and the calls a test makes through it:
// open, send, receive, read the whole body, query headers.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/winhttp.h"

namespace tlm::testing {

// What one request saw: the notifications in order, with the read counts.
struct Trace {
  Trace() = default;
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  ~Trace() {
    CloseHandle(event);
    CloseHandle(closed);
  }
  std::mutex lock;
  std::vector<DWORD> statuses;
  DWORD error = 0, api = 0, readBytes = 0, writtenBytes = 0;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::set<HINTERNET> closing;
  HANDLE closed = CreateEventW(nullptr, FALSE, FALSE, nullptr);

  /// Whether `status` came before any error, waiting up to `ms` between notifications.
  bool Wait(DWORD status, DWORD ms = 5000) {
    for (;;) {
      {
        std::lock_guard guard(lock);
        for (DWORD s : statuses)
          if (s == status) return true;
        for (DWORD s : statuses)
          if (s == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) return false;
      }
      if (WaitForSingleObject(event, ms) != WAIT_OBJECT_0) return false;
    }
  }
  void Clear() {
    std::lock_guard guard(lock);
    statuses.clear();
  }
};

// The trace of notifications whose context names none (sessions, connections, requests sent
// with context 0); a request sent with a trace as its context reports there.
inline Trace* gTrace = nullptr;

inline void TraceCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  Trace& t = context ? *reinterpret_cast<Trace*>(context) : *gTrace;
  {
    std::lock_guard guard(t.lock);
    t.statuses.push_back(status);
    if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) {
      auto* result = static_cast<WINHTTP_ASYNC_RESULT*>(info);
      t.error = result->dwError;
      t.api = static_cast<DWORD>(result->dwResult);
    }
    if (status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE) t.readBytes = length;
    if (status == WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE && info && length == sizeof(DWORD))
      t.writtenBytes = *static_cast<DWORD*>(info);
    // Signalled under the lock: a test that saw its last closing under the lock may end, and its
    // trace with it, as soon as the lock is released.
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
      t.closing.insert(handle);
      SetEvent(t.closed);
    }
    if (status & (WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE | WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE |
                  WINHTTP_CALLBACK_STATUS_READ_COMPLETE | WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE |
                  WINHTTP_CALLBACK_STATUS_REQUEST_ERROR))
      SetEvent(t.event);
  }
}

/// Receives the response of a sent request and reads the whole body in blocks of `block` bytes,
/// appending what came; false on any error, `trace` naming it.
inline bool ReceiveWith(Trace& trace, HINTERNET request, std::string& body, std::size_t block = 1000) {
  if (!WinHttpReceiveResponse(request, nullptr)) return false;
  if (!trace.Wait(WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE)) return false;
  std::vector<char> buffer(block);
  for (;;) {
    trace.Clear();
    if (!WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr)) return false;
    if (!trace.Wait(WINHTTP_CALLBACK_STATUS_READ_COMPLETE)) return false;
    if (trace.readBytes == 0) return true;
    body.append(buffer.data(), trace.readBytes);
  }
}

/// Sends `request` (reporting to `trace`), receives the response and reads the whole body in
/// blocks of `block` bytes, appending what came; false on any error, `trace` naming it.
inline bool FetchWith(Trace& trace, HINTERNET request, std::string& body, std::size_t block = 1000) {
  if (!WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, reinterpret_cast<DWORD_PTR>(&trace))) return false;
  if (!trace.Wait(WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE)) return false;
  return ReceiveWith(trace, request, body, block);
}

class WinHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTrace = &trace_;
    session_ = WinHttpOpen(u"test", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
    ASSERT_NE(session_, nullptr);
    WinHttpSetStatusCallback(session_, TraceCallback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
  }
  void TearDown() override {
    for (HINTERNET h : {request_, connect_, session_})
      if (h) WinHttpCloseHandle(h);
    // Every handle reports its closing before the trace goes.
    for (int i = 0; i < 3 && ClosingCount() < Opened(); ++i) WaitForSingleObject(trace_.closed, 2000);
    EXPECT_EQ(ClosingCount(), Opened());
    gTrace = nullptr;
  }
  std::size_t ClosingCount() {
    std::lock_guard guard(trace_.lock);
    return trace_.closing.size();
  }
  std::size_t Opened() const { return (request_ ? 1 : 0) + (connect_ ? 1 : 0) + (session_ ? 1 : 0); }

  /// Replaces the session with one of this access type, proxy list and bypass list.
  void UseSession(DWORD access, const char16_t* proxy, const char16_t* bypass, const char16_t* agent = u"test") {
    ASSERT_EQ(connect_, nullptr);
    HINTERNET old = session_;
    session_ = nullptr;
    ASSERT_TRUE(WinHttpCloseHandle(old));
    ASSERT_EQ(WaitForSingleObject(trace_.closed, 2000), WAIT_OBJECT_0);
    {
      std::lock_guard guard(trace_.lock);
      trace_.closing.erase(old);
      trace_.statuses.clear();
    }
    session_ = WinHttpOpen(agent, access, proxy, bypass, WINHTTP_FLAG_ASYNC);
    ASSERT_NE(session_, nullptr);
    WinHttpSetStatusCallback(session_, TraceCallback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
  }
  void Open(int port, const char16_t* path, DWORD flags = 0, const char16_t* verb = u"GET",
            const char16_t* host = u"127.0.0.1") {
    connect_ = WinHttpConnect(session_, host, static_cast<INTERNET_PORT>(port), 0);
    ASSERT_NE(connect_, nullptr);
    request_ = WinHttpOpenRequest(connect_, verb, path, nullptr, nullptr, nullptr, flags);
    ASSERT_NE(request_, nullptr);
  }
  /// Closes the request and its connection, waiting for their closing.
  void CloseRequest() {
    for (HINTERNET* h : {&request_, &connect_}) {
      WinHttpCloseHandle(*h);
      ASSERT_EQ(WaitForSingleObject(trace_.closed, 2000), WAIT_OBJECT_0);
      std::lock_guard guard(trace_.lock);
      trace_.closing.erase(*h);
      trace_.statuses.clear();
      *h = nullptr;
    }
  }
  bool Wait(DWORD status, DWORD ms = 5000) { return trace_.Wait(status, ms); }
  // Sends, receives and reads the whole body; false on any error.
  bool Fetch(std::string& body, std::size_t block = 1000) { return FetchWith(trace_, request_, body, block); }
  DWORD Number(DWORD level) {
    DWORD value = 0, size = sizeof value;
    if (!WinHttpQueryHeaders(request_, level | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &value, &size, nullptr))
      return 0xFFFFFFFF;
    return value;
  }
  /// A header's text, in UTF-8 ("<none>" when the query fails).
  std::string Text(DWORD level) {
    char16_t buffer[8192];
    DWORD size = sizeof buffer;
    if (!WinHttpQueryHeaders(request_, level, nullptr, buffer, &size, nullptr)) return "<none>";
    std::string text;
    for (DWORD i = 0; i < size / sizeof(char16_t); ++i) text += static_cast<char>(buffer[i]);
    return text;
  }

  TempRoot root_;
  Trace trace_;
  HINTERNET session_ = nullptr, connect_ = nullptr, request_ = nullptr;
};

}  // namespace tlm::testing
