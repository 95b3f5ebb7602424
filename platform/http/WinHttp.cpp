// WinHTTP and the RPC runtime's UUID calls of the layer: the calls forward to
// libtlmplatform_http.so; the current user's proxy record and the UUID text form are answered here.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "http/HttpEntries.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"

using namespace tlm::platform;

namespace tlm::platform::http {
namespace {

// Opens libcurl's libraries (OpenSSL, GnuTLS, Kerberos, LDAP ...) one by one, each after the
// libraries it needs, then libcurl. Opened as libcurl's dependencies instead, each would bind its
// thousands of references to itself after searching every library loaded before it in the
// area's list (the layer's, libcurl's others); opened in this order, each searches itself right
// after the program's own libraries: about 5 million instructions less, a fifth of what a
// download's start costs. Each is opened by the file the loader's cache named when the project
// was configured, which skips the cache's look-up (its file is mapped and unmapped again for
// every library opened by name), else by its versioned name; one that cannot be opened is left to
// the loader, as before. Kept loaded, as the area is.
void OpenCurlInOrder() {
  std::string names = TLM_CURL_DEPENDENCIES " " TLM_CURL_SONAME;
  std::size_t start = 0;
  while (start < names.size()) {
    std::size_t end = names.find(' ', start);
    if (end == std::string::npos) end = names.size();
    if (end > start) {
      std::string file = names.substr(start, end - start);
      constexpr int kMode = RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE;
      if (!dlopen(file.c_str(), kMode) && file.find('/') != std::string::npos)
        dlopen(file.substr(file.rfind('/') + 1).c_str(), kMode);
    }
    start = end + 1;
  }
}

}  // namespace

const HttpEntries* Entries() {
  static bool const opened = (OpenCurlInOrder(), true);
  (void)opened;
  // Never destroyed: calls may come from the exit handlers of other libraries.
  static AreaModule& module = *new AreaModule("libtlmplatform_http.so", "TlmPlatformHttpEntries");
  return module.Entries<HttpEntries>();
}

}  // namespace tlm::platform::http

namespace {

using tlm::platform::http::Entries;

// A text for the caller to give back with GlobalFree; null for an empty text.
LPWSTR GlobalText(const std::string& text) {
  if (text.empty()) return nullptr;
  std::u16string wide = Utf8ToUtf16(text);
  auto* out = static_cast<LPWSTR>(GlobalAlloc(0, (wide.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
  out[wide.size()] = 0;
  return out;
}

std::string Variable(const char* lower, const char* upper) {
  const char* value = std::getenv(lower);
  if (!value || !*value) value = std::getenv(upper);
  return value ? value : "";
}

}  // namespace

#define TLM_FORWARD(member, fail, ...)      \
  const auto* area = Entries();             \
  if (!area) return fail;                   \
  return area->member(__VA_ARGS__)

HINTERNET WinHttpOpen(LPCWSTR agent, DWORD access, LPCWSTR proxy, LPCWSTR bypass, DWORD flags) {
  TLM_FORWARD(open, nullptr, agent, access, proxy, bypass, flags);
}
HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR server, INTERNET_PORT port, DWORD reserved) {
  TLM_FORWARD(connect, nullptr, session, server, port, reserved);
}
HINTERNET WinHttpOpenRequest(HINTERNET connect, LPCWSTR verb, LPCWSTR object, LPCWSTR version, LPCWSTR referrer,
                             LPCWSTR* accept, DWORD flags) {
  TLM_FORWARD(openRequest, nullptr, connect, verb, object, version, referrer, accept, flags);
}
WINHTTP_STATUS_CALLBACK WinHttpSetStatusCallback(HINTERNET handle, WINHTTP_STATUS_CALLBACK callback, DWORD flags,
                                                 DWORD_PTR reserved) {
  TLM_FORWARD(setStatusCallback, WINHTTP_INVALID_STATUS_CALLBACK, handle, callback, flags, reserved);
}
BOOL WinHttpSetTimeouts(HINTERNET handle, int resolve, int connect, int send, int receive) {
  TLM_FORWARD(setTimeouts, FALSE, handle, resolve, connect, send, receive);
}
BOOL WinHttpSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  TLM_FORWARD(setOption, FALSE, handle, option, buffer, length);
}
BOOL WinHttpSetCredentials(HINTERNET request, DWORD targets, DWORD scheme, LPCWSTR user, LPCWSTR password,
                           LPVOID params) {
  TLM_FORWARD(setCredentials, FALSE, request, targets, scheme, user, password, params);
}
BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                        DWORD optionalLength, DWORD totalLength, DWORD_PTR context) {
  TLM_FORWARD(sendRequest, FALSE, request, headers, headersLength, optional, optionalLength, totalLength, context);
}
BOOL WinHttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD length, DWORD modifiers) {
  TLM_FORWARD(addRequestHeaders, FALSE, request, headers, length, modifiers);
}
BOOL WinHttpWriteData(HINTERNET request, LPCVOID buffer, DWORD toWrite, LPDWORD written) {
  TLM_FORWARD(writeData, FALSE, request, buffer, toWrite, written);
}
BOOL WinHttpReceiveResponse(HINTERNET request, LPVOID reserved) {
  TLM_FORWARD(receiveResponse, FALSE, request, reserved);
}
BOOL WinHttpQueryHeaders(HINTERNET request, DWORD level, LPCWSTR name, LPVOID buffer, LPDWORD length,
                         LPDWORD index) {
  TLM_FORWARD(queryHeaders, FALSE, request, level, name, buffer, length, index);
}
BOOL WinHttpReadData(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read) {
  TLM_FORWARD(readData, FALSE, request, buffer, toRead, read);
}
BOOL WinHttpCloseHandle(HINTERNET handle) { TLM_FORWARD(closeHandle, FALSE, handle); }

// The current user's record of the host profile ([proxy.<login>]: server, bypass, autoconfig_url,
// auto_detect), else the standard variables (http_proxy, no_proxy).
BOOL WinHttpGetIEProxyConfigForCurrentUser(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config) {
  if (!config) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *config = {};
  WCHAR login[256] = {};
  DWORD size = 256;
  std::string section = "proxy";
  if (GetUserNameW(login, &size)) section.append(1, '.').append(Utf16ToUtf8(login));
  std::string server = HostProfile::Get(section, "server");
  std::string bypass = HostProfile::Get(section, "bypass");
  std::string script = HostProfile::Get(section, "autoconfig_url");
  std::string detect = HostProfile::Get(section, "auto_detect");
  if (server.empty() && script.empty()) {
    server = Variable("http_proxy", "HTTP_PROXY");
    bypass = Variable("no_proxy", "NO_PROXY");
  }
  config->fAutoDetect = detect == "on" || detect == "yes" || detect == "true" || detect == "1";
  config->lpszProxy = GlobalText(server);
  config->lpszProxyBypass = GlobalText(bypass);
  config->lpszAutoConfigUrl = GlobalText(script);
  return TRUE;
}

// The proxy a configuration script names for a URL (the script is fetched and run by the area).
BOOL WinHttpGetProxyForUrl(HINTERNET session, LPCWSTR url, WINHTTP_AUTOPROXY_OPTIONS* options,
                           WINHTTP_PROXY_INFO* info) {
  if (!session || !url || !options || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TLM_FORWARD(getProxyForUrl, FALSE, session, url, options, info);
}

RPC_STATUS UuidCreate(UUID* uuid) {
  if (!uuid) return ERROR_INVALID_PARAMETER;
  const auto* area = Entries();
  if (!area) return RPC_S_UUID_NO_ADDRESS;
  return area->uuidCreate(uuid);
}

RPC_STATUS UuidToStringA(const UUID* uuid, RPC_CSTR* text) {
  if (!uuid || !text) return ERROR_INVALID_PARAMETER;
  auto* out = static_cast<unsigned char*>(std::malloc(37));
  if (!out) return RPC_S_OUT_OF_MEMORY;
  std::snprintf(reinterpret_cast<char*>(out), 37, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned>(uuid->Data1), uuid->Data2, uuid->Data3, uuid->Data4[0], uuid->Data4[1],
                uuid->Data4[2], uuid->Data4[3], uuid->Data4[4], uuid->Data4[5], uuid->Data4[6], uuid->Data4[7]);
  *text = out;
  return RPC_S_OK;
}

RPC_STATUS RpcStringFreeA(RPC_CSTR* text) {
  if (!text) return ERROR_INVALID_PARAMETER;
  std::free(*text);
  *text = nullptr;
  return RPC_S_OK;
}
