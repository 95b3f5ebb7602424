// The tagged job text of watermarks: user texts holding tag characters survive the trip, tags and
// numbers are written as they are, and the watermark item carries the file's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempRoot.h"
#include "UTF8Ini.h"
#include "WatermarkIni.h"
#include "WatermarkJobText.h"
#include "tlmwin/paths.h"

namespace {

// Writes watermark fields as tagged text, either one by one or as a whole item built from an ini
// file, and reads single fields back by tag name. The first tests work on strings alone. The
// fixture tests store settings in a file under a temporary root before BuildWatermarkItem reads
// them. CXString results are turned into u16string for the comparisons, each copy ending at the
// first null character.
std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

// Texts a user may type that would cut or shift fields if written as they are.
TEST(WatermarkJobText, TextsWithTagCharactersReadBackIntact) {
  LPCWSTR const texts[] = {u"</TlmWmText>", u"a < b", u"R&D", u"say \"hi\" 'there'", u"<Type>2</Type>",
                           u"&amp; stays &amp;", u"&lt;", u""};
  for (LPCWSTR text : texts) {
    std::u16string const wide(text);
    // Each char16_t is cut to one char here, which loses nothing because the sample texts are
    // plain ASCII.
    SCOPED_TRACE(std::string(wide.begin(), wide.end()));
    CXString out;
    WatermarkJobText::AppendInt(out, u"Type", 0);
    WatermarkJobText::AppendText(out, u"TlmWmText", CXString(text));
    WatermarkJobText::AppendText(out, u"FontFace", CXString(u"Arial"));
    CXString value;
    // An empty text counts as not read, so the expected result follows the first character; the
    // value must equal the text in both cases.
    EXPECT_EQ(WatermarkJobText::ReadTag(out, u"TlmWmText", value), text[0] != 0);
    EXPECT_EQ(Text(value), text);
    ASSERT_TRUE(WatermarkJobText::ReadTag(out, u"Type", value));
    EXPECT_EQ(Text(value), u"0");
    ASSERT_TRUE(WatermarkJobText::ReadTag(out, u"FontFace", value));
    EXPECT_EQ(Text(value), u"Arial");
  }
}

TEST(WatermarkJobText, WritesTagsAndNumbersAsTheyAreAndEscapesTexts) {
  CXString out;
  WatermarkJobText::AppendInt(out, u"XOffset", -12);
  WatermarkJobText::AppendText(out, u"Name", CXString(u"<a&b>\"'"));
  // The ampersands that escaping brings in are not escaped again: the leading < becomes &lt; and
  // not &amp;lt;.
  EXPECT_EQ(Text(out), u"<XOffset>-12</XOffset><Name>&lt;a&amp;b&gt;&quot;&apos;</Name>");
}

TEST(WatermarkJobText, MissingUnclosedOrEmptyTagsAreNotRead) {
  struct Case {
    LPCWSTR data;
    bool read;
  } const cases[] = {
      {u"<Type>1</Type>", true}, {u"", false}, {u"<Type>1", false}, {u"<Type></Type>", false}, {u"</Type><Type>", false},
  };
  for (Case const& c : cases) {
    CXString value;
    // A failure prints the length of the data: 14 for the complete tag, 7 for the unclosed one.
    EXPECT_EQ(WatermarkJobText::ReadTag(CXString(c.data), u"Type", value), c.read) << Text(CXString(c.data)).size();
  }
}

struct WatermarkItemFixture : ::testing::Test {
  // Members are constructed before this body runs, so root is already in place when the path is
  // mapped.
  WatermarkItemFixture() { std::filesystem::create_directories(tlm::platform::MapPath(kFile).parent_path()); }
  // The section is the watermark number as text: what is put under "5" is read by passing 5 to
  // BuildWatermarkItem.
  void Put(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
    UTF8Ini().WritePrivateProfileStringW(section, key, value, kFile);
  }
  static constexpr char16_t kFile[] = u"C:\\wm\\TlmWmV5.ini";
  tlm::testing::TempRoot root;
};

TEST_F(WatermarkItemFixture, TextWatermarkItemCarriesTheFileSettingsAndTheTextEscaped) {
  Put(u"5", u"Watermark Type", u"-1");
  Put(u"5", u"Density", u"0");
  // This text closes its own tag and brings a second Type; below, Type must still read 0 and the
  // text must come back whole.
  Put(u"5", u"Text", u"A</TlmWmText><Type>2</Type>&");
  Put(u"5", u"FontFaceName", u"Sans & \"Serif\"");
  Put(u"5", u"Red", u"255");
  Put(u"5", u"FontEscapement", u"450");
  CXString item = WatermarkJobText::BuildWatermarkItem(WatermarkIni(CXString(kFile)), 5, 37, 0);
  CXString value;
  ASSERT_TRUE(WatermarkJobText::ReadTag(item, u"Type", value));
  EXPECT_EQ(Text(value), u"0");  // -1 is a text watermark
  ASSERT_TRUE(WatermarkJobText::ReadTag(item, u"Density", value));
  EXPECT_EQ(Text(value), u"25");  // out of 1..100
  ASSERT_TRUE(WatermarkJobText::ReadTag(item, u"TlmWmText", value));
  EXPECT_EQ(Text(value), u"A</TlmWmText><Type>2</Type>&");
  ASSERT_TRUE(WatermarkJobText::ReadTag(item, u"FontFace", value));
  EXPECT_EQ(Text(value), u"Sans & \"Serif\"");
  ASSERT_TRUE(WatermarkJobText::ReadTag(item, u"FontEsc", value));
  EXPECT_EQ(Text(value), u"450");
  // Kind 37 with a last argument of 0 writes no DrawMode; the next test passes 38 and 7172 and
  // reads 7172 back.
  EXPECT_FALSE(WatermarkJobText::ReadTag(item, u"DrawMode", value));
}

TEST_F(WatermarkItemFixture, CoverSheetItemCarriesItsDrawModeAndImageItemItsFile) {
  Put(u"2", u"Watermark Type", u"2");
  Put(u"2", u"BmpFile", u"C:\\pics\\<logo>&.bmp");
  Put(u"2", u"Scale", u"3");
  CXString item = WatermarkJobText::BuildWatermarkItem(WatermarkIni(CXString(kFile)), 2, 38, 7172);
  CXString value;
  ASSERT_TRUE(WatermarkJobText::ReadTag(item, u"DrawMode", value));
  EXPECT_EQ(Text(value), u"7172");
  ASSERT_TRUE(WatermarkJobText::ReadTag(item, u"ImageFile", value));
  EXPECT_EQ(Text(value), u"C:\\pics\\<logo>&.bmp");
  EXPECT_FALSE(WatermarkJobText::ReadTag(item, u"TlmWmText", value));
  // Without a watermark number only the kind is there.
  EXPECT_EQ(Text(WatermarkJobText::BuildWatermarkItem(WatermarkIni(CXString(kFile)), 0, 37, 0)),
            u"<IniDataType>37</IniDataType>");
}

}  // namespace
