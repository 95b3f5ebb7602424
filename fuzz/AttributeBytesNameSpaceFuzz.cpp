// Fuzz target of the name-space state: the input is imported as an "ABNS" state, every name
// space is read back, and a written state must import to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "AttributeBytesNameSpaces.h"
#include "ByteBuffer.h"
#include "TalmoException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteBuffer input(data, static_cast<DWORD>(size));
  try {
    AttributeBytesNameSpaces set(input, nullptr);
    for (unsigned int i = 0; i < set.GetNumberOfNameSpaces(); ++i) {
      AttributeBytesRawList list;
      try {
        set.GetNameSpaceByIndex(i, list);
        AttributeBytesIndexedList indexed;
        indexed.ImportFromRawList(list);
      } catch (TalmoException const&) {
      }
    }
    ByteBuffer written;
    set.GetAttributeBytesNameSpacesState(written);
    ByteBuffer again;
    AttributeBytesNameSpaces(written, nullptr).GetAttributeBytesNameSpacesState(again);
    if (again != written) std::abort();
  } catch (TalmoException const&) {
  }
  return 0;
}
