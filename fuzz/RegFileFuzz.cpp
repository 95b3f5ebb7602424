// libFuzzer target of the .reg file reader of tlmhost reg import: any bytes are read as a
// registry script; the values of one that reads are written again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "RegFile.h"

using tlm::host::ReadRegFile;
using tlm::host::RegFileEntry;
using tlm::host::RegFileError;
using tlm::host::RegFileWriter;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> bytes(data, data + size);
  std::vector<RegFileEntry> entries;
  try {
    entries = ReadRegFile(bytes);
  } catch (const RegFileError&) {
    return 0;
  }
  RegFileWriter writer;
  std::vector<const RegFileEntry*> values;
  for (const RegFileEntry& entry : entries) {
    if (entry.action != RegFileEntry::Action::SetValue) continue;
    writer.Key(entry.key);
    writer.AddValue(entry.value);
    writer.EndKey();
    values.push_back(&entry);
  }
  std::vector<RegFileEntry> again = ReadRegFile(writer.Bytes());
  std::size_t index = 0;
  for (const RegFileEntry& entry : again) {
    if (entry.action == RegFileEntry::Action::CreateKey) continue;
    Check(index < values.size() && entry.action == RegFileEntry::Action::SetValue);
    const RegFileEntry& old = *values[index++];
    Check(entry.key == old.key && entry.value.name == old.value.name && entry.value.type == old.value.type &&
          entry.value.data == old.value.data);
  }
  Check(index == values.size());
  return 0;
}
