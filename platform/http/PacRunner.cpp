// tlmpacrunner: evaluates one proxy configuration script for one URL in libproxy's JavaScript
// evaluator and prints the proxies it answers, one a line ("direct://", "http://host:port").
//
//   tlmpacrunner SCRIPT-FILE URL
//
// The WinHTTP layer runs it as a child process so that a script that never ends, or that takes
// the evaluator down, costs only this process: the layer kills it at its deadline. libproxy takes
// its configuration from the environment, so the environment here is made anew and names nothing
// but the script (no module path of the caller's, no proxy variables of the caller's).
#include <proxy.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Exit codes the layer reads.
constexpr int kAnswered = 0;
constexpr int kBadScript = 2;   // the script gave no answer: it failed to run or answered nothing
constexpr int kNoEvaluator = 3;  // libproxy or its JavaScript evaluator is not there
constexpr int kBadArguments = 4;

// CPU seconds the evaluation may use; the layer's wall-clock deadline comes first as a rule.
constexpr rlim_t kCpuSeconds = 20;
// Memory the evaluation may hold resident. The JavaScript engine reserves several GiB of address
// space when it starts, so an address-space limit near this figure stops every script; the
// resident size is watched instead, and the address space bounded only well above the reservation.
constexpr long kResidentBytes = 256L << 20;
constexpr rlim_t kAddressSpace = rlim_t{16} << 30;
// How often the resident size is looked at: a script allocating 1 GB/s overshoots by a few MB.
constexpr auto kWatchInterval = std::chrono::milliseconds(5);

// Ends the process as a failed script once it holds more than kResidentBytes.
[[noreturn]] void WatchResidentSize() {
  long page = sysconf(_SC_PAGESIZE);
  for (;;) {
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      long size = 0, resident = 0;
      int read = std::fscanf(statm, "%ld %ld", &size, &resident);
      std::fclose(statm);
      if (read == 2 && resident > kResidentBytes / page) _exit(kBadScript);
    }
    std::this_thread::sleep_for(kWatchInterval);
  }
}

// A text that goes into a URL for libproxy as it stands: printable ASCII without spaces.
bool Plain(const char* text) {
  if (!*text) return false;
  for (const char* c = text; *c; ++c)
    if (*c <= 0x20 || *c >= 0x7f) return false;
  return true;
}

// A path the "file" URL of libproxy can carry without escapes.
bool PlainPath(const char* path) {
  if (path[0] != '/') return false;
  for (const char* c = path; *c; ++c)
    if (!(std::isalnum(static_cast<unsigned char>(*c)) || std::strchr("/._-", *c))) return false;
  return true;
}

// The proxies libproxy answers for `url` with only the script at `script` configured.
int Evaluate(const char* script, const char* url) {
  std::string config = std::string("pac+file://") + script;
  clearenv();
  setenv("PX_CONFIG_ORDER", "config_envvar", 1);
  setenv("http_proxy", config.c_str(), 1);
  setenv("https_proxy", config.c_str(), 1);
  pxProxyFactory* factory = px_proxy_factory_new();
  if (!factory) return kNoEvaluator;
  char** proxies = px_proxy_factory_get_proxies(factory, url);
  int code = kBadScript;
  if (proxies) {
    for (char** p = proxies; *p; ++p) {
      if (!**p) continue;
      std::printf("%s\n", *p);
      code = kAnswered;
    }
  }
  // The process ends with the answer: the factory and its evaluator are not torn down, since the
  // evaluator's own threads can still be running then and its teardown crashes now and again.
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !PlainPath(argv[1]) || !Plain(argv[2])) return kBadArguments;
  rlimit cpu{kCpuSeconds, kCpuSeconds};
  setrlimit(RLIMIT_CPU, &cpu);
  rlimit space{kAddressSpace, kAddressSpace};
  setrlimit(RLIMIT_AS, &space);
  rlimit files{0, 0};  // the runner writes no file
  setrlimit(RLIMIT_FSIZE, &files);
  std::thread(WatchResidentSize).detach();
  int code = Evaluate(argv[1], argv[2]);
  // Ended without running the exit handlers (see Evaluate), once the answer is written.
  std::_Exit(std::fflush(stdout) == 0 ? code : kBadArguments);
}
