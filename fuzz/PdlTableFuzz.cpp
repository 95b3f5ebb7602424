// Fuzz target of the PDL command table reader and the expansion of ampersand-named commands: any
// bytes, read as a table's ANSI text, give records whose lookup and expansion stay in bounds.
#include <cstddef>
#include <cstdint>

#include "AmpCommandExpander.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "PdlCommandTable.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  CXString text(reinterpret_cast<char const*>(data), static_cast<int>(size));
  bool const lineEnds = size > 0 && (data[0] & 1);
  PdlCommandTable::Records records;
  PdlCommandTable::Read(text, lineEnds, records);
  std::uint32_t const numbers[] = {100, 200, 300, 400};
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto const& record = records[i];
    PdlCommandTable::Find(records, record.feature, record.value, record.pdlType, record.qualifier);
    ByteBuffer out;
    AmpCommandExpander::Expand(record.instruction, out, (i & 1) ? numbers : nullptr);
  }
  // The raw text as one command, with or without the caller's numbers.
  ByteBuffer out;
  AmpCommandExpander::Expand(text, out, size > 0 && (data[0] & 2) ? numbers : nullptr);
  CXString source = text, line;
  for (int lines = 0; lines < 8 && PdlCommandTable::CutLine(source, line); ++lines) PdlCommandTable::TypeOf(line);
  source = text;
  CXString set;
  for (int sets = 0; sets < 8 && PdlCommandTable::CutFeatureSet(source, set); ++sets) {
  }
  return 0;
}
