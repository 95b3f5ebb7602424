// Running a proxy configuration script: the script goes into a private temporary file with a
// small wrapper of ours, tlmpacrunner evaluates it through libproxy, and its answer is read back
// within a deadline; a runner that overruns is killed.
#include "http/ProxyScriptRunner.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tlmwin/winhttp.h"

namespace tlm::platform::http {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kRunner[] = "tlmpacrunner";
// Exit codes of the runner (see PacRunner.cpp).
constexpr int kBadScript = 2;
// Answers the wrapper adds: one that marks a failed script, and one after every answer that
// shows the evaluator really ran it (libproxy answers "direct://" when it cannot run a script).
// Names under ".invalid" never resolve, so no script can mean them.
constexpr char kFailed[] = "http://script-failed.invalid:1";
constexpr char kEvaluated[] = "http://script-evaluated.invalid:2";

// Put after the caller's script: a script whose function is missing, throws or answers no text
// gives the failure mark; every answer ends with the evaluated mark.
constexpr char kWrapper[] = R"(
;FindProxyForURL = (function (inner) {
  return function (url, host) {
    var answer;
    try { answer = inner(url, host); } catch (e) { answer = null; }
    if (typeof answer != "string" || !answer.length) answer = "PROXY script-failed.invalid:1";
    return answer + "; PROXY script-evaluated.invalid:2";
  };
})(typeof FindProxyForURL == "function" ? FindProxyForURL : function () { throw 0; });
)";

// The folder of this shared object, where the runner is built and installed beside it.
std::string OwnFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ProxyScriptRunner::Run), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// A folder name the runner accepts as it stands (it refuses anything that would need escaping).
bool PlainFolder(const char* folder) {
  if (!folder || folder[0] != '/') return false;
  for (const char* c = folder; *c; ++c)
    if (!(std::isalnum(static_cast<unsigned char>(*c)) || std::strchr("/._-", *c))) return false;
  return true;
}

/// The script with its wrapper in a private folder (mode 0700, file 0600); both go at the end.
class ScriptFile {
 public:
  explicit ScriptFile(const std::string& script) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(PlainFolder(base) ? base : "/tmp") + "/tlm-pac-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    std::string path = folder_ + "/script.pac";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    std::string text = script + kWrapper;
    bool written = WriteAll(fd, text);
    if (::close(fd) == 0 && written) path_ = path;
    else ::unlink(path.c_str());
  }
  ~ScriptFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
  }
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  /// The file's path; empty when it could not be written.
  const std::string& Path() const { return path_; }

 private:
  static bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  std::string folder_, path_;
};

/// A file descriptor that closes at the end.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

/// The runner process: killed and reaped at the end unless it was reaped before.
class Child {
 public:
  Child() = default;
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Reap();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  /// Starts `argv` with an empty environment, its output into `out`, nothing else open.
  bool Spawn(char* const argv[], int out) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* const environment[] = {nullptr};
    int failed = posix_spawn(&pid_, argv[0], &actions, &attributes, argv, environment);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) pid_ = -1;
    return !failed;
  }
  /// Waits for the end; answers the wait status.
  int Reap() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

// Reads `fd` to its end within `deadline` and `kMaxOutput` bytes; false when either is overrun.
bool ReadAll(int fd, Clock::time_point deadline, std::string& out) {
  char block[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(block, static_cast<std::size_t>(n));
    if (out.size() > ProxyScriptRunner::kMaxOutput) return false;
  }
}

// The runner's answer, one proxy a line, as WinHTTP's entries.
DWORD Entries(const std::string& output, std::vector<std::string>& proxies) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    if (end > start) lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty() || lines.back() != kEvaluated) return ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR;
  lines.pop_back();
  for (const std::string& line : lines) {
    if (line == kFailed) return ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT;
    if (line == "direct://") {
      proxies.emplace_back("DIRECT");
    } else if (line.rfind("http://", 0) == 0) {
      std::string entry = line.substr(7);
      while (!entry.empty() && entry.back() == '/') entry.pop_back();
      if (!entry.empty()) proxies.push_back(entry);
    }
  }
  return 0;
}

}  // namespace

DWORD ProxyScriptRunner::Run(const std::string& script, const std::string& url, std::vector<std::string>& proxies) {
  proxies.clear();
  ScriptFile file(script);
  if (file.Path().empty()) return ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR;
  std::string runner = OwnFolder() + kRunner;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR;
  Fd reader(ends[0]), writer(ends[1]);
  std::string path = file.Path(), target = url;
  char* const argv[] = {runner.data(), path.data(), target.data(), nullptr};
  Child child;
  if (!child.Spawn(argv, writer.Get())) return ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR;
  writer.Close();
  std::string output;
  if (!ReadAll(reader.Get(), Clock::now() + std::chrono::milliseconds(kTimeLimitMs), output))
    return ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT;  // the child is killed on the way out
  int status = child.Reap();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Entries(output, proxies);
  if (WIFEXITED(status) && WEXITSTATUS(status) != kBadScript) return ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR;
  return ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT;  // no answer, or ended by a signal (its CPU limit)
}

}  // namespace tlm::platform::http
