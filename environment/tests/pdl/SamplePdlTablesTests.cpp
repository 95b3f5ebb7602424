// Tests of the sample PDL command tables of the five controller families: every command expands
// without unknown names, the PCL and PJL bytes of chosen commands, and the PostScript commands
// checked by Ghostscript.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AmpCommandExpander.h"
#include "PdlCommandTable.h"
#include "PdlTestSupport.h"

namespace {

namespace fs = std::filesystem;
using pdltest::Hex;
using pdltest::Text;

// Expands commands from the sample tables and checks the outcome against fixed bytes or by running
// it. ReadSample parses a table's text into records, Command picks one and expands its
// instruction, and the tests compare the result. The PostScript test takes another path: it asks a
// product built around the same table for each command and hands the joined program to
// Ghostscript. Tables are parsed afresh for each use, so the tests share no changing state.
char const* const kFamilies[] = {"Sorvik", "Morvane", "Cavrel", "Olvarin", "Pendra"};

// Passes the length explicitly, so the parser gets the whole text and not just what precedes a
// zero byte. Line ends are settled here, when the table is read, and not when a command is
// expanded.
PdlCommandTable::Records ReadSample(std::string const& family, bool lineEnds) {
  std::string text = pdltest::SampleTable(family);
  PdlCommandTable::Records records;
  PdlCommandTable::Read(CXString(text.c_str(), static_cast<int>(text.size())), lineEnds, records);
  return records;
}

// Goes the whole way from table text to output for one command. A missing record gives "(none)",
// which cannot be mistaken for hexadecimal pairs, so a case can expect that a family lacks a
// command.
std::string Command(std::string const& family, char16_t const* feature, char16_t const* value,
                    ProductData::PdlType type, char16_t const* qualifier = u"", bool lineEnds = false) {
  PdlCommandTable::Records records = ReadSample(family, lineEnds);
  auto const* record = PdlCommandTable::Find(records, feature, value, type, qualifier);
  if (!record) return "(none)";
  // Come out as 16-bit numbers, low byte first: 100 and 200 are 64 00 C8 00 in the page origin,
  // 3000 and 4000 are B8 0B A0 0F in the custom size.
  std::uint32_t const numbers[] = {100, 200, 3000, 4000};
  ByteBuffer out;
  AmpCommandExpander::Expand(record->instruction, out, numbers);
  // The PJL lines are looked up under the PCL type, so that type and PostScript compare as text;
  // PCL 5 and PCL 6 commands hold escape and binary bytes and compare as hexadecimal.
  return type == ProductData::PDL_TYPE_PCL || type == ProductData::PDL_TYPE_PS ? Text(out) : Hex(out);
}

// The ampersand names of a command text ("&name;" tokens), in order.
std::vector<std::u16string> Tokens(CXString const& text) {
  std::u16string units(static_cast<LPCWSTR>(text), static_cast<std::size_t>(text.GetLength()));
  std::vector<std::u16string> tokens;
  // In "x&esc;E&nul;" the first ampersand is at 1 and its semicolon at 5, giving "&esc;"; the next
  // search starts at 2 and finds "&nul;" at 7. A stray ampersand forms a token with everything up
  // to the next semicolon.
  for (std::size_t at = units.find(u'&'); at != std::u16string::npos; at = units.find(u'&', at + 1)) {
    std::size_t end = units.find(u';', at);
    // No semicolon from here on means none behind a later ampersand either, so stopping loses no
    // token.
    if (end == std::u16string::npos) break;
    tokens.push_back(units.substr(at, end - at + 1));
  }
  return tokens;
}

TEST(SamplePdlTables, EveryCommandUsesOnlyKnownNames) {
  std::set<std::u16string> used;
  for (char const* family : kFamilies) {
    PdlCommandTable::Records records = ReadSample(family, false);
    // An empty table would leave the loops below with nothing to check and let them pass, so the
    // test stops at 40 records or fewer.
    ASSERT_GT(records.size(), 40u) << family;
    for (auto const& record : records) {
      EXPECT_NE(record.pdlType, ProductData::PDL_TYPE_UNKNOWN) << family;
      for (std::u16string const& token : Tokens(record.instruction)) {
        EXPECT_NE(AmpCommandExpander::FindCommand(token.data(), static_cast<int>(token.size())), nullptr)
            << family << " " << tlm::platform::Utf16ToUtf8(token);
        // Collected over the five families together: a name in the list further down needs to
        // occur in just one table.
        used.insert(token);
      }
    }
  }
  // Every family of names appears in the tables.
  for (char16_t const* name : {u"&esc;", u"&amp;", u"&quot;", u"&reg;", u"&lt;", u"&gt;", u"&nul;", u"&ubyte;",
                               u"&uint16;", u"&uint16_xy;", u"&sint16_xy;", u"&attr_ubyte;", u"&MediaSize;",
                               u"&MediaType;", u"&MediaSource;", u"&DuplexPageMode;", u"&SimplexPageMode;",
                               u"&SetHalftonMethod;", u"&SetColorTreatment;", u"&SetNeutralAxis;",
                               u"&SetColorTrapping;", u"&SetAdaptiveHalftoning;", u"&SetPageOrigin;",
                               u"&OriginXY;", u"&PhysicalAreaXY;", u"&CustomMediaSize;", u"&eA4Paper;",
                               u"&eTlmSRA3;", u"&eVSSRA3;", u"&eVSUpperCassette;", u"&eSorvSRA3;", u"&eSorvB4;"})
    EXPECT_EQ(used.count(name), 1u) << tlm::platform::Utf16ToUtf8(name);
}

TEST(SamplePdlTables, CommandsGiveTheirPclAndPjlBytes) {
  constexpr auto PCL = ProductData::PDL_TYPE_PCL;
  constexpr auto PCL5 = ProductData::PDL_TYPE_PCL5;
  constexpr auto PCL6 = ProductData::PDL_TYPE_PCL6;
  struct Case {
    char const* family;
    char16_t const* feature;
    char16_t const* value;
    ProductData::PdlType type;
    char16_t const* qualifier;
    char const* bytes;
  };
  // In the PCL 6 media type, 05 00 is the length of "Plain", low byte first, and its five letters
  // follow. In PCL 5 the same name comes after 36 57 64, the characters "6Wd", where 6 counts the
  // d and the five letters. Sorvik's long edge and Morvane's short edge in landscape expect equal
  // PCL 5 bytes, because turning the page swaps the edges.
  Case const cases[] = {
      // PCL 6 medium size, type and source.
      {"Sorvik", u"MediaSize", u"A4", PCL6, u"", "C0 02 F8 25"},
      {"Sorvik", u"MediaSize", u"SRA3", PCL6, u"", "C0 70 F8 25"},
      {"Sorvik", u"MediaSize", u"B4", PCL6, u"", "C0 74 F8 25"},
      {"Morvane", u"MediaSize", u"SRA3", PCL6, u"", "C0 C5 F8 25"},
      {"Cavrel", u"MediaSize", u"SRA3", PCL6, u"", "C0 C9 F8 25"},
      {"Olvarin", u"MediaSize", u"ISOB5", PCL6, u"", "C0 64 F8 25"},
      {"Pendra", u"MediaSize", u"Letter", PCL6, u"", "C0 00 F8 25"},
      {"Cavrel", u"MediaSource", u"Tray1", PCL6, u"", "C0 11 F8 26"},
      {"Sorvik", u"MediaSource", u"Tray2", PCL6, u"", "C0 05 F8 26"},
      {"Morvane", u"MediaType", u"Plain", PCL6, u"", "C8 C1 05 00 50 6C 61 69 6E F8 27"},
      // PCL 6 duplex: the landscape variant binds on the other edge.
      {"Sorvik", u"Duplex", u"LongEdge", PCL6, u"", "C0 01 F8 35"},
      {"Sorvik", u"Duplex", u"LongEdge", PCL6, u"Landscape", "C0 00 F8 35"},
      {"Olvarin", u"Duplex", u"None", PCL6, u"Landscape", "C0 00 F8 34"},
      // PCL 6 halftoning and colour.
      {"Cavrel", u"Halftone", u"Detail", PCL6, u"", "C0 00 F8 1E C0 00 F8 1F C0 01 F8 20 6D"},
      {"Pendra", u"ColorTreatment", u"Vivid", PCL6, u"", "C0 02 F8 78 58"},
      {"Morvane", u"NeutralAxis", u"ProcessBlack", PCL6, u"", "C0 01 F8 1D 7E"},
      {"Olvarin", u"ColorTrapping", u"Light", PCL6, u"", "C0 03 F8 1D 92"},
      {"Sorvik", u"AdaptiveHalftoning", u"On", PCL6, u"", "C0 01 F8 1D 94"},
      // PCL 6 origin and custom size from the caller's numbers (100, 200; 3000, 4000).
      {"Cavrel", u"PageOrigin", u"Default", PCL6, u"", "D3 64 00 C8 00 F8 2A 75"},
      {"Pendra", u"CustomMediaSize", u"Custom", PCL6, u"", "D1 B8 0B A0 0F F8 2F C0 02 F8 30"},
      // PCL 5.
      {"Sorvik", u"Duplex", u"LongEdge", PCL5, u"", "1B 26 6C 31 53"},
      {"Morvane", u"Duplex", u"ShortEdge", PCL5, u"Landscape", "1B 26 6C 31 53"},
      {"Pendra", u"MediaSize", u"A4", PCL5, u"", "1B 26 6C 32 36 41"},
      {"Sorvik", u"MediaSource", u"Tray1", PCL5, u"", "1B 26 6C 31 48"},
      {"Morvane", u"MediaType", u"Plain", PCL5, u"", "1B 26 6E 36 57 64 50 6C 61 69 6E"},
      {"Cavrel", u"Duplex", u"LongEdge", PCL5, u"", "(none)"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(Command(c.family, c.feature, c.value, c.type, c.qualifier), c.bytes)
        << c.family << " " << tlm::platform::Utf16ToUtf8(c.feature) << " " << tlm::platform::Utf16ToUtf8(c.value);

  // PJL lines, with the line ends of a request that asks for them.
  struct PjlCase {
    char16_t const* feature;
    char16_t const* value;
    char const* text;
  };
  // The \x escapes end at the percent sign and at the blank, which are not hexadecimal digits.
  // \xAE is one byte, so the registered sign is expected as a single-byte character and not as
  // UTF-8.
  PjlCase const pjl[] = {
      {u"JobStart", u"Default", "\x1B%-12345X@PJL\r\n"},
      {u"JobStart", u"Named", "@PJL JOB NAME=\"Talmo\xAE print job\"\r\n"},
      {u"Duplex", u"LongEdge", "@PJL SET DUPLEX=ON\r\n"},
      {u"MediaType", u"Heavyweight", "@PJL SET MEDIATYPE=HEAVYWEIGHT\r\n"},
      {u"JobEnd", u"Exit", "\x1B%-12345X\r\n"},
  };
  for (char const* family : kFamilies)
    for (PjlCase const& c : pjl)
      EXPECT_EQ(Command(family, c.feature, c.value, PCL, u"", true), c.text)
          << family << " " << tlm::platform::Utf16ToUtf8(c.feature);
}

TEST(SamplePdlTables, PostScriptCommandsRunInGhostscript) {
  std::string gs = pdltest::FindTool("gs");
  if (gs.empty()) GTEST_SKIP() << "Ghostscript is not installed";
  tlm::testing::TempRoot root;
  std::string program = "%!PS\n";
  int count = 0;
  for (char const* family : kFamilies) {
    PdlCommandTable::Records records = ReadSample(family, true);
    bool hasPostScript = false;
    for (auto const& record : records) hasPostScript |= record.pdlType == ProductData::PDL_TYPE_PS;
    if (!hasPostScript) continue;
    // The bytes a print stream gets: each command asked of the product, with line ends.
    std::string const table = pdltest::SampleTable(family);
    pdltest::TransientProduct product(table.c_str());
    for (auto const& record : records) {
      if (record.pdlType != ProductData::PDL_TYPE_PS) continue;
      ByteBuffer out;
      ASSERT_TRUE(product.Product().GetPDLCommand(record.feature, record.value, ProductData::PDL_TYPE_PS, out, nullptr,
                                                  record.qualifier, true));
      std::string const command = Text(out);
      // A command shorter than two bytes is compared whole; size() - 2 would wrap around in the
      // unsigned type and make substr throw.
      EXPECT_EQ(command.substr(command.size() < 2 ? 0 : command.size() - 2), "\r\n");
      // Each command on a fresh page device of its own; the name before it tells which failed.
      program += std::string("(") + family + " " + tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(record.feature)) +
                 " " + tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(record.value)) + ") pop\n";
      // restore undoes the command's page device changes. It also takes the save object from the
      // stack, so a command that leaves an operand behind makes restore fail and is caught too.
      program += "save\n" + command + "showpage restore\n";
      ++count;
    }
  }
  EXPECT_GT(count, 20);
  fs::path file = root.Path() / "commands.ps";
  pdltest::WriteFile(file, program);
  pdltest::ToolRun run = pdltest::RunTool({gs, "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-dSAFER", file.string()},
                                          root.Path());
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;

  // A broken command is caught: the check is real.
  pdltest::WriteFile(file, "%!PS\n<< /Duplex true >> setpagedevice undefinedname\n");
  run = pdltest::RunTool({gs, "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-dSAFER", file.string()}, root.Path());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.out.find("undefined"), std::string::npos) << run.out;
}

TEST(SamplePdlTables, PackedProductsNameTheirFamilysTable) {
  struct Case {
    char const* product;
    char const* table;
  };
  Case const cases[] = {{"QKAV", "SorvikPdl.xml"}, {"QKBP", "MorvanePdl.xml"}, {"QKAE", "CavrelPdl.xml"},
                        {"QKBD", "OlvarinPdl.xml"}, {"QKBN", "PendraPdl.xml"}};
  for (Case const& c : cases) {
    // For QKAV the path ends in QKAV/V5.0/tlmQKAV.map, which must contain "PDL: SorvikPdl.xml"
    // with exactly one blank after the colon. The table itself is not opened.
    std::string map = pdltest::ReadFile(fs::path(TLM_SOURCE_DIR) / "data" / "products" / c.product / "V5.0" /
                                        (std::string("tlm") + c.product + ".map"));
    EXPECT_NE(map.find(std::string("PDL: ") + c.table), std::string::npos) << c.product;
  }
}

}  // namespace
