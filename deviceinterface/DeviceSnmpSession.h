// DeviceSnmpSession: one SNMP session of the network library for a background helper's download
// (its communities and stop event), closed when the object goes.
#pragma once

#include <cstdint>
#include <memory>

#include "CXString.h"
#include "DeadlineStopEvent.h"
#include "DownloadDeadline.h"
#include "NetworkLibrary.h"

/// A zeroed record for `oid` (cut to what the record holds).
SimpleOID MakeSimpleOID(CXString const& oid);
/// The record's text value as a CXString, read within the record's bounds.
CXString SimpleOIDText(SimpleOID const& record);
/// The record's object identifier as a CXString, read within the record's bounds.
CXString SimpleOIDName(SimpleOID const& record);

class DeviceSnmpSession {
 public:
  /// A session that ends its requests on `stopEvent`; with a non-empty community it is used
  /// as both the read and the write community (`writeCommunity` when given instead).
  DeviceSnmpSession(HANDLE stopEvent, CXString const& readCommunity, CXString const& writeCommunity = CXString());
  /// As above, every request also ending by `end`: one after it is not sent, and one under way
  /// ends on a stop event that the deadline sets.
  DeviceSnmpSession(HANDLE stopEvent, DownloadDeadline::Clock::time_point end, CXString const& readCommunity,
                    CXString const& writeCommunity = CXString());
  ~DeviceSnmpSession();
  DeviceSnmpSession(DeviceSnmpSession const&) = delete;
  DeviceSnmpSession& operator=(DeviceSnmpSession const&) = delete;

  /// False when the network library cannot be loaded: every request then fails.
  bool IsOpen() const { return m_pSession != nullptr; }
  /// One GET of the records, answered in place; true when the device answered.
  bool Get(CXString const& address, SimpleOID* records, std::uint32_t count);
  /// One GET-NEXT after `start` into `record`; true when the device answered.
  bool GetNext(CXString const& address, CXString const& start, SimpleOID& record);
  /// One SET of the records with the write community; true when the device accepted it.
  bool Set(CXString const& address, SimpleOID* records, std::uint32_t count);
  /// The number of requests made (answered or not): the round trips of a reading.
  std::uint32_t GetRequestCount() const { return m_requests; }
  /// The requests that failed (or were not sent for the deadline): a walk ends at the first.
  std::uint32_t GetFailureCount() const { return m_failures; }

 private:
  void Open(HANDLE stopEvent, CXString const& readCommunity, CXString const& writeCommunity);
  /// False (and counted as failed) once the deadline has passed.
  bool MaySend();
  bool Note(bool answered) {
    if (!answered) ++m_failures;
    return answered;
  }

  NetlinkEntries const* m_pEntries;
  std::unique_ptr<DeadlineStopEvent> m_deadlineStop;  // outlives the session it is handed to
  DownloadDeadline::Clock::time_point m_end = DownloadDeadline::Clock::time_point::max();
  std::uint32_t m_failures = 0;
  NetlinkSnmpSession* m_pSession = nullptr;
  std::uint32_t m_requests = 0;
};
