// NetlinkEntries: the calls that the model's background helpers make into the network library,
// as one table of plain functions the library exports; the model library opens the network
// library at run time (no link dependency) and finds the table by name.
#pragma once

#include <cstdint>

#include "ByteBuffer.h"
#include "CXString.h"
#include "SimpleOID.h"
#include "tlmwin/types.h"

/// What a device's WSD printer-status group says about its clock and its restrictions.
struct NetlinkPrinterStatus {
  std::int64_t currentTime = 0;  ///< seconds of the calendar time (UTC); 0 when the device sent none
  bool counterPresent = false;
  std::int32_t changeCounter = 0;
};

/// An SNMP transaction of the network library, opened by openSnmpSession.
struct NetlinkSnmpSession;

/// The table the network library answers from its function TlmNetlinkEntries.
struct NetlinkEntries {
  /// The printer-status group of `host`'s WSD print service; false without an answer or group.
  bool (*getPrinterStatus)(CXString const& host, HANDLE stopEvent, DWORD timeLimit, NetlinkPrinterStatus& status);
  /// The body of `path` from `host` over HTTP (the automatic protocol choice, direct, no
  /// credentials), appended to `buffer`; false when the download failed.
  bool (*downloadHttpContent)(CXString const& host, CXString const& path, HANDLE stopEvent, DWORD timeLimit,
                              ByteBuffer& buffer);
  /// The identification of the device at `address` (ping first, with the VONT service): its
  /// system object id and model; false when no device answers.
  bool (*getIdentification)(CXString const& address, CXString const& community, CXString& sysObjectId,
                            CXString& model);
  /// A new SNMP transaction bound to `stopEvent`; a non-empty `community` becomes both of its
  /// communities. Closed by closeSnmpSession; null when none can be made.
  NetlinkSnmpSession* (*openSnmpSession)(HANDLE stopEvent, char const* community);
  /// One GET of the `count` records at `address` (the device's SNMP version as the transaction
  /// finds it); 1 when answered, 0 otherwise.
  int (*snmpGet)(NetlinkSnmpSession* session, CXString const& address, SimpleOID* records, std::uint32_t count);
  /// One GET-NEXT from `start`; the record then holds the object that answered. 1 or 0.
  int (*snmpGetNext)(NetlinkSnmpSession* session, CXString const& address, CXString const& start, SimpleOID* record);
  void (*closeSnmpSession)(NetlinkSnmpSession* session);
};

inline constexpr char kNetlinkLibraryName[] = "tlmnetlink.dll";
inline constexpr char kNetlinkEntriesName[] = "TlmNetlinkEntries";
