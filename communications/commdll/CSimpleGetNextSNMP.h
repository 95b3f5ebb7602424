// CSimpleGetNextSNMP: the version 1 GET-NEXT of one object.
#pragma once

#include "CSimpleSNMP.h"

class CSimpleGetNextSNMP : public CSimpleSNMP {
 public:
  /// Without communities and without a codec (the builders need none).
  CSimpleGetNextSNMP(WCHAR const* startOid, CSimpleOIDList* list);
  /// With the transaction's communities.
  CSimpleGetNextSNMP(CSimpleOIDList* list, char const* readCommunity, char const* writeCommunity);

  void SetStartOID(WCHAR const* startOid);
  int BuildRequest(unsigned char* buffer, int capacity) override;
  /// Each record takes the OID that answered and its value; the result of the last binding.
  int ParseResponse(RecvFromInfo const& datagram, std::int32_t* requestId) override;

 private:
  WCHAR m_startOID[512];
};
