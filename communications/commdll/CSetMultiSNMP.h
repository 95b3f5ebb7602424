// CSetMultiSNMP: the version 1 SET of every record of a list.
#pragma once

#include "CSimpleSNMP.h"

class CSetMultiSNMP : public CSimpleSNMP {
 public:
  CSetMultiSNMP() = default;
  CSetMultiSNMP(CSimpleOIDList* list, char const* readCommunity, char const* writeCommunity)
      : CSimpleSNMP(list, readCommunity, writeCommunity) {}
  int BuildRequest(unsigned char* buffer, int capacity) override;
  /// 1 when the answer is this object's and binding i names record i's OID; else 0.
  int ParseResponse(RecvFromInfo const& datagram, std::int32_t* requestId) override;
};
