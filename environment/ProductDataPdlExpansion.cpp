// ProductData: the expansion of the ampersand-named commands of a PDL command text into bytes.
#include "AmpCommandExpander.h"
#include "ByteBuffer.h"
#include "ProductData.h"

bool ProductData::ConvertAmpCommands(CXString const& text, ByteBuffer& out, std::uint32_t const* numbers) {
  AmpCommandExpander::Expand(text, out, numbers);
  return true;
}

void ProductData::OutputPDLCommand(ByteBuffer& out, CXString const& text) { AmpCommandExpander::AppendPlainText(out, text); }

void ProductData::OutputAMPValue(ByteBuffer& out, AMPCMD const* command, std::uint32_t const* numbers) {
  AmpCommandExpander::AppendCommandValue(out, command, numbers);
}
