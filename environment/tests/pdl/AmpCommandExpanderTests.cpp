// Tests of the expansion of ampersand-named commands: the table, the output forms, the number
// argument, the caller's numbers and the handling of malformed tokens.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "AmpCommandExpander.h"
#include "PdlTestSupport.h"

namespace {

using pdltest::Hex;

std::string Expand(CXString const& text, std::uint32_t const* numbers = nullptr) {
  ByteBuffer out;
  AmpCommandExpander::Expand(text, out, numbers);
  return Hex(out);
}

TEST(AmpCommandExpander, TextsExpandToTheirBytes) {
  struct Case {
    char16_t const* text;
    char const* bytes;
  };
  Case const cases[] = {
      // The command examples: PCL 5 duplex, numbers after "&amp;#", a PCL XL attribute.
      {u"&esc;&amp;l1S", "1B 26 6C 31 53"},
      {u"&amp;#27", "1B"},
      {u"&amp;#300", "2C 01"},
      {u"&ubyte;&amp;#2&attr_ubyte;&MediaSize;", "C0 02 F8 25"},
      // Plain text and the ANSI code page.
      {u"@PJL", "40 50 4A 4C"},
      {u"caf\u00E9", "63 61 66 E9"},
      {u"\u4E2D&esc;\U0001F600", "3F 1B 3F"},  // characters the code page lacks, an astral one as one
      {u"", ""},
      // Names are exact and case-sensitive.
      {u"&Eacute;&eacute;&ccdil;&nbsp;&quot;", "C9 E9 E7 20 22"},
      {u"&ESC;&Esc;", ""},
      {u"&nul;&lf;&cr;&esc;", "00 0A 0D 1B"},
      // Unknown names vanish between their neighbours.
      {u"A&unknown;B", "41 42"},
      // Numbers: at the end, beyond 32 bits, many bytes.
      {u"&amp;#", "00"},
      {u"&amp;#4294967296", "00"},
      {u"&amp;#4294967295", "FF FF FF FF"},
      {u"&amp;#65536", "00 00 01"},
      {u"&amp;#0x", "00 78"},
      // "&amp;" without a number sign is the ampersand; a second semicolon is plain text.
      {u"&amp;;", "26 3B"},
      {u"&amp;X", "26 58"},
      // An ampersand inside a token makes the whole token unknown.
      {u"&x&amp;Y", "59"},
      // An ampersand with no semicolon after it is plain text.
      {u"A&B", "41 26 42"},
      {u"&esc;E&", "1B 45 26"},
      // The affiliate, maker and Sorvik media names.
      {u"&eVSSRA3;&eTlmSRA3;&eSorvSRA3;&eEuroLegal;&eA6Paper;", "C9 C5 70 11 11"},
  };
  for (Case const& c : cases) EXPECT_EQ(Expand(c.text), c.bytes) << tlm::platform::Utf16ToUtf8(c.text);
}

TEST(AmpCommandExpander, CallersNumbersFillOriginAndPhysicalArea) {
  std::uint32_t const numbers[] = {100, 200, 300, 400};
  EXPECT_EQ(Expand(u"&OriginXY;", numbers), "64 00 C8 00");
  EXPECT_EQ(Expand(u"&PhysicalAreaXY;", numbers), "2C 01 90 01");
  EXPECT_EQ(Expand(u"&sint16_xy;&OriginXY;&attr_ubyte;&PageOrigin;&SetPageOrigin;", numbers), "D3 64 00 C8 00 F8 2A 75");
  std::uint32_t const wide[] = {0x12345, 0xFFFF, 0x10000, 7};
  EXPECT_EQ(Expand(u"&OriginXY;&PhysicalAreaXY;", wide), "45 23 FF FF 00 00 07 00");
}

TEST(AmpCommandExpander, MissingNumbersAppendNothingForTheirTokens) {
  EXPECT_EQ(Expand(u"A&OriginXY;B&PhysicalAreaXY;C"), "41 42 43");
}

TEST(AmpCommandExpander, OutputFormsWriteLittleEndian) {
  struct Case {
    std::int32_t form;
    std::uint32_t value;
    std::uint32_t number;
    char const* bytes;
  };
  Case const cases[] = {
      {0, 0, 0, "00"},           {0, 0, 0x1234, "34 12"},        {1, 0x1234, 0, "34"},
      {2, 0x123456, 0, "56 34"}, {3, 0x12345678, 0, "78 56 34 12"}, {9, 0x12, 0, ""},
  };
  for (Case const& c : cases) {
    ProductData::AMPCMD command{u"&test;", c.value, false, c.form};
    ByteBuffer out;
    AmpCommandExpander::AppendCommandValue(out, &command, &c.number);
    EXPECT_EQ(Hex(out), c.bytes) << c.form;
  }
  ByteBuffer out;
  AmpCommandExpander::AppendCommandValue(out, nullptr, nullptr);
  EXPECT_TRUE(out.empty());
}

TEST(AmpCommandExpander, TableHoldsEveryNameOnceAndFindsItByWholeToken) {
  ASSERT_EQ(AmpCommandExpander::GetCommandCount(), 250u);
  int numeric = 0;
  for (std::size_t i = 0; i < AmpCommandExpander::GetCommandCount(); ++i) {
    ProductData::AMPCMD const* command = AmpCommandExpander::GetCommandAt(i);
    std::u16string name(command->name);
    ASSERT_LT(name.size(), 32u);
    EXPECT_EQ(AmpCommandExpander::FindCommand(name.data(), static_cast<int>(name.size())), command) << i;
    // A token is matched whole: neither a prefix nor a longer token finds it.
    EXPECT_NE(AmpCommandExpander::FindCommand(name.data(), static_cast<int>(name.size()) - 1), command);
    std::u16string longer = name.substr(0, name.size() - 1) + u"x;";
    EXPECT_NE(AmpCommandExpander::FindCommand(longer.data(), static_cast<int>(longer.size())), command);
    numeric += command->numericArgument;
    bool numbers = name == u"&OriginXY;" || name == u"&PhysicalAreaXY;";
    EXPECT_EQ(command->outputForm, name == u"&OriginXY;" ? 4 : name == u"&PhysicalAreaXY;" ? 5 : 1) << i;
    if (numbers) {
      EXPECT_EQ(command->value, 0u);
    }
  }
  EXPECT_EQ(numeric, 1);
  EXPECT_EQ(AmpCommandExpander::GetCommandAt(250), nullptr);
  EXPECT_EQ(AmpCommandExpander::FindCommand(nullptr, 5), nullptr);
}

TEST(AmpCommandExpander, ProductDataGivesTheCommandExamplesByteForByte) {
  // The examples as the commands of one table, each reached through a request to ProductData.
  struct Case {
    char16_t const* value;
    char const* instruction;
    ProductData::PdlType type;
    char const* bytes;
  };
  Case const cases[] = {
      {u"Escape", "&esc;&amp;l1S", ProductData::PDL_TYPE_PCL5, "1B 26 6C 31 53"},
      {u"Number27", "&amp;#27", ProductData::PDL_TYPE_PCL5, "1B"},
      {u"Number300", "&amp;#300", ProductData::PDL_TYPE_PCL5, "2C 01"},
      {u"MediaSize", "&ubyte;&amp;#2&attr_ubyte;&MediaSize;", ProductData::PDL_TYPE_PCL6, "C0 02 F8 25"},
      {u"Origin", "&OriginXY;", ProductData::PDL_TYPE_PCL6, "64 00 C8 00"},
      {u"PhysicalArea", "&PhysicalAreaXY;", ProductData::PDL_TYPE_PCL6, "2C 01 90 01"},
      {u"Pjl", "&esc;%-12345X@PJL SET DUPLEX=ON", ProductData::PDL_TYPE_PCL,
       "1B 25 2D 31 32 33 34 35 58 40 50 4A 4C 20 53 45 54 20 44 55 50 4C 45 58 3D 4F 4E 0D 0A"},
  };
  std::string table = "<FeatureSet><Description>F</Description>";
  for (Case const& c : cases) {
    char const* language = c.type == ProductData::PDL_TYPE_PCL5 ? "PCL5" : c.type == ProductData::PDL_TYPE_PCL6 ? "PCL6" : "PJL";
    table += "<FeatureItem><Description>" + tlm::platform::Utf16ToUtf8(c.value) + "</Description><Instruction>" +
             c.instruction + "</Instruction><PDLSet><PDL>" + language + "</PDL></PDLSet></FeatureItem>";
  }
  table += "</FeatureSet>";
  pdltest::TransientProduct product(table.c_str());
  std::uint32_t const numbers[] = {100, 200, 300, 400};
  bool first = true;
  for (Case const& c : cases) {
    ByteBuffer out;
    // The first request asks for line ends: the PJL line gets them, PCL 5 and PCL 6 never do.
    EXPECT_TRUE(product.Product().GetPDLCommand(u"F", c.value, c.type, out, numbers, CXString(), first))
        << tlm::platform::Utf16ToUtf8(c.value);
    first = false;
    EXPECT_EQ(Hex(out), c.bytes) << tlm::platform::Utf16ToUtf8(c.value);
  }
}

}  // namespace
