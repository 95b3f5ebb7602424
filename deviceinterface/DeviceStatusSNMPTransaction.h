// DeviceStatusSNMP::Transaction: the SNMP transaction of one reading of the status helper, bound
// to its stop event, community and the cycle's deadline, with GETs of object lists and walks that
// end at their first failed request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DeviceSnmpSession.h"
#include "DeviceStatusSNMP.h"
#include "DeviceStatusSNMPText.h"

class DeviceStatusSNMP::Transaction {
  // A walk that an agent keeps answering ends here rather than never.
  static constexpr int kMaxWalkSteps = 10000;

 public:
  explicit Transaction(DeviceStatusSNMP& owner)
      : m_owner(owner), m_snmp(owner.GetStopEvent(), owner.DownloadEnd(), owner.m_community), m_address(owner.GetPortName()) {}
  ~Transaction() { m_owner.m_requests += m_snmp.GetRequestCount(); }

  /// One GET of the objects; their records in `records`.
  bool Get(std::vector<std::u16string> const& oids, std::vector<SimpleOID>& records) {
    records.clear();
    for (std::u16string const& oid : oids) records.push_back(MakeSimpleOID(snmpstatus::X(oid)));
    return !records.empty() && m_snmp.Get(m_address, records.data(), static_cast<std::uint32_t>(records.size()));
  }
  /// The failed requests so far: a reading that sees the count grow stops asking, as each
  /// further request would cost a time-out.
  std::uint32_t GetFailureCount() const { return m_snmp.GetFailureCount(); }
  /// A walk from `start` while `inside` holds of each answer's identifier: `each` sees every
  /// answer and may end the walk by answering false. The walk ends at its first failed request,
  /// its own or one that `each` made. True when the first step was answered.
  template <class Each>
  bool Walk(std::u16string const& start, std::u16string const& inside, Each each) {
    std::u16string next = start;
    std::uint32_t const failures = m_snmp.GetFailureCount();
    for (int step = 0; step < kMaxWalkSteps; ++step) {
      SimpleOID record = MakeSimpleOID(snmpstatus::X(next));
      if (!m_snmp.GetNext(m_address, snmpstatus::X(next), record)) return step > 0;
      std::u16string const answered = snmpstatus::U(SimpleOIDName(record));
      if (answered.find(inside) == std::u16string::npos || answered == next) return true;
      if (!each(record) || m_snmp.GetFailureCount() != failures) return true;
      next = answered;
    }
    return true;
  }

 private:
  DeviceStatusSNMP& m_owner;
  DeviceSnmpSession m_snmp;
  CXString m_address;
};

