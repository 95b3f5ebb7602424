// ProxyScriptDownload: fetches a proxy configuration script from the one URL a caller names,
// within a size and a time bound.
#pragma once

#include <string>

#include "tlmwin/types.h"

namespace tlm::platform::http {

class ProxyScriptDownload {
 public:
  /// Largest script taken (bytes) and the time one download may take (ms).
  static constexpr std::size_t kMaxScript = 1024 * 1024;
  static constexpr long kTimeLimitMs = 20000;

  /// Downloads the script at `url` (http, https or file; redirects only between http and https,
  /// never from https down to http). Answers 0 with the script in `script`, or WinHTTP's error:
  /// ERROR_WINHTTP_UNRECOGNIZED_SCHEME for another scheme, ERROR_WINHTTP_LOGIN_FAILURE when the
  /// server asks for a log-on and `autoLogon` allowed one (no default credentials exist here),
  /// else ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT.
  static DWORD Fetch(const std::string& url, bool autoLogon, std::string& script);
};

}  // namespace tlm::platform::http
