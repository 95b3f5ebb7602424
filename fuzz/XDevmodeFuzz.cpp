// Fuzz target of the private DEVMODE part: the input becomes the driver-extra area of a DEVMODE
// (its first byte chooses whether the header and CRC are made right, so that the property walk is
// reached); the part is attached, parsed, its indexed lists decoded, every property read, a value
// written back and read again. Only the library's exceptions may end it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Crc32.h"
#include "PersistentAttributes.h"
#include "TalmoException.h"
#include "XDevmode.h"

namespace {

constexpr std::size_t kPart = XDevmode::kOemDevmodeSize;
constexpr WORD kBasePart = 120;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  bool seal = data[0] & 1;
  ++data;
  --size;
  // Public part, the base driver's part pointing at ours, then ours from the input.
  std::vector<unsigned char> buffer(sizeof(DEVMODEW) + kBasePart + kPart, 0);
  auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
  devmode->dmSize = sizeof(DEVMODEW);
  devmode->dmDriverExtra = static_cast<WORD>(kBasePart + kPart);
  std::memcpy(buffer.data() + sizeof(DEVMODEW) + 114, &kBasePart, 2);
  unsigned char* part = buffer.data() + sizeof(DEVMODEW) + kBasePart;
  std::memcpy(part, data, std::min(size, kPart));
  if (seal) {
    DWORD header[4] = {XDevmode::kOemDevmodeSize, XDevmode::kSignature, XDevmode::kVersion,
                       XDevmode::kPropertyAreaSize};
    std::memcpy(part, header, sizeof header);
    DWORD crc = Crc32::GetCrc(part + 60, static_cast<std::uint32_t>(kPart - 60));
    std::memcpy(part + 56, &crc, 4);
  }
  try {
    XDevmode x;
    if (!x.AttachDevmode(devmode)) return 0;
    DWORD used = x.GetUsedOemDevmodeSize();
    if (used < 62 || used > kPart) std::abort();
    x.LoadPropertyBag();
    for (WORD id : {1, 2, 4, 6, 12, 13, 19, 22}) {
      CXString text;
      LONG value = 0;
      x.GetStringPropertyValue(id, text);
      x.GetLongPropertyValue(id, value);
    }
    x.GetAttributeBytesIndexedListRef(PersistentAttributes::GetDataModelDocPropNameSpaceId());
    x.GetAttributeBytesIndexedListRef(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId());
    x.SetPropertyBagValue(XDevmode::kPropertyIcmMethod, ByteBuffer::createFromLongValue(2));
    if (x.WritePropertyBag()) {
      XDevmode back(devmode);
      LONG value = 0;
      if (!back.GetLongPropertyValue(XDevmode::kPropertyIcmMethod, value) || value != 2) std::abort();
    }
    OEMDMPARAM param{};
    std::vector<unsigned char> out(kPart, 0);
    param.pOEMDMIn = part;
    param.pOEMDMOut = out.data();
    param.cbBufSize = static_cast<DWORD>(kPart);
    XDevmode::ConvertOrMergeOemDevmode(OEMDM_MERGE, &param);
  } catch (TalmoException const&) {
  }
  return 0;
}
