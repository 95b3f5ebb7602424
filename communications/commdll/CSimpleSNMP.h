// CSimpleSNMP and CSimpleMultiSNMP: the version 1 GET of one object and of a whole list.
#pragma once

#include "CSNMPUtilBase.h"

/// GET of the list's one record.
class CSimpleSNMP : public CSNMPUtilBase {
 public:
  CSimpleSNMP() = default;
  /// Uses the caller's list (not owned) and both communities, then makes the codec.
  CSimpleSNMP(CSimpleOIDList* list, char const* readCommunity, char const* writeCommunity);

  int BuildRequest(unsigned char* buffer, int capacity) override;
  /// Reads binding i into record i; the result of the last binding (its tag, or -1). An answer
  /// that carries another request id is not taken (error 14000).
  int ParseResponse(RecvFromInfo const& datagram, std::int32_t* requestId) override;
};

/// GET of every record of the list in one message.
class CSimpleMultiSNMP : public CSimpleSNMP {
 public:
  CSimpleMultiSNMP() = default;
  CSimpleMultiSNMP(CSimpleOIDList* list, char const* readCommunity, char const* writeCommunity)
      : CSimpleSNMP(list, readCommunity, writeCommunity) {}
  int BuildRequest(unsigned char* buffer, int capacity) override;
};
