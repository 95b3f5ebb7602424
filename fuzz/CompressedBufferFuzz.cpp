// Fuzz target of compressed buffer states: any input is read as a serialised state; reading may
// only fail with the library's exceptions, and never writes the caller's buffer on failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CabCompressedBuffer.h"
#include "TalmoException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteBuffer state(data, static_cast<DWORD>(size));
  ByteBuffer copy = state;
  if (!CabCompressedBuffer::TryToUncompressStateData(copy) && copy != state) std::abort();
  try {
    auto buffer = CabCompressedBuffer::CreateWithBufferState(state);
    ByteBuffer out;
    buffer->GetOriginalData(out);
    if (out.size() != static_cast<std::size_t>(buffer->GetOriginalDataSize() > 0 ? buffer->GetOriginalDataSize() : 0)) {
      std::abort();
    }
  } catch (TalmoException const&) {
  }
  return 0;
}
