// BidiSnmpTransaction: an SNMP transaction of the network library as the model's download threads
// open it: bound to the helper's stop event, with the device's community, through the library's
// entry table (the model library does not link the network library).
#pragma once

#include <cstdint>
#include <vector>

#include "CXString.h"
#include "NetworkLibrary.h"

/// One record a request asks for: the object identifier in, the answer's type and value out.
SimpleOID MakeSimpleOID(CXString const& oid);
/// The record's text value as a CXString, read within the record's bounds.
CXString SimpleOIDText(SimpleOID const& record);
/// The record's object identifier as a CXString, read within the record's bounds.
CXString SimpleOIDName(SimpleOID const& record);

class BidiSnmpTransaction {
 public:
  /// A transaction bound to `stopEvent`; a non-empty community becomes both of its communities
  /// (its narrow copy is wiped once handed on).
  BidiSnmpTransaction(HANDLE stopEvent, CXString const& community);
  ~BidiSnmpTransaction();
  BidiSnmpTransaction(BidiSnmpTransaction const&) = delete;
  BidiSnmpTransaction& operator=(BidiSnmpTransaction const&) = delete;

  /// Whether the network library is there and the transaction could be made.
  bool IsOpen() const { return m_pSession != nullptr; }
  /// One GET of every record; true when the device answered.
  bool Get(CXString const& address, std::vector<SimpleOID>& records);
  /// One GET-NEXT from `start`; true when the device answered, the record then holding the
  /// object that answered and its value.
  bool GetNext(CXString const& address, CXString const& start, SimpleOID& record);
  /// The number of requests made (answered or not): the round trips of a cycle.
  std::uint32_t GetRequestCount() const { return m_requests; }

 private:
  NetlinkEntries const* m_pEntries = nullptr;
  NetlinkSnmpSession* m_pSession = nullptr;
  std::uint32_t m_requests = 0;
};
