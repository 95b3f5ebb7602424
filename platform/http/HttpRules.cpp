// The WinHTTP rules of the client that libcurl does not keep itself: proxy lists, bypass lists,
// the soundness of an answer's status line and lengths, and redirect targets (read with libcurl's
// URL parser).
#include "http/HttpRules.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

#include "tlmwin/errors.h"
#include "tlmwin/winhttp.h"

namespace tlm::platform::http {
namespace {

bool IsIpv6(const std::string& host) { return host.find(':') != std::string::npos; }

bool Digit(char c) { return c >= '0' && c <= '9'; }

std::string Trim(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// One part of a parsed URL, empty when it has none.
std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return {};
  std::string out(text);
  curl_free(text);
  return out;
}

}  // namespace

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

std::string UrlScheme(const std::string& url) {
  std::size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    char c = url[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && (i == 0 || (!Digit(c) && c != '+' && c != '-' && c != '.'))) return {};
  }
  return Lower(url.substr(0, colon));
}

std::string ProxyFor(const std::string& list, bool secure) {
  if (list.find('=') == std::string::npos) return list.substr(0, list.find_first_of("; "));
  std::string want = secure ? "https=" : "http=";
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find_first_of("; ", start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    if (Lower(entry).rfind(want, 0) == 0) return entry.substr(want.size());
    start = end + 1;
  }
  return {};
}

bool Bypassed(const std::string& bypass, const std::string& hostName) {
  std::string host = Lower(hostName);
  std::size_t start = 0;
  while (start < bypass.size()) {
    std::size_t end = bypass.find_first_of("; ,\t", start);
    if (end == std::string::npos) end = bypass.size();
    std::string entry = Lower(bypass.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry == "<local>") {
      if (host == "localhost" || host == "127.0.0.1" || host == "::1" ||
          (host.find('.') == std::string::npos && !IsIpv6(host)))
        return true;
      continue;
    }
    if (entry.size() > 2 && entry.front() == '[' && entry.back() == ']') entry = entry.substr(1, entry.size() - 2);
    if (entry.rfind("*.", 0) == 0) entry.erase(0, 1);
    if (entry.front() == '.') {
      if (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0) return true;
      continue;
    }
    if (host == entry) return true;
    if (host.size() > entry.size() && host[host.size() - entry.size() - 1] == '.' &&
        host.compare(host.size() - entry.size(), entry.size(), entry) == 0)
      return true;
  }
  return false;
}

bool SoundStatusLine(const std::string& line) {
  if (line.rfind("HTTP/", 0) != 0 || line.size() < 10 || !Digit(line[5])) return false;
  std::size_t at = 6;
  if (line[at] == '.') {
    if (!Digit(line[at + 1])) return false;
    at += 2;
  }
  if (line.size() < at + 4 || line[at] != ' ' || !Digit(line[at + 1]) || !Digit(line[at + 2]) || !Digit(line[at + 3]))
    return false;
  at += 4;
  return at == line.size() || line[at] == ' ' || line[at] == '\r' || line[at] == '\n';
}

bool ContentLength(const std::vector<std::pair<std::string, std::string>>& headers, long long& length) {
  length = -1;
  for (auto& header : headers) {
    if (header.first != "content-length") continue;
    const std::string& value = header.second;
    // A field is "n" or a list of one repeated value, and all fields agree.
    for (std::size_t start = 0;;) {
      std::size_t comma = value.find(',', start);
      std::string item = Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (item.empty() || item.size() > 18 || item.find_first_not_of("0123456789") != std::string::npos) return false;
      long long n = std::strtoll(item.c_str(), nullptr, 10);
      if (length >= 0 && n != length) return false;
      length = n;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return true;
}

bool RequestHeaderLines(const std::string& text, std::vector<std::pair<std::string, std::string>>& fields) {
  static constexpr char kToken[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&'*+-.^_`|~";
  fields.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 2;
    if (line.empty()) continue;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string name = line.substr(0, colon);
    std::string value = Trim(line.substr(colon + 1));
    if (name.find_first_not_of(kToken) != std::string::npos) return false;
    for (char c : value)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return false;  // a CR or LF alone splits the head
    std::string lower = Lower(name);
    if (lower == "host" || lower == "content-length" || lower == "connection") return false;
    if (lower == "transfer-encoding" && Lower(value) != "chunked") return false;
    fields.emplace_back(name, value);
  }
  return true;
}

bool FollowedStatus(long status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

DWORD RedirectTarget(const std::string& current, const std::string& location, bool wasSecure, std::string& next) {
  std::string text = Trim(location);
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return ERROR_WINHTTP_INVALID_URL;
  std::string scheme = UrlScheme(text);
  if (!scheme.empty() && scheme != "http" && scheme != "https") return ERROR_WINHTTP_REDIRECT_FAILED;
  UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, current.c_str(), 0) != CURLUE_OK)
    return ERROR_WINHTTP_INVALID_URL;
  // A space is taken as the server meant it, escaped; everything else stands as sent.
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK)
    return ERROR_WINHTTP_INVALID_URL;
  curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);
  scheme = Part(url.get(), CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https") return ERROR_WINHTTP_REDIRECT_FAILED;
  if (wasSecure && scheme != "https") return ERROR_WINHTTP_REDIRECT_FAILED;
  if (!Part(url.get(), CURLUPART_USER).empty() || !Part(url.get(), CURLUPART_PASSWORD).empty())
    return ERROR_WINHTTP_INVALID_URL;
  next = Part(url.get(), CURLUPART_URL);
  return next.empty() ? ERROR_WINHTTP_INVALID_URL : 0;
}

bool SplitUrl(const std::string& text, UrlOrigin& origin) {
  UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  std::string scheme = Part(url.get(), CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https") return false;
  if (!Part(url.get(), CURLUPART_USER).empty()) return false;
  origin.secure = scheme == "https";
  origin.host = Lower(Part(url.get(), CURLUPART_HOST));
  if (origin.host.size() > 2 && origin.host.front() == '[') origin.host = origin.host.substr(1, origin.host.size() - 2);
  std::string port = Part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  origin.port = static_cast<unsigned>(std::strtoul(port.c_str(), nullptr, 10));
  std::string query = Part(url.get(), CURLUPART_QUERY);
  origin.target = Part(url.get(), CURLUPART_PATH);
  if (origin.target.empty()) origin.target = "/";
  if (!query.empty()) origin.target += "?" + query;
  return !origin.host.empty() && origin.port > 0;
}

}  // namespace tlm::platform::http
