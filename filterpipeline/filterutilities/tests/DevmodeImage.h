// DEVMODE images for the ticket tests: a public part, a base driver's part that points at the
// plug-in's part (at byte 114 or byte 8 of the driver-extra area), and the plug-in's part with its
// properties under a valid CRC; and attribute states built from a few settings.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "ByteBuffer.h"
#include "Crc32.h"
#include "PersistentAttributes.h"
#include "tlmwin/spooler.h"

namespace ticketdoc_test {

using Bytes = std::vector<unsigned char>;

constexpr DWORD kPartSize = 5956;

inline void Put32(unsigned char* at, DWORD v) { std::memcpy(at, &v, 4); }
inline void Put16(unsigned char* at, WORD v) { std::memcpy(at, &v, 2); }
inline DWORD Get32(unsigned char const* at) {
  DWORD v;
  std::memcpy(&v, at, 4);
  return v;
}
inline WORD Get16(unsigned char const* at) {
  WORD v;
  std::memcpy(&v, at, 2);
  return v;
}

/// A whole DEVMODE whose private part lies `offset` bytes into the driver-extra area, found
/// through the word at `offsetField` (114 or 8).
struct DevmodeImage {
  Bytes bytes;
  WORD offset;

  explicit DevmodeImage(std::vector<std::pair<WORD, Bytes>> const& properties = {}, WORD offsetField = 114,
                        WORD baseSize = 120)
      : bytes(sizeof(DEVMODEW) + baseSize + kPartSize, 0), offset(baseSize) {
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = static_cast<WORD>(baseSize + kPartSize);
    dm->dmCopies = 3;
    Put16(bytes.data() + sizeof(DEVMODEW) + offsetField, baseSize);
    unsigned char* p = Part();
    Put32(p, kPartSize);
    Put32(p + 4, 0x544C4E31);
    Put32(p + 8, 1);
    Put32(p + 12, 5900);
    Put16(p + 60, static_cast<WORD>(properties.size()));
    std::size_t at = 62;
    for (auto const& [id, value] : properties) {
      Put16(p + at, id);
      Put16(p + at + 2, static_cast<WORD>(value.size()));
      if (!value.empty()) std::memcpy(p + at + 4, value.data(), value.size());
      at += 4 + value.size();
    }
    Seal();
  }
  DEVMODEW* Get() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  unsigned char* Part() { return bytes.data() + sizeof(DEVMODEW) + offset; }
  /// Stores the CRC of the part's current contents.
  void Seal() { Put32(Part() + 56, Crc32::GetCrc(Part() + 60, kPartSize - 60)); }
  ByteBuffer Buffer() const { return ByteBuffer(bytes.begin(), bytes.end()); }
};

/// The properties of a part in stored order (id, bytes), as far as they lie within it.
inline std::vector<std::pair<WORD, Bytes>> StoredProperties(unsigned char const* part) {
  std::vector<std::pair<WORD, Bytes>> properties;
  std::size_t at = 62;
  for (WORD i = 0, n = Get16(part + 60); i < n && at + 4 <= kPartSize; ++i) {
    const WORD length = Get16(part + at + 2);
    if (at + 4 + length > kPartSize) break;
    properties.emplace_back(Get16(part + at), Bytes(part + at + 4, part + at + 4 + length));
    at += 4 + length;
  }
  return properties;
}

/// Text that compression cannot shrink much: `n` characters from a fixed pseudo-random sequence.
inline std::u16string Noise(std::size_t n, unsigned seed) {
  std::u16string text;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += static_cast<char16_t>(u'!' + (seed >> 16) % 90);
  }
  return text;
}

/// An attribute state whose document-properties list holds feature 25 = `copies` and, when
/// `text` is not empty, feature 40 = `text`; the capabilities list holds feature 7 = 1.
inline ByteBuffer AttributeState(LONG copies, std::u16string const& text = {}) {
  AttributeBytesIndexedList document, capabilities;
  document.SetAttributeBytes(AttributeBytesFeatureId(25), AttributeBytesIntegerValue(copies));
  if (!text.empty())
    document.SetAttributeBytes(AttributeBytesFeatureId(40), AttributeBytesStringValue(CXString(text.c_str())));
  capabilities.SetAttributeBytes(AttributeBytesFeatureId(7), AttributeBytesIntegerValue(1));
  AttributeBytesRawList documentRaw, capabilitiesRaw;
  documentRaw.ImportFromIndexedList(document);
  capabilitiesRaw.ImportFromIndexedList(capabilities);
  AttributeBytesNameSpaces nameSpaces;
  nameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), documentRaw);
  nameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), capabilitiesRaw);
  return PersistentAttributes(nameSpaces).GetPersistentAttributesState();
}

inline Bytes ToBytes(ByteBuffer const& b) { return Bytes(b.begin(), b.end()); }

}  // namespace ticketdoc_test
