// CTlmSNMPV3: SNMP version 3 over net-snmp. The session template comes from snmp_parse_args
// with the account of SnmpV3Settings; a net-snmp session is open only for one request.
#include "CTlmSNMPV3.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstring>

#include "CIPAddress.h"
#include "SnmpText.h"
#include "SnmpV3Settings.h"

namespace {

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
  m_template->peername = peer;
  ForgetOtherVariants(*m_template);
  m_open = snmp_open(m_template.get());
  m_template->peername = nullptr;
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
      snmp_close(m_open);
      m_open = nullptr;
      m_lastStatus = NETSNMP_ERROR;
      return false;
    }
  }
  netsnmp_pdu* response = nullptr;
  int status = snmp_synch_response(m_open, pdu, &response);
  bool ok = status == STAT_SUCCESS && response && response->errstat == SNMP_ERR_NOERROR;
  if (ok) {
    m_lastStatus = NETSNMP_SUCCESS;
    std::size_t i = 0;
    for (variable_list* v = response->variables; v && i < records.size(); v = v->next_variable, ++i)
      NetSnmpVarToSimpleOID(*records[i], v);
  } else {
    m_lastStatus = status == STAT_TIMEOUT ? NETSNMP_TIMEOUT : NETSNMP_ERROR;
    if (status != STAT_TIMEOUT) {
      char* error = nullptr;
      snmp_error(m_open, nullptr, nullptr, &error);
      snmp_log(LOG_ERR, "%s: %s\n", "snmpget", error ? error : "");
      free(error);
    }
  }
  if (response) snmp_free_pdu(response);
  snmp_close(m_open);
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
