// Downloading a proxy configuration script: over the layer's own WinHTTP client for http and https
// (no proxy of its own, the layer's certificate and redirect rules), or from a file; at most
// kMaxScript bytes and kTimeLimitMs.
#include "http/ProxyScriptDownload.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "http/HttpRules.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/unicode.h"
#include "tlmwin/winhttp.h"

namespace tlm::platform::http {
namespace {

// A file:// URL's script: a regular file of this machine ("file:///path" or
// "file://localhost/path"), with %XX escapes taken back.
bool ReadFileScript(const std::string& url, std::string& script) {
  std::string rest = url.substr(7);
  if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
  if (rest.empty() || rest.front() != '/') return false;
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
      path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  if (path.find('\0') != std::string::npos) return false;
  // Non-blocking, so that a FIFO named by the URL cannot hold the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info{};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char block[65536];
  while (ok) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (script.size() + static_cast<std::size_t>(n) > ProxyScriptDownload::kMaxScript) ok = false;
    else script.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

// What one download saw, written by the status callback and read after its event.
struct Download {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::mutex lock;
  DWORD last = 0, error = 0, readBytes = 0;
  int open = 0;  // requests whose closing has not come yet
  Download() = default;
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;
  ~Download() {
    CloseHandle(event);
    CloseHandle(closed);
  }
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  if (!context) return;  // the session and the connection: nothing to note
  auto& download = *reinterpret_cast<Download*>(context);
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
    HANDLE closed = nullptr;
    {
      std::lock_guard guard(download.lock);
      if (--download.open == 0) closed = download.closed;
    }
    // The waiter frees the download once this event is set: it is the last touch.
    if (closed) SetEvent(closed);
    return;
  }
  std::lock_guard guard(download.lock);
  if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) download.error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
  if (status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE) download.readBytes = length;
  download.last = status;
  SetEvent(download.event);
}

// The WinHTTP handles of one download and the download they report to, closed at the end; the
// request's closing, its last notification, is waited for, since it reports to the download. A
// closing that does not come in time leaves the download to the client rather than freeing it
// under a notification still on its way.
class DownloadHandles {
 public:
  DownloadHandles() : owned_(std::make_unique<Download>()), download_(*owned_) {}
  ~DownloadHandles() {
    for (HINTERNET handle : {request, connect, session})
      if (handle) WinHttpCloseHandle(handle);
    bool counted;
    {
      std::lock_guard guard(download_.lock);
      counted = download_.open > 0;
    }
    if (counted && WaitForSingleObject(download_.closed, 5000) != WAIT_OBJECT_0) owned_.release();
  }
  Download& download() { return download_; }
  DownloadHandles(const DownloadHandles&) = delete;
  DownloadHandles& operator=(const DownloadHandles&) = delete;
  /// Counts the sent request as open until its closing is reported.
  void Keep(HINTERNET) {
    std::lock_guard guard(download_.lock);
    ++download_.open;
  }
  HINTERNET session = nullptr, connect = nullptr, request = nullptr;

 private:
  std::unique_ptr<Download> owned_;
  Download& download_;
};

// Waits for the call under way to complete (`want`), until the deadline; false on an error or
// when time ran out.
bool Await(Download& download, DWORD want, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    {
      std::lock_guard guard(download.lock);
      if (download.last == want) return true;
      if (download.last == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) return false;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    WaitForSingleObject(download.event, static_cast<DWORD>(left.count()));
  }
}

// An http or https script over the layer's own WinHTTP client (no proxy, its certificate rules,
// its redirect rules); the answer's status (0 when the exchange failed or the script was too
// large or too slow).
long FetchHttp(const std::string& url, std::string& script) {
  UrlOrigin parts;
  if (!SplitUrl(url, parts)) return 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ProxyScriptDownload::kTimeLimitMs);
  DownloadHandles handles;
  Download& download = handles.download();
  auto wide = [](const std::string& text) { return Utf8ToUtf16(text); };
  handles.session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
  if (!handles.session) return 0;
  WinHttpSetStatusCallback(handles.session, OnStatus, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
  int limit = static_cast<int>(ProxyScriptDownload::kTimeLimitMs);
  WinHttpSetTimeouts(handles.session, limit, limit, limit, limit);
  std::u16string host = wide(parts.host.find(':') != std::string::npos ? "[" + parts.host + "]" : parts.host);
  handles.connect = WinHttpConnect(handles.session, host.c_str(), static_cast<INTERNET_PORT>(parts.port), 0);
  if (!handles.connect) return 0;
  std::u16string target = wide(parts.target);
  handles.request = WinHttpOpenRequest(handles.connect, u"GET", target.c_str(), nullptr, nullptr, nullptr,
                                       parts.secure ? WINHTTP_FLAG_SECURE : 0);
  if (!handles.request) return 0;
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&download);
  if (!WinHttpSendRequest(handles.request, nullptr, 0, nullptr, 0, 0, context)) return 0;
  handles.Keep(handles.request);
  if (!Await(download, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, deadline) ||
      !WinHttpReceiveResponse(handles.request, nullptr) ||
      !Await(download, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, deadline))
    return 0;
  DWORD status = 0, size = sizeof status;
  if (!WinHttpQueryHeaders(handles.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status,
                           &size, nullptr))
    return 0;
  if (status != 200) return status;
  // The body, counted as it comes: one byte past the bound ends the download.
  std::vector<char> block(64 * 1024);
  for (;;) {
    {
      std::lock_guard guard(download.lock);
      download.last = 0;
    }
    if (!WinHttpReadData(handles.request, block.data(), static_cast<DWORD>(block.size()), nullptr) ||
        !Await(download, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, deadline))
      return 0;
    DWORD got;
    {
      std::lock_guard guard(download.lock);
      got = download.readBytes;
    }
    if (got == 0) return status;
    if (script.size() + got > ProxyScriptDownload::kMaxScript) return 0;
    script.append(block.data(), got);
  }
}

}  // namespace

DWORD ProxyScriptDownload::Fetch(const std::string& url, bool autoLogon, std::string& script) {
  script.clear();
  std::string scheme = UrlScheme(url);
  if (scheme != "http" && scheme != "https" && scheme != "file") return ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
  if (scheme == "file") {
    if (ReadFileScript(url, script)) return 0;
    script.clear();
    return ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT;
  }
  long status = FetchHttp(url, script);
  if (status == 200) return 0;
  script.clear();
  if (autoLogon && (status == 401 || status == 407)) return ERROR_WINHTTP_LOGIN_FAILURE;
  return ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT;
}

}  // namespace tlm::platform::http
