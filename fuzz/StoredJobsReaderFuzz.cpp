// Fuzz target: the stored-jobs document of a device (storedJobs.xml) as print-with reads it; the
// jobs read are listed (names and keys walked), and a refused document leaves both lists alone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteBuffer.h"
#include "PrintWith.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  ByteBuffer answer(data, static_cast<DWORD>(size));
  std::vector<PrintWith::StoredJob> personal{{CXString(u"kept"), CXString(u"1")}};
  std::vector<PrintWith::StoredJob> shared;
  bool read = false;
  try {
    read = PrintWith::ReadStoredJobs(answer, personal, shared);
  } catch (...) {
    return 0;
  }
  if (!read && (personal.size() != 1 || !shared.empty())) __builtin_trap();
  std::size_t units = 0;
  for (auto const* list : {&personal, &shared})
    for (PrintWith::StoredJob const& job : *list) units += job.name.GetLength() + job.id.GetLength();
  if (units > size + 5) __builtin_trap();  // nothing read that the document (or "kept", "1") does not hold
  return 0;
}
