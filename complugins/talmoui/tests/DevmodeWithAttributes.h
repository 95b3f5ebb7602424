// A job DEVMODE for tests: the public part, a base-driver part of 120 bytes, then the driver's
// private part, whose attribute state holds the given settings as the document's properties.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "PersistentAttributes.h"
#include "XDevmode.h"

namespace tlm::testing {

/// The DEVMODE of `device` (its public part `start` when given) whose private part holds `list`.
inline std::vector<BYTE> DevmodeWithAttributes(std::u16string_view device, AttributeBytesRawList const& list,
                                               DEVMODEW const* start = nullptr) {
  constexpr WORD kBasePart = 120;
  constexpr std::size_t kPartOffset = sizeof(DEVMODEW) + kBasePart;
  std::vector<BYTE> bytes(kPartOffset + XDevmode::kOemDevmodeSize, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  if (start) *dm = *start;
  std::size_t const name = std::min<std::size_t>(device.size(), CCHDEVICENAME - 1);
  std::memset(dm->dmDeviceName, 0, sizeof dm->dmDeviceName);
  std::memcpy(dm->dmDeviceName, device.data(), name * sizeof(char16_t));
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = kBasePart + XDevmode::kOemDevmodeSize;
  // The base driver's part says where the private part starts.
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &kBasePart, 2);
  XDevmode::ClearOemDevmode(bytes.data() + kPartOffset);
  AttributeBytesNameSpaces spaces;
  spaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), list);
  XDevmode part;
  part.AttachDevmode(dm);
  part.SetPropertyBagValue(XDevmode::kPropertyAttributeState, PersistentAttributes(spaces).GetPersistentAttributesState());
  part.WritePropertyBag();
  return bytes;
}

}  // namespace tlm::testing
