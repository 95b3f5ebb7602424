// WsdPost: one SOAP message posted to a device over the platform's WinHTTP client, in chunks as
// devices expect, and its reply read, within a time limit, a stop event and a bound on the reply.
#pragma once

#include <cstddef>
#include <string>

#include "tlmwin/types.h"

class WsdPost {
 public:
  /// Where and how the message goes.
  struct Target {
    std::string host;  ///< a name or an address (an IPv6 one in brackets)
    WORD port;         ///< the port the device is known by (the host profile maps it)
    std::string path;
    std::string contentType;
    HANDLE stopEvent;  ///< null: none
    DWORD timeLimit;   ///< milliseconds for the whole exchange; 0xFFFFFFFF: the platform's time-outs only
    std::size_t maxReply;
  };

  /// Posts `body`; true with the answer's status and body once the whole answer came. False when
  /// the exchange failed, ran out of time, was stopped, or the reply passed `maxReply` bytes.
  static bool Exchange(Target const& target, std::string const& body, long& status, std::string& reply);
};
