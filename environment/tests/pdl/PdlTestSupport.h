// Helpers of the PDL command tests: byte texts for readable expectations, a product folder with a
// command table for a transient ProductData, and outside tools run by argument vector.
#pragma once

#include <filesystem>
#include <string>

#include "ByteBuffer.h"
#include "CXString.h"
#include "OutsideTools.h"
#include "ProductData.h"
#include "TempRoot.h"
#include "tlmwin/handles.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace pdltest {

namespace fs = std::filesystem;

/// Bytes as upper-case hexadecimal pairs separated by blanks ("1B 26 6C").
inline std::string Hex(ByteBuffer const& bytes) {
  static char const digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char byte : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

inline std::string Text(ByteBuffer const& bytes) { return std::string(bytes.begin(), bytes.end()); }

using tlm::testing::FindTool;
using tlm::testing::ReadFile;
using tlm::testing::RunTool;
using tlm::testing::ToolRun;
using tlm::testing::WriteFile;

/// The sample command table of a controller family, from the sources.
inline std::string SampleTable(std::string const& family) {
  return ReadFile(fs::path(TLM_SOURCE_DIR) / "data" / "products" / "pdl" / (family + "Pdl.xml"));
}

/// A transient product in "C:\pdl" of a fresh root whose mapping names "Table.xml" as its
/// command table; `table` is that file's content (no file when null).
class TransientProduct {
 public:
  explicit TransientProduct(char const* table) {
    fs::path folder = m_root.Path() / "c" / "pdl" / "V5.0";
    WriteFile(folder / "tlmPDLT.map",
              "Model: Talmo Model PDL, 1.3.6.1.4.1.51234.9.9\nFAMPATH: PDLT\nPDL: Table.xml\n");
    if (table) WriteFile(folder / "Table.xml", table);
    m_product.UnpackProductCabFile(CXString(u"C:\\pdl\\none.cab"), CXString(u"C:\\pdl"));
    m_product.Initialize(INVALID_HANDLE_VALUE, u"Talmo Model PDL", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  }
  ProductData& Product() { return m_product; }
  fs::path TablePath() const { return m_root.Path() / "c" / "pdl" / "V5.0" / "Table.xml"; }

 private:
  tlm::testing::TempRoot m_root;
  ProductData m_product;
};

}  // namespace pdltest
