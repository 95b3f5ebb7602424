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

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Exit codes the layer reads.
constexpr int kAnswered = 0;
constexpr int kBadScript = 2;   // the script gave no answer: it failed to run or answered nothing
constexpr int kNoEvaluator = 3;  // libproxy or its JavaScript evaluator is not there
constexpr int kBadArguments = 4;

// CPU seconds the evaluation may use; the layer's wall-clock deadline comes first as a rule.
constexpr rlim_t kCpuSeconds = 20;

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
    px_proxy_factory_free_proxies(proxies);
  }
  px_proxy_factory_free(factory);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !PlainPath(argv[1]) || !Plain(argv[2])) return kBadArguments;
  rlimit cpu{kCpuSeconds, kCpuSeconds};
  setrlimit(RLIMIT_CPU, &cpu);
  int code = Evaluate(argv[1], argv[2]);
  return std::fflush(stdout) == 0 ? code : kBadArguments;
}
