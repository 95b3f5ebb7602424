// Tests of the character sets of restricted edit fields: the pattern syntax, the typing and
// focus-loss rules, and codes above 255.
#include <gtest/gtest.h>

#include <string>

#include "TextResourceLoader.h"
#include "XEdit.h"
#include "PhonebookTestSupport.h"

namespace {

// The characters 0..255 a set allows, as a string.
std::string Members(CharacterSet const& set) {
  std::string out;
  for (unsigned c = 0; c < 256; ++c)
    if (set.Contains(static_cast<WCHAR>(c))) out.push_back(static_cast<char>(c));
  return out;
}

}  // namespace

TEST(CharacterSetTest, PatternSyntax) {
  struct Case {
    const char16_t* pattern;
    std::string expected;
  } cases[] = {
      {u"0-9", "0123456789"},
      {u"a-", "-a"},         // a trailing '-' names itself
      {u"-x", "-x"},         // so does a leading one
      {u"\\-", "-"},         // an escaped hyphen
      {u"\\\\", "\\"},       // two backslashes name one
      {u"ab\\", "ab"},       // a trailing backslash ends the pattern
      {u"a\\-c", "-ac"},     // no range through an escaped hyphen
      {u"x-z0", "0xyz"},
      {u"z-a", "az"},        // a reversed range names only its ends
      {u"", ""},
  };
  for (auto const& c : cases)
    EXPECT_EQ(Members(CharacterSet::FromPattern(c.pattern)), c.expected) << tlm::platform::Utf16ToUtf8(c.pattern);

  CharacterSet all = CharacterSet::AllCodes();
  all.SetCharacters(u"|", false);  // every character but '|'
  EXPECT_EQ(Members(all).size(), 255u);
  EXPECT_FALSE(all.Contains(u'|'));
  EXPECT_TRUE(all.Contains(u'\x5D0'));  // Hebrew alef: a set without a pattern allows it
  EXPECT_FALSE(CharacterSet::FromPattern(u"0-9").Contains(u'\x5D0'));
  EXPECT_FALSE(CharacterSet::FromPattern(u"\x5D0").Contains(u'\x5D0'));  // pattern sets stop at 255
}

TEST(XEditTest, TypingAndFocusLoss) {
  CXString digits = u"0-9";
  XEdit edit;
  edit.Attach(&digits);
  using T = XEdit::Typed;
  struct Case {
    WCHAR c;
    T expected;
  } cases[] = {{u'5', T::Pass}, {u'a', T::BeepAndSwallow}, {22, T::BeepAndSwallow},  // Ctrl+V
               {8, T::Pass},    {3, T::Pass},              {24, T::Pass},
               {26, T::Pass},   {u'\x5D0', T::BeepAndSwallow}};
  for (auto const& c : cases) EXPECT_EQ(edit.OnChar(c.c), c.expected) << int(c.c);

  // Text pasted through the context menu keeps refused characters until the focus goes.
  XEdit::Stripped s = edit.StripRefused(u"12a3\x5D0");
  EXPECT_EQ(s.text, CXString(u"123"));
  EXPECT_TRUE(s.beep);
  s = edit.StripRefused(u"123");
  EXPECT_EQ(s.text, CXString(u"123"));
  EXPECT_FALSE(s.beep);

  XEdit name;
  name.Attach(nullptr);
  name.SetCharacters(u"|", false);
  EXPECT_EQ(name.OnChar(u'\x5D0'), T::Pass);  // a Hebrew name can be typed
  EXPECT_EQ(name.OnChar(u'|'), T::BeepAndSwallow);
  EXPECT_EQ(name.StripRefused(u"\x5D0\x5D1|").text, CXString(u"\x5D0\x5D1"));
}

TEST(XEditTest, FaxAndMailboxTextsReadAlikeAsPatternAndAsList) {
  ASSERT_TRUE(TextResourceLoader::Initialize(
      tlm::testing::WindowsName(tlm::testing::BinFolder() / "Talmo" / "Language Data" / "V5.0" / "en-us" /
                                "tlmtxtKq.dll"),
      true));
  for (UINT id : {1618u, 1619u}) {
    CXString text = TextResourceLoader::LoadStringW(id);
    ASSERT_FALSE(text.IsEmpty()) << id;
    CharacterSet plain;
    for (int i = 0; i < text.GetLength(); ++i) plain.SetCharacters(CXString(u'\\') + CXString(text[i]), true);
    EXPECT_EQ(CharacterSet::FromPattern(text), plain) << id;
  }
  CXString fax = TextResourceLoader::LoadStringW(1618);
  EXPECT_EQ(Members(CharacterSet::FromPattern(fax)), " #()*+,-0123456789");
  XEdit faxEdit;
  faxEdit.Attach(&fax);
  EXPECT_EQ(faxEdit.OnChar(u'\x5D0'), XEdit::Typed::BeepAndSwallow);  // Hebrew refused in the fax set
}
