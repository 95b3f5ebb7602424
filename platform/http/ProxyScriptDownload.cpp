// Downloading a proxy configuration script over libcurl: no proxy of its own, the layer's
// certificate rules, at most kMaxScript bytes and kTimeLimitMs.
#include "http/ProxyScriptDownload.h"

#include <curl/curl.h>

#include <memory>

#include "tlmwin/SystemRoot.h"
#include "tlmwin/winhttp.h"

namespace tlm::platform::http {
namespace {

constexpr long kMaxRedirects = 10;

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// Appends body bytes; stops the transfer (a write error) once the script grows too large.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& script = *static_cast<std::string*>(user);
  std::size_t bytes = size * count;
  if (script.size() + bytes > ProxyScriptDownload::kMaxScript) return 0;
  script.append(data, bytes);
  return bytes;
}

// The scheme of `url` in lower case ("" when it has none).
std::string Scheme(const std::string& url) {
  std::size_t colon = url.find("://");
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return scheme;
}

}  // namespace

DWORD ProxyScriptDownload::Fetch(const std::string& url, bool autoLogon, std::string& script) {
  script.clear();
  std::string scheme = Scheme(url);
  if (scheme != "http" && scheme != "https" && scheme != "file") return ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT;
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "http" ? "http,https" : "https");
  curl_easy_setopt(e, CURLOPT_PROXY, "");  // the script is fetched directly, as WinHTTP does
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, kTimeLimitMs);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxScript));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string caFile = HostProfile::Get("http", "ca_file");
  if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &script);
  CURLcode code = curl_easy_perform(e);
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  if (code == CURLE_OK && (scheme == "file" || status == 200)) return 0;
  script.clear();
  if (code == CURLE_OK && autoLogon && (status == 401 || status == 407)) return ERROR_WINHTTP_LOGIN_FAILURE;
  return ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT;
}

}  // namespace tlm::platform::http
