// DeviceSnmpSession: the network library's SNMP session, opened through its entry table.
#include "DeviceSnmpSession.h"

#include <algorithm>
#include <vector>

namespace {

// Communities go to the library in multibyte form; they are wiped as soon as it has them.
struct Multibyte {
  // Guarantees that get() yields a terminated string: an empty conversion becomes a single zero
  // byte, and one that already ends in zero gets no second one.
  explicit Multibyte(CXString const& text) : bytes(text.GetAsMultiByte()) {
    if (bytes.empty() || bytes.back() != '\0') bytes.push_back('\0');
  }
  ~Multibyte() {
    // Writing through a volatile pointer keeps the compiler from dropping stores to memory that is
    // about to be freed.
    volatile char* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
  }
  char const* get() const { return bytes.data(); }
  std::vector<char> bytes;
};

}  // namespace

DeviceSnmpSession::DeviceSnmpSession(HANDLE stopEvent, CXString const& readCommunity,
                                     CXString const& writeCommunity)
    : m_pEntries(NetworkLibrary::Entries()) {
  Open(stopEvent, readCommunity, writeCommunity);
}

DeviceSnmpSession::DeviceSnmpSession(HANDLE stopEvent, DownloadDeadline::Clock::time_point end,
                                     CXString const& readCommunity, CXString const& writeCommunity)
    : m_pEntries(NetworkLibrary::Entries()), m_end(end) {
  // The maximum time point means no limit, so no deadline event is made and the caller's stop
  // event is used directly.
  if (end != DownloadDeadline::Clock::time_point::max()) {
    m_deadlineStop = std::make_unique<DeadlineStopEvent>(stopEvent, end);
    // If the combined event could not be had, the caller's own event stays in use, and MaySend
    // still refuses new requests after the end.
    if (m_deadlineStop->Get()) stopEvent = m_deadlineStop->Get();
  }
  Open(stopEvent, readCommunity, writeCommunity);
}

// Without the entry table or its snmpOpen, m_pSession is not assigned here and nothing is thrown;
// the request methods test the session themselves.
void DeviceSnmpSession::Open(HANDLE stopEvent, CXString const& readCommunity, CXString const& writeCommunity) {
  if (!m_pEntries || !m_pEntries->snmpOpen) return;
  // An empty read community passes null for both, whatever the write community holds.
  if (readCommunity.IsEmpty()) {
    m_pSession = m_pEntries->snmpOpen(stopEvent, nullptr, nullptr);
    return;
  }
  Multibyte read(readCommunity);
  // With read "abc" and an empty write community, both arguments become "abc".
  Multibyte write(writeCommunity.IsEmpty() ? readCommunity : writeCommunity);
  m_pSession = m_pEntries->snmpOpen(stopEvent, read.get(), write.get());
}

// The session is closed before the members are destroyed, so a deadline event held in
// m_deadlineStop outlasts it.
DeviceSnmpSession::~DeviceSnmpSession() {
  if (m_pSession) m_pEntries->snmpClose(m_pSession);
}

bool DeviceSnmpSession::Get(CXString const& address, SimpleOID* records, std::uint32_t count) {
  if (!m_pSession || !MaySend()) return Note(false);
  // Counted before the call, so failed requests count too, but those refused above do not.
  ++m_requests;
  return Note(m_pEntries->snmpGet(m_pSession, address, records, count) == 1);
}

bool DeviceSnmpSession::GetNext(CXString const& address, CXString const& start, SimpleOID& record) {
  if (!m_pSession || !MaySend()) return Note(false);
  ++m_requests;
  return Note(m_pEntries->snmpGetNext(m_pSession, address, start, record) == 1);
}

bool DeviceSnmpSession::Set(CXString const& address, SimpleOID* records, std::uint32_t count) {
  if (!m_pSession || !MaySend()) return Note(false);
  ++m_requests;
  return Note(m_pEntries->snmpSet(m_pSession, address, records, count) == 1);
}

// Strictly before the end: at exactly m_end nothing more is sent.
bool DeviceSnmpSession::MaySend() { return DownloadDeadline::Clock::now() < m_end; }

namespace {

constexpr std::size_t kOidCharacters = sizeof(SimpleOID::szOID) / sizeof(WCHAR);
constexpr std::size_t kValueCharacters = sizeof(SimpleOID::szValue) / sizeof(WCHAR);

// The characters of `text` up to its terminator or `capacity`, whichever comes first.
CXString Bounded(WCHAR const* text, std::size_t capacity) {
  // The capacity is tested first, so an array filled without a terminator is never read past its
  // end.
  std::size_t length = 0;
  while (length < capacity && text[length]) ++length;
  return CXString(text, static_cast<int>(length));
}

}  // namespace

SimpleOID MakeSimpleOID(CXString const& oid) {
  SimpleOID record{};
  // An overlong OID is cut to leave the last element zero from the initialization above, which
  // terminates it.
  int length = std::min(oid.GetLength(), static_cast<int>(kOidCharacters) - 1);
  std::copy_n(static_cast<LPCWSTR>(oid), length, record.szOID);
  return record;
}

CXString SimpleOIDText(SimpleOID const& record) { return Bounded(record.szValue, kValueCharacters); }
CXString SimpleOIDName(SimpleOID const& record) { return Bounded(record.szOID, kOidCharacters); }
