// SavedStateSecrets: sealing the secret features' values of saved model state.
#include "SavedStateSecrets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "CXString.h"
#include "DataEncrypter.h"
#include "ExceptionClasses.h"
#include "TalmoException.h"
#include "TalmoThrow.h"

namespace {

// tlmd-job-accounting-user-id-passcode, tlmd-job-billing-id-passcode, save-password,
// job-accounting-user-passcode, job-billing-passcode, the SNMP read and write community names,
// job-password (the secure-print PIN), ldap-server-password, tlmd-color-access (the colour-access
// PIN) and the login name's password that the print-with download sends (2156).
constexpr std::array<LONG, 11> kSecretFeatures = {604, 605, 640, 847, 853, 259, 260, 638, 905, 55, 2156};

// A sealed blob starts with this marker; no plain passcode or password blob does in practice,
// and a blob that has it but does not unseal is dropped, never imported.
constexpr unsigned char kBlobMarker[] = {0x01, 'T', 'L', 'M', 'S', 'E', 'A', 'L'};
// A sealed string is this prefix and the sealed bytes in hexadecimal.
constexpr char16_t kStringPrefix[] = u"\x0001TLMSEAL:";
constexpr int kStringPrefixLength = static_cast<int>(std::size(kStringPrefix)) - 1;

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\SavedStateSecrets.cpp";
// Every raw-list state, the nested ones too, starts with "ABRL".
constexpr unsigned char kRawListSignature[] = {0x41, 0x42, 0x52, 0x4C};

enum class Direction { Seal, Unseal };

// The feature an identifier names, or 0 for identifiers that name none.
LONG FeatureOf(AttributeBytesId const& id) {
  if (auto const* feature = dynamic_cast<AttributeBytesFeatureId const*>(&id)) return feature->GetFeatureId();
  if (auto const* capability = dynamic_cast<AttributeBytesCapabilityId const*>(&id)) return capability->GetFeatureId();
  return 0;
}

CXString ToHex(ByteBuffer const& bytes) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  text.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return CXString(text.c_str());
}

// False for text that is not an even run of hex digits.
bool FromHex(CXString const& text, int start, ByteBuffer& out) {
  auto digit = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
  };
  int const length = text.GetLength() - start;
  if (length < 0 || length % 2 != 0) return false;
  out.clear();
  for (int i = start; i < text.GetLength(); i += 2) {
    int const high = digit(text[i]);
    int const low = digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<unsigned char>(high << 4 | low));
  }
  return true;
}

bool HasStringPrefix(CXString const& text) {
  if (text.GetLength() < kStringPrefixLength) return false;
  for (int i = 0; i < kStringPrefixLength; ++i)
    if (text[i] != kStringPrefix[i]) return false;
  return true;
}

bool HasBlobMarker(ByteBuffer const& bytes) {
  return bytes.size() >= sizeof kBlobMarker && std::equal(std::begin(kBlobMarker), std::end(kBlobMarker), bytes.begin());
}

// The sealed or unsealed value; null when an unseal fails (the record is then left out). A value
// of another type is copied unchanged.
std::unique_ptr<AttributeBytesValue> Transform(AttributeBytesValue const& value, Direction direction) {
  if (auto const* text = dynamic_cast<AttributeBytesStringValue const*>(&value)) {
    CXString const plain = text->GetValue();
    if (direction == Direction::Seal) {
      CXString sealed(kStringPrefix);
      sealed += ToHex(DataEncrypter::EncryptString(plain));
      return std::make_unique<AttributeBytesStringValue>(sealed, value.IsSpecified());
    }
    if (!HasStringPrefix(plain)) return value.Clone();
    ByteBuffer sealed;
    if (!FromHex(plain, kStringPrefixLength, sealed)) return nullptr;
    try {
      return std::make_unique<AttributeBytesStringValue>(DataEncrypter::DecryptString(sealed), value.IsSpecified());
    } catch (TalmoException const&) {
      return nullptr;
    }
  }
  if (auto const* blob = dynamic_cast<AttributeBytesDataBlobValue const*>(&value)) {
    ByteBuffer bytes;
    blob->GetValue(bytes);
    if (direction == Direction::Seal) {
      ByteBuffer sealed(kBlobMarker, sizeof kBlobMarker);
      ByteBuffer const body = DataEncrypter::EncryptBytes(bytes);
      sealed.insert(sealed.end(), body.begin(), body.end());
      return std::make_unique<AttributeBytesDataBlobValue>(sealed, value.IsSpecified());
    }
    if (!HasBlobMarker(bytes)) return value.Clone();
    try {
      ByteBuffer const body(bytes.begin() + sizeof kBlobMarker, bytes.end());
      return std::make_unique<AttributeBytesDataBlobValue>(DataEncrypter::DecryptBytes(body), value.IsSpecified());
    } catch (TalmoException const&) {
      return nullptr;
    }
  }
  return value.Clone();
}

[[noreturn]] void ThrowBadFormat(int line) {
  TalmoThrowSite::Throw(u"ExceptionMissingOrBadAttributeBytesFormat", &GetExceptionMissingOrBadAttributeBytesFormat,
                        kSourceFile, line, u"SavedStateSecrets::Walk", [] { return CXString(); });
}

[[noreturn]] void ThrowTooShort(int line) {
  TalmoThrowSite::Throw(u"ExceptionNotEnoughBytesForDesiredDataType", &GetExceptionNotEnoughBytesForDesiredDataType,
                        kSourceFile, line, u"SavedStateSecrets::Walk", [] { return CXString(); });
}

// Reads a record's identifier and answers the feature it names, or 0. The kinds whose only field
// is a four-byte number, nearly every record, are read in place without making the identifier;
// `id` is made for the other kinds only.
LONG ReadIdentifier(unsigned char*& position, unsigned int& remaining, std::unique_ptr<AttributeBytesId>& id) {
  constexpr unsigned kNumberIdentifier = 5;  // kind, then the number
  if (remaining >= kNumberIdentifier) {
    unsigned char const kind = *position;
    if (kind == AttributeBytesId::ABIDE_FEATURE || kind == AttributeBytesId::ABIDE_VALUE ||
        kind == AttributeBytesId::ABIDE_LISTOFVALUESITEM || kind == AttributeBytesId::ABIDE_NAMESPACE) {
      unsigned char* cursor = position + 1;
      unsigned int left = remaining - 1;
      LONG const number = ByteBuffer::WalkBufferToGetLong(cursor, left);
      position = cursor;
      remaining = left;
      return kind == AttributeBytesId::ABIDE_FEATURE ? number : 0;
    }
  }
  id = AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(position, remaining);
  return FeatureOf(*id);
}

// The length of a value of a fixed-size kind (type, specified flag, payload) that is no secret's:
// integers, ranges and options holding a number identifier, nearly every value of saved state;
// 0 for any other, which is then read whole.
unsigned FixedValueLength(unsigned char const* position, unsigned int remaining) {
  constexpr unsigned kHeader = 2;
  if (remaining < kHeader) return 0;
  unsigned length = 0;
  switch (position[0]) {
    case AttributeBytesValue::ABVTE_INTEGER:
      length = kHeader + 4;
      break;
    case AttributeBytesValue::ABVTE_RANGE:
      length = kHeader + 8;
      break;
    case AttributeBytesValue::ABVTE_OPTION:
      if (remaining <= kHeader) return 0;
      switch (position[kHeader]) {
        case AttributeBytesId::ABIDE_FEATURE:
        case AttributeBytesId::ABIDE_VALUE:
        case AttributeBytesId::ABIDE_LISTOFVALUESITEM:
        case AttributeBytesId::ABIDE_NAMESPACE:
          length = kHeader + 5;
          break;
        default:
          return 0;
      }
      break;
    default:
      return 0;
  }
  return length <= remaining ? length : 0;
}

void PutLong(ByteBuffer& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Copies the records of [position, position + remaining) to `out`, sealing or unsealing the
// secret values. It works on the bytes in place: a record without a secret is copied as it
// stands, a nested list is walked where it lies and its length written afterwards, so no level
// holds a copy of the list below it and the memory stays near the size of the state.
void Walk(unsigned char* position, unsigned int remaining, Direction direction, unsigned depth, ByteBuffer& out) {
  // Saved state nested deeper than any tree of ours is not ours; walking it could exhaust the stack.
  if (depth > AttributeBytesListValue::kMaxNesting) ThrowBadFormat(__LINE__);
  while (remaining > 0) {
    unsigned char* const record = position;
    std::unique_ptr<AttributeBytesId> id;
    LONG const feature = ReadIdentifier(position, remaining, id);
    if (remaining == 0) ThrowTooShort(__LINE__);
    if (*position == AttributeBytesValue::ABVTE_LIST) {
      // Type, specified flag, kind of list, then the length of the nested raw-list state.
      constexpr unsigned kListHeader = 3;
      if (remaining < kListHeader + 4) ThrowTooShort(__LINE__);
      unsigned char* cursor = position + kListHeader;
      unsigned int left = remaining - kListHeader;
      auto const length = static_cast<std::uint32_t>(ByteBuffer::WalkBufferToGetLong(cursor, left));
      if (length > left) ThrowTooShort(__LINE__);
      if (length < sizeof kRawListSignature) ThrowTooShort(__LINE__);
      if (!std::equal(std::begin(kRawListSignature), std::end(kRawListSignature), cursor)) ThrowBadFormat(__LINE__);
      out.insert(out.end(), record, position + kListHeader);
      std::size_t const lengthAt = out.size();
      out.insert(out.end(), 4, 0);
      out.insert(out.end(), std::begin(kRawListSignature), std::end(kRawListSignature));
      Walk(cursor + sizeof kRawListSignature, length - sizeof kRawListSignature, direction, depth + 1, out);
      std::size_t const written = out.size() - lengthAt - 4;
      if (written > 0xFFFFFFFFu) ThrowBadFormat(__LINE__);
      PutLong(out, lengthAt, static_cast<std::uint32_t>(written));
      position = cursor + length;
      remaining = left - length;
      continue;
    }
    bool const secret = SavedStateSecrets::IsSecretFeature(feature);
    if (!secret) {
      if (unsigned const length = FixedValueLength(position, remaining)) {
        position += length;
        remaining -= length;
        out.insert(out.end(), record, position);
        continue;
      }
    }
    std::unique_ptr<AttributeBytesValue> value = AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(position, remaining);
    if (!secret) {
      out.insert(out.end(), record, position);
      continue;
    }
    std::unique_ptr<AttributeBytesValue> transformed = Transform(*value, direction);
    if (!transformed) continue;
    // A secret read in place was a feature by number.
    if (!id) id = std::make_unique<AttributeBytesFeatureId>(feature);
    AttributeBytes(std::move(id), std::move(transformed)).AppendAttributeBytesState(out);
  }
}

AttributeBytesRawList Walk(AttributeBytesRawList const& list, Direction direction) {
  ByteBuffer state = list.GetAttributeBytesRawListState();
  ByteBuffer out;
  out.reserve(state.size() + state.size() / 8);
  out.insert(out.end(), std::begin(kRawListSignature), std::end(kRawListSignature));
  Walk(state.data() + sizeof kRawListSignature, static_cast<unsigned int>(state.size() - sizeof kRawListSignature),
       direction, 0, out);
  state = ByteBuffer();
  return AttributeBytesRawList(out);
}

}  // namespace

bool SavedStateSecrets::IsSecretFeature(LONG featureEnum) {
  return std::find(kSecretFeatures.begin(), kSecretFeatures.end(), featureEnum) != kSecretFeatures.end();
}

std::span<LONG const> SavedStateSecrets::SecretFeatures() { return kSecretFeatures; }

std::unique_ptr<AttributeBytesValue> SavedStateSecrets::SealValue(AttributeBytesValue const& value) {
  return Transform(value, Direction::Seal);
}

AttributeBytesRawList SavedStateSecrets::Seal(AttributeBytesRawList const& list) { return Walk(list, Direction::Seal); }

AttributeBytesRawList SavedStateSecrets::Unseal(AttributeBytesRawList const& list) { return Walk(list, Direction::Unseal); }
