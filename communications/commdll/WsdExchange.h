// WsdExchange: the part of the WSD request that needs libxml2 and the HTTP client (the envelope
// written, posted over WinHTTP, and the reply read), in libtlmnetlink_wsd.so beside the network
// library. The library opens that object on the first WSD request, so that a process which never
// asks a device over WSD (an SNMP query) never loads libxml2, and libcurl only with WinHTTP's
// first request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DebuggerOutput.h"
#include "GetPrinterElementsResponse.h"
#include "tlmwin/unicode.h"
#include "tlmwin/types.h"

/// One exchange: what the request knows when it posts.
struct WsdExchangeRequest {
  std::string host;       ///< the device's name or address (an IPv6 one in brackets), on port 3303
  std::string endpoint;   ///< the envelope's wsa:To
  std::string messageId;  ///< the envelope's wsa:MessageID; empty: none
  std::string cpss;       ///< the maker's extension namespace
  std::vector<int> const* groups;
  HANDLE stopEvent;
  DWORD timeLimit;  ///< milliseconds; 0xFFFFFFFF: the platform's time-outs only
};

/// The entry table libtlmnetlink_wsd.so exports through its function TlmNetlinkWsdEntries.
struct WsdEntries {
  /// The response; null when the exchange failed (the reason written to the debugger output).
  std::unique_ptr<GetPrinterElementsResponse> (*exchange)(WsdExchangeRequest const& request);
};

inline constexpr char kWsdModuleFile[] = "libtlmnetlink_wsd.so";
inline constexpr char kWsdModuleEntry[] = "TlmNetlinkWsdEntries";

/// Writes one line of the WSD request's diagnostics to the debugger output.
inline void WsdDiagnostic(std::string const& text) {
  std::u16string wide = tlm::platform::Utf8ToUtf16(text + "\n");
  DebuggerOutput::Write(wide.c_str());
}
