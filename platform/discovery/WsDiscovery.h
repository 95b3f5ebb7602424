// WS-Discovery over SOAP-over-UDP: the Probe and Resolve messages, the parser of ProbeMatches and
// ResolveMatches, and one bounded exchange with the configured target.
#pragma once

#include <string>
#include <vector>

namespace tlm::platform::discovery {

/// One endpoint of a match: its address (endpoint reference), types and service addresses.
struct Match {
  std::string address;
  std::string types;
  std::vector<std::string> xaddrs;
};

/// A Probe for devices (wsdp:Device) with a message id ("urn:uuid:...").
std::string BuildProbe(const std::string& messageId);
/// A Resolve for one endpoint address (escaped into the message).
std::string BuildResolve(const std::string& messageId, const std::string& endpoint);
/// The matches of a ProbeMatches or ResolveMatches message that relates to `relatesTo` (empty:
/// any); none for anything else, malformed input included. No network or entity access.
std::vector<Match> ParseMatches(const std::string& message, const std::string& relatesTo);

/// A match and the address of the responder that sent it.
struct Answer {
  std::string responder;
  Match match;
};

/// Sends `message` to the target of the host profile ([discovery] target, default the
/// multicast group 239.255.255.250:3702) and gathers the matches that arrive within the
/// profile's timeout (bounded), or until `enough` matches came (0: wait the whole time).
std::vector<Answer> Exchange(const std::string& message, const std::string& messageId, std::size_t enough);

/// A new "urn:uuid:..." message id.
std::string NewMessageId();

}  // namespace tlm::platform::discovery
