// CSNMPWrapper: the SNMP version 1 message codec: GET, GET-NEXT and SET requests written in the
// Basic Encoding Rules straight into a caller's buffer, and the readers of a GetResponse.
#pragma once

#include <cstdint>

class CSNMPAttributesArray;

/// The codec's object face; it carries two community names, which the builders do not read
/// (the community is always their argument).
class CSNMPWrapper {
 public:
  /// The longest message a builder writes (the mediator's buffer); a longer one is refused.
  static constexpr int kMaxMessageLength = 1734;
  static constexpr int kCommunitySize = 640;

  /// Every field unset.
  CSNMPWrapper();
  /// Copies both communities (cut to 639 characters) and marks them given.
  CSNMPWrapper(char const* publicCommunity, char const* privateCommunity);
  /// Copies both texts; the flag is cleared.
  CSNMPWrapper(CSNMPWrapper const& other);
  /// Copies both texts; the flag stays.
  CSNMPWrapper& operator=(CSNMPWrapper const& other);
  ~CSNMPWrapper();

  void setPublicCommunityName(char const* name);
  void setPrivateCommunityName(char const* name);
  void setCommunityNames(char const* publicCommunity, char const* privateCommunity);
  /// Kept for callers of the exported class; they do nothing.
  void getPublicCommunityName() const {}
  void getPrivateCommunityName() const {}
  void getCommunityNames() const {}
  int PrintBuffer(unsigned char const*, int) const { return 0; }
  int PrintPacket(unsigned char const*, int) const { return 0; }
  bool CommunitiesGiven() const { return m_communitiesGiven == 1; }

  // Builders: the message length, or -1 for a binding type other than 2, 4, 5 or 6 (or a message
  // longer than kMaxMessageLength).
  static int BuildGetRequest(unsigned char* buffer, char const* community, char const* oid, std::int32_t requestId);
  static int BuildGetRequestMulti(unsigned char* buffer, char const* community, char const* const* oids,
                                  std::int32_t requestId);
  static int BuildGetNextRequest(unsigned char* buffer, char const* community, char const* oid,
                                 std::int32_t requestId);
  static int BuildGetNextRequestMulti(unsigned char* buffer, char const* community, char const* const* oids,
                                      std::int32_t requestId);
  /// One SET binding: type 2 takes the integer in the low 32 bits of `value`; type 4 the bytes at
  /// `value` (`length` -1: a terminated text); type 6 the dotted text at `value`; type 5 NULL.
  static int BuildSetRequest(unsigned char* buffer, char const* community, char const* oid, unsigned char type,
                             void const* value, std::int32_t length, std::int32_t requestId);
  static int BuildSetRequestMulti(unsigned char* buffer, char const* community, char const* const* oids,
                                  unsigned char const* types, void const* const* values, std::int32_t const* lengths,
                                  std::int32_t requestId);
  static int BuildSetRequestMulti(unsigned char* buffer, char const* community, CSNMPAttributesArray const& bindings,
                                  std::int32_t requestId);

  /// The value tag of binding `index` of a version 0 GetResponse without error; 0 when it holds
  /// fewer bindings; -1 when it is not such an answer. Puts out the request id and the binding's
  /// OID as dotted text (a 512-byte buffer; a longer text is refused).
  static int ResponseType(unsigned char const* message, int length, int index, std::int32_t* requestId,
                          char* oidText);
  /// The value of binding `index`: an integer (stored at `out` as 32 bits and returned), the
  /// bytes of an OCTET STRING (copied with a zero byte after them; their count), or an OID as
  /// dotted text (its length); -1 otherwise. `out` holds as many bytes as the message.
  static int ResponseData(unsigned char const* message, int length, int index, void* out);
  /// Reads a big-endian two's-complement integer of `count` bytes; the bytes read.
  static int ParseBase256(unsigned char const* bytes, int count, std::int32_t* out);

 private:
  char m_publicCommunity[kCommunitySize];
  char m_privateCommunity[kCommunitySize];
  unsigned char m_communitiesGiven;
};
