// BidiSnmpTransaction: SNMP requests of the download threads through the network library's table.
#include "BidiSnmpTransaction.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kOidCharacters = sizeof(SimpleOID::szOID) / sizeof(WCHAR);
constexpr std::size_t kValueCharacters = sizeof(SimpleOID::szValue) / sizeof(WCHAR);

// The characters of `text` up to its terminator or `capacity`, whichever comes first.
CXString Bounded(WCHAR const* text, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity && text[length]) ++length;
  return CXString(std::u16string(text, length).c_str());
}

}  // namespace

SimpleOID MakeSimpleOID(CXString const& oid) {
  SimpleOID record{};
  LPCWSTR text = static_cast<LPCWSTR>(oid);
  for (std::size_t i = 0; text && text[i] && i + 1 < kOidCharacters; ++i) record.szOID[i] = text[i];
  return record;
}

CXString SimpleOIDText(SimpleOID const& record) { return Bounded(record.szValue, kValueCharacters); }

CXString SimpleOIDName(SimpleOID const& record) { return Bounded(record.szOID, kOidCharacters); }

BidiSnmpTransaction::BidiSnmpTransaction(HANDLE stopEvent, CXString const& community)
    : m_pEntries(NetworkLibrary::Entries()) {
  if (!m_pEntries || !m_pEntries->snmpOpen) return;
  std::vector<char> narrow;
  if (!community.IsEmpty()) narrow = community.GetAsMultiByte();
  narrow.push_back('\0');
  m_pSession = community.IsEmpty() ? m_pEntries->snmpOpen(stopEvent, nullptr, nullptr)
                                   : m_pEntries->snmpOpen(stopEvent, narrow.data(), narrow.data());
  std::fill(narrow.begin(), narrow.end(), '\0');  // the community is a secret
}

BidiSnmpTransaction::~BidiSnmpTransaction() {
  if (m_pSession) m_pEntries->snmpClose(m_pSession);
}

bool BidiSnmpTransaction::Get(CXString const& address, std::vector<SimpleOID>& records) {
  if (!m_pSession || records.empty()) return false;
  ++m_requests;
  return m_pEntries->snmpGet(m_pSession, address, records.data(), static_cast<std::uint32_t>(records.size())) == 1;
}

bool BidiSnmpTransaction::GetNext(CXString const& address, CXString const& start, SimpleOID& record) {
  if (!m_pSession) return false;
  ++m_requests;
  return m_pEntries->snmpGetNext(m_pSession, address, start, record) == 1;
}
