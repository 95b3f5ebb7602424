// CSNMPTransaction: the one object through which the system asks a device for SNMP values,
// over version 1 (the library's own codec) or version 3 (net-snmp), remembering per device the
// version that last worked.
#pragma once

#include <memory>

#include "CErrorMap.h"
#include "CSNMPMediator.h"
#include "CSNMPUtilBase.h"
#include "CTlmSNMPV3.h"
#include "CTalmoVector.h"
#include "CXString.h"
#include "SimpleOID.h"

enum SNMP_VERSION_SUPPORTED { SNMP_V1 = 0, SNMP_V3_SHA = 1, SNMP_V3_MD5 = 2, SNMP_VERSION_UNKNOWN = 3 };

class CSNMPTransaction {
 public:
  enum UtilityObjectID { UTILITY_SIMPLE_GET = 0, UTILITY_MULTI_GET = 1, UTILITY_SET_MULTI = 4 };
  static constexpr int kCommunitySize = 640;

  explicit CSNMPTransaction(HANDLE stopEvent = nullptr);
  explicit CSNMPTransaction(CSNMPMediator* mediator);
  CSNMPTransaction(char const* readCommunity, char const* writeCommunity);
  ~CSNMPTransaction();
  CSNMPTransaction(CSNMPTransaction const&) = delete;
  CSNMPTransaction& operator=(CSNMPTransaction const&) = delete;

  bool initialize(char const* readCommunity, char const* writeCommunity);
  bool initialize(CXString const& address, char const* readCommunity, char const* writeCommunity);
  void DoInitialize(char const* readCommunity, char const* writeCommunity) { setCommunityNames(readCommunity, writeCommunity); }
  void setCommunityNames(char const* readCommunity, char const* writeCommunity);
  void ClearSnmpVersion(CXString const& address);
  static void SetSNMPV3AuthProtocolDefault(SNMP_VERSION_SUPPORTED version);
  void GetLastError(SXError& error) { CErrorMap::GetInstance()->GetErrorObj(error); }

  // Requests: 1 on success, 0 on failure.
  int ExecuteOneOID(CXString const& address, SimpleOID* record);
  int ExecuteMultOID(CXString const& address, CSimpleOIDList* list);
  int ExecuteMultOID(CXString const& address, MultiSimpleObject objects);
  int ExecuteMultOID(CXString const& address, OIDMultiValuePair pairs);
  int ExecuteGetNextOID(CXString const& address, CXString const& start, SimpleOID* record);
  int ExecuteSetMultiOID(CXString const& address, CSimpleOIDList* list);
  int ExecuteSetMultiOID(CXString const& address, MultiSimpleObject objects);
  int ExecuteSetOneOID(CXString const& address, SimpleOID* record);
  int ExecuteGetMultiNextOID(CXString const& address, CXString const& start, CSimpleOIDList* list);

  // The same with an explicit version: 1 answered, -1 not answered or not tried, -2 stop probing.
  int ExecuteMultOID(CXString const& address, CSimpleOIDList* list, SNMP_VERSION_SUPPORTED version);
  int ExecuteGetNextOID(CXString const& address, CXString const& start, SimpleOID* record,
                        SNMP_VERSION_SUPPORTED version);
  int ExecuteSetMultiOID(CXString const& address, CSimpleOIDList* list, SNMP_VERSION_SUPPORTED version);

  SNMP_VERSION_SUPPORTED probeForSnmpVersion(CXString const& address);
  int setSnmpVersion(CXString const& address, SNMP_VERSION_SUPPORTED version);
  SNMP_VERSION_SUPPORTED getSnmpVersion(CXString const& address);

 private:
  enum RequestKind { KIND_GET, KIND_GETNEXT, KIND_SET };
  /// The public algorithm: cached version first, then the probe order.
  template <typename Run>
  int Probe(CXString const& address, Run run);
  int RunVersion(CXString const& address, RequestKind kind, CSimpleOIDList* list, CXString const& start,
                 SNMP_VERSION_SUPPORTED version);
  int Execute(CXString const& address, CSimpleOIDList* list, UtilityObjectID kind);
  int Execute(CXString const& address, CSNMPUtilBase& object);
  int InitializeLocalMediator(int ipVersion);
  bool InitV3(SNMP_VERSION_SUPPORTED version);
  bool StopEventSignaled() const;

  std::unique_ptr<CTlmSNMPV3> m_v3;
  CSNMPMediator* m_pMediator;
  bool m_ownsMediator;
  CTalmoMap<int, CSNMPUtilBase> m_utilityObjects;
  SNMP_VERSION_SUPPORTED m_version;
  HANDLE m_stopEvent;
  char m_readCommunity[kCommunitySize];
  char m_writeCommunity[kCommunitySize];
  bool m_communitiesSet;
  WCHAR m_lastAddress[260] = {};  ///< the device last asked for, compared without case
};
