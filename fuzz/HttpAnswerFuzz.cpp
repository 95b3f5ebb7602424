// Fuzz target: the WinHTTP client's reading of what a server sends (status lines, header lines,
// interim answers, redirects, bodies by length, by chunks with their trailers or to the end of the
// connection), through libcurl as every request goes. The input's first byte picks GET or HEAD;
// the rest is what the test's loopback server answers on every connection, so that a redirect
// back to it is answered the same way.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/winhttp.h"

namespace {

std::mutex gLock;
std::string gAnswer;

// What one request saw; the callback signals each step.
struct Seen {
  std::mutex lock;
  DWORD last = 0, read = 0;
  bool closed = false;
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ~Seen() { CloseHandle(event); }
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD length) {
  if (!context) return;
  auto& seen = *reinterpret_cast<Seen*>(context);
  std::lock_guard guard(seen.lock);
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) seen.closed = true;
  else seen.last = status;
  if (status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE) seen.read = length;
  SetEvent(seen.event);
}

// Waits for `want` (or the request's error); false on the error or after a second.
bool Await(Seen& seen, DWORD want) {
  for (int i = 0; i < 20; ++i) {
    {
      std::lock_guard guard(seen.lock);
      if (seen.last == want) return true;
      if (seen.last == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) return false;
    }
    WaitForSingleObject(seen.event, 50);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 256 * 1024) return 0;
  static tlm::testing::LoopbackHttpServer server([](const std::string&) {
    std::lock_guard guard(gLock);
    tlm::testing::HttpAnswer answer(gAnswer);
    answer.close = true;
    return answer;
  });
  static HINTERNET session = [] {
    HINTERNET s = WinHttpOpen(u"fuzz", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
    WinHttpSetStatusCallback(s, OnStatus, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
    return s;
  }();
  {
    std::lock_guard guard(gLock);
    gAnswer.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  }
  HINTERNET connect = WinHttpConnect(session, u"127.0.0.1", static_cast<INTERNET_PORT>(server.Port()), 0);
  HINTERNET request = WinHttpOpenRequest(connect, data[0] == 'H' ? u"HEAD" : u"GET", u"/status.xml", nullptr,
                                         nullptr, nullptr, 0);
  WinHttpSetTimeouts(request, 0, 1000, 1000, 1000);
  WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC, u"user", u"secret", nullptr);
  Seen seen;
  auto context = reinterpret_cast<DWORD_PTR>(&seen);
  if (WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, context) &&
      Await(seen, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE) && WinHttpReceiveResponse(request, nullptr) &&
      Await(seen, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE)) {
    // What a caller reads of the head, then the body.
    char16_t text[4096];
    DWORD length = sizeof text;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, text, &length, nullptr);
    DWORD number = 0;
    length = sizeof number;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &number, &length,
                        nullptr);
    std::vector<char> block(8192);
    for (int reads = 0; reads < 64; ++reads) {
      {
        std::lock_guard guard(seen.lock);
        seen.last = 0;
      }
      if (!WinHttpReadData(request, block.data(), static_cast<DWORD>(block.size()), nullptr) ||
          !Await(seen, WINHTTP_CALLBACK_STATUS_READ_COMPLETE))
        break;
      std::lock_guard guard(seen.lock);
      if (seen.read == 0) break;
    }
  }
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connect);
  // The request reports to `seen` until its closing.
  for (int i = 0; i < 40; ++i) {
    {
      std::lock_guard guard(seen.lock);
      if (seen.closed) break;
    }
    WaitForSingleObject(seen.event, 50);
  }
  return 0;
}
