// NetlinkEntries: the calls that the model's background helpers make into the network library,
// as one table of plain functions the library exports; the model library opens the network
// library at run time (no link dependency) and finds the table by name.
#pragma once

#include <cstdint>

#include "ByteBuffer.h"
#include "CXString.h"
#include "HttpDownloadFailure.h"
#include "SimpleOID.h"
#include "tlmwin/types.h"

/// What a device's WSD printer-status group says about its clock and its restrictions.
struct NetlinkPrinterStatus {
  std::int64_t currentTime = 0;  ///< seconds of the calendar time (UTC); 0 when the device sent none
  bool counterPresent = false;
  std::int32_t changeCounter = 0;
};

/// An SNMP session of the network library (one transaction: its communities, stop event and the
/// version each device answered); opaque to the model.
struct NetlinkSnmpSession;

/// The table the network library answers from its function TlmNetlinkEntries.
struct NetlinkEntries {
  /// The printer-status group of `host`'s WSD print service; false without an answer or group.
  bool (*getPrinterStatus)(CXString const& host, HANDLE stopEvent, DWORD timeLimit, NetlinkPrinterStatus& status);
  /// The body of `path` from `host` over HTTP (the automatic protocol choice, direct, no
  /// credentials), appended to `buffer`; false when the download failed, `failure` (may be null)
  /// then saying why.
  bool (*downloadHttpContent)(CXString const& host, CXString const& path, HANDLE stopEvent, DWORD timeLimit,
                              ByteBuffer& buffer, HttpDownloadFailure* failure);
  /// The identification of the device at `address` (ping first, with the VONT service): its
  /// system object id and model; false when no device answers, or when one answered an object
  /// of the identification with a value of another type (`mistyped` then names that object).
  bool (*getIdentification)(CXString const& address, CXString const& community, CXString& sysObjectId,
                            CXString& model, CXString& mistyped);
  /// A session whose requests end on `stopEvent` (may be null), with the two communities in
  /// multibyte form when both are given (else the transaction's own); null when out of memory.
  NetlinkSnmpSession* (*snmpOpen)(HANDLE stopEvent, char const* readCommunity, char const* writeCommunity);
  void (*snmpClose)(NetlinkSnmpSession* session);
  /// One GET of `count` records (their OIDs filled), answered in place; 1 answered, 0 not.
  int (*snmpGet)(NetlinkSnmpSession* session, CXString const& address, SimpleOID* records, std::uint32_t count);
  /// One GET-NEXT after `start`; `record` gets the OID that answered and its value.
  int (*snmpGetNext)(NetlinkSnmpSession* session, CXString const& address, CXString const& start, SimpleOID& record);
  /// One SET of `count` records (OID, type and value filled) with the write community.
  int (*snmpSet)(NetlinkSnmpSession* session, CXString const& address, SimpleOID* records, std::uint32_t count);
  /// The body of a full http:// URL over plain HTTP through the user's proxy settings, appended
  /// to `buffer`; false when the download failed or the URL is not an http:// URL.
  bool (*downloadUrl)(CXString const& url, HANDLE stopEvent, DWORD timeLimit, ByteBuffer& buffer);
  /// As downloadHttpContent, with `user` and `password` as Basic credentials (which never travel
  /// over plain HTTP unless the user's setting allows it for `host`).
  bool (*downloadHttpContentAs)(CXString const& host, CXString const& path, HANDLE stopEvent, DWORD timeLimit,
                                CXString const& user, CXString const& password, ByteBuffer& buffer);
};

inline constexpr char kNetlinkLibraryName[] = "tlmnetlink.dll";
inline constexpr char kNetlinkEntriesName[] = "TlmNetlinkEntries";
