// CSNMPWrapper: the SNMP version 1 codec. Requests are written from their last byte towards their
// first (each part's bytes reversed) and the buffer is reversed once at the end, so every length
// is known when its header is written; answers are walked in place, one binding at a time.
#include "CSNMPWrapper.h"

#include <cstring>
#include <vector>

#include "CSNMPAttributes.h"

namespace {

constexpr unsigned char kTagInteger = 0x02;
constexpr unsigned char kTagOctets = 0x04;
constexpr unsigned char kTagNull = 0x05;
constexpr unsigned char kTagOid = 0x06;
constexpr unsigned char kTagSequence = 0x30;
constexpr unsigned char kTagGet = 0xA0;
constexpr unsigned char kTagGetNext = 0xA1;
constexpr unsigned char kTagResponse = 0xA2;
constexpr unsigned char kTagSet = 0xA3;
constexpr int kOidTextSize = 512;
constexpr std::size_t kMaxSubIdentifiers = 1024;

// Writes a message backwards into the caller's buffer; refuses to pass the message limit.
class ReverseWriter {
 public:
  explicit ReverseWriter(unsigned char* buffer) : m_buffer(buffer) {}
  int Position() const { return m_position; }
  bool Overflowed() const { return m_overflow; }

  void Byte(unsigned char b) {
    if (m_position >= CSNMPWrapper::kMaxMessageLength) {
      m_overflow = true;
      return;
    }
    m_buffer[m_position++] = b;
  }
  void Header(unsigned char tag, int contentLength) {
    if (contentLength < 128) {
      Byte(static_cast<unsigned char>(contentLength));
    } else {
      int count = 0;
      for (unsigned n = static_cast<unsigned>(contentLength); n; n >>= 8, ++count) Byte(static_cast<unsigned char>(n));
      Byte(static_cast<unsigned char>(0x80 | count));
    }
    Byte(tag);
  }
  void Integer(std::int32_t value) {
    int start = m_position;
    std::int64_t rest = value;
    unsigned char last = 0;
    do {
      last = static_cast<unsigned char>(rest & 0xFF);
      Byte(last);
      rest >>= 8;  // arithmetic: what remains of a negative number ends as -1
    } while (rest != 0 && rest != -1);
    if (rest == 0 && (last & 0x80)) Byte(0x00);
    if (rest == -1 && !(last & 0x80)) Byte(0xFF);
    Header(kTagInteger, m_position - start);
  }
  void Octets(unsigned char const* bytes, int count) {
    int start = m_position;
    for (int i = count - 1; i >= 0; --i) Byte(bytes[i]);
    Header(kTagOctets, m_position - start);
  }
  void Null() { Header(kTagNull, 0); }
  // Dotted decimal text without a leading dot; any character but a dot counts as a digit worth
  // its code minus 48, as the codec has always read it.
  void Oid(char const* text) {
    // At most one number per two characters of a 512-character text, and room to spare.
    std::uint32_t numbers[kMaxSubIdentifiers];
    std::size_t count = 0;
    if (text && *text) {
      numbers[count++] = 0;
      for (char const* c = text; *c; ++c) {
        if (*c == '.') {
          if (count == kMaxSubIdentifiers) {
            m_overflow = true;
            return;
          }
          numbers[count++] = 0;
        } else {
          numbers[count - 1] = numbers[count - 1] * 10 + static_cast<std::uint32_t>(*c - 48);
        }
      }
    }
    // The first two numbers make one sub-identifier.
    if (count >= 2) {
      numbers[1] = numbers[0] * 40 + numbers[1];
    } else if (count == 1) {
      numbers[1] = numbers[0] * 40;
      count = 2;
    }
    int start = m_position;
    for (std::size_t i = count; i-- > 1;) {
      std::uint32_t id = numbers[i];
      Byte(static_cast<unsigned char>(id & 0x7F));
      for (id >>= 7; id; id >>= 7) Byte(static_cast<unsigned char>(0x80 | (id & 0x7F)));
    }
    Header(kTagOid, m_position - start);
  }
  // Reverses the whole message once; its length, or -1 past the limit.
  int Finish() {
    if (m_overflow) return -1;
    for (int i = 0, j = m_position - 1; i < j; ++i, --j) std::swap(m_buffer[i], m_buffer[j]);
    return m_position;
  }

 private:
  unsigned char* m_buffer;
  int m_position = 0;
  bool m_overflow = false;
};

// One binding's value, by type; false for a type the codec does not write.
bool WriteValue(ReverseWriter& out, unsigned char type, void const* value, std::int32_t length) {
  switch (type) {
    case kTagInteger:
      out.Integer(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(value)));
      return true;
    case kTagOctets: {
      auto const* bytes = static_cast<unsigned char const*>(value);
      int count = length == -1 ? (bytes ? static_cast<int>(std::strlen(static_cast<char const*>(value))) : 0) : length;
      if (count < 0 || (count > 0 && !bytes)) return false;
      out.Octets(bytes, count);
      return true;
    }
    case kTagNull:
      out.Null();
      return true;
    case kTagOid:
      out.Oid(static_cast<char const*>(value));
      return true;
    default:
      return false;
  }
}

// The whole message: bindings (types null: every value NULL), then the PDU and the envelope.
int Build(unsigned char* buffer, char const* community, unsigned char pdu, char const* const* oids,
          unsigned char const* types, void const* const* values, std::int32_t const* lengths, std::int32_t requestId) {
  if (!buffer || !oids) return -1;
  int count = 0;
  while (oids[count]) ++count;
  ReverseWriter out(buffer);
  int listStart = out.Position();
  for (int i = count - 1; i >= 0; --i) {
    int bindingStart = out.Position();
    if (!types)
      out.Null();
    else if (!WriteValue(out, types[i], values ? values[i] : nullptr, lengths ? lengths[i] : 0))
      return -1;
    out.Oid(oids[i]);
    out.Header(kTagSequence, out.Position() - bindingStart);
  }
  out.Header(kTagSequence, out.Position() - listStart);
  out.Integer(0);  // error-index
  out.Integer(0);  // error-status
  out.Integer(requestId);
  out.Header(pdu, out.Position() - listStart);
  char const* text = community ? community : "";
  out.Octets(reinterpret_cast<unsigned char const*>(text), static_cast<int>(std::strlen(text)));
  out.Integer(0);  // version 1
  out.Header(kTagSequence, out.Position() - listStart);
  return out.Finish();
}

// Walks an answer in place; every step fails once it would pass the end.
class Reader {
 public:
  Reader(unsigned char const* data, int length) : m_data(data), m_end(length < 0 ? 0 : length) {}
  bool AtEnd() const { return m_position >= m_end; }
  int Position() const { return m_position; }
  void Limit(int end) { m_end = end < m_end ? end : m_end; }

  bool Header(int& tag, int& length) {
    if (m_position >= m_end) return false;
    tag = m_data[m_position++];
    if ((tag & 0x1F) == 0x1F) {
      tag = 0;
      for (;;) {
        if (m_position >= m_end || tag > (1 << 20)) return false;
        unsigned char b = m_data[m_position++];
        tag = (tag << 7) | (b & 0x7F);
        if (!(b & 0x80)) break;
      }
    }
    if (m_position >= m_end) return false;
    unsigned char first = m_data[m_position++];
    if (first < 0x80) {
      length = first;
    } else {
      int count = first & 0x7F;
      if (count == 0 || count > 4) return false;  // the indefinite form is refused
      std::uint32_t value = 0;
      for (int i = 0; i < count; ++i) {
        if (m_position >= m_end) return false;
        value = (value << 8) | m_data[m_position++];
      }
      if (value > 0x7FFFFFFF) return false;
      length = static_cast<int>(value);
    }
    return length <= m_end - m_position;
  }
  bool Expect(int wantedTag, int& length) {
    int tag = 0;
    return Header(tag, length) && tag == wantedTag;
  }
  bool Skip(int length) {
    if (length > m_end - m_position) return false;
    m_position += length;
    return true;
  }
  unsigned char const* Here() const { return m_data + m_position; }

 private:
  unsigned char const* m_data;
  int m_position = 0;
  int m_end;
};

std::int32_t ReadInteger(unsigned char const* bytes, int count) {
  std::uint32_t value = count > 0 && (bytes[0] & 0x80) ? 0xFFFFFFFFu : 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return static_cast<std::int32_t>(value);
}

// Whether an integer's content fits 32 bits: 1 to 4 bytes, or for the unsigned application
// types (Counter32, Gauge32, TimeTicks) 5 with a leading zero. Longer ones would be read cut to
// their low bytes, an empty one as 0.
bool IntegerFits(int tag, unsigned char const* bytes, int count) {
  if (count >= 1 && count <= 4) return true;
  return count == 5 && tag != kTagInteger && bytes[0] == 0;
}

// Reads an INTEGER header and its content into `value`; false when it is not one that fits.
bool ExpectInteger(Reader& in, std::int32_t& value) {
  int size = 0;
  if (!in.Expect(kTagInteger, size) || !IntegerFits(kTagInteger, in.Here(), size)) return false;
  value = ReadInteger(in.Here(), size);
  return in.Skip(size);
}

// Decodes an OID's content into dotted text of at most `size` - 1 characters; false when longer,
// or when the content is not a well-formed OID: a sub-identifier above 32 bits (it would wrap),
// one cut off at the end, or a first sub-identifier of more than one byte (read as one byte it
// would name another object). A null `out` only measures.
bool DecodeOid(unsigned char const* bytes, int count, char* out, int size) {
  if (size < 1) return false;
  int used = 0;
  auto append = [&](std::uint32_t value, bool dot) {
    char digits[10];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
    if (used + n + (dot ? 1 : 0) >= size) return false;
    if (!out) {
      used += n + (dot ? 1 : 0);
      return true;
    }
    if (dot) out[used++] = '.';
    while (n) out[used++] = digits[--n];
    return true;
  };
  if (out) out[0] = 0;
  if (count <= 0) return true;
  if ((bytes[0] & 0x80) || !append(bytes[0] / 40u, false) || !append(bytes[0] % 40u, true)) return false;
  std::uint32_t id = 0;
  for (int i = 1; i < count; ++i) {
    if (id > (0xFFFFFFFFu >> 7)) return false;
    id = (id << 7) | (bytes[i] & 0x7F);
    if (!(bytes[i] & 0x80)) {
      if (!append(id, true)) return false;
      id = 0;
    }
  }
  if (bytes[count - 1] & 0x80) return false;
  if (out) out[used] = 0;
  return true;
}

// Whether a binding's value can be read whole: integers that fit 32 bits, OIDs that decode into
// a text shorter than `textSize` (the reader's out-buffer holds as many bytes as the message).
bool ValueReadable(int tag, unsigned char const* bytes, int count, int textSize) {
  switch (tag) {
    case kTagInteger:
    case 0x41:
    case 0x42:
    case 0x43: return IntegerFits(tag, bytes, count);
    case kTagOid: return DecodeOid(bytes, count, nullptr, textSize);
    default: return true;
  }
}

// Steps 1 to 10 of reading an answer: positions the reader on binding `index`'s value header.
// Answers 1 with the value's tag and length, 0 when the list ends first, -1 when refused.
int Walk(Reader& in, int index, std::int32_t* requestId, char* oidText, int& tag, int& length) {
  int size = 0;
  std::int32_t number = 0;
  if (!in.Expect(kTagSequence, size)) return -1;
  in.Limit(in.Position() + size);
  if (!ExpectInteger(in, number) || number != 0) return -1;  // the version
  if (!in.Header(tag, size) || !in.Skip(size)) return -1;  // the community
  if (!in.Expect(kTagResponse, size)) return -1;
  in.Limit(in.Position() + size);
  if (!ExpectInteger(in, number)) return -1;
  if (requestId) *requestId = number;
  for (int i = 0; i < 2; ++i)  // error-status, error-index
    if (!ExpectInteger(in, number) || number != 0) return -1;
  if (!in.Expect(kTagSequence, size)) return -1;
  in.Limit(in.Position() + size);
  for (int i = 0; i < index && !in.AtEnd(); ++i) {
    if (!in.Expect(kTagSequence, size) || !in.Expect(kTagOid, size) || !in.Skip(size)) return -1;
    if (!in.Header(tag, size) || !in.Skip(size)) return -1;
  }
  if (in.AtEnd()) return 0;
  if (!in.Expect(kTagSequence, size) || !in.Expect(kTagOid, size)) return -1;
  if (!DecodeOid(in.Here(), size, oidText, kOidTextSize)) return -1;  // measured when not asked for
  if (!in.Skip(size) || !in.Header(tag, length)) return -1;
  return 1;
}

void CopyCommunity(char* to, char const* from) {
  std::memset(to, 0, CSNMPWrapper::kCommunitySize);
  if (from) std::memcpy(to, from, ::strnlen(from, CSNMPWrapper::kCommunitySize - 1));
}

}  // namespace

CSNMPWrapper::CSNMPWrapper() : m_communitiesGiven(0) {
  std::memset(m_publicCommunity, 0, sizeof m_publicCommunity);
  std::memset(m_privateCommunity, 0, sizeof m_privateCommunity);
}

CSNMPWrapper::CSNMPWrapper(char const* publicCommunity, char const* privateCommunity) : m_communitiesGiven(1) {
  CopyCommunity(m_publicCommunity, publicCommunity);
  CopyCommunity(m_privateCommunity, privateCommunity);
}

CSNMPWrapper::CSNMPWrapper(CSNMPWrapper const& other) : m_communitiesGiven(0) {
  CopyCommunity(m_publicCommunity, other.m_publicCommunity);
  CopyCommunity(m_privateCommunity, other.m_privateCommunity);
}

CSNMPWrapper& CSNMPWrapper::operator=(CSNMPWrapper const& other) {
  if (this != &other) {
    CopyCommunity(m_publicCommunity, other.m_publicCommunity);
    CopyCommunity(m_privateCommunity, other.m_privateCommunity);
  }
  return *this;
}

// Community names are secrets: the copies are wiped before the memory goes back.
CSNMPWrapper::~CSNMPWrapper() {
  volatile char* p = m_publicCommunity;
  volatile char* q = m_privateCommunity;
  for (int i = 0; i < kCommunitySize; ++i) {
    p[i] = 0;
    q[i] = 0;
  }
}

void CSNMPWrapper::setPublicCommunityName(char const* name) { CopyCommunity(m_publicCommunity, name); }
void CSNMPWrapper::setPrivateCommunityName(char const* name) { CopyCommunity(m_privateCommunity, name); }
void CSNMPWrapper::setCommunityNames(char const* publicCommunity, char const* privateCommunity) {
  setPublicCommunityName(publicCommunity);
  setPrivateCommunityName(privateCommunity);
}

int CSNMPWrapper::BuildGetRequest(unsigned char* buffer, char const* community, char const* oid, std::int32_t requestId) {
  char const* oids[] = {oid, nullptr};
  return oid ? Build(buffer, community, kTagGet, oids, nullptr, nullptr, nullptr, requestId) : -1;
}

int CSNMPWrapper::BuildGetRequestMulti(unsigned char* buffer, char const* community, char const* const* oids,
                                       std::int32_t requestId) {
  return Build(buffer, community, kTagGet, oids, nullptr, nullptr, nullptr, requestId);
}

int CSNMPWrapper::BuildGetNextRequest(unsigned char* buffer, char const* community, char const* oid,
                                      std::int32_t requestId) {
  char const* oids[] = {oid, nullptr};
  return oid ? Build(buffer, community, kTagGetNext, oids, nullptr, nullptr, nullptr, requestId) : -1;
}

int CSNMPWrapper::BuildGetNextRequestMulti(unsigned char* buffer, char const* community, char const* const* oids,
                                           std::int32_t requestId) {
  return Build(buffer, community, kTagGetNext, oids, nullptr, nullptr, nullptr, requestId);
}

int CSNMPWrapper::BuildSetRequest(unsigned char* buffer, char const* community, char const* oid, unsigned char type,
                                  void const* value, std::int32_t length, std::int32_t requestId) {
  char const* oids[] = {oid, nullptr};
  unsigned char types[] = {type, 0};
  void const* values[] = {value, nullptr};
  std::int32_t lengths[] = {length, 0};
  return oid ? Build(buffer, community, kTagSet, oids, types, values, lengths, requestId) : -1;
}

int CSNMPWrapper::BuildSetRequestMulti(unsigned char* buffer, char const* community, char const* const* oids,
                                       unsigned char const* types, void const* const* values,
                                       std::int32_t const* lengths, std::int32_t requestId) {
  if (!types) return -1;
  return Build(buffer, community, kTagSet, oids, types, values, lengths, requestId);
}

int CSNMPWrapper::BuildSetRequestMulti(unsigned char* buffer, char const* community,
                                       CSNMPAttributesArray const& bindings, std::int32_t requestId) {
  return Build(buffer, community, kTagSet, bindings.m_pOIDs, bindings.m_pTypes, bindings.m_pValues,
               bindings.m_pLengths, requestId);
}

int CSNMPWrapper::ResponseType(unsigned char const* message, int length, int index, std::int32_t* requestId,
                               char* oidText) {
  if (!message || length <= 0 || index < 0) return -1;
  Reader in(message, length);
  int tag = 0, size = 0;
  int walked = Walk(in, index, requestId, oidText, tag, size);
  if (walked <= 0) return walked;
  // A value the data reader would refuse or misread makes the binding unreadable here too, so
  // that no caller takes its type without its value.
  return ValueReadable(tag, in.Here(), size, length) ? tag : -1;
}

int CSNMPWrapper::ResponseData(unsigned char const* message, int length, int index, void* out) {
  if (!message || length <= 0 || index < 0 || !out) return -1;
  Reader in(message, length);
  int tag = 0, size = 0;
  if (Walk(in, index, nullptr, nullptr, tag, size) != 1) return -1;
  switch (tag) {
    case kTagInteger:
    case 0x41:
    case 0x42:
    case 0x43: {
      if (!IntegerFits(tag, in.Here(), size)) return -1;
      std::int32_t value = ReadInteger(in.Here(), size);
      std::memcpy(out, &value, sizeof value);
      return value;
    }
    case kTagOctets:
      std::memcpy(out, in.Here(), static_cast<std::size_t>(size));
      static_cast<unsigned char*>(out)[size] = 0;
      return size;
    case kTagOid: {
      // The out-buffer holds as many bytes as the message: a longer text is refused.
      if (!DecodeOid(in.Here(), size, static_cast<char*>(out), length)) return -1;
      return static_cast<int>(std::strlen(static_cast<char*>(out)));
    }
    default:
      return -1;
  }
}

int CSNMPWrapper::ParseBase256(unsigned char const* bytes, int count, std::int32_t* out) {
  if (count <= 0 || !bytes) return 0;
  if (out) *out = ReadInteger(bytes, count);
  return count;
}
