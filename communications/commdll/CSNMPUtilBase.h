// CUtilBase and CSNMPUtilBase: the base of the SNMP version 1 request objects, which turn a
// list of records into one message and an answer back into the records.
#pragma once

#include <cstdint>
#include <memory>

#include "CSNMPWrapper.h"
#include "CSimpleOIDList.h"
#include "RecvFromInfo.h"

class CUtilBase {
 public:
  virtual ~CUtilBase() = default;
};

class CSNMPUtilBase : public CUtilBase {
 public:
  static constexpr int kCommunitySize = 640;

  CSNMPUtilBase();
  ~CSNMPUtilBase() override;
  CSNMPUtilBase(CSNMPUtilBase const&) = delete;
  CSNMPUtilBase& operator=(CSNMPUtilBase const&) = delete;

  /// Writes the request into `buffer`; its length (0 in the base).
  virtual int BuildRequest(unsigned char* buffer, int capacity);
  /// Reads an answer into the records; above 0 on success (0 in the base).
  virtual int ParseResponse(RecvFromInfo const& datagram, std::int32_t* requestId);
  /// Makes the codec, with both communities when they are given.
  virtual bool CreateCodec();

  /// Points the object at a list; `owns` makes the object delete it.
  void SetList(CSimpleOIDList* list, bool owns = false);
  CSimpleOIDList* GetList() const { return m_pList; }
  /// Copies both communities (cut to 639 characters) and marks them given.
  void SetCommunities(char const* readCommunity, char const* writeCommunity);
  /// The id every message of this object carries: the low 32 bits of its address.
  std::int32_t RequestId() const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)));
  }

 protected:
  /// The community of a GET ("public" without given communities) or of a SET ("private").
  char const* ReadCommunity() const { return m_communitiesGiven ? m_readCommunity : "public"; }
  char const* WriteCommunity() const { return m_communitiesGiven ? m_writeCommunity : "private"; }
  /// The request id an answer carries, read with its first binding; false, with the parse error
  /// set, when the datagram is no answer the codec reads. An empty datagram is no answer either,
  /// without an error.
  static bool ReadAnswerId(RecvFromInfo const& datagram, std::int32_t& id);

  CSimpleOIDList* m_pList;
  bool m_ownsList;
  std::unique_ptr<CSNMPWrapper> m_pCodec;
  char m_readCommunity[kCommunitySize];
  char m_writeCommunity[kCommunitySize];
  bool m_communitiesGiven;
};
