// CTlmSNMPV3: the SNMP version 3 requests (authPriv, SHA or MD5 with DES) through net-snmp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CSimpleOIDList.h"
#include "CXString.h"
#include "SimpleOID.h"
#include "tlmwin/types.h"

struct snmp_session;
struct snmp_pdu;
struct variable_list;

/// One version 3 variant's session; callers hold "X_SNMPV3_MUTEX" around every call.
class CTlmSNMPV3 {
 public:
  enum SNMP_VERSION_SUPPORTED_V3 { V3_SHA = 1, V3_MD5 = 2, V3_UNKNOWN = 3 };
  enum netSnmpResult { NETSNMP_SUCCESS = 0, NETSNMP_TIMEOUT = 1, NETSNMP_ERROR = 2 };

  CTlmSNMPV3();
  ~CTlmSNMPV3();
  CTlmSNMPV3(CTlmSNMPV3 const&) = delete;
  CTlmSNMPV3& operator=(CTlmSNMPV3 const&) = delete;

  /// Prepares the session template for the variant (1 SHA, 2 MD5); false when net-snmp refuses.
  bool initialize(int version);
  bool UnInitialize();
  void zeroInitMembers();
  netSnmpResult getLastStatus() const { return m_lastStatus; }
  int Version() const { return m_version; }
  /// The event (not owned; null for none) on which a request under way ends at once, as a
  /// time-out: a caller that stops waits no longer for a device that does not answer.
  void SetStopEvent(HANDLE stopEvent) { m_stopEvent = stopEvent; }

  bool getOneOID(CXString const& address, SimpleOID& record);
  bool getMultipleOIDs(CXString const& address, CSimpleOIDList& list);
  bool getMultipleOIDs(CXString const& address, MultiSimpleObject const& objects);
  bool getMultipleOIDs(CXString const& address, OIDMultiValuePair const& pairs);
  bool getNextOID(CXString const& address, CXString const& start, SimpleOID& record);
  bool getNextMultipleOIDs(CXString const& address, CXString const& start, CSimpleOIDList& list);
  bool setOneOID(CXString const& address, SimpleOID& record);
  bool setMultipleOIDs(CXString const& address, CSimpleOIDList& list);
  bool setNextMultipleOIDs(CXString const&, MultiSimpleObject const&) { return false; }

  /// An answer's binding into a record (OID, type and value).
  static void NetSnmpVarToSimpleOID(SimpleOID& record, variable_list const* binding);
  /// The net-snmp type letter of a SET value: "s", "o" or "i".
  static char const* SimpleOIDToNetSNMPSetType(SimpleOID const& record);
  /// The SET value as 8-bit text into a 256-byte buffer.
  static void valueFromSimpleOId(SimpleOID const& record, char* out);

 private:
  /// One request of `pdu` type over the records; fills them on success.
  bool Request(CXString const& address, int pduType, std::vector<SimpleOID*> const& records);

  int m_version;
  std::unique_ptr<snmp_session> m_template;
  void* m_open;  ///< the single-session handle of the request under way
  std::vector<std::string> m_arguments;
  netSnmpResult m_lastStatus;
  bool m_winsockStarted;
  HANDLE m_stopEvent = nullptr;
};
