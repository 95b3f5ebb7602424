// Test helper: version 1 GetResponse messages built byte by byte, so that a test can send what a
// broken or hostile device would (integers too long, OIDs that wrap, the wrong object), and a
// loopback device that answers each request through a function of the test.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SnmpdPeer.h"

namespace tlm::testing {

using Bytes = std::vector<unsigned char>;

/// A tag, its definite length and `content`.
inline Bytes Tlv(unsigned char tag, Bytes const& content) {
  Bytes out{tag};
  std::size_t n = content.size();
  if (n < 128) {
    out.push_back(static_cast<unsigned char>(n));
  } else {
    Bytes length;
    for (; n; n >>= 8) length.insert(length.begin(), static_cast<unsigned char>(n));
    out.push_back(static_cast<unsigned char>(0x80 | length.size()));
    out.insert(out.end(), length.begin(), length.end());
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

/// The content of an INTEGER in the fewest bytes.
inline Bytes IntegerContent(std::int32_t value) {
  Bytes out;
  std::int64_t rest = value;
  do {
    out.insert(out.begin(), static_cast<unsigned char>(rest & 0xFF));
    rest >>= 8;
  } while (rest != 0 && rest != -1);
  if (rest == 0 && (out.front() & 0x80)) out.insert(out.begin(), 0x00);
  if (rest == -1 && !(out.front() & 0x80)) out.insert(out.begin(), 0xFF);
  return out;
}

/// The content of an OID from dotted text ("1.3.6.1").
inline Bytes OidContent(std::string const& text) {
  std::vector<std::uint64_t> arcs;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string::npos) dot = text.size();
    arcs.push_back(std::stoull(text.substr(start, dot - start)));
    start = dot + 1;
  }
  Bytes out{static_cast<unsigned char>(arcs[0] * 40 + arcs[1])};
  for (std::size_t i = 2; i < arcs.size(); ++i) {
    Bytes digits;
    std::uint64_t v = arcs[i];
    do {
      digits.insert(digits.begin(), static_cast<unsigned char>((v & 0x7F) | (digits.empty() ? 0 : 0x80)));
      v >>= 7;
    } while (v);
    out.insert(out.end(), digits.begin(), digits.end());
  }
  return out;
}

/// One binding: the name's OID content and the value's tag and content.
struct Binding {
  Bytes name;
  unsigned char tag;
  Bytes value;
};

/// A version 1 GetResponse; `id` as content bytes so that a test can send a malformed one.
inline Bytes GetResponseWithId(Bytes const& id, std::vector<Binding> const& bindings) {
  Bytes list;
  for (Binding const& b : bindings) {
    Bytes binding = Tlv(0x06, b.name);
    Bytes value = Tlv(b.tag, b.value);
    binding.insert(binding.end(), value.begin(), value.end());
    Bytes sequence = Tlv(0x30, binding);
    list.insert(list.end(), sequence.begin(), sequence.end());
  }
  Bytes pdu = Tlv(0x02, id);
  for (Bytes part : {Tlv(0x02, {0}), Tlv(0x02, {0}), Tlv(0x30, list)}) pdu.insert(pdu.end(), part.begin(), part.end());
  Bytes message = Tlv(0x02, {0});
  for (Bytes part : {Tlv(0x04, {'p', 'u', 'b', 'l', 'i', 'c'}), Tlv(0xA2, pdu)})
    message.insert(message.end(), part.begin(), part.end());
  return Tlv(0x30, message);
}
inline Bytes GetResponse(std::int32_t id, std::vector<Binding> const& bindings) {
  return GetResponseWithId(IntegerContent(id), bindings);
}

/// The message id of a version 3 message (0 when it is not one).
inline std::uint32_t V3MessageId(Bytes const& m) {
  // SEQUENCE, INTEGER 3, SEQUENCE (header data), INTEGER message id: all short lengths.
  std::size_t at = 0;
  if (m.size() < 12 || m[0] != 0x30) return 0;
  at = (m[1] & 0x80) ? 2 + (m[1] & 0x7F) : 2;
  if (at + 5 > m.size() || m[at] != 0x02 || m[at + 1] != 1 || m[at + 2] != 3 || m[at + 3] != 0x30) return 0;
  at += 5;
  if (at + 2 > m.size() || m[at] != 0x02) return 0;
  std::size_t n = m[at + 1];
  std::uint32_t id = 0;
  for (std::size_t i = 0; i < n && at + 2 + i < m.size(); ++i) id = (id << 8) | m[at + 2 + i];
  return id;
}

/// A version 3 report of `engine` for message `id` naming the statistics object `report`
/// (1.3.6.1.6.3.15.1.1.2.0 is usmStatsNotInTimeWindows), without authentication.
inline Bytes V3Report(std::uint32_t id, Bytes const& engine, std::string const& report) {
  Bytes idContent{0x00, static_cast<unsigned char>(id >> 24), static_cast<unsigned char>(id >> 16),
                  static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id)};
  Bytes global = Tlv(0x02, idContent);
  for (Bytes part : {Tlv(0x02, {0x00, 0xFF, 0xE3}), Tlv(0x04, {0x00}), Tlv(0x02, {3})})
    global.insert(global.end(), part.begin(), part.end());
  Bytes usm = Tlv(0x04, engine);
  for (Bytes part : {Tlv(0x02, {1}), Tlv(0x02, {0x10, 0x00}), Tlv(0x04, {}), Tlv(0x04, {}), Tlv(0x04, {})})
    usm.insert(usm.end(), part.begin(), part.end());
  Bytes binding = Tlv(0x06, OidContent(report));
  Bytes counter = Tlv(0x41, {1});
  binding.insert(binding.end(), counter.begin(), counter.end());
  Bytes pdu = Tlv(0x02, {0});
  for (Bytes part : {Tlv(0x02, {0}), Tlv(0x02, {0}), Tlv(0x30, Tlv(0x30, binding))})
    pdu.insert(pdu.end(), part.begin(), part.end());
  Bytes scoped = Tlv(0x04, engine);
  for (Bytes part : {Tlv(0x04, {}), Tlv(0xA8, pdu)}) scoped.insert(scoped.end(), part.begin(), part.end());
  Bytes message = Tlv(0x02, {3});
  for (Bytes part : {Tlv(0x30, global), Tlv(0x04, Tlv(0x30, usm)), Tlv(0x30, scoped)})
    message.insert(message.end(), part.begin(), part.end());
  return Tlv(0x30, message);
}

/// What a version 1 request asks: its request id and the OID texts of its bindings.
struct Asked {
  std::int32_t id = 0;
  std::string oid;
  std::vector<std::string> oids;  // every binding's, `oid` the first
  bool ok = false;
};
inline Asked ReadRequest(Bytes const& m) {
  Asked asked;
  std::size_t at = 0;
  auto header = [&](unsigned char& tag, std::size_t& length) {
    if (at + 2 > m.size()) return false;
    tag = m[at++];
    length = m[at++];
    if (length & 0x80) {
      std::size_t count = length & 0x7F;
      length = 0;
      for (std::size_t i = 0; i < count && at < m.size(); ++i) length = (length << 8) | m[at++];
    }
    return at + length <= m.size() || tag == 0x30 || tag >= 0xA0;
  };
  unsigned char tag = 0;
  std::size_t length = 0;
  if (!header(tag, length) || tag != 0x30) return asked;  // message
  if (!header(tag, length) || tag != 0x02) return asked;  // version
  at += length;
  if (!header(tag, length) || tag != 0x04) return asked;  // community
  at += length;
  if (!header(tag, length) || tag < 0xA0) return asked;   // PDU
  if (!header(tag, length) || tag != 0x02 || length == 0 || length > 4) return asked;
  std::uint32_t id = (m[at] & 0x80) ? 0xFFFFFFFFu : 0;
  for (std::size_t i = 0; i < length; ++i) id = (id << 8) | m[at + i];
  asked.id = static_cast<std::int32_t>(id);
  at += length;
  for (int i = 0; i < 2; ++i) {
    if (!header(tag, length)) return asked;
    at += length;
  }
  std::size_t listEnd = 0;
  if (!header(tag, length)) return asked;  // the binding list
  listEnd = at + length;
  while (at < listEnd && at < m.size()) {
    std::size_t bindingEnd = 0;
    if (!header(tag, length)) break;  // a binding
    bindingEnd = at + length;
    if (!header(tag, length) || tag != 0x06 || length == 0 || at + length > m.size()) break;
    std::string text = std::to_string(m[at] / 40) + "." + std::to_string(m[at] % 40);
    std::uint64_t arc = 0;
    for (std::size_t i = 1; i < length; ++i) {
      arc = (arc << 7) | (m[at + i] & 0x7F);
      if (!(m[at + i] & 0x80)) {
        text += "." + std::to_string(arc);
        arc = 0;
      }
    }
    asked.oids.push_back(text);
    at = bindingEnd;
  }
  if (asked.oids.empty()) return asked;
  asked.oid = asked.oids.front();
  asked.ok = true;
  return asked;
}

/// A device on 127.0.0.1:`port` that answers every request with what `answer` gives for it
/// (nothing when it gives no bytes), on a thread of its own until it is destroyed.
class ScriptedDevice {
 public:
  ScriptedDevice(int port, std::function<Bytes(Asked const&, Bytes const&)> answer)
      : peer_(port), answer_(std::move(answer)), thread_([this] { Serve(); }) {}
  ~ScriptedDevice() {
    stop_ = true;
    thread_.join();
  }
  ScriptedDevice(ScriptedDevice const&) = delete;
  ScriptedDevice& operator=(ScriptedDevice const&) = delete;
  int Requests() const { return requests_; }

 private:
  void Serve() {
    while (!stop_) {
      sockaddr_in from{};
      Bytes request = peer_.Receive(50, &from);
      if (request.empty()) continue;
      ++requests_;
      Bytes reply = answer_(ReadRequest(request), request);
      if (!reply.empty()) peer_.SendTo(reply, from);
    }
  }

  UdpPeer peer_;
  std::function<Bytes(Asked const&, Bytes const&)> answer_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace tlm::testing
