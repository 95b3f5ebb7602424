// Fuzz target of the attribute-bytes readers: the input, as a raw-list state and as record bytes
// after the "ABRL" signature, is imported and every record (nested lists too) read, written and
// read again; reading may only raise the library's exceptions, and rewriting must be stable.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "ByteBuffer.h"
#include "TalmoException.h"

namespace {

constexpr int kMaxDepth = 8;

void ReadList(AttributeBytesRawList const& list, int depth);

// Writes the record, reads the bytes back and checks that writing them again gives the same bytes.
void CheckRecord(AttributeBytes const& record, int depth) {
  record.GetDumpDisplayString(false);
  ByteBuffer state;
  try {
    state = record.GetAttributeBytesState();
  } catch (TalmoException const&) {
    return;  // a value that cannot be written (for example a date beyond the 64-bit range)
  }
  const AttributeBytes again(state);
  if (!(again == record) || again.GetAttributeBytesState() != state) __builtin_trap();
  if (depth < kMaxDepth && record.GetAttributeBytesValue().IsList()) {
    AttributeBytesRawList nested;
    record.GetAttributeBytesValue().GetListValue().GetValue(nested);
    ReadList(nested, depth + 1);
  }
}

void ReadList(AttributeBytesRawList const& list, int depth) {
  try {
    list.LengthIsExactlyOne();
  } catch (TalmoException const&) {
  }
  std::unique_ptr<AttributeBytesListIterator> iterator = list.GetIterator();
  try {
    while (list.IsValid(*iterator)) CheckRecord(list.GetNextAttributeBytes(*iterator), depth);
  } catch (TalmoException const&) {
    // Short, unknown or foreign bytes: the expected answer to corrupt input.
  }
}

void ReadState(ByteBuffer const& state) {
  try {
    AttributeBytesRawList list(state);
    ReadList(list, 0);
    AttributeBytesRawList copy;
    copy.ImportFromOtherList(list);
  } catch (TalmoException const&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteBuffer input(data, static_cast<DWORD>(size));
  ReadState(input);
  ByteBuffer signed_state(reinterpret_cast<unsigned char const*>("ABRL"), 4);
  signed_state.append(input);
  ReadState(signed_state);
  return 0;
}
