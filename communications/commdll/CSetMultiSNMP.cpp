// CSetMultiSNMP: SET of the records of a list; the record's type chooses the value's encoding.
#include "CSetMultiSNMP.h"

#include <cstring>
#include <memory>
#include <vector>

#include "CErrorMap.h"
#include "CSNMPAttributes.h"
#include "SnmpText.h"

int CSetMultiSNMP::BuildRequest(unsigned char* buffer, int) {
  if (!m_pList) return 0;
  int count = m_pList->GetSize();
  CSNMPAttributesArray bindings(count);
  std::vector<std::unique_ptr<char[]>> texts;  // every buffer goes when the build ends
  for (int i = 0; i < count; ++i) {
    SimpleOID& record = *m_pList->GetItem(i);
    unsigned char type = static_cast<unsigned char>(record.nType & 0xFF);
    bindings.m_pTypes[i] = type;
    texts.emplace_back(new char[512]);
    snmptext::ToAnsi(record.szOID, texts.back().get(), 512);
    bindings.m_pOIDs[i] = texts.back().get();
    switch (type) {
      case 0x02: {
        // Widths 2 and 4 send the whole integer; any other sends its low byte (0 to 255).
        std::int32_t value = record.nLength == 2 || record.nLength == 4 ? record.nValue : (record.nValue & 0xFF);
        bindings.m_pValues[i] = reinterpret_cast<void const*>(static_cast<std::intptr_t>(value));
        break;
      }
      case 0x04:
      case 0x06: {
        int length = record.nLength < 0 ? 0 : record.nLength;
        if (record.szValue[0]) {
          texts.emplace_back(new char[static_cast<std::size_t>(length) + 1]());
          snmptext::ToAnsi(record.szValue, texts.back().get(), length + 1);
          bindings.m_pLengths[i] = type == 0x04 ? length : length + 1;
        } else {
          // Without a value text the integer's own bytes are sent, at most its four.
          int bytes = length > 4 ? 4 : length;
          texts.emplace_back(new char[5]());
          std::memcpy(texts.back().get(), &record.nValue, static_cast<std::size_t>(bytes));
          bindings.m_pLengths[i] = bytes;
        }
        bindings.m_pValues[i] = texts.back().get();
        break;
      }
      case 0x05:
        break;
      default:
        CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_BUILD);
        return 0;
    }
  }
  int length = CSNMPWrapper::BuildSetRequestMulti(buffer, WriteCommunity(), bindings, RequestId());
  if (length <= 0) CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_BUILD);
  return length;
}

int CSetMultiSNMP::ParseResponse(RecvFromInfo const& datagram, std::int32_t* requestId) {
  int size = datagram.GetDataLength();
  if (size <= 0) return 0;
  unsigned char const* message = datagram.Data();
  std::int32_t id = 0;
  char oid[512];
  if (!ReadAnswerId(datagram, id)) return 0;
  if (requestId) *requestId = id;
  if (id != RequestId() || !m_pList) return 0;
  for (int i = 0; i < m_pList->GetSize(); ++i) {
    char wanted[512];
    snmptext::ToAnsi(m_pList->GetItem(i)->szOID, wanted, sizeof wanted);
    oid[0] = 0;
    if (CSNMPWrapper::ResponseType(message, size, i, nullptr, oid) <= 0 || !std::strstr(oid, wanted)) return 0;
  }
  return 1;
}
