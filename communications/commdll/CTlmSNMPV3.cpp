// CTlmSNMPV3: SNMP version 3 over net-snmp. The session template comes from snmp_parse_args
// with the account of SnmpV3Settings; a net-snmp session is open only for one request. Every
// request ends within net-snmp's time-out times its tries, whatever the device answers: the
// engine identifier is found by an exchange of our own, and the request runs through the
// single-session API in a wait loop of our own, so that no report loop of a device can hold
// net-snmp's synchronous wait.
#include "CTlmSNMPV3.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "CIPAddress.h"
#include "NetSnmpLibrary.h"
#include "SnmpText.h"
#include "SnmpV3Settings.h"
#include "tlmwin/kernel.h"

namespace {

// The slice of a wait after which the stop event is looked at again.
constexpr long kStopPollMs = 100;
constexpr char kInterfaceOnePhysicalAddress[] = "1.3.6.1.2.1.2.2.1.6.1";
constexpr USHORT kSnmpPort = 161;

void Wipe(std::string& text) {
  volatile char* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
}

// "%d." per sub-identifier, the last dot removed, at most size - 1 characters.
void OidText(oid const* name, std::size_t length, char* out, std::size_t size) {
  std::size_t used = 0;
  out[0] = 0;
  for (std::size_t i = 0; i < length && used + 1 < size; ++i) {
    int n = std::snprintf(out + used, size - used, "%d.", static_cast<int>(name[i]));
    if (n < 0 || used + static_cast<std::size_t>(n) >= size) break;
    used += static_cast<std::size_t>(n);
  }
  if (used && out[used - 1] == '.') out[used - 1] = 0;
}

// net-snmp keeps the users it learned per engine for the process and would answer a session of
// the other variant with the keys of the first: a learned user of this name with another
// authentication protocol is forgotten before a request.
void ForgetOtherVariants(snmp_session const& session) {
  if (!session.securityName || !session.securityAuthProto) return;
  for (usmUser* user = usm_get_userList(); user;) {
    usmUser* next = user->next;
    if (user->name && std::strcmp(user->name, session.securityName) == 0 &&
        snmp_oid_compare(user->authProtocol, user->authProtocolLen, session.securityAuthProto,
                         session.securityAuthProtoLen) != 0) {
      usm_remove_user(user);
      usm_free_user(user);
    }
    user = next;
  }
}

using Clock = std::chrono::steady_clock;

// net-snmp's defaults where the template leaves them to it: one second, five retries.
constexpr long kDefaultTimeoutMicroseconds = 1000000;
constexpr int kDefaultRetries = 5;
constexpr std::size_t kMaxEngineIdLength = 32;

// The whole time one request may take: the session's time-out for each of its tries.
Clock::duration RequestBudget(snmp_session const& session) {
  long timeout = session.timeout > 0 ? session.timeout : kDefaultTimeoutMicroseconds;
  int retries = session.retries >= 0 ? session.retries : kDefaultRetries;
  return std::chrono::microseconds(timeout) * (retries + 1);
}

// A definite-length TLV with short or long length.
void Tlv(std::vector<unsigned char>& out, unsigned char tag, std::vector<unsigned char> const& content) {
  out.push_back(tag);
  std::size_t n = content.size();
  if (n < 128) {
    out.push_back(static_cast<unsigned char>(n));
  } else {
    out.push_back(0x82);
    out.push_back(static_cast<unsigned char>(n >> 8));
    out.push_back(static_cast<unsigned char>(n));
  }
  out.insert(out.end(), content.begin(), content.end());
}
std::vector<unsigned char> Integer32(std::uint32_t value) {
  std::vector<unsigned char> out{0x02, 0x05, 0x00};
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
  return out;
}

// The engine discovery message (RFC 3414, 4): reportable, no authentication, empty user.
std::vector<unsigned char> DiscoveryMessage(std::uint32_t messageId) {
  std::vector<unsigned char> global = Integer32(messageId);
  for (unsigned char b : {0x02, 0x03, 0x00, 0xFF, 0xE3, 0x04, 0x01, 0x04, 0x02, 0x01, 0x03}) global.push_back(b);
  std::vector<unsigned char> security;
  Tlv(security, 0x30, {0x04, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00});
  std::vector<unsigned char> pdu = Integer32(messageId);
  for (unsigned char b : {0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x00}) pdu.push_back(b);
  std::vector<unsigned char> scoped{0x04, 0x00, 0x04, 0x00};
  Tlv(scoped, 0xA0, pdu);
  std::vector<unsigned char> body{0x02, 0x01, 0x03};
  Tlv(body, 0x30, global);
  Tlv(body, 0x04, security);
  Tlv(body, 0x30, scoped);
  std::vector<unsigned char> message;
  Tlv(message, 0x30, body);
  return message;
}

// Reads headers within one message; every read is checked against the end.
class BerReader {
 public:
  BerReader(unsigned char const* data, std::size_t size) : at_(data), end_(data + size) {}
  bool Enter(unsigned char tag, BerReader& inner) {
    std::size_t length = 0;
    if (!Header(tag, length)) return false;
    inner = BerReader(at_, length);
    at_ += length;
    return true;
  }
  bool Integer(std::uint32_t& value) {
    BerReader content(nullptr, 0);
    if (!Enter(0x02, content) || content.Size() == 0 || content.Size() > 5) return false;
    value = 0;
    for (unsigned char const* p = content.at_; p < content.end_; ++p) value = (value << 8) | *p;
    return true;
  }
  std::size_t Size() const { return static_cast<std::size_t>(end_ - at_); }
  unsigned char const* Data() const { return at_; }

 private:
  bool Header(unsigned char tag, std::size_t& length) {
    if (Size() < 2 || *at_ != tag) return false;
    ++at_;
    unsigned char first = *at_++;
    if (first < 0x80) {
      length = first;
    } else {
      std::size_t count = first & 0x7F;
      if (count == 0 || count > 2 || Size() < count) return false;
      length = 0;
      for (std::size_t i = 0; i < count; ++i) length = (length << 8) | *at_++;
    }
    return length <= Size();
  }
  unsigned char const* at_;
  unsigned char const* end_;
};

// The authoritative engine identifier of an answer to the discovery message `messageId`; empty
// when the datagram is not one.
std::vector<unsigned char> EngineIdOf(unsigned char const* data, std::size_t size, std::uint32_t messageId) {
  BerReader message(data, size), body(nullptr, 0), global(nullptr, 0), security(nullptr, 0), usm(nullptr, 0),
      engine(nullptr, 0);
  std::uint32_t version = 0, id = 0;
  if (!message.Enter(0x30, body) || !body.Integer(version) || version != 3) return {};
  if (!body.Enter(0x30, global) || !global.Integer(id) || id != messageId) return {};
  if (!body.Enter(0x04, security) || !security.Enter(0x30, usm) || !usm.Enter(0x04, engine)) return {};
  if (engine.Size() == 0 || engine.Size() > kMaxEngineIdLength) return {};
  return std::vector<unsigned char>(engine.Data(), engine.Data() + engine.Size());
}

// Milliseconds left until `deadline`, 0 when it has passed.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// Asks the device at `host`:`port` for its engine identifier, resending at each time-out, until
// `deadline`. Only datagrams from that address and port reach the connected socket.
int DiscoverEngineId(char const* host, USHORT port, bool ipv6, Clock::duration tryTime, Clock::time_point deadline,
                     HANDLE stopEvent, std::vector<unsigned char>& engineId) {
  addrinfo hints{};
  hints.ai_family = ipv6 ? AF_INET6 : AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host, service.c_str(), &hints, &found) != 0 || !found) return STAT_ERROR;
  int fd = ::socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  bool connected = fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
  freeaddrinfo(found);
  if (!connected) {
    if (fd >= 0) ::close(fd);
    return STAT_ERROR;
  }
  auto messageId = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&engineId) ^ ::getpid()) & 0x7FFFFFFF;
  std::vector<unsigned char> request = DiscoveryMessage(messageId);
  int status = STAT_TIMEOUT;
  unsigned char answer[2048];
  while (status == STAT_TIMEOUT && MillisecondsLeft(deadline) > 0 &&
         !(stopEvent && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0)) {
    if (::send(fd, request.data(), request.size(), 0) < 0) {
      status = STAT_ERROR;
      break;
    }
    Clock::time_point tryEnd = std::min(deadline, Clock::now() + tryTime);
    for (int left; (left = MillisecondsLeft(tryEnd)) > 0;) {
      if (stopEvent && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) break;
      pollfd p{fd, POLLIN, 0};
      int ready = ::poll(&p, 1, stopEvent ? std::min(left, static_cast<int>(kStopPollMs)) : left);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0 && stopEvent) continue;  // the slice ended: look at the stop event again
      if (ready <= 0) break;
      ssize_t got = ::recv(fd, answer, sizeof answer, 0);
      if (got <= 0) continue;  // a refusal (ICMP) or an empty datagram: wait out the try
      engineId = EngineIdOf(answer, static_cast<std::size_t>(got), messageId);
      if (!engineId.empty()) {
        status = STAT_SUCCESS;
        break;
      }
    }
  }
  ::close(fd);
  return status;
}

// What the single-session request hands back to the waiting loop.
struct Exchange {
  bool done = false;
  int status = STAT_TIMEOUT;
  netsnmp_pdu* response = nullptr;
};

int OnAnswer(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
  auto& exchange = *static_cast<Exchange*>(magic);
  // A resend (after a report of the time window) and a connection are only news.
  if (exchange.done || operation == NETSNMP_CALLBACK_OP_RESEND || operation == NETSNMP_CALLBACK_OP_CONNECT) return 1;
  if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu) {
    exchange.response = snmp_clone_pdu(pdu);
    exchange.status = exchange.response ? STAT_SUCCESS : STAT_ERROR;
  } else {
    exchange.status = operation == NETSNMP_CALLBACK_OP_TIMED_OUT ? STAT_TIMEOUT : STAT_ERROR;
  }
  exchange.done = true;
  return 1;
}

// Sends `pdu` (taken) on the open session and waits for its end until `deadline` or until
// `stopEvent` (may be null) is signalled. `exchange` must outlive the session: closing it may
// still call back for the request.
int SendAndWait(void* session, netsnmp_pdu* pdu, Clock::time_point deadline, HANDLE stopEvent, Exchange& exchange) {
  if (snmp_sess_async_send(session, pdu, OnAnswer, &exchange) == 0) {
    snmp_free_pdu(pdu);
    return STAT_ERROR;
  }
  netsnmp_large_fd_set fds;
  netsnmp_large_fd_set_init(&fds, FD_SETSIZE);
  while (!exchange.done) {
    int left = MillisecondsLeft(deadline);
    if (left == 0) break;
    if (stopEvent && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) break;
    int count = 0, block = 0;
    timeval wait{left / 1000, (left % 1000) * 1000};
    NETSNMP_LARGE_FD_ZERO(&fds);
    snmp_sess_select_info2(session, &count, &fds, &wait, &block);
    // Never longer than what is left, whatever net-snmp asks for.
    long waitMs = block ? left : wait.tv_sec * 1000 + wait.tv_usec / 1000;
    if (waitMs > left) waitMs = left;
    if (stopEvent && waitMs > kStopPollMs) waitMs = kStopPollMs;
    timeval bounded{waitMs / 1000, (waitMs % 1000) * 1000};
    int ready = netsnmp_large_fd_set_select(count, &fds, nullptr, nullptr, &bounded);
    if (ready > 0) snmp_sess_read2(session, &fds);
    else if (ready == 0) snmp_sess_timeout(session);
    else if (errno != EINTR) break;
  }
  netsnmp_large_fd_set_cleanup(&fds);
  if (!exchange.done) {
    exchange.done = true;  // later calls of the closing session change nothing
    exchange.status = STAT_TIMEOUT;
  }
  return exchange.status;
}

}  // namespace

CTlmSNMPV3::CTlmSNMPV3()
    : m_version(V3_UNKNOWN), m_template(std::make_unique<snmp_session>()), m_open(nullptr),
      m_lastStatus(NETSNMP_SUCCESS), m_winsockStarted(false) {}

CTlmSNMPV3::~CTlmSNMPV3() { UnInitialize(); }

void CTlmSNMPV3::zeroInitMembers() { m_open = nullptr; }

bool CTlmSNMPV3::initialize(int version) {
  m_version = version;
  zeroInitMembers();
  SnmpV3Settings account = SnmpV3Settings::Load();
  UnInitialize();
  m_arguments = {"doesn't matter", "-v", "3", "-u", account.securityName, "-l", "authPriv",
                 "-a", version == V3_MD5 ? "MD5" : "SHA", "-A", account.authPassphrase, "-x", "DES",
                 "-X", account.privPassphrase,
                 // No MIB modules: the requests name their objects by number.
                 "-m", "",
                 // net-snmp wants a peer after the options; each request sets its own.
                 "localhost"};
  std::vector<char*> argv;
  for (auto& argument : m_arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // net-snmp is opened here, on the first version 3 request, not with the library.
  if (!NetSnmpLibrary::Load()) {
    m_lastStatus = NETSNMP_ERROR;
    return false;
  }
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
  *m_template = snmp_session{};
  if (snmp_parse_args(static_cast<int>(argv.size()) - 1, argv.data(), m_template.get(), "C:", nullptr) < 0) {
    m_lastStatus = NETSNMP_ERROR;
    return false;
  }
  // The placeholder peer (a text of the vector) is not kept: each request names its own.
  m_template->peername = nullptr;
  WSADATA data;
  m_winsockStarted = WSAStartup(MAKEWORD(1, 1), &data) == 0;
  m_lastStatus = NETSNMP_SUCCESS;
  return true;
}

bool CTlmSNMPV3::UnInitialize() {
  // The template points into the argument texts: it goes with them.
  if (!m_arguments.empty()) *m_template = snmp_session{};
  for (auto& argument : m_arguments) Wipe(argument);
  m_arguments.clear();
  if (m_winsockStarted) WSACleanup();
  m_winsockStarted = false;
  return true;
}

bool CTlmSNMPV3::Request(CXString const& address, int pduType, std::vector<SimpleOID*> const& records) {
  if (records.empty() || m_arguments.empty()) return false;
  // The peer: the text itself, "udp6:[...]" for IPv6, on the port the platform reaches 161 on.
  CIPAddress ip(address, false);
  char host[260];
  snmptext::ToAnsi(address, host, sizeof host);
  char peer[300];
  USHORT port = tlm::platform::MappedNetworkPort(kSnmpPort);
  if (ip.GetIPVer() == CIPAddress::IP_V6)
    std::snprintf(peer, sizeof peer, "udp6:[%s]:%u", host, port);
  else
    std::snprintf(peer, sizeof peer, "udp:%s:%u", host, port);
  // The whole request, the discovery of the device's engine among it, has one budget.
  Clock::time_point deadline = Clock::now() + RequestBudget(*m_template);
  std::vector<unsigned char> engine;
  int found = DiscoverEngineId(host, port, ip.GetIPVer() == CIPAddress::IP_V6,
                               std::chrono::microseconds(m_template->timeout > 0 ? m_template->timeout
                                                                                 : kDefaultTimeoutMicroseconds),
                               deadline, m_stopEvent, engine);
  if (found != STAT_SUCCESS) {
    m_lastStatus = found == STAT_TIMEOUT ? NETSNMP_TIMEOUT : NETSNMP_ERROR;
    return false;
  }
  // With the engine known, opening the session creates the user's keys and sends nothing.
  snmp_session session = *m_template;
  session.peername = peer;
  session.securityEngineID = engine.data();
  session.securityEngineIDLen = engine.size();
  session.contextEngineID = engine.data();
  session.contextEngineIDLen = engine.size();
  ForgetOtherVariants(session);
  m_open = snmp_sess_open(&session);
  if (!m_open) {
    m_lastStatus = NETSNMP_ERROR;
    return false;
  }
  netsnmp_pdu* pdu = snmp_pdu_create(pduType);
  for (SimpleOID* record : records) {
    char text[512];
    snmptext::ToAnsi(record->szOID, text, sizeof text);
    oid name[MAX_OID_LEN];
    size_t length = MAX_OID_LEN;
    bool added = snmp_parse_oid(text, name, &length) != nullptr;
    if (added && pduType == SNMP_MSG_SET) {
      char value[256];
      valueFromSimpleOId(*record, value);
      added = snmp_add_var(pdu, name, length, SimpleOIDToNetSNMPSetType(*record)[0], value) == 0;
    } else if (added) {
      snmp_add_null_var(pdu, name, length);
    }
    if (!added) {
      snmp_free_pdu(pdu);
      snmp_sess_close(m_open);
      m_open = nullptr;
      m_lastStatus = NETSNMP_ERROR;
      return false;
    }
  }
  Exchange exchange;
  int status = SendAndWait(m_open, pdu, deadline, m_stopEvent, exchange);
  netsnmp_pdu* response = exchange.response;
  bool ok = status == STAT_SUCCESS && response && response->command == SNMP_MSG_RESPONSE &&
            response->errstat == SNMP_ERR_NOERROR;
  if (ok) {
    m_lastStatus = NETSNMP_SUCCESS;
    std::size_t i = 0;
    for (variable_list* v = response->variables; v && i < records.size(); v = v->next_variable, ++i)
      NetSnmpVarToSimpleOID(*records[i], v);
  } else {
    m_lastStatus = status == STAT_TIMEOUT ? NETSNMP_TIMEOUT : NETSNMP_ERROR;
    if (status != STAT_TIMEOUT) {
      char* error = nullptr;
      snmp_sess_error(m_open, nullptr, nullptr, &error);
      snmp_log(LOG_ERR, "%s: %s\n", "snmpget", error ? error : "");
      free(error);
    }
  }
  if (response) snmp_free_pdu(response);
  snmp_sess_close(m_open);
  m_open = nullptr;
  return ok;
}

bool CTlmSNMPV3::getOneOID(CXString const& address, SimpleOID& record) {
  return Request(address, SNMP_MSG_GET, {&record});
}

bool CTlmSNMPV3::getMultipleOIDs(CXString const& address, CSimpleOIDList& list) {
  std::vector<SimpleOID*> records;
  for (int i = 0; i < list.GetSize(); ++i) records.push_back(list.GetItem(i));
  return Request(address, SNMP_MSG_GET, records);
}

bool CTlmSNMPV3::getMultipleOIDs(CXString const& address, MultiSimpleObject const& objects) {
  std::vector<SimpleOID*> records;
  for (std::uint32_t i = 0; objects.pObjects && i < objects.nCount; ++i) records.push_back(&objects.pObjects[i]);
  return Request(address, SNMP_MSG_GET, records);
}

bool CTlmSNMPV3::getMultipleOIDs(CXString const& address, OIDMultiValuePair const& pairs) {
  std::vector<SimpleOID> fresh(pairs.nCount);
  std::vector<SimpleOID*> records;
  for (std::uint32_t i = 0; pairs.pEntries && i < pairs.nCount; ++i) {
    fresh[i] = SimpleOID{};
    for (int c = 0; pairs.pEntries[i].pszOID && c < 511 && pairs.pEntries[i].pszOID[c]; ++c)
      fresh[i].szOID[c] = pairs.pEntries[i].pszOID[c];
    records.push_back(&fresh[i]);
  }
  if (!Request(address, SNMP_MSG_GET, records)) return false;
  for (std::uint32_t i = 0; i < records.size(); ++i)
    if (pairs.pEntries[i].pnResult) *pairs.pEntries[i].pnResult = fresh[i].nValue;
  return true;
}

bool CTlmSNMPV3::getNextOID(CXString const& address, CXString const&, SimpleOID& record) {
  return Request(address, SNMP_MSG_GETNEXT, {&record});
}

bool CTlmSNMPV3::getNextMultipleOIDs(CXString const& address, CXString const&, CSimpleOIDList& list) {
  std::vector<SimpleOID*> records;
  for (int i = 0; i < list.GetSize(); ++i) records.push_back(list.GetItem(i));
  return Request(address, SNMP_MSG_GETNEXT, records);
}

bool CTlmSNMPV3::setOneOID(CXString const& address, SimpleOID& record) {
  return Request(address, SNMP_MSG_SET, {&record});
}

bool CTlmSNMPV3::setMultipleOIDs(CXString const& address, CSimpleOIDList& list) {
  std::vector<SimpleOID*> records;
  for (int i = 0; i < list.GetSize(); ++i) records.push_back(list.GetItem(i));
  return Request(address, SNMP_MSG_SET, records);
}

void CTlmSNMPV3::NetSnmpVarToSimpleOID(SimpleOID& record, variable_list const* binding) {
  if (!binding) return;
  char text[512];
  OidText(binding->name, binding->name_length, text, sizeof text);
  snmptext::FromAnsi(text, static_cast<int>(std::strlen(text)), record.szOID, 512);
  switch (binding->type) {
    case ASN_BIT_STR:
    case ASN_OCTET_STR: {
      int taken = binding->val_len > 255 ? 255 : static_cast<int>(binding->val_len);
      if (std::strcmp(text, kInterfaceOnePhysicalAddress) == 0)
        snmptext::Widen(binding->val.string, taken, record.szValue, 256);
      else
        snmptext::FromAnsi(reinterpret_cast<char const*>(binding->val.string), taken, record.szValue, 256);
      record.szValue[taken] = 0;
      record.nType = 4;
      record.nLength = taken;
      break;
    }
    case ASN_NULL:
    case SNMP_NOSUCHOBJECT:
    case SNMP_NOSUCHINSTANCE:
    case SNMP_ENDOFMIBVIEW:
      record.nType = 5;
      break;
    case ASN_OBJECT_ID: {
      char value[256];
      OidText(binding->val.objid, binding->val_len / sizeof(oid), value, sizeof value);
      int length = snmptext::FromAnsi(value, static_cast<int>(std::strlen(value)), record.szValue, 256);
      record.nType = 6;
      record.nLength = length;
      break;
    }
    default: {
      std::int32_t value = 0;
      if (binding->val.integer && binding->val_len >= 4) std::memcpy(&value, binding->val.integer, 4);
      record.nValue = value;
      record.nLength = value;
      record.nType = 2;
      break;
    }
  }
}

char const* CTlmSNMPV3::SimpleOIDToNetSNMPSetType(SimpleOID const& record) {
  return record.nType == 4 ? "s" : record.nType == 6 ? "o" : "i";
}

void CTlmSNMPV3::valueFromSimpleOId(SimpleOID const& record, char* out) {
  if (record.nType == 4 || record.nType == 6)
    snmptext::ToAnsi(record.szValue, out, 256);
  else
    std::snprintf(out, 256, "%d", record.nValue);
}
