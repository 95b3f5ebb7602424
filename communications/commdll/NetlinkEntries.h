// NetlinkEntries: the calls that the model's background helpers make into the network library,
// as one table of plain functions the library exports; the model library opens the network
// library at run time (no link dependency) and finds the table by name.
#pragma once

#include <cstdint>

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/types.h"

/// What a device's WSD printer-status group says about its clock and its restrictions.
struct NetlinkPrinterStatus {
  std::int64_t currentTime = 0;  ///< seconds of the calendar time (UTC); 0 when the device sent none
  bool counterPresent = false;
  std::int32_t changeCounter = 0;
};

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
  /// As downloadHttpContent, with `user` and `password` as Basic credentials (which never travel
  /// over plain HTTP unless the user's setting allows it for `host`).
  bool (*downloadHttpContentAs)(CXString const& host, CXString const& path, HANDLE stopEvent, DWORD timeLimit,
                                CXString const& user, CXString const& password, ByteBuffer& buffer);
};

inline constexpr char kNetlinkLibraryName[] = "tlmnetlink.dll";
inline constexpr char kNetlinkEntriesName[] = "TlmNetlinkEntries";
