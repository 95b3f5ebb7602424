// ProductData: the model's PDL command table, loaded on first use from the file that the mapping
// entry "PDL" names, and the lookup of a command by feature, value, language and qualifier.
#include "ByteBuffer.h"
#include "PdlCommandTable.h"
#include "ProductData.h"

bool ProductData::GetPDLCommand(CXString const& feature, CXString const& value, PdlType type, ByteBuffer& out,
                                std::uint32_t const* numbers, CXString const& qualifier, bool appendLineEnds) {
  if (m_pdlInstructions.empty()) {
    ByteBuffer file;
    // A missing table stores nothing, so that a later request tries to load it again.
    if (!LoadFile(INFO_PDL, file) || file.empty()) return false;
    CXString text(reinterpret_cast<char const*>(file.data()), static_cast<int>(file.size()));
    PdlCommandTable::Read(text, appendLineEnds, m_pdlInstructions);
  }
  return FindPDLInstruction(feature, value, type, qualifier, out, numbers);
}

bool ProductData::FindPDLInstruction(CXString const& feature, CXString const& value, PdlType type,
                                     CXString const& qualifier, ByteBuffer& out, std::uint32_t const* numbers) {
  PdlInstruction const* record = PdlCommandTable::Find(m_pdlInstructions, feature, value, type, qualifier);
  if (record == nullptr) return false;
  out.clear();
  return ConvertAmpCommands(record->instruction, out, numbers);
}

bool ProductData::GetPDLXMLFeature(CXString& source, CXString& out) { return PdlCommandTable::CutFeatureSet(source, out); }

bool ProductData::GetPDLLine(CXString& source, CXString& out) { return PdlCommandTable::CutLine(source, out); }

ProductData::PdlType ProductData::GetPDLType(CXString const& text) { return PdlCommandTable::TypeOf(text); }
