// Fuzz target of the indexed-list state: the input is imported as an "ABIL" state; what imports
// is written out again and must import to the same bytes. Only the library's exceptions may end it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "AttributeBytesIndexedList.h"
#include "ByteBuffer.h"
#include "TalmoException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteBuffer input(data, static_cast<DWORD>(size));
  try {
    AttributeBytesIndexedList list(input);
    ByteBuffer written;
    list.GetAttributeBytesIndexedListState(written);
    ByteBuffer again;
    AttributeBytesIndexedList(written).GetAttributeBytesIndexedListState(again);
    if (again != written) std::abort();
    for (auto it = list.GetIndexedListIterator(); list.IsValidIndexedListIterator(it);)
      list.GetNextAttributeBytesFromIndexedListIterator(it).GetDumpDisplayString(false);
    list.GetListOfValues();
    list.GetListOfFeatures();
  } catch (TalmoException const&) {
  }
  return 0;
}
