// WsdPost: the HTTP side of a WSD exchange over the platform's WinHTTP client: the envelope posted
// as one chunk of the client's chunked body, the reply read and counted, every wait bounded by
// the request's time limit and its stop event.
#include "WsdPost.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/unicode.h"
#include "tlmwin/winhttp.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr WCHAR kAgent[] = u"Talmo WSD Client";
// The platform's time-outs of an exchange (connecting, sending, each piece of the answer), as
// XHttp's.
constexpr int kPlatformTimeoutMs = 300000;
// The longest the handles' closing is waited for at the end.
constexpr DWORD kCloseWaitMs = 5000;
constexpr DWORD kReadBlock = 16 * 1024;

// What the request's notifications said, written by the status callback (on the client's
// thread) and read by the exchange after its event.
struct Progress {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::mutex lock;
  DWORD last = 0, error = 0, count = 0;
  bool sent = false;  // the request was sent: its closing will come, and sets `closed`
  Progress() = default;
  Progress(Progress const&) = delete;
  Progress& operator=(Progress const&) = delete;
  ~Progress() {
    CloseHandle(event);
    CloseHandle(closed);
  }
  bool Ready() const { return event && closed; }
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  if (!context) return;  // the session and the connection report nothing of interest
  auto& progress = *reinterpret_cast<Progress*>(context);
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
    // The last touch of the progress: once `closed` is set the exchange frees it, so no lock of
    // its may still be held here.
    SetEvent(progress.closed);
    return;
  }
  std::lock_guard guard(progress.lock);
  if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR)
    progress.error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
  if (status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE) progress.count = length;
  progress.last = status;
  SetEvent(progress.event);
}

// The handles of one exchange, closed at its end. The progress the request reports to lives
// until the request's closing came; should it not come in time, it is left to the client rather
// than freed under it.
class Handles {
 public:
  explicit Handles(Progress* progress) : progress_(progress) {}
  ~Handles() {
    for (HINTERNET handle : {request, connect, session})
      if (handle) WinHttpCloseHandle(handle);
    bool sent;
    {
      std::lock_guard guard(progress_->lock);
      sent = progress_->sent;
    }
    if (!sent || WaitForSingleObject(progress_->closed, kCloseWaitMs) == WAIT_OBJECT_0) delete progress_;
  }
  Handles(Handles const&) = delete;
  Handles& operator=(Handles const&) = delete;
  void Sent() {
    std::lock_guard guard(progress_->lock);
    progress_->sent = true;
  }
  HINTERNET session = nullptr, connect = nullptr, request = nullptr;

 private:
  Progress* progress_;
};

// Waits for the call under way to complete with `want`: false on its error, at the deadline or
// when the stop event is set.
bool Await(Progress& progress, DWORD want, WsdPost::Target const& target, Clock::time_point const* deadline) {
  for (;;) {
    {
      std::lock_guard guard(progress.lock);
      if (progress.last == want) return true;
      if (progress.last == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) return false;
    }
    DWORD wait = INFINITE;
    if (deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      wait = static_cast<DWORD>(left);
    }
    HANDLE events[2] = {progress.event, target.stopEvent};
    DWORD woke = WaitForMultipleObjects(target.stopEvent ? 2 : 1, events, FALSE, wait);
    if (woke == WAIT_OBJECT_0 + 1) return false;  // stopped
    if (woke != WAIT_OBJECT_0 && woke != WAIT_TIMEOUT) return false;
  }
}

// Clears the last notification before the next call, so that its own completion is waited for.
void Expect(Progress& progress) {
  std::lock_guard guard(progress.lock);
  progress.last = 0;
}

}  // namespace

bool WsdPost::Exchange(Target const& target, std::string const& body, long& status, std::string& reply) {
  status = 0;
  reply.clear();
  auto* progress = new Progress;
  Handles handles(progress);
  if (!progress->Ready()) return false;
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(target.timeLimit);
  Clock::time_point const* deadline = target.timeLimit == 0xFFFFFFFF ? nullptr : &end;

  handles.session = WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                WINHTTP_FLAG_ASYNC);
  if (!handles.session) return false;
  // Devices on the local network are asked directly, with the platform's time-outs.
  WinHttpSetStatusCallback(handles.session, OnStatus, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
  WinHttpSetTimeouts(handles.session, kPlatformTimeoutMs, kPlatformTimeoutMs, kPlatformTimeoutMs, kPlatformTimeoutMs);
  std::u16string host = tlm::platform::Utf8ToUtf16(target.host);
  handles.connect = WinHttpConnect(handles.session, host.c_str(), target.port, 0);
  if (!handles.connect) return false;
  std::u16string path = tlm::platform::Utf8ToUtf16(target.path);
  handles.request = WinHttpOpenRequest(handles.connect, u"POST", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                       WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
  if (!handles.request) return false;
  std::u16string fields = tlm::platform::Utf8ToUtf16("Content-Type: " + target.contentType +
                                                     "\r\nTransfer-Encoding: chunked");
  auto context = reinterpret_cast<DWORD_PTR>(progress);
  if (!WinHttpSendRequest(handles.request, fields.c_str(), static_cast<DWORD>(fields.size()), WINHTTP_NO_REQUEST_DATA,
                          0, WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH, context))
    return false;
  handles.Sent();
  if (!Await(*progress, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, target, deadline)) return false;

  // The envelope as one chunk, then the last one: the caller frames a chunked body.
  char size[24];
  std::snprintf(size, sizeof size, "%zx\r\n", body.size());
  std::string framed = size + body + "\r\n0\r\n\r\n";
  Expect(*progress);
  if (!WinHttpWriteData(handles.request, framed.data(), static_cast<DWORD>(framed.size()), nullptr) ||
      !Await(*progress, WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, target, deadline))
    return false;
  Expect(*progress);
  if (!WinHttpReceiveResponse(handles.request, nullptr) ||
      !Await(*progress, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, target, deadline))
    return false;
  DWORD code = 0, length = sizeof code;
  if (!WinHttpQueryHeaders(handles.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &code, &length, WINHTTP_NO_HEADER_INDEX))
    return false;
  // The reply, counted as it comes: a byte past the bound ends the exchange.
  std::vector<char> block(kReadBlock);
  for (;;) {
    Expect(*progress);
    if (!WinHttpReadData(handles.request, block.data(), kReadBlock, nullptr) ||
        !Await(*progress, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, target, deadline))
      return false;
    DWORD got;
    {
      std::lock_guard guard(progress->lock);
      got = progress->count;
    }
    if (got == 0) break;
    if (reply.size() + got > target.maxReply) return false;
    reply.append(block.data(), got);
  }
  status = static_cast<long>(code);
  return true;
}
