// ProxyScriptRunner: asks a proxy configuration script which proxies serve a URL. The script runs
// only in libproxy's JavaScript evaluator, in the child program tlmpacrunner beside this object,
// which is killed when it overruns its time.
#pragma once

#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform::http {

class ProxyScriptRunner {
 public:
  /// Wall-clock time one evaluation may take (ms), and the most output taken from it (bytes).
  static constexpr int kTimeLimitMs = 8000;
  static constexpr std::size_t kMaxOutput = 64 * 1024;

  /// Runs `script` for `url` (an http or https URL in printable ASCII). Answers 0 with the
  /// script's answer in order in `proxies`, each "host:port" or "DIRECT" (kinds WinHTTP cannot
  /// use, such as SOCKS, left out); ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT when the script does not
  /// compile, throws, answers no text or overruns its time; ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR
  /// when the evaluator cannot be run.
  static DWORD Run(const std::string& script, const std::string& url, std::vector<std::string>& proxies);
};

}  // namespace tlm::platform::http
