// The WinHTTP client over libcurl: the handle table, one worker thread per process that drives a
// multi handle, and the notifications it delivers in WinHTTP's order. Redirects are followed here,
// hop by hop, so that WinHTTP's rules hold over the whole chain. Also UUIDs over libuuid.
#include <curl/curl.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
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
#include "http/HttpRules.h"
#include "http/ProxyScriptDownload.h"
#include "http/RequestBody.h"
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

// Body bytes kept for the caller before the transfer is paused: one receive piece. A read is
// filled straight from the transfer while it is pending; what arrives between two reads waits
// here, and beyond this in the socket.
constexpr std::size_t kBufferedBody = 128 * 1024;
// The size of libcurl's receive buffer: fewer, larger pieces of body to append.
constexpr std::size_t kReceiveBuffer = 128 * 1024;
// libcurl passes asked at once for a read that still has room, before it is answered with what it holds.
constexpr int kFillPasses = 16;
// Redirects followed, as WinHTTP's default.
constexpr int kMaxRedirects = 10;
// The most an answer's head may take, interim answers included.
constexpr std::size_t kMaxHead = 256 * 1024;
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

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request : Object {
  Request() : Object(Kind::Request) {}
  ~Request() override {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
    Wipe();
  }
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
  // The caller's header fields (WinHttpAddRequestHeaders) and its body, under `bodyLock`: the
  // caller may write from a status callback, on the worker thread.
  std::mutex bodyLock;
  Headers addedHeaders;
  RequestBody requestBody;
  // Set once SENDREQUEST_COMPLETE is on its way, when writes may come; a write is under way.
  std::atomic<bool> sendComplete{false}, writeBusy{false};
  // Worker thread only.
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};
  bool active = false, prereq = false, sendAnswered = false, receivePending = false, receiveAnswered = false;
  bool readPending = false, finished = false, paused = false, timedOut = false;
  void* readBuffer = nullptr;
  DWORD readSize = 0;
  // Bytes of the pending read already in the caller's buffer.
  DWORD readFilled = 0;
  DWORD error = 0, secureFlags = 0;
  std::string body;
  std::size_t bodyPos = 0;
  // The request's own header fields, and its body as libcurl is to send it: kept whole so that a
  // redirect that keeps the verb sends it again; `uploadPos` is what the hop's transfer took.
  Headers requestHeaders;
  bool hasBody = false, hopBody = false, uploadWhole = true, uploadPaused = false, writePending = false;
  long long announced = -1;
  std::string upload;
  std::size_t uploadPos = 0;
  DWORD writeCount = 0;
  Clock::time_point lastActivity, sentAt;
  // The hop under way: its URL and verb, the origin credentials belong to, whether a hop went
  // over https, the redirects followed, and the head of the answer coming in.
  std::string url, hopVerb;
  UrlOrigin origin;
  bool wentSecure = false;
  int redirects = 0;
  std::string followUrl;
  DWORD hopError = 0;  // what a callback refused the answer for
  bool inHead = false;
  std::size_t headBytes = 0;
  long hopStatus = 0;
  std::string hopStatusText, hopRaw;
  Headers hopHeaders;
  // The final answer's head; guarded by `headerLock` (QueryHeaders reads it).
  std::mutex headerLock;
  bool headersDone = false;
  long status = 0;
  std::string statusText, rawHeaders;
  Headers headers;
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

std::string Trim(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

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

// WinHTTP's error for how libcurl ended a transfer; `text` is libcurl's own account of it.
DWORD ErrorFor(CURLcode code, const char* text) {
  switch (code) {
    case CURLE_OK: return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_WINHTTP_TIMEOUT;
    case CURLE_URL_MALFORMAT: return ERROR_WINHTTP_INVALID_URL;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_WINHTTP_REDIRECT_FAILED;
    // An answer that is not HTTP (libcurl refuses it as HTTP/0.9), a NUL or a broken line in
    // the head, a content coding that does not decode.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    case CURLE_RECV_ERROR:
      // Broken chunk framing is the server's answer at fault, not the connection.
      return std::strstr(text, "chunked-encoding") ? ERROR_WINHTTP_INVALID_SERVER_RESPONSE
                                                   : ERROR_WINHTTP_CONNECTION_ERROR;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return ERROR_WINHTTP_CONNECTION_ERROR;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE: return ERROR_WINHTTP_SECURE_FAILURE;
    default: return ERROR_WINHTTP_INTERNAL_ERROR;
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
        workerProcess_ = ::getpid();
        worker_ = std::thread([this] { Run(); });
        std::atexit([] { Get().StopAtExit(); });
      }
    }
    curl_multi_wakeup(multi_);
  }

  /// Starts the exchange with the caller's header fields and the body's content so far.
  void Start(const std::shared_ptr<Request>& request, Headers headers, std::string content, bool hasBody,
             bool whole, long long announced) {
    Post([this, request, headers = std::move(headers), content = std::move(content), hasBody, whole,
          announced]() mutable {
      request->requestHeaders = std::move(headers);
      request->upload = std::move(content);
      request->hasBody = hasBody;
      request->uploadWhole = whole;
      request->announced = announced;
      Begin(request);
    });
  }
  /// Hands one write's content to the transfer; the write completes once the transfer took it.
  void Write(const std::shared_ptr<Request>& request, std::string content, DWORD count, bool whole) {
    Post([this, request, content = std::move(content), count, whole] {
      request->upload += content;
      request->uploadWhole = whole;
      request->writePending = true;
      request->writeCount = count;
      request->lastActivity = Clock::now();
      if (request->uploadPaused && request->active) {
        request->uploadPaused = false;
        curl_easy_pause(request->easy, PauseMask(*request));
      }
      Advance(*request);
    });
  }
  void Receive(const std::shared_ptr<Request>& request) {
    Post([this, request] {
      request->receivePending = true;
      request->receiveAnswered = false;
      request->lastActivity = Clock::now();
      // The answer's time runs from the body's end: the caller wrote it at its own pace.
      if (request->hasBody) request->sentAt = request->lastActivity;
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
      Resume(*request);
    });
  }

 private:
  Engine() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
  }

  /// At exit the worker leaves its loop before the libraries below it (libcurl, the TLS library)
  /// clean up behind it; a transfer still running is abandoned with the process. Waits a moment
  /// only, and not at all when the worker itself ends the process.
  void StopAtExit() {
    // A child forked from a process with a worker has none of its own (and its copy of the lock
    // may be held by a thread that is not there): it leaves everything as it is.
    if (workerProcess_ != ::getpid()) return;
    std::unique_lock lock(mutex_);
    if (!worker_.joinable() || std::this_thread::get_id() == worker_.get_id()) return;
    stopping_ = true;
    curl_multi_wakeup(multi_);
    bool const left = stoppedChanged_.wait_for(lock, std::chrono::seconds(2), [this] { return stopped_; });
    lock.unlock();
    // A worker that left its loop ends at once (its thread-local state freed); one held up in a
    // caller's callback is left to the process's end.
    if (left) {
      worker_.join();
    } else {
      worker_.detach();
    }
  }

  void Run() {
    for (;;) {
      std::deque<std::function<void()>> commands;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) {
          stopped_ = true;
          stoppedChanged_.notify_all();
          return;
        }
        commands.swap(queue_);
      }
      for (auto& command : commands) command();
      // While a read took bytes in a pass and still has room, libcurl is asked again at once: a
      // body that arrives faster than it is read fills the caller's whole buffer, not one piece.
      for (int pass = 0; pass < kFillPasses; ++pass) {
        std::size_t filled = filled_;
        Perform();
        if (filled_ == filled || !Filling()) break;
      }
      CompleteFilledReads();
      CheckTimeouts();
      Deliver();
      bool idle;
      {
        std::lock_guard lock(mutex_);
        idle = queue_.empty();
      }
      if (idle) curl_multi_poll(multi_, nullptr, 0, kTick, nullptr);
    }
  }

  void Perform() {
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    std::vector<std::pair<Request*, CURLcode>> done;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Request* request = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
      if (request) done.emplace_back(request, message->data.result);
    }
    for (auto& [request, code] : done) Done(*request, code);
    std::set<Request*> later;
    later.swap(advanceLater_);
    for (Request* request : later)
      if (active_.count(request) || request->finished) Advance(*request);
  }

  // Whether a pending read holds bytes and has room for more.
  bool Filling() const {
    for (Request* request : active_)
      if (request->readPending && request->readFilled > 0 && request->readFilled < request->readSize) return true;
    return false;
  }

  // Answers every pending read that holds bytes: nothing more is at hand for it now.
  void CompleteFilledReads() {
    for (Request* request : active_)
      if (request->readPending && request->readFilled > 0) CompleteRead(*request);
  }

  void CompleteRead(Request& request) {
    request.readPending = false;
    Notify(request, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, request.readBuffer, request.readFilled);
  }

  // Copies up to `count` bytes into the pending read's buffer; how many it took.
  DWORD FillRead(Request& request, char const* data, std::size_t count) {
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(count, request.readSize - request.readFilled));
    std::memcpy(static_cast<char*>(request.readBuffer) + request.readFilled, data, n);
    request.readFilled += n;
    filled_ += n;
    return n;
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
  // A notification whose information is one number (a write's count).
  void NotifyNumber(Request& request, DWORD status, DWORD number) {
    Note note;
    note.object = Shared(request);
    if (!note.object) return;
    note.status = status;
    note.flags = number;
    note.form = Note::Flags;
    note.length = sizeof(DWORD);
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
      advanceLater_.erase(&request);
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

  // Takes the transfer off the multi handle (its connection closes) and off the active list.
  void Stop(Request& request) {
    if (request.active) {
      curl_multi_remove_handle(multi_, request.easy);
      request.active = false;
    }
    active_.erase(&request);
  }

  static std::string FirstUrl(const Connect& connect, const Request& request) {
    std::string host = connect.host;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    INTERNET_PORT port = connect.port ? connect.port : (request.secure ? 443 : 80);
    std::string path = request.path.empty() || request.path.front() != '/' ? "/" + request.path : request.path;
    return std::string(request.secure ? "https://" : "http://") + host + ":" +
           std::to_string(tlm::platform::net::MapPortOut(port)) + path;
  }

  void Begin(const std::shared_ptr<Request>& shared) {
    Request& request = *shared;
    {
      std::lock_guard lock(mutex_);
      live_[&request] = shared;
    }
    auto connect = std::static_pointer_cast<Connect>(request.parent);
    Stop(request);  // a second send starts the exchange anew
    request.prereq = request.sendAnswered = request.receivePending = request.receiveAnswered = false;
    request.readPending = request.finished = request.paused = request.timedOut = false;
    request.error = request.secureFlags = 0;
    request.body.clear();
    request.bodyPos = 0;
    request.redirects = 0;
    request.hopBody = request.hasBody;
    request.writePending = false;
    {
      std::lock_guard lock(request.headerLock);
      request.headersDone = false;
      request.status = 0;
      request.headers.clear();
      request.rawHeaders.clear();
    }
    request.url = FirstUrl(*connect, request);
    request.hopVerb = request.verb;
    request.wentSecure = request.secure;
    SplitUrl(request.url, request.origin);
    request.lastActivity = Clock::now();
    Notify(request, WINHTTP_CALLBACK_STATUS_CONNECTING_TO_SERVER);
    StartHop(request);
  }

  // Starts the transfer of the hop the request is at (its first, or a redirect's).
  void StartHop(Request& request) {
    auto connect = std::static_pointer_cast<Connect>(request.parent);
    auto session = std::static_pointer_cast<Session>(connect->parent);
    if (request.easy) curl_easy_reset(request.easy);
    else request.easy = curl_easy_init();
    CURL* easy = request.easy;
    request.followUrl.clear();
    request.hopError = 0;
    request.inHead = false;
    request.headBytes = 0;
    request.errorText[0] = '\0';
    UrlOrigin hop;
    if (!easy || !SplitUrl(request.url, hop)) {
      request.hopError = ERROR_WINHTTP_INVALID_URL;
      Done(request, CURLE_URL_MALFORMAT);
      return;
    }
    if (hop.secure && request.redirects == 0 && connect->host.find(':') == std::string::npos &&
        hop.host != Lower(connect->host)) {
      // libcurl's URL parser writes a short numeric address ("127.1") in its dotted form and checks
      // the certificate against that; the name asked for is what a certificate must name, and
      // none can name such a form.
      request.hopError = ERROR_WINHTTP_SECURE_FAILURE;
      request.secureFlags = WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID;
      Done(request, CURLE_PEER_FAILED_VERIFICATION);
      return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorText);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The object name goes out as the caller gave it, as WinHTTP sends it.
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    // HEAD is libcurl's own request without a body; other verbs than GET are named.
    if (request.hopVerb == "HEAD") curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (request.hopVerb != "GET" || request.hopBody) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.hopVerb.c_str());
    // A body goes out through the read callback, of its named length or in chunks libcurl frames.
    request.uploadPos = 0;
    request.uploadPaused = false;
    if (request.hopBody) {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.announced));
      curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Engine::OnUpload);
      curl_easy_setopt(easy, CURLOPT_READDATA, &request);
    }
    if (!session->agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, session->agent.c_str());
    // Redirects are followed hop by hop here (OnHeader, Done), so that the verb, the bound, the
    // schemes and the credentials follow WinHTTP's rules over the whole chain.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // No connection is kept for a later request, and the server is told so.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    if (!NoLimit(request.connectMs))
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectMs));
    // Certificates: the standard verification, against the host profile's CA file when it names one.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    std::string caFile = HostProfile::Get("http", "ca_file");
    if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    Proxy(request, *session, hop);
    // Credentials go only to the scheme, host and port they were set for.
    if (request.credentials && hop.secure == request.origin.secure && hop.host == request.origin.host &&
        hop.port == request.origin.port) {
      curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
      curl_easy_setopt(easy, CURLOPT_USERNAME, request.user.c_str());
      curl_easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str());
    }
    if (request.headerList) {
      curl_slist_free_all(request.headerList);
      request.headerList = nullptr;
    }
    // The caller's fields first (an empty one as "name;", libcurl's form for it), then the
    // client's own where the caller named none: no Accept, Expect or Content-Type of libcurl's.
    auto given = [&](const char* name) {
      for (auto& field : request.requestHeaders)
        if (Lower(field.first) == name) return true;
      return false;
    };
    for (auto& field : request.requestHeaders) {
      std::string line = field.second.empty() ? field.first + ";" : field.first + ": " + field.second;
      request.headerList = curl_slist_append(request.headerList, line.c_str());
    }
    if (request.refresh) {
      if (!given("pragma")) request.headerList = curl_slist_append(request.headerList, "Pragma: no-cache");
      if (!given("cache-control"))
        request.headerList = curl_slist_append(request.headerList, "Cache-Control: no-cache");
    }
    request.headerList = curl_slist_append(request.headerList, "Connection: close");
    if (!given("accept")) request.headerList = curl_slist_append(request.headerList, "Accept:");
    if (!given("expect")) request.headerList = curl_slist_append(request.headerList, "Expect:");
    if (!given("content-type")) request.headerList = curl_slist_append(request.headerList, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request.headerList);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Engine::OnPrereq);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &request);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Engine::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Engine::OnBody);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(kReceiveBuffer));
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
      Done(request, CURLE_FAILED_INIT);
      return;
    }
    request.active = true;
    active_.insert(&request);
  }

  // The proxy the hop goes through: the request's own setting, its session's, or the platform's
  // default (the user's record of the host profile, else the standard variables); none for a
  // host the bypass list names. libcurl is told exactly, so that it reads no variables itself.
  static void Proxy(Request& request, const Session& session, const UrlOrigin& hop) {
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
    std::string chosen;
    if (access == WINHTTP_ACCESS_TYPE_NAMED_PROXY && !Bypassed(bypass, hop.host)) chosen = ProxyFor(proxy, hop.secure);
    curl_easy_setopt(request.easy, CURLOPT_PROXY, chosen.c_str());  // "" turns every proxy off
    curl_easy_setopt(request.easy, CURLOPT_NOPROXY, "");
    if (!chosen.empty()) curl_easy_setopt(request.easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  }

  // Called before each hop's request goes out: the connection stands.
  static int OnPrereq(void* data, char*, char*, int, int) {
    auto& request = *static_cast<Request*>(data);
    Engine& engine = Get();
    request.lastActivity = Clock::now();
    if (!request.prereq) {
      request.prereq = true;
      request.sentAt = Clock::now();
      engine.Notify(request, WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER);
      engine.Notify(request, WINHTTP_CALLBACK_STATUS_SENDING_REQUEST);
      engine.Notify(request, WINHTTP_CALLBACK_STATUS_REQUEST_SENT);
      engine.Pending(request);
    }
    return CURL_PREREQFUNC_OK;
  }

  // Refuses the answer at hand: the transfer ends and the request fails with `error`.
  static size_t Refuse(Request& request, DWORD error) {
    request.hopError = error;
    return 0;
  }

  // Each line of each head of the hop (interim answers, then the final one). The head is bound
  // in size, its status line and lengths must be sound, and a redirect ends the hop for the next.
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& request = *static_cast<Request*>(user);
    std::size_t n = size * count;
    request.lastActivity = Clock::now();
    request.headBytes += n;
    if (request.headBytes > kMaxHead) return Refuse(request, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    bool trailer;
    {
      std::lock_guard lock(request.headerLock);
      trailer = request.headersDone;
    }
    if (trailer) return n;  // a chunked body's trailer section: counted, not kept
    if (!request.inHead) {
      if (!SoundStatusLine(line)) return Refuse(request, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
      request.inHead = true;
      request.hopHeaders.clear();
      request.hopRaw = line + "\r\n";
      std::size_t space = line.find(' ');
      request.hopStatus = std::strtol(line.c_str() + space + 1, nullptr, 10);
      std::size_t text = line.find(' ', space + 1);
      request.hopStatusText = text == std::string::npos ? "" : line.substr(text + 1);
      return n;
    }
    if (!line.empty()) {
      request.hopRaw += line + "\r\n";
      if ((line.front() == ' ' || line.front() == '\t') && !request.hopHeaders.empty()) {
        // An obsolete folded line continues the header before it.
        std::string& value = request.hopHeaders.back().second;
        std::string more = Trim(line);
        if (!more.empty()) value += (value.empty() ? "" : " ") + more;
        return n;
      }
      std::size_t colon = line.find(':');
      if (colon == std::string::npos || colon == 0) return Refuse(request, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
      request.hopHeaders.emplace_back(Lower(line.substr(0, colon)), Trim(line.substr(colon + 1)));
      return n;
    }
    // The head's end.
    request.hopRaw += "\r\n";
    request.inHead = false;
    long status = request.hopStatus;
    if (status / 100 == 1) {
      // Nothing here asks to switch protocols; other interim answers are skipped.
      return status == 101 ? Refuse(request, ERROR_WINHTTP_INVALID_SERVER_RESPONSE) : n;
    }
    const std::string* location = Find(request.hopHeaders, "location");
    if (FollowedStatus(status) && location) {
      if (request.redirects >= kMaxRedirects) return Refuse(request, ERROR_WINHTTP_REDIRECT_FAILED);
      std::string next;
      if (DWORD error = RedirectTarget(request.url, *location, request.wentSecure, next)) return Refuse(request, error);
      request.followUrl = next;
      return 0;  // the hop ends here; Done starts the next
    }
    long long length = 0;
    if (!Find(request.hopHeaders, "transfer-encoding") && !ContentLength(request.hopHeaders, length))
      return Refuse(request, ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
    {
      std::lock_guard lock(request.headerLock);
      request.headersDone = true;
      request.status = status;
      request.statusText = request.hopStatusText;
      request.rawHeaders = request.hopRaw;
      request.headers = request.hopHeaders;
    }
    Get().Pending(request);
    return n;
  }

  static const std::string* Find(const Headers& headers, const char* name) {
    for (auto& header : headers)
      if (header.first == name) return &header.second;
    return nullptr;
  }

  // Advance runs for the request once libcurl has returned from the callback.
  void Pending(Request& request) { advanceLater_.insert(&request); }

  // The body's bytes for libcurl: what the caller gave so far; the transfer pauses until the next
  // write while more is to come.
  static size_t OnUpload(char* buffer, size_t size, size_t count, void* user) {
    auto& request = *static_cast<Request*>(user);
    request.lastActivity = Clock::now();
    std::size_t available = request.upload.size() - request.uploadPos;
    if (available == 0) {
      if (request.uploadWhole) return 0;  // the body's end
      request.uploadPaused = true;
      return CURL_READFUNC_PAUSE;
    }
    std::size_t n = std::min(size * count, available);
    std::memcpy(buffer, request.upload.data() + request.uploadPos, n);
    request.uploadPos += n;
    if (request.uploadPos == request.upload.size()) {
      if (request.uploadWhole) request.sentAt = request.lastActivity;
      if (request.writePending) Get().Pending(request);  // Advance completes the write
    }
    return n;
  }

  // libcurl's pause state for the request: the body read paused while its buffer is full, the
  // body sent paused while the caller has not written more.
  static int PauseMask(const Request& request) {
    return (request.paused ? CURLPAUSE_RECV : 0) | (request.uploadPaused ? CURLPAUSE_SEND : 0);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& request = *static_cast<Request*>(user);
    Engine& engine = Get();
    if (request.body.size() - request.bodyPos >= kBufferedBody && !request.readPending) {
      request.paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    std::size_t n = size * count;
    // A caller waiting on an empty buffer gets the piece straight into its own buffer: the body
    // is then copied once on its way to the caller, not twice. The read is answered once its
    // buffer is full or, at the end of the worker's pass, when nothing more is at hand.
    DWORD direct = 0;
    bool const handOver = request.readPending && request.receiveAnswered && !request.closed &&
                          request.bodyPos == request.body.size() && n > 0;
    if (handOver) direct = engine.FillRead(request, data, n);
    // The buffer keeps the capacity it was given: read bytes are dropped (nothing to move when
    // the caller took all) before a piece would make it grow, so its pages are touched once.
    if (n > direct) {
      if (request.body.capacity() < kBufferedBody + kReceiveBuffer)
        request.body.reserve(kBufferedBody + kReceiveBuffer);
      if (request.bodyPos > 0 &&
          (request.bodyPos == request.body.size() || request.body.size() + (n - direct) > request.body.capacity())) {
        request.body.erase(0, request.bodyPos);
        request.bodyPos = 0;
      }
      request.body.append(data + direct, n - direct);
    }
    request.lastActivity = Clock::now();
    // Answered last: the caller's next read is served only after this piece is stored.
    if (handOver) {
      if (request.readFilled == request.readSize) engine.CompleteRead(request);
    } else {
      engine.Pending(request);
    }
    return n;
  }

  void Resume(Request& request) {
    // Resumed once half the buffer was read, so that a reader of small blocks does not pause and
    // resume the transfer for every block.
    if (request.paused && request.active && request.body.size() - request.bodyPos < kBufferedBody / 2) {
      request.paused = false;
      request.lastActivity = Clock::now();
      curl_easy_pause(request.easy, PauseMask(request));
    }
  }

  void Done(Request& request, CURLcode code) {
    if (request.closed || request.finished) return;
    Stop(request);
    if (!request.followUrl.empty() && !request.timedOut) {
      // A redirect: the next hop, with the verb its status calls for.
      long status = request.hopStatus;
      std::string verb = request.hopVerb;
      if (status == 303 && request.hopVerb != "HEAD") request.hopVerb = "GET";
      if ((status == 301 || status == 302) && request.hopVerb == "POST") request.hopVerb = "GET";
      // A verb kept keeps the body, sent again from its start; one turned to GET goes without.
      if (request.hopVerb != verb) request.hopBody = false;
      ++request.redirects;
      request.url = request.followUrl;
      request.wentSecure = request.wentSecure || request.url.rfind("https:", 0) == 0;
      StartHop(request);
      return;
    }
    request.finished = true;
    if (request.timedOut) request.error = ERROR_WINHTTP_TIMEOUT;
    else if (request.hopError) request.error = request.hopError;
    else request.error = ErrorFor(code, request.errorText);
    if (!request.error && !request.headersDone) request.error = ERROR_WINHTTP_CONNECTION_ERROR;  // the head was cut
    if (request.error == ERROR_WINHTTP_SECURE_FAILURE && !request.secureFlags) {
      // The chain or the name failed its check; anything else broke the secure channel itself.
      long verify = 0;
      if (code == CURLE_PEER_FAILED_VERIFICATION) curl_easy_getinfo(request.easy, CURLINFO_SSL_VERIFYRESULT, &verify);
      request.secureFlags = SecureFlags(verify);
    }
    Advance(request);
  }

  // Answers the caller's pending calls from the request's state, in WinHTTP's order.
  void Advance(Request& request) {
    if (request.closed) return;
    if (!request.sendAnswered) {
      if (request.prereq) {
        request.sendAnswered = true;
        request.sendComplete = true;
        Notify(request, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE);
      } else if (request.finished) {
        request.sendAnswered = true;
        NotifyError(request, API_SEND_REQUEST);
        return;
      } else {
        return;
      }
    }
    if (request.writePending && (request.uploadPos == request.upload.size() || request.finished)) {
      request.writePending = false;
      request.writeBusy = false;
      if (request.finished && request.error) NotifyError(request, API_WRITE_DATA);
      else NotifyNumber(request, WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, request.writeCount);
    }
    if (request.receivePending) {
      bool headers;
      {
        std::lock_guard lock(request.headerLock);
        headers = request.headersDone;
      }
      if (headers) {
        request.receivePending = false;
        request.receiveAnswered = true;
        Notify(request, WINHTTP_CALLBACK_STATUS_RECEIVING_RESPONSE);
        Notify(request, WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED);
        Notify(request, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE);
      } else if (request.finished) {
        request.receivePending = false;
        NotifyError(request, API_RECEIVE_RESPONSE);
        return;
      } else {
        return;
      }
    }
    if (request.readPending && request.receiveAnswered) {
      std::size_t available = request.body.size() - request.bodyPos;
      if (available > 0) {
        // Stored bytes first; the read then fills further from the transfer while it has room.
        request.bodyPos += FillRead(request, request.body.data() + request.bodyPos, available);
        if (request.readFilled == request.readSize || request.finished) CompleteRead(request);
      } else if (request.finished) {
        if (request.readFilled > 0) CompleteRead(request);
        else if (request.error) request.readPending = false, NotifyError(request, API_READ_DATA);
        else CompleteRead(request);
      }
    }
  }

  // The receive time-outs, which libcurl has no counterpart for: the whole head must come within
  // its bound from the end of sending (a server cannot stretch it by trickling bytes), then each
  // piece of the body within the other while a read waits for it (a body nobody reads waits).
  void CheckTimeouts() {
    auto now = Clock::now();
    std::vector<Request*> late;
    for (Request* request : active_) {
      if (!request->prereq) continue;  // connecting keeps its own bound
      if (request->hopBody && !(request->uploadWhole && request->uploadPos == request->upload.size())) {
        // Sending the body: the send time-out bounds a transfer that takes none of the bytes
        // waiting; while the caller has not written more, nothing runs.
        bool waiting = request->uploadPos < request->upload.size();
        if (waiting && !NoLimit(request->sendMs) &&
            now - request->lastActivity > std::chrono::milliseconds(request->sendMs))
          late.push_back(request);
        continue;
      }
      bool headers;
      {
        std::lock_guard lock(request->headerLock);
        headers = request->headersDone;
      }
      if (headers && !request->readPending) continue;
      DWORD limit = headers ? request->receiveMs : request->receiveResponseMs;
      if (NoLimit(limit)) continue;
      auto last = headers ? request->lastActivity : request->sentAt;
      if (now - last > std::chrono::milliseconds(limit)) late.push_back(request);
    }
    for (Request* request : late) {
      request->timedOut = true;
      Done(*request, CURLE_OPERATION_TIMEDOUT);
    }
  }

  std::mutex mutex_;
  std::map<std::uintptr_t, std::shared_ptr<Object>> handles_;
  std::map<Object*, std::shared_ptr<Object>> live_;
  std::uintptr_t next_ = 0x10000;
  std::deque<std::function<void()>> queue_;
  bool started_ = false;
  bool stopping_ = false;  // the process is exiting: the worker leaves its loop
  bool stopped_ = false;
  std::condition_variable stoppedChanged_;
  std::thread worker_;
  std::atomic<pid_t> workerProcess_{0};  // the process the worker runs in
  CURLM* multi_ = nullptr;
  // Worker thread only.
  std::set<Request*> active_;
  // Bytes put into callers' buffers so far: tells a pass that filled reads from one that did not.
  std::size_t filled_ = 0;
  std::set<Request*> advanceLater_;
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

// A header text of the caller: `length` characters, or up to its NUL for -1; none for 0.
std::string HeaderText(LPCWSTR headers, DWORD length) {
  if (!headers || length == 0) return {};
  if (length == static_cast<DWORD>(-1)) return Narrow(headers);
  return Utf16ToUtf8(std::u16string_view(headers, length));
}

Headers::iterator FindField(Headers& fields, const std::string& name) {
  std::string lower = Lower(name);
  return std::find_if(fields.begin(), fields.end(), [&](auto& field) { return Lower(field.first) == lower; });
}

// Adds fields to a request before it is sent, as the modifiers say: added (the default), added
// only when new, or replacing the field of that name (an empty value takes it away), adding it
// with WINHTTP_ADDREQ_FLAG_ADD when there is none. Nothing is changed when one field fails.
BOOL AddRequestHeaders(HINTERNET handle, LPCWSTR headers, DWORD length, DWORD modifiers) {
  auto request = Engine::Get().Find<Request>(handle, Kind::Request);
  if (!request) return FALSE;
  constexpr DWORD kKnown = WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_ADD_IF_NEW | WINHTTP_ADDREQ_FLAG_REPLACE;
  Headers fields;
  if (!headers || (modifiers & ~kKnown) || !RequestHeaderLines(HeaderText(headers, length), fields) ||
      fields.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (request->sendCalled) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  std::lock_guard lock(request->bodyLock);
  Headers result = request->addedHeaders;
  for (auto& field : fields) {
    auto existing = FindField(result, field.first);
    if (modifiers & WINHTTP_ADDREQ_FLAG_REPLACE) {
      if (existing != result.end()) {
        if (field.second.empty()) result.erase(existing);
        else existing->second = field.second;
      } else if (modifiers & WINHTTP_ADDREQ_FLAG_ADD) {
        if (!field.second.empty()) result.push_back(field);
      } else {
        SetLastError(ERROR_WINHTTP_HEADER_NOT_FOUND);
        return FALSE;
      }
    } else if ((modifiers & WINHTTP_ADDREQ_FLAG_ADD_IF_NEW) && existing != result.end()) {
      SetLastError(ERROR_WINHTTP_HEADER_ALREADY_EXISTS);
      return FALSE;
    } else {
      result.push_back(field);
    }
  }
  request->addedHeaders = std::move(result);
  return TRUE;
}

// Sends the request with the header fields added to it and these, and its body: `optional`
// and then writes up to `total` bytes, or, with the caller's own "Transfer-Encoding: chunked",
// the chunks the caller writes (no optional data then).
BOOL SendRequest(HINTERNET handle, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength,
                 DWORD total, DWORD_PTR context) {
  auto request = Engine::Get().Find<Request>(handle, Kind::Request);
  if (!request) return FALSE;
  Headers fields;
  if (!RequestHeaderLines(HeaderText(headers, headersLength), fields)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(request->bodyLock);
  Headers all = request->addedHeaders;
  all.insert(all.end(), fields.begin(), fields.end());
  bool chunked = FindField(all, "transfer-encoding") != all.end();
  if (total == WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH && optional) total = optionalLength;
  std::string content;
  DWORD error = request->requestBody.Begin(chunked, optional, optionalLength, total, content);
  bool hasBody = request->requestBody.GetMode() != RequestBody::Mode::None;
  if (!error && hasBody && request->verb == "HEAD") error = ERROR_INVALID_PARAMETER;  // HEAD sends no body
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  request->context = context;
  request->sendCalled = true;
  request->sendComplete = false;
  request->writeBusy = false;
  Engine::Get().Start(request, std::move(all), std::move(content), hasBody, request->requestBody.Whole(),
                      request->requestBody.AnnouncedLength());
  return TRUE;
}

// Writes more of the body once the send has completed; WRITE_COMPLETE reports the count once
// the transfer took the bytes (they are copied: the caller's buffer is free at once).
BOOL WriteData(HINTERNET handle, LPCVOID buffer, DWORD length, LPDWORD written) {
  auto request = Engine::Get().Find<Request>(handle, Kind::Request);
  if (!request) return FALSE;
  if (!buffer && length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!request->sendComplete || request->writeBusy) {
    SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    return FALSE;
  }
  std::string content;
  bool whole;
  {
    std::lock_guard lock(request->bodyLock);
    if (DWORD error = request->requestBody.Write(buffer, length, content)) {
      SetLastError(error);
      return FALSE;
    }
    whole = request->requestBody.Whole();
  }
  if (written) *written = 0;  // the count arrives with the write-complete notification
  request->writeBusy = true;
  Engine::Get().Write(request, std::move(content), length, whole);
  return TRUE;
}

BOOL ReceiveResponse(HINTERNET handle, LPVOID) {
  auto request = Engine::Get().Find<Request>(handle, Kind::Request);
  if (!request) return FALSE;
  bool whole;
  {
    std::lock_guard lock(request->bodyLock);
    whole = request->requestBody.Whole();
  }
  // The answer is asked for once the whole body was given and the last write completed.
  if (!request->sendCalled || !whole || request->writeBusy) {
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

const HttpEntries kEntries = {Open,         ConnectTo,       OpenRequest,       SetStatusCallback, SetTimeouts,
                              SetOption,    SetCredentials,  SendRequest,       AddRequestHeaders, WriteData,
                              ReceiveResponse, QueryHeaders, ReadData,          CloseInternetHandle, GetProxyForUrl,
                              CreateUuid};

}  // namespace
}  // namespace tlm::platform::http

TLM_AREA_ENTRY const void* TlmPlatformHttpEntries() { return &tlm::platform::http::kEntries; }
