// SavedStateSecrets: sealing the secret features' values of saved model state.
#include "SavedStateSecrets.h"

#include <algorithm>
#include <array>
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

// tlmd-job-accounting-user-id-passcode, tlmd-job-billing-id-passcode, job-password, save-password,
// job-accounting-user-passcode, job-billing-passcode, the SNMP read and write community names.
constexpr std::array<LONG, 8> kSecretFeatures = {604, 605, 638, 640, 847, 853, 259, 260};

// A sealed blob starts with this marker; no plain passcode or password blob does in practice,
// and a blob that has it but does not unseal is dropped, never imported.
constexpr unsigned char kBlobMarker[] = {0x01, 'T', 'L', 'M', 'S', 'E', 'A', 'L'};
// A sealed string is this prefix and the sealed bytes in hexadecimal.
constexpr char16_t kStringPrefix[] = u"\x0001TLMSEAL:";
constexpr int kStringPrefixLength = static_cast<int>(std::size(kStringPrefix)) - 1;

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\SavedStateSecrets.cpp";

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

AttributeBytesRawList Walk(AttributeBytesRawList const& list, Direction direction, unsigned depth) {
  // Saved state nested deeper than any tree of ours is not ours; walking it could exhaust the stack.
  if (depth > AttributeBytesListValue::kMaxNesting) {
    TalmoThrowSite::Throw(u"ExceptionMissingOrBadAttributeBytesFormat", &GetExceptionMissingOrBadAttributeBytesFormat,
                          kSourceFile, __LINE__, u"SavedStateSecrets::Walk", [] { return CXString(); });
  }
  AttributeBytesRawList out;
  auto iterator = list.GetRawListIterator();
  while (list.IsValidRawListIterator(iterator)) {
    AttributeBytesSharedPtr record = list.GetNextAttributeBytesFromRawListIterator(iterator);
    AttributeBytesValue const& value = record->GetAttributeBytesValue();
    if (value.IsList()) {
      AttributeBytesListValue const& nested = value.GetListValue();
      AttributeBytesRawList items;
      nested.GetValue(items);
      AttributeBytesListValue replaced(nested.GetKindOfList(), Walk(items, direction, depth + 1), nested.IsSpecified());
      out.AddAttributeBytes(AttributeBytes(record->GetAttributeBytesId(), replaced));
      continue;
    }
    if (!SavedStateSecrets::IsSecretFeature(FeatureOf(record->GetAttributeBytesId()))) {
      out.AddAttributeBytes(*record.Get());
      continue;
    }
    std::unique_ptr<AttributeBytesValue> transformed = Transform(value, direction);
    if (transformed) out.AddAttributeBytes(AttributeBytes(record->GetAttributeBytesId().Clone(), std::move(transformed)));
  }
  return out;
}

}  // namespace

bool SavedStateSecrets::IsSecretFeature(LONG featureEnum) {
  return std::find(kSecretFeatures.begin(), kSecretFeatures.end(), featureEnum) != kSecretFeatures.end();
}

std::span<LONG const> SavedStateSecrets::SecretFeatures() { return kSecretFeatures; }

AttributeBytesRawList SavedStateSecrets::Seal(AttributeBytesRawList const& list) { return Walk(list, Direction::Seal, 0); }

AttributeBytesRawList SavedStateSecrets::Unseal(AttributeBytesRawList const& list) {
  return Walk(list, Direction::Unseal, 0);
}
