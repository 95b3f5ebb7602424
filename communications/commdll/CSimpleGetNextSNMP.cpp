// CSimpleGetNextSNMP: GET-NEXT of one object; the record takes the identifier that answered.
#include "CSimpleGetNextSNMP.h"

#include <cstring>
#include <vector>

#include "CErrorMap.h"
#include "SnmpText.h"

CSimpleGetNextSNMP::CSimpleGetNextSNMP(WCHAR const* startOid, CSimpleOIDList* list) : m_startOID{} {
  SetList(list, false);
  SetStartOID(startOid);
}

CSimpleGetNextSNMP::CSimpleGetNextSNMP(CSimpleOIDList* list, char const* readCommunity, char const* writeCommunity)
    : CSimpleSNMP(list, readCommunity, writeCommunity), m_startOID{} {}

void CSimpleGetNextSNMP::SetStartOID(WCHAR const* startOid) {
  std::memset(m_startOID, 0, sizeof m_startOID);
  for (int i = 0; startOid && i < 511 && startOid[i]; ++i) m_startOID[i] = startOid[i];
}

int CSimpleGetNextSNMP::BuildRequest(unsigned char* buffer, int) {
  WCHAR const* asked = m_startOID;
  if (m_pList && m_pList->GetSize() == 1 && m_pList->GetItem(0)->szOID[0]) {
    asked = m_pList->GetItem(0)->szOID;
    if (!m_startOID[0]) SetStartOID(asked);
  }
  if (!asked[0]) return 0;
  char oid[640];
  snmptext::ToAnsi(asked, oid, sizeof oid);
  int length = CSNMPWrapper::BuildGetNextRequest(buffer, ReadCommunity(), oid, RequestId());
  if (length <= 0) CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_BUILD);
  return length;
}

int CSimpleGetNextSNMP::ParseResponse(RecvFromInfo const& datagram, std::int32_t* requestId) {
  int size = datagram.GetDataLength();
  if (size <= 0) return 0;
  unsigned char const* message = datagram.Data();
  std::int32_t id = 0;
  char oid[512];
  if (!ReadAnswerId(datagram, id)) return -1;
  if (requestId) *requestId = id;
  if (id != RequestId()) {
    CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_PARSE);
    return -1;
  }
  if (!m_pList) return 0;
  std::vector<unsigned char> value(static_cast<std::size_t>(size) + 1);
  int result = 0;
  for (int i = 0; i < m_pList->GetSize(); ++i) {
    SimpleOID& record = *m_pList->GetItem(i);
    record.szValue[0] = 0;
    record.nType = record.nValue = record.nLength = 0;
    oid[0] = 0;
    int tag = CSNMPWrapper::ResponseType(message, size, i, nullptr, oid);
    if (tag == -1) {
      CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_PARSE);
      return -1;
    }
    snmptext::FromAnsi(oid, static_cast<int>(std::strlen(oid)), record.szOID, 512);
    record.nType = tag;
    switch (tag) {
      case 0x02:
      case 0x41:
      case 0x42:
      case 0x43: {
        std::int32_t number = 0;
        CSNMPWrapper::ResponseData(message, size, i, &number);
        record.nValue = record.nLength = number;
        result = tag;
        break;
      }
      case 0x04:
      case 0x06: {
        int count = CSNMPWrapper::ResponseData(message, size, i, value.data());
        if (count < 0) {  // a value that cannot be read ends the walk, never stored as empty
          record.nType = 0;
          CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_PARSE);
          return -1;
        }
        int taken = count > 255 ? 255 : count;
        snmptext::FromAnsi(reinterpret_cast<char const*>(value.data()), taken, record.szValue, 256);
        record.nLength = count > 256 ? 256 : count;
        result = tag;
        break;
      }
      default:
        result = -1;
        break;
    }
  }
  return result;
}
