// Tests of the PDL command table: reading feature sets, items and language sets, the lookup by
// feature, value, language and qualifier, line ends, and loading through ProductData.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PdlCommandTable.h"
#include "PdlTestSupport.h"

namespace {

using pdltest::Hex;
using pdltest::Text;
using Records = PdlCommandTable::Records;

std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

// One record as "feature|value|type|qualifier|instruction".
std::string Row(ProductData::PdlInstruction const& record) {
  // The language is written as its number. In the rows expected below, 0 stands for PCL and PJL, 1
  // for PCL5, 2 for PCL6, 3 for PS and 5 for a set that names no language.
  return Narrow(record.feature) + "|" + Narrow(record.value) + "|" + std::to_string(record.pdlType) + "|" +
         Narrow(record.qualifier) + "|" + Narrow(record.instruction);
}

// The records are turned into rows in the order in which they were read, so a comparison also
// checks that order. Line ends are off unless a test asks for them.
std::vector<std::string> Read(char const* text, bool lineEnds = false) {
  Records records;
  PdlCommandTable::Read(CXString(text), lineEnds, records);
  std::vector<std::string> rows;
  for (auto const& record : records) rows.push_back(Row(record));
  return rows;
}

// The second text goes into the language set as it is. It may hold a language and a qualifier in
// either order, or be empty.
std::string Pair(char const* instruction, char const* pdlSet) {
  return std::string("<Instruction>") + instruction + "</Instruction><PDLSet>" + pdlSet + "</PDLSet>";
}

TEST(PdlCommandTable, ReadsSetsItemsAndPairsInFileOrder) {
  // The table mixes regular sets with special ones. "before items" and "only before items" stand
  // outside any item and must give no row, so the last set contributes nothing. In "Orphan" the
  // item's description is the first one in the set and thus serves as both feature and value.
  std::string table = "<?xml version=\"1.0\"?>\n<Root>\n<!-- ignored -->\n<FeatureSet>\n <Description>Duplex</Description>\n" +
                      Pair("before items", "<PDL>PCL6</PDL>") +
                      "<FeatureItem><Description>LongEdge</Description>" + Pair("xl \"long\"", "<PDL>PCL6</PDL>") +
                      Pair("&esc;&amp;l2S", "<PDL>PCL5</PDL><Qualifier>Landscape</Qualifier>") +
                      "</FeatureItem>\n<FeatureItem>" + Pair("no description", "<PDL>pjl</PDL>") +
                      "</FeatureItem>\n<FeatureItem><Description>None</Description>" +
                      Pair("ps", "<Qualifier>Q</Qualifier><PDL>Ps</PDL>") + "</FeatureItem>\n</FeatureSet>\n" +
                      "<FeatureSet><FeatureItem><Description>Orphan</Description>" + Pair("x", "<PDL>PCL</PDL>") +
                      "</FeatureItem></FeatureSet>\n"
                      "<FeatureSet><Description>Early</Description>" + Pair("only before items", "<PDL>PCL</PDL>") +
                      "</FeatureSet>\n</Root>\n";
  // Escapes such as "&esc;" and "&amp;" are still undecoded in the records. They are turned into
  // bytes when a command is requested through ProductData, as the tests at the end show.
  std::vector<std::string> expected = {
      "Duplex|LongEdge|2||xl long",                    // quotes removed
      "Duplex|LongEdge|1|Landscape|&esc;&amp;l2S",     // qualifier inside the language set
      "Duplex|LongEdge|0||no description",             // an item without description keeps the value
      "Duplex|None|3|Q|ps",                            // language texts in any case
      "Orphan|Orphan|0||x",                            // a set without its own description takes the first one
  };
  EXPECT_EQ(Read(table.c_str()), expected);
}

// Case does not matter, but otherwise the whole text must match: "PS3" is not taken for PS, and a
// leading blank makes " PCL" unknown. "PCL" and "PJL" share one type.
TEST(PdlCommandTable, LanguageTextsGiveTheirTypes) {
  struct Case {
    char16_t const* text;
    ProductData::PdlType type;
  };
  Case const cases[] = {{u"PCL", ProductData::PDL_TYPE_PCL},   {u"pjl", ProductData::PDL_TYPE_PCL},
                        {u"Pcl5", ProductData::PDL_TYPE_PCL5}, {u"pcl6", ProductData::PDL_TYPE_PCL6},
                        {u"ps", ProductData::PDL_TYPE_PS},     {u"PS3", ProductData::PDL_TYPE_UNKNOWN},
                        {u" PCL", ProductData::PDL_TYPE_UNKNOWN}, {u"", ProductData::PDL_TYPE_UNKNOWN}};
  for (Case const& c : cases) EXPECT_EQ(PdlCommandTable::TypeOf(c.text), c.type) << Narrow(c.text);
}

TEST(PdlCommandTable, MalformedSetsAreReadAsFarAsTheirTags) {
  struct Case {
    char const* text;
    std::vector<std::string> rows;
  };
  // Each case damages one spot and lists the rows that still come out. The last two, an empty text
  // and a lone opening tag, must end the reading with no rows.
  Case const cases[] = {
      // A language set without "<PDL>" is of no language; the next set's "<PDL>" is not taken.
      {"<FeatureSet><Description>F</Description><FeatureItem><Description>V</Description>"
       "<Instruction>a</Instruction><PDLSet></PDLSet><Instruction>b</Instruction><PDLSet><PDL>PCL5</PDL></PDLSet>"
       "</FeatureItem></FeatureSet>",
       {"F|V|5||a", "F|V|1||b"}},
      // An item without instructions takes none of the next item's.
      {"<FeatureSet><Description>F</Description><FeatureItem><Description>Empty</Description>"
       "<FeatureItem><Description>V</Description><Instruction>b</Instruction><PDLSet><PDL>PCL</PDL></PDLSet>"
       "</FeatureItem></FeatureSet>",
       {"F|V|0||b"}},
      // A qualifier outside the language set does not count.
      {"<FeatureSet><Description>F</Description><FeatureItem><Description>V</Description>"
       "<Instruction>a</Instruction><PDLSet><PDL>PCL</PDL></PDLSet><Qualifier>Out</Qualifier></FeatureItem></FeatureSet>",
       {"F|V|0||a"}},
      // An instruction without its language set ends the item; a set without its end is not read.
      {"<FeatureSet><Description>F</Description><FeatureItem><Description>V</Description>"
       "<Instruction>a</Instruction></FeatureItem></FeatureSet><FeatureSet><Description>G</Description>",
       {}},
      // A stray closing tag before a set does not hide the sets after it.
      {"</FeatureSet><FeatureSet><Description>F</Description><FeatureItem><Description>V</Description>"
       "<Instruction>a</Instruction><PDLSet><PDL>PCL</PDL></PDLSet></FeatureItem></FeatureSet>",
       {"F|V|0||a"}},
      // Tags are exact: attributes, blanks or another case make no tag.
      {"<FeatureSet><Description>F</Description><FeatureItem><Description>V</Description>"
       "<Instruction >a</Instruction><PDLSet><PDL>PCL</PDL></PDLSet><instruction>b</instruction>"
       "<PDLSet><PDL>PCL</PDL></PDLSet></FeatureItem></FeatureSet>",
       {}},
      {"", {}},
      {"<FeatureSet>", {}},
  };
  for (Case const& c : cases) EXPECT_EQ(Read(c.text), c.rows) << c.text;
}

// The line end depends on the type of the record, not on the text of the instruction. Types 0 and
// 3 and records without a known language get one when asked for; PCL5 and PCL6 never do, as extra
// bytes would become part of their data.
TEST(PdlCommandTable, LineEndsFollowEveryInstructionButPcl5AndPcl6) {
  std::string table = "<FeatureSet><Description>F</Description><FeatureItem><Description>V</Description>" +
                      Pair("pjl", "<PDL>PJL</PDL>") + Pair("pcl5", "<PDL>PCL5</PDL>") +
                      Pair("pcl6", "<PDL>PCL6</PDL>") + Pair("ps", "<PDL>PS</PDL>") + Pair("none", "") +
                      "</FeatureItem></FeatureSet>";
  std::vector<std::string> with = {"F|V|0||pjl\r\n", "F|V|1||pcl5", "F|V|2||pcl6", "F|V|3||ps\r\n", "F|V|5||none\r\n"};
  std::vector<std::string> without = {"F|V|0||pjl", "F|V|1||pcl5", "F|V|2||pcl6", "F|V|3||ps", "F|V|5||none"};
  EXPECT_EQ(Read(table.c_str(), true), with);
  EXPECT_EQ(Read(table.c_str(), false), without);
}

TEST(PdlCommandTable, LookupMatchesQualifiersAndTypes) {
  Records records;
  PdlCommandTable::Read(
      CXString("<FeatureSet><Description>Duplex</Description><FeatureItem><Description>LongEdge</Description>"
               "<Instruction>landscape</Instruction><PDLSet><PDL>PCL6</PDL><Qualifier>Landscape</Qualifier></PDLSet>"
               "<Instruction>plain</Instruction><PDLSet><PDL>PCL6</PDL></PDLSet>"
               "<Instruction>pcl</Instruction><PDLSet><PDL>PCL</PDL></PDLSet>"
               "<Instruction>pjl</Instruction><PDLSet><PDL>PJL</PDL></PDLSet>"
               "<Instruction>only qualified</Instruction><PDLSet><PDL>PS</PDL><Qualifier>Q</Qualifier></PDLSet>"
               "</FeatureItem></FeatureSet>"),
      false, records);
  struct Case {
    char16_t const* feature;
    char16_t const* value;
    ProductData::PdlType type;
    char16_t const* qualifier;
    char const* found;
  };
  // A record whose qualifier matches exactly comes first; failing that, the one without a
  // qualifier is used. "Portrait" and the differently written "landscape" therefore both get
  // "plain". The fallback does not work the other way: PS has only a record qualified with Q, so a
  // request without a qualifier finds nothing. Feature and value must match in case as well.
  Case const cases[] = {
      {u"Duplex", u"LongEdge", ProductData::PDL_TYPE_PCL6, u"Landscape", "landscape"},
      {u"Duplex", u"LongEdge", ProductData::PDL_TYPE_PCL6, u"", "plain"},
      {u"Duplex", u"LongEdge", ProductData::PDL_TYPE_PCL6, u"Portrait", "plain"},
      {u"Duplex", u"LongEdge", ProductData::PDL_TYPE_PCL6, u"landscape", "plain"},
      {u"Duplex", u"LongEdge", ProductData::PDL_TYPE_PCL, u"", "pcl"},  // "PCL" and "PJL" are one type
      {u"Duplex", u"LongEdge", ProductData::PDL_TYPE_PS, u"", nullptr},
      {u"Duplex", u"LongEdge", ProductData::PDL_TYPE_PS, u"Q", "only qualified"},
      {u"duplex", u"LongEdge", ProductData::PDL_TYPE_PCL6, u"", nullptr},
      {u"Duplex", u"Longedge", ProductData::PDL_TYPE_PCL6, u"", nullptr},
      {u"Duplex", u"LongEdge", ProductData::PDL_TYPE_PCL5, u"", nullptr},
  };
  for (Case const& c : cases) {
    auto const* record = PdlCommandTable::Find(records, c.feature, c.value, c.type, c.qualifier);
    // A null expectation marks a request that must find nothing. The loop goes on with the next
    // case here, because the checks below read the record.
    if (!c.found) {
      EXPECT_EQ(record, nullptr) << Narrow(c.feature) << " " << c.type << " " << Narrow(c.qualifier);
      continue;
    }
    ASSERT_NE(record, nullptr) << Narrow(c.qualifier);
    EXPECT_EQ(Narrow(record->instruction), c.found);
  }
}

TEST(PdlCommandTable, CutFeatureSetAndCutLine) {
  CXString source(u"x<FeatureSet>a</FeatureSet>rest");
  CXString out;
  // The piece cut out starts at the opening tag and ends before the closing one. The "x" in front
  // is dropped, and the source keeps only what follows the closing tag, so repeated calls move
  // through the text.
  ASSERT_TRUE(PdlCommandTable::CutFeatureSet(source, out));
  EXPECT_EQ(Narrow(out), "<FeatureSet>a");
  EXPECT_EQ(Narrow(source), "rest");
  // When no further set is found, the source stays as it is.
  EXPECT_FALSE(PdlCommandTable::CutFeatureSet(source, out));
  EXPECT_EQ(Narrow(source), "rest");

  struct Case {
    char16_t const* source;
    bool cut;
    char const* line;
    char const* rest;
  };
  // Blanks, tabs and the carriage return before a line end are cut from the line, and the line end
  // itself is consumed. The last line needs no line end. An empty line answers false although the
  // source moves on to "rest", so false does not mean that the text is used up.
  Case const cases[] = {{u"one  \t\r\ntwo", true, "one", "two"},
                        {u"\nrest", false, "", "rest"},
                        {u"last ", true, "last", ""},
                        {u"", false, "", ""}};
  for (Case const& c : cases) {
    CXString text(c.source), line;
    EXPECT_EQ(PdlCommandTable::CutLine(text, line), c.cut) << Narrow(c.source);
    EXPECT_EQ(Narrow(line), c.line);
    EXPECT_EQ(Narrow(text), c.rest);
  }
}

// The table has one instruction each for PS, PCL5 and PJL under the same feature and value, so a
// request picks among them by type alone. Two of them contain escapes that must be decoded in the
// output.
constexpr char kTable[] =
    "<FeatureSet><Description>F</Description><FeatureItem><Description>V</Description>"
    "<Instruction>&lt;&lt; /Duplex true &gt;&gt; setpagedevice</Instruction><PDLSet><PDL>PS</PDL></PDLSet>"
    "<Instruction>&esc;&amp;l1S</Instruction><PDLSet><PDL>PCL5</PDL></PDLSet>"
    "<Instruction>@PJL SET DUPLEX=ON</Instruction><PDLSet><PDL>PJL</PDL></PDLSet>"
    "</FeatureItem></FeatureSet>";

TEST(ProductDataPdl, FirstRequestChoosesLineEndsForTheObject) {
  pdltest::TransientProduct product(kTable);
  ByteBuffer out;
  // The last argument asks for line ends. As the first request on this object it settles the
  // matter, since the records are read with that choice and then reused.
  ASSERT_TRUE(product.Product().GetPDLCommand(u"F", u"V", ProductData::PDL_TYPE_PS, out, nullptr, CXString(), true));
  EXPECT_EQ(Text(out), "<< /Duplex true >> setpagedevice\r\n");
  // Later requests keep the first request's choice, whatever they ask.
  ASSERT_TRUE(product.Product().GetPDLCommand(u"F", u"V", ProductData::PDL_TYPE_PCL, out, nullptr, CXString(), false));
  EXPECT_EQ(Text(out), "@PJL SET DUPLEX=ON\r\n");
  ASSERT_TRUE(product.Product().GetPDLCommand(u"F", u"V", ProductData::PDL_TYPE_PCL5, out, nullptr, CXString(), true));
  // "&esc;" becomes 1B and "&amp;" becomes 26, followed by "l1S" as 6C 31 53. No 0D 0A is added
  // although line ends are on for this object, because the record is PCL5.
  EXPECT_EQ(Hex(out), "1B 26 6C 31 53");

  // A second object is needed for the opposite choice, as the first one keeps its own. Here the
  // first request says false, and a later true changes nothing.
  pdltest::TransientProduct plain(kTable);
  ASSERT_TRUE(plain.Product().GetPDLCommand(u"F", u"V", ProductData::PDL_TYPE_PS, out, nullptr, CXString(), false));
  EXPECT_EQ(Text(out), "<< /Duplex true >> setpagedevice");
  ASSERT_TRUE(plain.Product().GetPDLCommand(u"F", u"V", ProductData::PDL_TYPE_PCL, out, nullptr, CXString(), true));
  EXPECT_EQ(Text(out), "@PJL SET DUPLEX=ON");
}

TEST(ProductDataPdl, UnmatchedRequestLeavesTheOutputAlone) {
  pdltest::TransientProduct product(kTable);
  // The three bytes of AA make any change to the output visible, be it a clearing, a resize or new
  // content.
  ByteBuffer out(3, 0xAA);
  EXPECT_FALSE(product.Product().GetPDLCommand(u"F", u"W", ProductData::PDL_TYPE_PS, out, nullptr, CXString(), false));
  EXPECT_EQ(Hex(out), "AA AA AA");
  // A match replaces the output's content.
  EXPECT_TRUE(product.Product().FindPDLInstruction(u"F", u"V", ProductData::PDL_TYPE_PCL5, CXString(), out, nullptr));
  // Five bytes are expected, not eight: the found command replaces the three old bytes and is not
  // appended to them.
  EXPECT_EQ(Hex(out), "1B 26 6C 31 53");
}

// The product starts without a table file. A failed load must not be remembered, or the request
// made after the file is written would still fail.
TEST(ProductDataPdl, MissingTableIsTriedAgainOnEveryRequest) {
  pdltest::TransientProduct product(nullptr);
  ByteBuffer out;
  EXPECT_FALSE(product.Product().GetPDLCommand(u"F", u"V", ProductData::PDL_TYPE_PS, out, nullptr, CXString(), false));
  // The direct lookup also answers false while there is no table, just like the full request.
  EXPECT_FALSE(product.Product().FindPDLInstruction(u"F", u"V", ProductData::PDL_TYPE_PS, CXString(), out, nullptr));
  pdltest::WriteFile(product.TablePath(), kTable);
  EXPECT_TRUE(product.Product().GetPDLCommand(u"F", u"V", ProductData::PDL_TYPE_PS, out, nullptr, CXString(), false));
  EXPECT_EQ(Text(out), "<< /Duplex true >> setpagedevice");
}

TEST(ProductDataPdl, ProductWithoutPdlEntryAnswersFalse) {
  // A default-constructed product names no table at all, unlike the product above, whose table
  // path exists but has no file yet at first.
  ProductData product;
  ByteBuffer out;
  EXPECT_FALSE(product.GetPDLCommand(u"F", u"V", ProductData::PDL_TYPE_PS, out, nullptr, CXString(), false));
}

}  // namespace
