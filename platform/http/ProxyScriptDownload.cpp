// Downloading a proxy configuration script: over the layer's own HTTP exchange for http and https
// (no proxy of its own, the layer's certificate rules), or from a file; at most kMaxScript bytes
// and kTimeLimitMs.
#include "http/ProxyScriptDownload.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>

#include "http/HttpExchange.h"
#include "tlmwin/SystemRoot.h"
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

// An http or https script; the answer's status (0 when the exchange failed or the script was too
// large or too slow).
long FetchHttp(const std::string& url, std::string& script) {
  UrlParts parts;
  if (!ParseHttpUrl(url, parts)) return 0;
  auto limit = std::chrono::milliseconds(ProxyScriptDownload::kTimeLimitMs);
  auto deadline = HttpExchange::Clock::now() + limit;
  ExchangeRequest request;
  request.secure = parts.secure;
  request.host = parts.host;
  request.port = parts.port;
  request.target = parts.target;
  request.caFile = HostProfile::Get("http", "ca_file");
  request.downgrade = false;  // from https never down to http
  request.connectMs = static_cast<DWORD>(ProxyScriptDownload::kTimeLimitMs);
  HttpExchange exchange(std::move(request));
  char block[65536];
  for (;;) {
    exchange.Advance();
    while (exchange.HeadDone() && !exchange.Ended()) {
      std::size_t n = exchange.ReadBody(block, sizeof block);
      if (n == 0) break;
      if (script.size() + n > ProxyScriptDownload::kMaxScript) return 0;
      script.append(block, n);
    }
    if (exchange.Ended()) return exchange.Error() ? 0 : exchange.Head().status;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - HttpExchange::Clock::now());
    if (left.count() <= 0 || exchange.Fd() < 0) return 0;
    pollfd wait{exchange.Fd(), exchange.Events(), 0};
    ::poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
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
