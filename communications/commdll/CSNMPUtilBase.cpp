// CSNMPUtilBase: list, codec and communities of a version 1 request object.
#include "CSNMPUtilBase.h"

#include <cstring>

#include "CErrorMap.h"

CSNMPUtilBase::CSNMPUtilBase() : m_pList(nullptr), m_ownsList(false), m_communitiesGiven(false) {
  std::memset(m_readCommunity, 0, sizeof m_readCommunity);
  std::memset(m_writeCommunity, 0, sizeof m_writeCommunity);
}

CSNMPUtilBase::~CSNMPUtilBase() {
  if (m_ownsList) delete m_pList;
  volatile char* r = m_readCommunity;  // secrets are wiped before the memory goes back
  volatile char* w = m_writeCommunity;
  for (int i = 0; i < kCommunitySize; ++i) {
    r[i] = 0;
    w[i] = 0;
  }
}

int CSNMPUtilBase::BuildRequest(unsigned char*, int) { return 0; }
int CSNMPUtilBase::ParseResponse(RecvFromInfo const&, std::int32_t*) { return 0; }

bool CSNMPUtilBase::ReadAnswerId(RecvFromInfo const& datagram, std::int32_t& id) {
  int size = datagram.GetDataLength();
  if (size <= 0) return false;
  char oid[512];
  if (CSNMPWrapper::ResponseType(datagram.Data(), size, 0, &id, oid) == -1) {
    CErrorMap::GetInstance()->SetErrorCode(TLM_SNMP_ERROR_PARSE);
    return false;
  }
  return true;
}

bool CSNMPUtilBase::CreateCodec() {
  m_pCodec = m_communitiesGiven ? std::make_unique<CSNMPWrapper>(m_readCommunity, m_writeCommunity)
                                : std::make_unique<CSNMPWrapper>();
  return true;
}

void CSNMPUtilBase::SetList(CSimpleOIDList* list, bool owns) {
  if (m_ownsList && m_pList != list) delete m_pList;
  m_pList = list;
  m_ownsList = owns;
}

void CSNMPUtilBase::SetCommunities(char const* readCommunity, char const* writeCommunity) {
  std::memset(m_readCommunity, 0, sizeof m_readCommunity);
  std::memset(m_writeCommunity, 0, sizeof m_writeCommunity);
  if (readCommunity) std::strncpy(m_readCommunity, readCommunity, kCommunitySize - 1);
  if (writeCommunity) std::strncpy(m_writeCommunity, writeCommunity, kCommunitySize - 1);
  m_communitiesGiven = true;
}
