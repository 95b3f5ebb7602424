// The WinHTTP client: the handle table, one worker thread per process that moves every request's
// exchange on the wire (HttpExchange) as its socket allows, and the notifications it delivers in
// WinHTTP's order. Also UUIDs over libuuid.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "http/HttpEntries.h"
#include "http/HttpExchange.h"
#include "http/ProxyScriptDownload.h"
#include "http/ProxyScriptRunner.h"
#include "net/PortMap.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::http {
namespace {

using Clock = std::chrono::steady_clock;

// Redirects followed, as WinHTTP's default.
constexpr int kMaxRedirects = 10;
// Time-outs WinHTTP starts with (ms); 0 means none.
constexpr DWORD kConnectTimeout = 60000;
constexpr DWORD kSendTimeout = 30000;
constexpr DWORD kReceiveTimeout = 30000;
constexpr DWORD kReceiveResponseTimeout = 90000;
// The worker's longest wait between two looks at the time-outs (ms).
constexpr int kTick = 100;

enum class Kind { Session, Connect, Request };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  std::uintptr_t id = 0;
  std::shared_ptr<Object> parent;
  // Set by the caller's thread, read by the worker.
  std::atomic<WINHTTP_STATUS_CALLBACK> callback{nullptr};
  std::atomic<DWORD> notifyFlags{0};
  DWORD_PTR context = 0;
  DWORD connectMs = kConnectTimeout, sendMs = kSendTimeout, receiveMs = kReceiveTimeout,
        receiveResponseMs = kReceiveResponseTimeout;
  // Guarded by the engine's lock; `closed` is also read by the worker without it.
  int children = 0;
  std::atomic<bool> closed{false};
  // Worker thread only.
  bool closingSent = false;
};

struct Session : Object {
  Session() : Object(Kind::Session) {}
  std::string agent;
  DWORD access = WINHTTP_ACCESS_TYPE_DEFAULT_PROXY;
  std::string proxy, bypass;
};

struct Connect : Object {
  Connect() : Object(Kind::Connect) {}
  std::string host;
  INTERNET_PORT port = 0;
};

struct Request : Object {
  Request() : Object(Kind::Request) {}
  ~Request() override { Wipe(); }
  void Wipe() {
    std::fill(password.begin(), password.end(), '\0');
    password.clear();
  }
  // Set before sending (caller's thread).
  std::string verb = "GET", path = "/";
  bool secure = false, refresh = false;
  std::string user, password;
  bool credentials = false;
  bool proxySet = false;
  DWORD proxyAccess = 0;
  std::string proxy, bypass;
  std::atomic<bool> sendCalled{false};
  // Worker thread only.
  std::unique_ptr<HttpExchange> exchange;
  bool prereq = false, sendAnswered = false, receivePending = false, receiveAnswered = false;
  bool readPending = false, finished = false, timedOut = false;
  void* readBuffer = nullptr;
  DWORD readSize = 0;
  // Bytes of the pending read already in the caller's buffer.
  DWORD readFilled = 0;
  DWORD error = 0, secureFlags = 0;
  Clock::time_point lastActivity, sentAt;
  // The headers of the response at hand; guarded by `headerLock` (QueryHeaders reads them).
  std::mutex headerLock;
  bool headersDone = false;
  long status = 0;
  std::string statusText, rawHeaders;
  std::vector<std::pair<std::string, std::string>> headers;
};

// One notification to deliver, with the information it points at.
struct Note {
  std::shared_ptr<Object> object;
  DWORD status = 0;
  void* info = nullptr;
  DWORD length = 0;
  WINHTTP_ASYNC_RESULT result{};
  DWORD flags = 0;
  enum { Plain, Result, Flags } form = Plain;
};

bool NoLimit(DWORD ms) { return ms == 0 || ms == 0xFFFFFFFF; }

std::string Narrow(LPCWSTR text) { return text ? Utf16ToUtf8(text) : std::string(); }

// The secure-failure flags of a failed handshake's X.509 verification result.
DWORD SecureFlags(long verify) {
  switch (verify) {
    case 0: return WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR;
    case 9:
    case 10: return WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID;
    case 62: return WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID;
    case 2:
    case 18:
    case 19:
    case 20:
    case 21:
    case 27: return WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA;
    default: return WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT;
  }
}

class Engine {
 public:
  static Engine& Get() {
    // Never destroyed: the worker may still run while the process exits.
    static Engine& engine = *new Engine;
    return engine;
  }

  HINTERNET Add(std::shared_ptr<Object> object) {
    std::lock_guard lock(mutex_);
    object->id = next_;
    next_ += 8;
    if (object->parent) ++object->parent->children;
    handles_[object->id] = object;
    return reinterpret_cast<HINTERNET>(object->id);
  }

  template <class T>
  std::shared_ptr<T> Find(HINTERNET handle, Kind kind) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == handles_.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (it->second->kind != kind) {
      SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
      return nullptr;
    }
    return std::static_pointer_cast<T>(it->second);
  }

  std::shared_ptr<Object> FindAny(HINTERNET handle) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == handles_.end()) return nullptr;
    return it->second;
  }

  /// Takes the handle out of the table; its closing is reported from the worker once its
  /// transfer has stopped and, for a session or connection, every handle below it has closed.
  bool Close(HINTERNET handle) {
    std::shared_ptr<Object> object;
    {
      std::lock_guard lock(mutex_);
      auto it = handles_.find(reinterpret_cast<std::uintptr_t>(handle));
      if (it == handles_.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
      }
      object = it->second;
      handles_.erase(it);
      object->closed = true;
    }
    Post([this, object] { Closed(object); });
    return true;
  }

  void Post(std::function<void()> command) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(command));
      if (!started_) {
        started_ = true;
        std::thread([this] { Run(); }).detach();
      }
    }
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_, &one, sizeof one);
  }

  void Start(const std::shared_ptr<Request>& request) { Post([this, request] { Begin(request); }); }
  void Receive(const std::shared_ptr<Request>& request) {
    Post([this, request] {
      request->receivePending = true;
      request->receiveAnswered = false;
      request->lastActivity = Clock::now();
      Advance(*request);
    });
  }
  void Read(const std::shared_ptr<Request>& request, void* buffer, DWORD size) {
    Post([this, request, buffer, size] {
      request->readPending = true;
      request->readBuffer = buffer;
      request->readSize = size;
      request->readFilled = 0;
      request->lastActivity = Clock::now();
      Advance(*request);
    });
  }

 private:
  Engine() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  void Run() {
    std::vector<pollfd> waits;
    for (;;) {
      std::deque<std::function<void()>> commands;
      {
        std::lock_guard lock(mutex_);
        commands.swap(queue_);
      }
      for (auto& command : commands) command();
      std::vector<Request*> active(active_.begin(), active_.end());
      for (Request* request : active)
        if (active_.count(request)) Pump(*request);
      CheckTimeouts();
      Deliver();
      bool idle;
      {
        std::lock_guard lock(mutex_);
        idle = queue_.empty();
      }
      if (!idle) continue;
      // Waits for a command or for a socket an exchange moves on with: the head's, and the
      // body's only while a read waits for it (else the body waits in the socket).
      waits.assign(1, pollfd{wake_, POLLIN, 0});
      for (Request* request : active_) {
        HttpExchange& exchange = *request->exchange;
        if (exchange.Fd() < 0) continue;
        if (exchange.HeadDone() && !(request->readPending && request->receiveAnswered)) continue;
        waits.push_back(pollfd{exchange.Fd(), exchange.Events(), 0});
      }
      ::poll(waits.data(), waits.size(), kTick);
      std::uint64_t count = 0;
      if (waits[0].revents & POLLIN) [[maybe_unused]] ssize_t got = ::read(wake_, &count, sizeof count);
    }
  }

  // Moves the request's exchange on and answers what the caller waits for.
  void Pump(Request& request) {
    request.exchange->Advance();
    Advance(request);
  }

  void CompleteRead(Request& request) {
    request.readPending = false;
    Notify(request, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, request.readBuffer, request.readFilled);
  }

  std::shared_ptr<Object> Shared(Object& object) {
    std::lock_guard lock(mutex_);
    auto it = live_.find(&object);
    return it == live_.end() ? nullptr : it->second;
  }

  void Notify(Object& object, DWORD status, void* info = nullptr, DWORD length = 0) {
    Note note;
    note.object = Shared(object);
    if (!note.object) return;
    note.status = status;
    note.info = info;
    note.length = length;
    notes_.push_back(std::move(note));
  }
  void NotifyError(Request& request, DWORD api) {
    if (request.secureFlags && api == API_SEND_REQUEST) {
      Note secure;
      secure.object = Shared(request);
      secure.status = WINHTTP_CALLBACK_STATUS_SECURE_FAILURE;
      secure.flags = request.secureFlags;
      secure.form = Note::Flags;
      secure.length = sizeof(DWORD);
      notes_.push_back(std::move(secure));
    }
    Note note;
    note.object = Shared(request);
    if (!note.object) return;
    note.status = WINHTTP_CALLBACK_STATUS_REQUEST_ERROR;
    note.result = {api, request.error};
    note.form = Note::Result;
    note.length = sizeof(WINHTTP_ASYNC_RESULT);
    notes_.push_back(std::move(note));
  }

  // Delivers the notifications gathered, in order, on the worker thread; none after a handle's
  // closing was reported.
  void Deliver() {
    while (!notes_.empty()) {
      std::vector<Note> notes;
      notes.swap(notes_);
      for (Note& note : notes) {
        Object& object = *note.object;
        if (object.closingSent) continue;
        if (note.status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) object.closingSent = true;
        WINHTTP_STATUS_CALLBACK callback = object.callback;
        if (!callback || !(object.notifyFlags & note.status)) continue;
        void* info = note.form == Note::Result ? static_cast<void*>(&note.result)
                     : note.form == Note::Flags ? static_cast<void*>(&note.flags)
                                                : note.info;
        callback(reinterpret_cast<HINTERNET>(object.id), object.context, note.status, info, note.length);
      }
    }
  }

  void Closed(const std::shared_ptr<Object>& object) {
    {
      std::lock_guard lock(mutex_);
      live_[object.get()] = object;
    }
    if (object->kind == Kind::Request) {
      auto& request = static_cast<Request&>(*object);
      Stop(request);
      request.Wipe();
    }
    TryClosing(object);
  }

  // Reports a closed handle once nothing below it is open, then its parent in turn.
  void TryClosing(std::shared_ptr<Object> object) {
    while (object) {
      std::shared_ptr<Object> parent;
      {
        std::lock_guard lock(mutex_);
        if (!object->closed || object->children > 0 || object->closingSent) return;
        parent = object->parent;
        if (parent) --parent->children;
        live_[object.get()] = object;
      }
      Notify(*object, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING, &object->id, sizeof(HINTERNET));
      Deliver();
      {
        std::lock_guard lock(mutex_);
        live_.erase(object.get());
      }
      object = parent;
    }
  }

  // Ends the request's exchange (its connection closes) and takes it off the active list.
  void Stop(Request& request) {
    request.exchange.reset();
    active_.erase(&request);
  }

  void Begin(const std::shared_ptr<Request>& shared) {
    Request& request = *shared;
    {
      std::lock_guard lock(mutex_);
      live_[&request] = shared;
    }
    auto connect = std::static_pointer_cast<Connect>(request.parent);
    auto session = std::static_pointer_cast<Session>(connect->parent);
    Stop(request);  // a second send starts the exchange anew
    request.prereq = request.sendAnswered = request.receivePending = request.receiveAnswered = false;
    request.readPending = request.finished = request.timedOut = false;
    request.error = request.secureFlags = 0;
    {
      std::lock_guard lock(request.headerLock);
      request.headersDone = false;
      request.status = 0;
      request.headers.clear();
      request.rawHeaders.clear();
    }
    ExchangeRequest wire;
    wire.secure = request.secure;
    wire.host = connect->host;
    INTERNET_PORT port = connect->port ? connect->port : (request.secure ? 443 : 80);
    wire.port = tlm::platform::net::MapPortOut(port);
    wire.target = request.path.empty() || request.path.front() != '/' ? "/" + request.path : request.path;
    wire.verb = request.verb;
    wire.agent = session->agent;
    wire.refresh = request.refresh;
    // Credentials go only to the host and port they were given for.
    wire.credentials = request.credentials;
    wire.user = request.user;
    wire.password = request.password;
    // Redirects as WinHTTP's default policy: followed, never from HTTPS to HTTP.
    wire.maxRedirects = kMaxRedirects;
    wire.downgrade = !request.secure;
    // Certificates: the standard verification, against the host profile's CA file when it names one.
    wire.caFile = HostProfile::Get("http", "ca_file");
    wire.connectMs = NoLimit(request.connectMs) ? 0 : request.connectMs;
    wire.sendMs = NoLimit(request.sendMs) ? 0 : request.sendMs;
    Proxy(request, *session, wire);
    request.lastActivity = Clock::now();
    Notify(request, WINHTTP_CALLBACK_STATUS_CONNECTING_TO_SERVER);
    request.exchange = std::make_unique<HttpExchange>(std::move(wire));
    std::fill(wire.password.begin(), wire.password.end(), '\0');
    active_.insert(&request);
    Advance(request);
  }

  // The proxy list and bypass list the request goes by: its own, its session's, or the
  // platform's default (the user's record of the host profile, else the standard variables).
  static void Proxy(const Request& request, const Session& session, ExchangeRequest& wire) {
    DWORD access = request.proxySet ? request.proxyAccess : session.access;
    std::string proxy = request.proxySet ? request.proxy : session.proxy;
    std::string bypass = request.proxySet ? request.bypass : session.bypass;
    if (access == WINHTTP_ACCESS_TYPE_DEFAULT_PROXY || access == WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY) {
      proxy.clear();
      bypass.clear();
      WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
      if (WinHttpGetIEProxyConfigForCurrentUser(&config)) {
        proxy = Narrow(config.lpszProxy);
        bypass = Narrow(config.lpszProxyBypass);
        GlobalFree(config.lpszProxy);
        GlobalFree(config.lpszProxyBypass);
        GlobalFree(config.lpszAutoConfigUrl);
      }
      access = proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    }
    if (access != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return;
    wire.proxies = proxy;
    wire.bypass = bypass;
  }

  // Answers the caller's pending calls from the exchange's state, in WinHTTP's order.
  void Advance(Request& request) {
    if (request.closed) return;
    HttpExchange* exchange = request.exchange.get();
    if (exchange) {
      if (!request.prereq && exchange->Sent()) {
        request.prereq = true;
        request.sentAt = Clock::now();
        Notify(request, WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER);
        Notify(request, WINHTTP_CALLBACK_STATUS_SENDING_REQUEST);
        Notify(request, WINHTTP_CALLBACK_STATUS_REQUEST_SENT);
      }
      if (!request.headersDone && exchange->HeadDone()) TakeHead(request, exchange->Head());
      if (exchange->Error()) Finish(request, exchange->Error());
    }
    if (!request.sendAnswered) {
      if (request.prereq) {
        request.sendAnswered = true;
        Notify(request, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE);
      } else if (request.finished) {
        request.sendAnswered = true;
        NotifyError(request, API_SEND_REQUEST);
        return;
      } else {
        return;
      }
    }
    if (request.receivePending) {
      if (request.headersDone) {
        request.receivePending = false;
        request.receiveAnswered = true;
        Notify(request, WINHTTP_CALLBACK_STATUS_RECEIVING_RESPONSE);
        Notify(request, WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED);
        Notify(request, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE);
      } else if (request.finished && request.error) {
        request.receivePending = false;
        NotifyError(request, API_RECEIVE_RESPONSE);
        return;
      } else {
        return;
      }
    }
    if (request.readPending && request.receiveAnswered) {
      // The body goes from the socket straight into the caller's buffer, as much as is at hand.
      if (request.exchange && request.readFilled < request.readSize) {
        std::size_t got = request.exchange->ReadBody(static_cast<char*>(request.readBuffer) + request.readFilled,
                                                     request.readSize - request.readFilled);
        request.readFilled += static_cast<DWORD>(got);
        if (got > 0) request.lastActivity = Clock::now();
        if (request.exchange->Ended()) {
          if (request.exchange->Error()) Finish(request, request.exchange->Error());
          else Finish(request, 0);
        }
      }
      if (request.readFilled > 0) CompleteRead(request);
      else if (request.finished && request.error) request.readPending = false, NotifyError(request, API_READ_DATA);
      else if (request.finished) CompleteRead(request);
    }
  }

  void TakeHead(Request& request, const ExchangeHead& head) {
    std::lock_guard lock(request.headerLock);
    request.headersDone = true;
    request.status = head.status;
    request.statusText = head.statusText;
    request.rawHeaders = head.raw;
    request.headers = head.headers;
  }

  // Ends the request's exchange with `error` (0: the body came whole).
  void Finish(Request& request, DWORD error) {
    if (request.finished) return;
    request.finished = true;
    request.error = request.timedOut ? ERROR_WINHTTP_TIMEOUT : error;
    if (request.exchange && request.error == ERROR_WINHTTP_SECURE_FAILURE)
      request.secureFlags = SecureFlags(request.exchange->VerifyResult());
    Stop(request);
  }

  // The receive time-outs: the whole head must come within its bound from the end of sending (a
  // server cannot stretch it by trickling bytes), then each piece of the body within the other
  // while a read waits for it (a body nobody reads waits in the socket).
  void CheckTimeouts() {
    auto now = Clock::now();
    std::vector<Request*> late;
    for (Request* request : active_) {
      HttpExchange& exchange = *request->exchange;
      if (!exchange.Sent()) continue;  // connecting and sending keep their own bounds
      bool headers = exchange.HeadDone();
      if (headers && !request->readPending) continue;
      DWORD limit = headers ? request->receiveMs : request->receiveResponseMs;
      if (NoLimit(limit)) continue;
      auto last = headers ? std::max(request->lastActivity, exchange.LastProgress()) : request->sentAt;
      if (now - last > std::chrono::milliseconds(limit)) late.push_back(request);
    }
    for (Request* request : late) {
      request->timedOut = true;
      Finish(*request, ERROR_WINHTTP_TIMEOUT);
      Advance(*request);
    }
  }

  std::mutex mutex_;
  std::map<std::uintptr_t, std::shared_ptr<Object>> handles_;
  std::map<Object*, std::shared_ptr<Object>> live_;
  std::uintptr_t next_ = 0x10000;
  std::deque<std::function<void()>> queue_;
  bool started_ = false;
  int wake_;
  // Worker thread only.
  std::set<Request*> active_;
  std::vector<Note> notes_;
};

DWORD Milliseconds(int value) { return value <= 0 ? 0 : static_cast<DWORD>(value); }

// --- The WinHTTP calls ---

HINTERNET Open(LPCWSTR agent, DWORD access, LPCWSTR proxy, LPCWSTR bypass, DWORD flags) {
  if (!(flags & WINHTTP_FLAG_ASYNC)) {  // only the asynchronous mode is served
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (access != WINHTTP_ACCESS_TYPE_DEFAULT_PROXY && access != WINHTTP_ACCESS_TYPE_NO_PROXY &&
      access != WINHTTP_ACCESS_TYPE_NAMED_PROXY && access != WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto session = std::make_shared<Session>();
  session->agent = Narrow(agent);
  if (session->agent.find_first_of("\r\n") != std::string::npos) {  // it goes into a header line
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  session->access = access;
  session->proxy = Narrow(proxy);
  session->bypass = Narrow(bypass);
  if (access == WINHTTP_ACCESS_TYPE_NAMED_PROXY && session->proxy.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Engine::Get().Add(session);
}

HINTERNET ConnectTo(HINTERNET handle, LPCWSTR server, INTERNET_PORT port, DWORD) {
  auto session = Engine::Get().Find<Session>(handle, Kind::Session);
  if (!session) return nullptr;
  std::string host = Narrow(server);
  if (host.empty() || host.find_first_of("/?#@ \t\r\n") != std::string::npos) {
    SetLastError(ERROR_WINHTTP_INVALID_URL);
    return nullptr;
  }
  auto connect = std::make_shared<Connect>();
  connect->parent = session;
  connect->callback = session->callback.load();
  connect->notifyFlags = session->notifyFlags.load();
  connect->connectMs = session->connectMs;
  connect->sendMs = session->sendMs;
  connect->receiveMs = session->receiveMs;
  connect->receiveResponseMs = session->receiveResponseMs;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  connect->host = host;
  connect->port = port;
  return Engine::Get().Add(connect);
}

HINTERNET OpenRequest(HINTERNET handle, LPCWSTR verb, LPCWSTR object, LPCWSTR version, LPCWSTR, LPCWSTR*,
                      DWORD flags) {
  auto connect = Engine::Get().Find<Connect>(handle, Kind::Connect);
  if (!connect) return nullptr;
  std::string path = object ? Narrow(object) : "/";
  std::string versionText = version ? Narrow(version) : "";
  std::string verbText = verb ? Narrow(verb) : "GET";
  // The verb is a token of the request line.
  static constexpr char kTokenCharacters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&'*+-.^_`|~";
  bool verbKnown = !verbText.empty() && verbText.find_first_not_of(kTokenCharacters) == std::string::npos;
  if (!verbKnown || path.find_first_of(" \r\n") != std::string::npos || (!versionText.empty() && versionText != "HTTP/1.1" &&
                                                           versionText != "HTTP/1.0")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto request = std::make_shared<Request>();
  request->parent = connect;
  request->callback = connect->callback.load();
  request->notifyFlags = connect->notifyFlags.load();
  request->connectMs = connect->connectMs;
  request->sendMs = connect->sendMs;
  request->receiveMs = connect->receiveMs;
  request->receiveResponseMs = connect->receiveResponseMs;
  request->verb = verbText;
  request->path = path;
  request->secure = (flags & WINHTTP_FLAG_SECURE) != 0;
  request->refresh = (flags & WINHTTP_FLAG_REFRESH) != 0;
  return Engine::Get().Add(request);
}

WINHTTP_STATUS_CALLBACK SetStatusCallback(HINTERNET handle, WINHTTP_STATUS_CALLBACK callback, DWORD flags,
                                          DWORD_PTR) {
  auto object = Engine::Get().FindAny(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WINHTTP_INVALID_STATUS_CALLBACK;
  }
  WINHTTP_STATUS_CALLBACK previous = object->callback;
  object->callback = callback;
  object->notifyFlags = flags;
  return previous;
}

BOOL SetTimeouts(HINTERNET handle, int resolve, int connect, int send, int receive) {
  auto object = Engine::Get().FindAny(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (resolve < -1 || connect < -1 || send < -1 || receive < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  object->connectMs = Milliseconds(connect);
  object->sendMs = Milliseconds(send);
  object->receiveMs = object->receiveResponseMs = Milliseconds(receive);
  return TRUE;
}

BOOL SetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  auto object = Engine::Get().FindAny(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto number = [&](DWORD& field) {
    if (length < sizeof(DWORD)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(&field, buffer, sizeof(DWORD));
    return TRUE;
  };
  switch (option) {
    case WINHTTP_OPTION_RESOLVE_TIMEOUT: {
      DWORD ignored = 0;  // name resolution is bounded by the connect time-out
      return number(ignored);
    }
    case WINHTTP_OPTION_CONNECT_TIMEOUT: return number(object->connectMs);
    case WINHTTP_OPTION_SEND_TIMEOUT: return number(object->sendMs);
    case WINHTTP_OPTION_RECEIVE_TIMEOUT: return number(object->receiveMs);
    case WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT: return number(object->receiveResponseMs);
    case WINHTTP_OPTION_PROXY: {
      if (object->kind != Kind::Request) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        return FALSE;
      }
      if (length < sizeof(WINHTTP_PROXY_INFO)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      auto& request = static_cast<Request&>(*object);
      auto* info = static_cast<WINHTTP_PROXY_INFO*>(buffer);
      request.proxySet = true;
      request.proxyAccess = info->dwAccessType;
      request.proxy = Narrow(info->lpszProxy);
      request.bypass = Narrow(info->lpszProxyBypass);
      return TRUE;
    }
    default: SetLastError(ERROR_WINHTTP_INVALID_OPTION); return FALSE;
  }
}

BOOL SetCredentials(HINTERNET handle, DWORD targets, DWORD scheme, LPCWSTR user, LPCWSTR password, LPVOID) {
  auto request = Engine::Get().Find<Request>(handle, Kind::Request);
  if (!request) return FALSE;
  if (targets != WINHTTP_AUTH_TARGET_SERVER || scheme != WINHTTP_AUTH_SCHEME_BASIC || !user) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (request->sendCalled) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  request->Wipe();
  request->user = Narrow(user);
  request->password = Narrow(password);
  request->credentials = true;
  return TRUE;
}

BOOL SendRequest(HINTERNET handle, LPCWSTR headers, DWORD, LPVOID optional, DWORD optionalLength, DWORD,
                 DWORD_PTR context) {
  auto request = Engine::Get().Find<Request>(handle, Kind::Request);
  if (!request) return FALSE;
  if ((headers && *headers) || (optional && optionalLength)) {  // requests without headers or body only
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  request->context = context;
  request->sendCalled = true;
  Engine::Get().Start(request);
  return TRUE;
}

BOOL ReceiveResponse(HINTERNET handle, LPVOID) {
  auto request = Engine::Get().Find<Request>(handle, Kind::Request);
  if (!request) return FALSE;
  if (!request->sendCalled) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  Engine::Get().Receive(request);
  return TRUE;
}

// Copies `text` as UTF-16 into the caller's buffer (sizes in bytes).
BOOL CopyText(const std::string& text, LPVOID buffer, LPDWORD length) {
  std::u16string wide = Utf8ToUtf16(text);
  DWORD need = static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR));
  if (!buffer || *length < need) {
    *length = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, wide.c_str(), need);
  *length = need - sizeof(WCHAR);
  return TRUE;
}

BOOL QueryHeaders(HINTERNET handle, DWORD level, LPCWSTR, LPVOID buffer, LPDWORD length, LPDWORD) {
  auto request = Engine::Get().Find<Request>(handle, Kind::Request);
  if (!request) return FALSE;
  if (!length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(request->headerLock);
  if (!request->headersDone || !request->status) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  bool number = (level & WINHTTP_QUERY_FLAG_NUMBER) != 0;
  std::string value;
  auto header = [&](const char* name) {
    for (auto& entry : request->headers)
      if (entry.first == name) {
        value = entry.second;
        return true;
      }
    return false;
  };
  switch (level & 0xFFFF) {
    case WINHTTP_QUERY_STATUS_CODE: value = std::to_string(request->status); break;
    case WINHTTP_QUERY_STATUS_TEXT: value = request->statusText; break;
    case WINHTTP_QUERY_RAW_HEADERS_CRLF: value = request->rawHeaders; break;
    case WINHTTP_QUERY_CONTENT_LENGTH:
      if (!header("content-length")) value.clear(), SetLastError(ERROR_WINHTTP_HEADER_NOT_FOUND);
      else break;
      return FALSE;
    case WINHTTP_QUERY_CONTENT_TYPE:
      if (!header("content-type")) value.clear(), SetLastError(ERROR_WINHTTP_HEADER_NOT_FOUND);
      else break;
      return FALSE;
    case WINHTTP_QUERY_LOCATION:
      if (!header("location")) value.clear(), SetLastError(ERROR_WINHTTP_HEADER_NOT_FOUND);
      else break;
      return FALSE;
    default: SetLastError(ERROR_WINHTTP_INVALID_OPTION); return FALSE;
  }
  if (!number) return CopyText(value, buffer, length);
  char* end = nullptr;
  unsigned long parsed = std::strtoul(value.c_str(), &end, 10);
  if (value.empty() || *end || parsed > 0xFFFFFFFFul) {
    SetLastError(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
    return FALSE;
  }
  if (!buffer || *length < sizeof(DWORD)) {
    *length = sizeof(DWORD);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  DWORD result = static_cast<DWORD>(parsed);
  std::memcpy(buffer, &result, sizeof result);
  *length = sizeof(DWORD);
  return TRUE;
}

BOOL ReadData(HINTERNET handle, LPVOID buffer, DWORD size, LPDWORD read) {
  auto request = Engine::Get().Find<Request>(handle, Kind::Request);
  if (!request) return FALSE;
  if (!buffer || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (read) *read = 0;  // the count arrives with the read-complete notification
  Engine::Get().Read(request, buffer, size);
  return TRUE;
}

BOOL CloseInternetHandle(HINTERNET handle) { return Engine::Get().Close(handle) ? TRUE : FALSE; }

// Printable ASCII without spaces: what a URL handed to the script runner may hold.
bool PlainUrl(const std::string& url) {
  if (url.empty()) return false;
  for (char c : url)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

// A script's answer in WinHTTP's form: the proxies before the first DIRECT, ";" between them
// (empty for a direct connection). False when it names neither a proxy nor DIRECT.
bool NamedList(const std::vector<std::string>& proxies, std::string& list) {
  list.clear();
  for (const std::string& entry : proxies) {
    if (entry == "DIRECT") return true;
    list += (list.empty() ? "" : ";") + entry;
  }
  return !list.empty();
}

// A copy of `text` for the caller to give back with GlobalFree.
LPWSTR GlobalCopy(const std::string& text) {
  std::u16string wide = Utf8ToUtf16(text);
  auto* out = static_cast<LPWSTR>(GlobalAlloc(0, (wide.size() + 1) * sizeof(WCHAR)));
  if (out) std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return out;
}

// The proxy of `url` from the configuration script the options name. Automatic detection (DHCP,
// DNS) is not done here: with it alone the look-up fails as a detection that found nothing.
BOOL GetProxyForUrl(HINTERNET handle, LPCWSTR url, WINHTTP_AUTOPROXY_OPTIONS* options, WINHTTP_PROXY_INFO* info) {
  if (!Engine::Get().Find<Session>(handle, Kind::Session)) return FALSE;
  const DWORD known = WINHTTP_AUTOPROXY_AUTO_DETECT | WINHTTP_AUTOPROXY_CONFIG_URL;
  bool byUrl = options->dwFlags & WINHTTP_AUTOPROXY_CONFIG_URL;
  bool detect = options->dwFlags & WINHTTP_AUTOPROXY_AUTO_DETECT;
  if ((options->dwFlags & known) == 0 || options->lpvReserved || options->dwReserved ||
      byUrl != (options->lpszAutoConfigUrl != nullptr) || (detect && options->dwAutoDetectFlags == 0) ||
      (byUrl && !*options->lpszAutoConfigUrl)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string target = Narrow(url);
  std::string scheme = UrlScheme(target);
  if ((scheme != "http" && scheme != "https") || !PlainUrl(target)) {
    SetLastError(ERROR_WINHTTP_INVALID_URL);
    return FALSE;
  }
  if (!byUrl) {
    SetLastError(ERROR_WINHTTP_AUTODETECTION_FAILED);
    return FALSE;
  }
  std::string script;
  DWORD error = ProxyScriptDownload::Fetch(Narrow(options->lpszAutoConfigUrl), options->fAutoLogonIfChallenged, script);
  std::vector<std::string> proxies;
  if (!error) error = ProxyScriptRunner::Run(script, target, proxies);
  std::string list;
  if (!error && !NamedList(proxies, list)) error = ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR;
  LPWSTR proxy = nullptr;
  if (!error && !list.empty() && !(proxy = GlobalCopy(list))) error = ERROR_NOT_ENOUGH_MEMORY;
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  info->dwAccessType = proxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY;
  info->lpszProxy = proxy;
  info->lpszProxyBypass = nullptr;
  return TRUE;
}

RPC_STATUS CreateUuid(UUID* uuid) {
  unsigned char bytes[16];
  uuid_generate_random(bytes);
  uuid->Data1 = static_cast<DWORD>(bytes[0]) << 24 | static_cast<DWORD>(bytes[1]) << 16 |
                static_cast<DWORD>(bytes[2]) << 8 | bytes[3];
  uuid->Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
  uuid->Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
  std::memcpy(uuid->Data4, bytes + 8, 8);
  return RPC_S_OK;
}

const HttpEntries kEntries = {Open,       ConnectTo,       OpenRequest,  SetStatusCallback, SetTimeouts,
                              SetOption,  SetCredentials,  SendRequest,  ReceiveResponse,   QueryHeaders,
                              ReadData,   CloseInternetHandle, GetProxyForUrl, CreateUuid};

}  // namespace
}  // namespace tlm::platform::http

TLM_AREA_ENTRY const void* TlmPlatformHttpEntries() { return &tlm::platform::http::kEntries; }
