// CSimpleSNMP and CSimpleMultiSNMP: GET requests of records and the reading of their answer.
#include "CSimpleSNMP.h"

#include <cstring>
#include <vector>

#include "CErrorMap.h"
#include "SnmpText.h"

namespace {

constexpr char kInterfaceOnePhysicalAddress[] = "1.3.6.1.2.1.2.2.1.6.1";

// An answer's text value into the record: bytes with a zero inside, and the physical address of
// interface 1, are widened byte by byte; other texts are converted from the ANSI code page.
void StoreText(SimpleOID& record, char const* oid, unsigned char const* bytes, int count) {
  if (count <= 0) {
    record.szValue[0] = 0;
    return;
  }
  int taken = count > 255 ? 255 : count;
  bool binary = std::strcmp(oid, kInterfaceOnePhysicalAddress) == 0 || std::memchr(bytes, 0, static_cast<std::size_t>(taken));
  if (binary)
    snmptext::Widen(bytes, taken, record.szValue, 256);
  else
    snmptext::FromAnsi(reinterpret_cast<char const*>(bytes), taken, record.szValue, 256);
  record.nLength = taken;
}

}  // namespace

CSimpleSNMP::CSimpleSNMP(CSimpleOIDList* list, char const* readCommunity, char const* writeCommunity) {
  SetList(list, false);
  SetCommunities(readCommunity, writeCommunity);
  CreateCodec();
}

int CSimpleSNMP::BuildRequest(unsigned char* buffer, int) {
  if (!m_pList || m_pList->GetSize() != 1) return 0;
  char oid[640];
  snmptext::ToAnsi(m_pList->GetItem(0)->szOID, oid, sizeof oid);
  int length = CSNMPWrapper::BuildGetRequest(buffer, ReadCommunity(), oid, RequestId());
  if (length <= 0) CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_BUILD);
  return length;
}

int CSimpleMultiSNMP::BuildRequest(unsigned char* buffer, int) {
  if (!m_pList) return 0;
  int count = m_pList->GetSize();
  std::vector<char> texts(static_cast<std::size_t>(count) * 512);
  std::vector<char const*> oids;
  for (int i = 0; i < count; ++i) {
    char* text = texts.data() + static_cast<std::size_t>(i) * 512;
    snmptext::ToAnsi(m_pList->GetItem(i)->szOID, text, 512);
    oids.push_back(text);
  }
  oids.push_back(nullptr);
  int length = CSNMPWrapper::BuildGetRequestMulti(buffer, ReadCommunity(), oids.data(), RequestId());
  if (length <= 0) CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_BUILD);
  return length;
}

int CSimpleSNMP::ParseResponse(RecvFromInfo const& datagram, std::int32_t* requestId) {
  int size = datagram.GetDataLength();
  if (size <= 0) return 0;
  unsigned char const* message = datagram.Data();
  std::int32_t id = 0;
  char oid[512];
  if (!ReadAnswerId(datagram, id)) return -1;
  if (requestId) {
    *requestId = id;
  } else if (id != RequestId()) {
    // An answer to another request (a late or forged one) is not taken as this one's.
    CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_PARSE);
    return -1;
  }
  if (!m_pList) return 0;
  std::vector<unsigned char> value(static_cast<std::size_t>(size) + 1);
  int result = 0;
  // An answer with a binding that names another object, or one that cannot be read whole, is
  // not the answer to this request: a later good binding does not make it one.
  bool refused = false;
  for (int i = 0; i < m_pList->GetSize(); ++i) {
    SimpleOID& record = *m_pList->GetItem(i);
    char wanted[512];
    snmptext::ToAnsi(record.szOID, wanted, sizeof wanted);
    oid[0] = 0;
    int tag = CSNMPWrapper::ResponseType(message, size, i, nullptr, oid);
    if (tag <= 0 || std::strcmp(oid, wanted) != 0) {
      CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_PARSE);
      result = -1;
      refused = true;
      continue;
    }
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
        if (count < 0) {  // a value that cannot be read is not stored as an empty one
          record.nType = 0;
          CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_PARSE);
          result = -1;
          refused = true;
          break;
        }
        StoreText(record, wanted, value.data(), count);
        result = tag;
        break;
      }
      case 0x05:
        CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_PARSE);
        result = -1;
        break;
      default:
        result = -1;
        break;
    }
  }
  return refused ? -1 : result;
}
