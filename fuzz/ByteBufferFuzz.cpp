// Fuzz target of the ByteBuffer walkers: the input's first byte picks a sequence of readers that
// then walk the rest; a reader may only raise the library's exceptions, never crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteBuffer.h"
#include "TalmoException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The walk runs over a copy exactly as long as the input, so reads past it are caught.
  std::vector<unsigned char> bytes(data + 1, data + size);
  unsigned char* p = bytes.empty() ? nullptr : bytes.data();
  unsigned int n = static_cast<unsigned int>(bytes.size());
  unsigned int plan = data[0];
  try {
    for (int step = 0; step < 64 && n > 0; ++step, plan = plan * 7 + 3) {
      switch (plan % 9) {
        case 0: ByteBuffer::WalkBufferToGetLong(p, n); break;
        case 1: ByteBuffer::WalkBufferToGetShort(p, n); break;
        case 2: ByteBuffer::WalkBufferToGetWord(p, n); break;
        case 3: ByteBuffer::WalkBufferToGetByte(p, n); break;
        case 4: ByteBuffer::WalkBufferToGetBool(p, n); break;
        case 5: ByteBuffer::WalkBufferToGetTime64(p, n); break;
        case 6: ByteBuffer::WalkBufferToGetCountedString(p, n); break;
        case 7: {
          ByteBuffer target;
          ByteBuffer::WalkBufferToGetCountedBytes(p, n, target);
          break;
        }
        default: {
          ByteBuffer whole(p, n);
          whole.getAsStringValue();
          whole.getAsStringValueFromCountedStringFormat();
          break;
        }
      }
    }
  } catch (TalmoException const&) {
    // Too few bytes for a reader: the expected answer to short or corrupt input.
  }
  // The hexadecimal reader over the same bytes taken as UTF-16 text.
  const ByteBuffer raw(data, static_cast<DWORD>(size));
  ByteBuffer decoded;
  ByteBuffer::ConvertHexBinaryStringToByteBuffer(raw.getAsStringValue(), decoded, false);
  return 0;
}
