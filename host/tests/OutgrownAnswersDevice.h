// Test helper: a loopback SNMP device whose answers outgrow a datagram: every version 1 GET-NEXT
// is answered with the next row of an endless table, every GET with tooBig, and nothing else
// (version 3) at all, as an agent answers when its rows hold more than one datagram carries.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "../../communications/commdll/tests/SnmpAnswer.h"

namespace tlm::testing {

/// The tag of a version 1 request's PDU (0xA0 GET, 0xA1 GET-NEXT); 0 when it is not one.
inline unsigned char RequestPduTag(Bytes const& m) {
  std::size_t at = 0;
  auto skipHeader = [&]() {
    if (at + 2 > m.size()) return false;
    ++at;
    std::size_t length = m[at++];
    if (length & 0x80) at += length & 0x7F;
    return at <= m.size();
  };
  if (!skipHeader()) return 0;  // the message
  for (int field = 0; field < 2; ++field) {  // version, community
    if (at + 2 > m.size()) return 0;
    std::size_t const length = m[at + 1];
    at += 2 + length;
  }
  return at < m.size() ? m[at] : 0;
}

/// The row after `oid`: rows have at least 15 arcs, the last counts on.
inline std::string NextRow(std::string oid) {
  if (std::count(oid.begin(), oid.end(), '.') < 14) {
    while (std::count(oid.begin(), oid.end(), '.') < 14) oid += ".1";
    return oid;
  }
  std::size_t const dot = oid.rfind('.');
  return oid.substr(0, dot + 1) + std::to_string(std::stoll(oid.substr(dot + 1)) + 1);
}

/// The device on 127.0.0.1:`port`.
inline std::unique_ptr<ScriptedDevice> OutgrownAnswersDevice(int port) {
  return std::make_unique<ScriptedDevice>(port, [](Asked const& asked, Bytes const& request) -> Bytes {
    if (!asked.ok) return {};  // version 3: never answered
    unsigned char const tag = RequestPduTag(request);
    if (tag == 0xA1)
      return GetResponse(asked.id, {Binding{OidContent(NextRow(asked.oid)), 0x02, IntegerContent(3)}});
    std::vector<Binding> bindings;
    for (std::string const& oid : asked.oids) bindings.push_back(Binding{OidContent(oid), 0x05, {}});
    Bytes answer = GetResponse(asked.id, bindings);
    // The error status (the INTEGER after the request id) becomes tooBig (1).
    Bytes const id = Tlv(0x02, IntegerContent(asked.id));
    auto const at = std::search(answer.begin(), answer.end(), id.begin(), id.end());
    if (at != answer.end() && at + id.size() + 2 < answer.end()) *(at + id.size() + 2) = 1;
    return answer;
  });
}

}  // namespace tlm::testing
