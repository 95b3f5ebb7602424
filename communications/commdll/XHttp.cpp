// XHttp: HTTP GET downloads over the platform's asynchronous WinHTTP client. Every notification
// of an attempt becomes an event on which the attempting thread waits, so that the caller's stop
// event and time limit end an attempt at once.
#include "XHttp.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "CIPAddress.h"
#include "CriticalResource.h"
#include "ExceptionClasses.h"
#include "RegistryKey.h"
#include "SimpleFile.h"
#include "TalmoException.h"
#include "User.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"
#include "tlmwin/registry.h"
#include "tlmwin/ui.h"

std::map<HINTERNET, XHttp::WINHTTP_REQUEST_CONTEXT*> XHttp::m_smapHandleToContextMap;
CriticalResource XHttp::m_scXHttpHandleMapResource(u"XHttpHandleMap");

namespace {

constexpr WCHAR kUserAgent[] = u"Talmo Download Manager";
constexpr WCHAR kFunction[] = u"XHttp::DownloadHttpContent";
// The per-host memory of the protocol that last worked, below the user's driver key.
constexpr WCHAR kProtocolKey[] = u"HTTP_DOWNLOAD_PROTOCOLS";
// Hosts whose Basic credentials may travel over plain HTTP (a number 1 named by the host).
constexpr WCHAR kClearCredentialsKey[] = u"HTTP_CLEARTEXT_CREDENTIALS";
// The bounds of every attempt (XHttp::kDefault... when a value is missing or unreadable).
constexpr WCHAR kLimitsKey[] = u"SOFTWARE\\Talmo\\utility\\http";
constexpr DWORD kPlatformTimeout = 300000;
constexpr DWORD kCloseTimeout = 16000;
// The body is read in blocks of 512 KiB: each read crosses to the client's thread and back, so
// small blocks cost a crossing for every few kilobytes; a read answers with what the client has
// buffered, up to the block.
constexpr DWORD kBlockSize = 512 * 1024;
constexpr UINT kProgressMessage = WM_APP + 201;

[[noreturn]] void Fail(int line) {
  throw GetExceptionHTTP(CXString(), CXString(__FILE__), line, CXString(kFunction),
                         &UtilitiesDllPerThreadStorage::GetExecutionContextStack());
}

// Whether a handle of the map belongs to `context` (the caller holds the map's lock).
bool AnyHandleOf(std::map<HINTERNET, XHttp::WINHTTP_REQUEST_CONTEXT*> const& handles,
                 XHttp::WINHTTP_REQUEST_CONTEXT const* context) {
  for (auto const& entry : handles)
    if (entry.second == context) return true;
  return false;
}

bool Signalled(HANDLE event) { return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

CXString KeyPath(LPCWSTR subKey) { return User::GetUserBasePathFromRegistry(true) + CXString(subKey); }

// Whether the user's setting lets Basic credentials go to `host` over plain HTTP.
bool ClearCredentialsAllowed(CXString const& host) {
  try {
    RegistryKey hive(HKEY_CURRENT_USER, false);
    auto key = RegistryKey::OpenRegistryKey(hive, KeyPath(kClearCredentialsKey), KEY_READ);
    return key && key->GetLongValue(host, 0) == 1;
  } catch (std::exception const&) {
    return false;
  }
}

// A positive number of the bounds' key, else `fallback`.
std::uint64_t Limit(RegistryKey* key, LPCWSTR name, std::uint64_t fallback) {
  if (!key) return fallback;
  try {
    long value = key->GetLongValue(CXString(name), 0);
    return value > 0 ? static_cast<std::uint64_t>(static_cast<unsigned long>(value)) : fallback;
  } catch (std::exception const&) {
    return fallback;
  }
}

// The caller's buffer as a sink: a failed attempt is cut back to the length it found.
class ByteBufferSink : public XHttp::BodySink {
 public:
  explicit ByteBufferSink(ByteBuffer& buffer) : buffer_(buffer), before_(buffer.size()) {}
  bool Append(unsigned char const* bytes, DWORD count) override {
    buffer_.appendLpbyte(bytes, count);
    return true;
  }
  bool Discard() override {
    buffer_.resize(before_);
    return true;
  }

 private:
  ByteBuffer& buffer_;
  std::size_t before_;
};

// Splits "scheme://host/path" (the scheme only at the start) into host and path; false when no
// "/" follows the host.
bool SplitUrl(CXString const& url, CXString& host, CXString& path) {
  CXString lower = url;
  lower.MakeLower();
  CXString rest = url;
  if (lower.Left(7) == CXString(u"http://")) rest = url.Mid(7);
  else if (lower.Left(8) == CXString(u"https://")) rest = url.Mid(8);
  int slash = rest.Find(u'/');
  if (slash < 0) return false;
  host = rest.Left(slash);
  path = rest.Mid(slash + 1);
  return !host.IsBlank();
}

// The events of one attempt, created unsignalled and closed with it.
class AttemptEvents {
 public:
  explicit AttemptEvents(XHttp::WINHTTP_REQUEST_CONTEXT& context) : context_(context) {
    for (HANDLE* event : Events()) *event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  ~AttemptEvents() {
    for (HANDLE* event : Events()) {
      if (*event) CloseHandle(*event);
      *event = nullptr;
    }
  }
  bool Valid() {
    for (HANDLE* event : Events())
      if (!*event) return false;
    return true;
  }
  AttemptEvents(AttemptEvents const&) = delete;
  AttemptEvents& operator=(AttemptEvents const&) = delete;

 private:
  std::array<HANDLE*, 5> Events() {
    return {&context_.hSendCompleteEvent, &context_.hHeadersAvailableEvent, &context_.hReadCompleteEvent,
            &context_.hHandleClosedEvent, &context_.hErrorEvent};
  }
  XHttp::WINHTTP_REQUEST_CONTEXT& context_;
};

}  // namespace

XHttp::XHttp(HANDLE stopEvent, HWND progressWindow) : XHttp(stopEvent, 0xFFFFFFFF, progressWindow) {}

XHttp::XHttp(HANDLE stopEvent, DWORD timeLimit, HWND progressWindow)
    : m_hStopEvent(stopEvent),
      m_dwTimeLimit(timeLimit),
      m_hwndProgress(progressWindow),
      m_dwContentLength(0),
      m_dwStartTick(0),
      m_nHighestPercent(0),
      m_maximumBodySize(kDefaultMaximumBodySize),
      m_dwStallTimeout(kDefaultStallTimeout),
      m_dwDownloadDeadline(kDefaultDownloadDeadline),
      m_bBoundsRead(false) {}

// The bounds are read while the first request is on its way (its connection and the server's
// answer take longer than the read), rather than before it: a download then costs no more for
// them, and they hold before any wait of the attempt and before any byte of its body.
void XHttp::ReadBounds() {
  if (m_bBoundsRead) return;
  m_bBoundsRead = true;
  try {
    RegistryKey hive(HKEY_LOCAL_MACHINE, false);
    auto key = RegistryKey::OpenRegistryKey(hive, CXString(kLimitsKey), KEY_READ);
    m_maximumBodySize = Limit(key.get(), u"MaximumBodySize", kDefaultMaximumBodySize);
    m_dwStallTimeout = static_cast<DWORD>(Limit(key.get(), u"StallTimeout", kDefaultStallTimeout));
    m_dwDownloadDeadline = static_cast<DWORD>(Limit(key.get(), u"DownloadDeadline", kDefaultDownloadDeadline));
  } catch (std::exception const&) {
    // an unreadable key leaves the built-in bounds
  }
}

bool XHttp::DownloadHttpContent(CXString const& host, CXString const& path, ByteBuffer& buffer, bool direct,
                                LPCWSTR userName, LPCWSTR password) {
  ByteBufferSink sink(buffer);
  return Automatic(host, path, sink, direct, userName, password);
}

bool XHttp::Automatic(CXString const& host, CXString const& path, BodySink& sink, bool direct, LPCWSTR userName,
                      LPCWSTR password) {
  m_failure = {};
  DWORD stored = HTTP_DOWNLOAD_PROTOCOL_HTTPS;
  std::unique_ptr<RegistryKey> key;
  try {
    RegistryKey hive(HKEY_CURRENT_USER, false);
    key = std::make_unique<RegistryKey>(
        RegistryKey::CreateRegistryKey(hive, KeyPath(kProtocolKey), KEY_ALL_ACCESS, false));
    stored = static_cast<DWORD>(key->GetLongValue(host, HTTP_DOWNLOAD_PROTOCOL_HTTPS));
  } catch (std::exception const& e) {
    TalmoException::DisplayExceptionMessage(
        false, true, &e, CXString(__FILE__), __LINE__, CXString(kFunction),
        &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CXString(),
        CXString(u"Note: Failure to read the last valid protocol for HTTP downloads will at worst affect "
                 u"performance, and is not a critical error."));
    key.reset();
    stored = HTTP_DOWNLOAD_PROTOCOL_HTTPS;
  }
  if (stored != HTTP_DOWNLOAD_PROTOCOL_HTTP) stored = HTTP_DOWNLOAD_PROTOCOL_HTTPS;

  // Credentials never travel in clear unless the host's setting allows it, so the fallback to
  // plain HTTP is skipped for them.
  bool credentials = userName && password;
  bool clearAllowed = !credentials || ClearCredentialsAllowed(host);
  auto allowed = [&](DWORD protocol) { return protocol == HTTP_DOWNLOAD_PROTOCOL_HTTPS || clearAllowed; };

  bool result = false;
  // A body that went out of reach in a failed attempt cannot be followed by another one.
  bool bodyLeft = false;
  if (allowed(stored)) {
    result = Worker(host, path, sink, direct, userName, password, static_cast<HTTP_DOWNLOAD_PROTOCOLS>(stored),
                    bodyLeft);
  }
  if (!result && !bodyLeft) {
    for (DWORD protocol : {HTTP_DOWNLOAD_PROTOCOL_HTTP, HTTP_DOWNLOAD_PROTOCOL_HTTPS}) {
      if (protocol == stored || !allowed(protocol)) continue;
      result = Worker(host, path, sink, direct, userName, password, static_cast<HTTP_DOWNLOAD_PROTOCOLS>(protocol),
                      bodyLeft);
      if (result) {
        try {
          if (key) key->SetLongValue(host, static_cast<long>(protocol));
        } catch (std::exception const&) {
          // The memory only saves time; a download that worked stays a success.
        }
        break;
      }
    }
  }
  m_dwStartTick = 0;
  if (result) m_failure = {};
  return result;
}

bool XHttp::DownloadHttpContent(CXString const& host, CXString const& path, ByteBuffer& buffer, bool direct,
                                LPCWSTR userName, LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol) {
  // A failed attempt leaves the caller's buffer as it found it: callers take the buffer as one
  // whole body.
  ByteBufferSink sink(buffer);
  bool bodyLeft = false;
  m_failure = {};
  return Worker(host, path, sink, direct, userName, password, protocol, bodyLeft);
}

bool XHttp::DownloadHttpContentToSink(CXString const& host, CXString const& path, BodySink& sink, bool direct,
                                      LPCWSTR userName, LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol) {
  if (protocol == HTTP_DOWNLOAD_PROTOCOL_AUTOMATIC) return Automatic(host, path, sink, direct, userName, password);
  bool bodyLeft = false;
  m_failure = {};
  return Worker(host, path, sink, direct, userName, password, protocol, bodyLeft);
}

bool XHttp::Worker(CXString const& host, CXString const& path, BodySink& sink, bool direct, LPCWSTR userName,
                   LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol, bool& bodyLeft) {
  bodyLeft = false;
  if (Signalled(m_hStopEvent)) {
    m_failure.Keep({HttpDownloadFailure::Kind::Stopped, 0});
    return false;
  }
  m_dwStartTick = GetTickCount();
  if (m_dwStartTick == 0) m_dwStartTick = 1;  // 0 means "not timed"
  if (protocol != HTTP_DOWNLOAD_PROTOCOL_HTTP && protocol != HTTP_DOWNLOAD_PROTOCOL_HTTPS) {
    m_failure.Keep({HttpDownloadFailure::Kind::Request, ERROR_INVALID_PARAMETER});
    return false;
  }
  if (protocol == HTTP_DOWNLOAD_PROTOCOL_HTTP && userName && password && !ClearCredentialsAllowed(host)) {
    SetLastError(ERROR_ACCESS_DENIED);
    m_failure.Keep({HttpDownloadFailure::Kind::Request, ERROR_ACCESS_DENIED});
    return false;
  }
  bool ok = Attempt(host, path, sink, direct, userName, password, protocol);
  if (!ok) bodyLeft = !sink.Discard();
  return ok;
}

bool XHttp::Attempt(CXString const& host, CXString const& path, BodySink& sink, bool direct,
                    LPCWSTR userName, LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol) {
  WINHTTP_REQUEST_CONTEXT context{};
  LPCWSTR pathText = path;
  if (pathText) {
    std::size_t length = std::min<std::size_t>(std::char_traits<WCHAR>::length(pathText), 259);
    std::memcpy(context.szPath, pathText, length * sizeof(WCHAR));
  }
  AttemptEvents events(context);
  if (!events.Valid()) {
    m_failure.Keep({HttpDownloadFailure::Kind::Request, ERROR_NOT_ENOUGH_MEMORY});
    return false;
  }
  HttpDownloadFailure failure;

  HINTERNET session = nullptr, connection = nullptr, request = nullptr;
  bool ok = false;
  // The block the body is read into. A read may still be pending when the attempt ends (its stop
  // event, a stall, a failed sink), and the client may fill it until it reports the request
  // closed, so the block lives until then.
  std::unique_ptr<unsigned char[]> blockBytes;
  try {
    DWORD access = WINHTTP_ACCESS_TYPE_NO_PROXY;
    CXString proxy, scriptUrl;
    if (!direct) {
      access = WINHTTP_ACCESS_TYPE_DEFAULT_PROXY;
      WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
      if (WinHttpGetIEProxyConfigForCurrentUser(&config)) {
        if (config.lpszAutoConfigUrl && *config.lpszAutoConfigUrl) {
          scriptUrl = CXString(config.lpszAutoConfigUrl);
        } else if (config.lpszProxy && *config.lpszProxy) {
          access = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
          proxy = CXString(config.lpszProxy);
        }
        GlobalFree(config.lpszAutoConfigUrl);
        GlobalFree(config.lpszProxy);
        GlobalFree(config.lpszProxyBypass);
      }
    }
    session = WinHttpOpen(kUserAgent, access, access == WINHTTP_ACCESS_TYPE_NAMED_PROXY ? LPCWSTR(proxy) : nullptr,
                          WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    if (!session) Fail(__LINE__);
    AddHandleToMap(session, &context);
    if (WinHttpSetStatusCallback(session, Asynch_Http_Callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK)
      Fail(__LINE__);

    CXString server = host;
    CIPAddress::WrapIPv6URLIfNeeded(&server);
    INTERNET_PORT port = protocol == HTTP_DOWNLOAD_PROTOCOL_HTTPS ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    connection = WinHttpConnect(session, server, port, 0);
    if (!connection) Fail(__LINE__);
    AddHandleToMap(connection, &context);

    DWORD flags = WINHTTP_FLAG_BYPASS_PROXY_CACHE | (protocol == HTTP_DOWNLOAD_PROTOCOL_HTTPS ? WINHTTP_FLAG_SECURE : 0);
    request = WinHttpOpenRequest(connection, u"GET", path, nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                 flags);
    if (!request) Fail(__LINE__);
    AddHandleToMap(request, &context);

    DWORD timeout = kPlatformTimeout;
    for (DWORD option : {WINHTTP_OPTION_CONNECT_TIMEOUT, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT,
                         WINHTTP_OPTION_RECEIVE_TIMEOUT, WINHTTP_OPTION_RESOLVE_TIMEOUT, WINHTTP_OPTION_SEND_TIMEOUT}) {
      if (!WinHttpSetOption(request, option, &timeout, sizeof timeout)) break;
    }
    // The connection is made within the attempt's own limit: the connector shares that time out
    // among the name's addresses, so one address that never answers leaves the next its turn
    // instead of holding the whole attempt.
    DWORD connectTimeout = std::min({kPlatformTimeout, m_dwTimeLimit, m_dwDownloadDeadline});
    WinHttpSetOption(request, WINHTTP_OPTION_CONNECT_TIMEOUT, &connectTimeout, sizeof connectTimeout);

    if (userName && password &&
        !WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC, userName, password,
                               nullptr))
      Fail(__LINE__);

    if (!scriptUrl.IsBlank()) {
      CXString address = CXString(protocol == HTTP_DOWNLOAD_PROTOCOL_HTTPS ? u"https://" : u"http://") + host;
      if (host.Right(1) != CXString(u"/") && host.Right(1) != CXString(u"\\")) address += CXString(u"/");
      address += path;
      WINHTTP_AUTOPROXY_OPTIONS options{};
      options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
      options.lpszAutoConfigUrl = scriptUrl;
      options.fAutoLogonIfChallenged = TRUE;
      WINHTTP_PROXY_INFO info{};
      if (WinHttpGetProxyForUrl(session, address, &options, &info)) {
        BOOL set = WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info);
        GlobalFree(info.lpszProxy);
        GlobalFree(info.lpszProxyBypass);
        if (!set) Fail(__LINE__);
      }
    }

    ResetEvent(context.hSendCompleteEvent);
    ResetEvent(context.hErrorEvent);
    context.dwError = 0;
    if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                            reinterpret_cast<DWORD_PTR>(&context)))
      Fail(__LINE__);
    ReadBounds();
    bool sent = BlockOnEvent(context.hSendCompleteEvent, context.hErrorEvent) && context.dwError == 0;
    if (!sent) failure = WaitFailure(context);

    bool answered = false;
    if (sent) {
      ResetEvent(context.hHeadersAvailableEvent);
      ResetEvent(context.hErrorEvent);
      if (!WinHttpReceiveResponse(request, nullptr)) Fail(__LINE__);
      answered = BlockOnEvent(context.hHeadersAvailableEvent, context.hErrorEvent) && context.dwError == 0;
      if (!answered) failure = WaitFailure(context);
    }

    DWORD status = 0;
    if (answered) {
      DWORD size = sizeof status;
      if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        status = 0;
      if (m_hwndProgress) {
        DWORD length = 0;
        size = sizeof length;
        if (WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                                WINHTTP_HEADER_NAME_BY_INDEX, &length, &size, WINHTTP_NO_HEADER_INDEX))
          m_dwContentLength = length;
      }
    }

    if (answered && status != 200) failure = {HttpDownloadFailure::Kind::Status, status};
    if (status == 200) {
      context.dwBytesRead = 0;
      m_nHighestPercent = 0;
      std::uint64_t received = 0;
      // Not cleared first: the client writes every byte a read answers with.
      blockBytes.reset(new unsigned char[kBlockSize]);
      unsigned char* block = blockBytes.get();
      for (;;) {
        if (Signalled(m_hStopEvent)) {
          failure = {HttpDownloadFailure::Kind::Stopped, 0};
          break;
        }
        ResetEvent(context.hReadCompleteEvent);
        ResetEvent(context.hErrorEvent);
        if (!WinHttpReadData(request, block, kBlockSize, nullptr)) Fail(__LINE__);
        if (!BlockOnEvent(context.hReadCompleteEvent, context.hErrorEvent)) {
          failure = WaitFailure(context);
          break;
        }
        if (context.dwBytesRead > 0) {
          DWORD count = std::min(context.dwBytesRead, kBlockSize);
          context.dwBytesRead = 0;
          received += count;
          // A body past the bound fails the attempt: no device answer comes near it, and an
          // endless one would otherwise take the process's memory.
          if (received > m_maximumBodySize) {
            failure = {HttpDownloadFailure::Kind::TooLarge, 0};
            break;
          }
          if (!sink.Append(block, count)) {
            failure = {HttpDownloadFailure::Kind::Request, ERROR_NOT_ENOUGH_MEMORY};
            break;
          }
          if (m_hwndProgress && m_dwContentLength > 0) {
            int percent = static_cast<int>(static_cast<float>(received) / static_cast<float>(m_dwContentLength) *
                                           100.0f);
            if (percent > m_nHighestPercent) {
              m_nHighestPercent = percent;
              SendMessageW(m_hwndProgress, kProgressMessage, static_cast<WPARAM>(percent), 1);
            }
          }
        }
        if (context.dwError != 0) {
          failure = {HttpDownloadFailure::Kind::Request, context.dwError};
          break;
        }
        if (context.bEndOfData) {
          ok = true;
          break;
        }
      }
    }
  } catch (std::exception const&) {
    ok = false;
    DWORD const error = GetLastError();
    failure = {HttpDownloadFailure::Kind::Request, error ? error : static_cast<DWORD>(ERROR_GEN_FAILURE)};
  }
  if (!ok) m_failure.Keep(failure.kind == HttpDownloadFailure::Kind::None
                              ? HttpDownloadFailure{HttpDownloadFailure::Kind::Request, ERROR_GEN_FAILURE}
                              : failure);
  // A client that did not report the request closed in time may still fill the block: it is left
  // to it rather than freed under it.
  if (!CloseInternetHandlesSafely({request, connection, session}, &context, kCloseTimeout)) blockBytes.release();
  return ok;
}

void XHttp::DownloadHttpContentToByteBuffer(CXString const& host, CXString const& path, bool direct,
                                            LPCWSTR userName, LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol,
                                            ByteBuffer& buffer) {
  if (protocol == HTTP_DOWNLOAD_PROTOCOL_AUTOMATIC) DownloadHttpContent(host, path, buffer, direct, userName, password);
  else DownloadHttpContent(host, path, buffer, direct, userName, password, protocol);
}

void XHttp::DownloadHttpContentToByteBufferUsingFullURL(CXString const& url, bool direct, LPCWSTR userName,
                                                        LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol,
                                                        ByteBuffer& buffer) {
  CXString host, path;
  if (!SplitUrl(url, host, path)) return;
  DownloadHttpContentToByteBuffer(host, path, direct, userName, password, protocol, buffer);
}

bool XHttp::DownloadHttpContentToFile(CXString const& host, CXString const& path, CXString const& fileName,
                                      bool direct, LPCWSTR userName, LPCWSTR password,
                                      HTTP_DOWNLOAD_PROTOCOLS protocol) {
  ByteBuffer bytes;
  bool ok = protocol == HTTP_DOWNLOAD_PROTOCOL_AUTOMATIC
                ? DownloadHttpContent(host, path, bytes, direct, userName, password)
                : DownloadHttpContent(host, path, bytes, direct, userName, password, protocol);
  if (!ok) return false;
  SimpleFile(fileName, SimpleFile::ENCODING_AS_STORED).WriteTheFile(bytes, SimpleFile::KEEP_ATTRIBUTES);
  return true;
}

bool XHttp::DownloadHttpContentToFileUsingFullURL(CXString const& url, CXString const& fileName, bool direct,
                                                  LPCWSTR userName, LPCWSTR password,
                                                  HTTP_DOWNLOAD_PROTOCOLS protocol) {
  CXString host, path;
  if (!SplitUrl(url, host, path)) return false;
  return DownloadHttpContentToFile(host, path, fileName, direct, userName, password, protocol);
}

HttpDownloadFailure XHttp::WaitFailure(WINHTTP_REQUEST_CONTEXT const& context) const {
  if (context.dwError != 0) return {HttpDownloadFailure::Kind::Request, context.dwError};
  if (Signalled(m_hStopEvent)) return {HttpDownloadFailure::Kind::Stopped, 0};
  return {HttpDownloadFailure::Kind::Stalled, 0};
}

DWORD XHttp::CalculateMaximumTimeToBlockOnWaitCall() const {
  // The caller's limit only shortens the attempt's own deadline; no wait outlasts the stall bound.
  DWORD limit = std::min(m_dwTimeLimit, m_dwDownloadDeadline);
  if (m_dwStartTick == 0) return m_dwStallTimeout;
  auto left = static_cast<std::int32_t>(m_dwStartTick + limit - GetTickCount());
  return left < 0 ? 0 : std::min(static_cast<DWORD>(left), m_dwStallTimeout);
}

bool XHttp::BlockOnEvent(HANDLE completionEvent, HANDLE errorEvent) const {
  HANDLE handles[3];
  DWORD count = 0;
  handles[count++] = completionEvent;
  if (m_hStopEvent) handles[count++] = m_hStopEvent;
  if (errorEvent) handles[count++] = errorEvent;
  return WaitForMultipleObjects(count, handles, FALSE, CalculateMaximumTimeToBlockOnWaitCall()) == WAIT_OBJECT_0;
}

void XHttp::Asynch_Http_Callback(HINTERNET handle, DWORD_PTR contextValue, DWORD status, LPVOID information,
                                 DWORD informationLength) {
  auto* context = reinterpret_cast<WINHTTP_REQUEST_CONTEXT*>(contextValue);
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_CONNECTION_CLOSED:
      if (context) SetEvent(context->hErrorEvent);
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: {
      // The handle leaves the map; the closer is woken once no handle of its attempt is left,
      // since the attempt's events go with it.
      bool last = false;
      {
        OwnedCriticalResource lock(m_scXHttpHandleMapResource, __FILE__, __LINE__);
        auto it = m_smapHandleToContextMap.find(handle);
        if (it != m_smapHandleToContextMap.end()) {
          if (!context) context = it->second;
          m_smapHandleToContextMap.erase(it);
        }
        last = context && !AnyHandleOf(m_smapHandleToContextMap, context);
      }
      if (last) SetEvent(context->hHandleClosedEvent);
      break;
    }
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
      if (context) {
        DWORD flags = 0;
        if (information && informationLength >= sizeof flags) std::memcpy(&flags, information, sizeof flags);
        context->dwError = flags;
        SetEvent(context->hErrorEvent);
      }
      break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      if (context) SetEvent(context->hHeadersAvailableEvent);
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      if (context) {
        context->dwBytesRead = informationLength;
        if (informationLength == 0) context->bEndOfData = TRUE;
        SetEvent(context->hReadCompleteEvent);
      }
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      if (context && information) {
        auto* result = static_cast<WINHTTP_ASYNC_RESULT*>(information);
        context->dwError = result->dwError;
        switch (result->dwResult) {
          case API_RECEIVE_RESPONSE: SetEvent(context->hHeadersAvailableEvent); break;
          case API_READ_DATA: SetEvent(context->hReadCompleteEvent); break;
          case API_SEND_REQUEST: SetEvent(context->hSendCompleteEvent); break;
          default: SetEvent(context->hErrorEvent); break;
        }
      }
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      if (context) SetEvent(context->hSendCompleteEvent);
      break;
    default: break;
  }
}

bool XHttp::CloseInternetHandlesSafely(std::initializer_list<HINTERNET> handles, WINHTTP_REQUEST_CONTEXT* context,
                                       DWORD timeout) {
  ResetEvent(context->hHandleClosedEvent);
  ResetEvent(context->hErrorEvent);
  // Nothing waits between the closes: the client closes them in turn on its own thread. A handle
  // it would not close reports no closing, so it leaves the map here.
  for (HINTERNET handle : handles)
    if (handle && !WinHttpCloseHandle(handle)) RemoveHandleFromMap(handle);
  // Set once the last closing has been reported (also when it came before this wait).
  bool closed = !HandlesLeft(context) || WaitForSingleObject(context->hHandleClosedEvent, timeout) == WAIT_OBJECT_0;
  for (HINTERNET handle : handles) RemoveHandleFromMap(handle);
  return closed;
}

void XHttp::AddHandleToMap(HINTERNET handle, WINHTTP_REQUEST_CONTEXT* context) {
  if (!handle) return;
  OwnedCriticalResource lock(m_scXHttpHandleMapResource, __FILE__, __LINE__);
  m_smapHandleToContextMap.emplace(handle, context);
}

bool XHttp::HandlesLeft(WINHTTP_REQUEST_CONTEXT* context) {
  OwnedCriticalResource lock(m_scXHttpHandleMapResource, __FILE__, __LINE__);
  return AnyHandleOf(m_smapHandleToContextMap, context);
}

void XHttp::RemoveHandleFromMap(HINTERNET handle) {
  if (!handle) return;
  OwnedCriticalResource lock(m_scXHttpHandleMapResource, __FILE__, __LINE__);
  m_smapHandleToContextMap.erase(handle);
}
