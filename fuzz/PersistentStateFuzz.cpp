// Fuzz target of the persistent state data: the input is imported (decoded at once, and deferred
// then decoded on use); only the library's exceptions may end it.
#include <cstddef>
#include <cstdint>

#include "ByteBuffer.h"
#include "DriverVersion.h"
#include "PersistentAttributes.h"
#include "TalmoException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteBuffer input(data, static_cast<DWORD>(size));
  try {
    PersistentAttributes state;
    DriverVersion version;
    if (state.ImportPersistentAttributesState(input, version, false, false)) state.GetAttributeBytesNameSpaces();
  } catch (TalmoException const&) {
  }
  try {
    PersistentAttributes deferred(input, true, nullptr);
    AttributeBytesRawList list;
    deferred.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), list);
  } catch (TalmoException const&) {
  }
  return 0;
}
