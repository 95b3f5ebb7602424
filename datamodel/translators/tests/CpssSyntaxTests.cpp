// CpssSyntax: names, texts, parsing and the leaf, simple and set-of reductions.
#include <gtest/gtest.h>

#include <string>

#include "CpssSyntax.h"

namespace {

using S = CpssSyntax::CpssSyntaxEnum;

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

CpssSyntax::CpssSyntaxEnum E(int value) { return static_cast<S>(value); }

struct SyntaxCase {
  int syntax;
  char16_t const* debugName;
  char16_t const* text;
  int leaf;
  int setOf;
};

// Every syntax with its debug name, its text, its leaf syntax and its set-of syntax.
const SyntaxCase kSyntaxes[] = {
    {401, u"ECPSS_INTEGER", u"integer", 401, 418},
    {402, u"ECPSS_BOOLEAN", u"boolean", 402, 419},  // no set of booleans: a set of keywords
    {403, u"ECPSS_KEYWORD", u"keyword", 403, 419},
    {404, u"ECPSS_ENUM", u"enum", 404, 420},
    {405, u"ECPSS_TEXT", u"text", 405, 423},
    {406, u"ECPSS_NAME", u"name", 406, 421},
    {407, u"ECPSS_URI", u"uri", 407, 422},
    {408, u"ECPSS_RANGE", u"rangeOfInteger", 408, 424},
    {409, u"ECPSS_MIMEMEDIA", u"mimeMediaType", 409, 425},
    {410, u"ECPSS_RESOLUTION", u"resolution", 410, 426},
    {411, u"ECPSS_OCTETSTRING", u"octetString", 411, 427},
    {412, u"ECPSS_DATETIME", u"dateTime", 412, 428},
    {413, u"ECPSS_DIMENSION", u"integer", 413, 429},  // dimensions are written as integers
    {414, u"ECPSS_RANGEOFDIMENSION", u"rangeOfInteger", 414, 430},
    {415, u"ECPSS_KEYWORD_OR_NAME", u"", 415, 431},
    {416, u"ECPSS_COLLECTION", u"collection", 416, 432},
    {417, u"ECPSS_1SETOF", u"1setOf", 417, 419},
    // The set syntaxes have no text; their leaves are the member syntaxes; sets do not nest.
    {418, u"ECPSS_1SETOF_INTEGER", u"", 401, 419},
    {419, u"ECPSS_1SETOF_KEYWORD", u"", 403, 419},
    {420, u"ECPSS_1SETOF_ENUM", u"", 404, 419},
    {421, u"ECPSS_1SETOF_NAME", u"", 406, 419},
    {422, u"ECPSS_1SETOF_URI", u"", 407, 419},
    {423, u"ECPSS_1SETOF_TEXT", u"", 405, 419},
    {424, u"ECPSS_1SETOF_RANGE", u"", 408, 419},
    {425, u"ECPSS_1SETOF_MIMEMEDIA", u"", 409, 419},
    {426, u"ECPSS_1SETOF_RESOLUTION", u"", 410, 419},
    {427, u"ECPSS_1SETOF_OCTETSTRING", u"", 411, 419},
    {428, u"ECPSS_1SETOF_DATETIME", u"", 412, 419},
    {429, u"ECPSS_1SETOF_DIMENSION", u"", 413, 419},
    {430, u"ECPSS_1SETOF_RANGEOFDIMENSION", u"", 414, 419},
    {431, u"ECPSS_1SETOF_KEYWORD_OR_NAME", u"", 415, 419},
    {432, u"ECPSS_1SETOF_COLLECTION", u"", 416, 419},
    // Not syntaxes: their leaf reads as a keyword.
    {400, u"UNKNOWN!", u"", 403, 419},
    {433, u"UNKNOWN!", u"", 403, 419},
};

TEST(CpssSyntaxTest, NamesTextsLeavesAndSetsOfEverySyntax) {
  for (SyntaxCase const& c : kSyntaxes) {
    SCOPED_TRACE(c.syntax);
    CpssSyntax syntax(E(c.syntax));
    EXPECT_EQ(Text(CpssSyntax::GetDebugDisplayString(E(c.syntax))), c.debugName);
    EXPECT_EQ(Text(syntax.GetDumpDisplayString(true)), c.debugName);
    EXPECT_EQ(Text(syntax.GetSyntaxString()), c.text);
    EXPECT_EQ(Text(CpssSyntax::GetSyntaxString(E(c.syntax))), c.text);
    EXPECT_EQ(Text(syntax.GetSimpleSyntaxString(true)), c.text);
    EXPECT_EQ(syntax.GetLeafSyntax().GetSyntaxEnum(), c.leaf);
    EXPECT_EQ(syntax.Get1setOfSyntax().GetSyntaxEnum(), c.setOf);
  }
}

TEST(CpssSyntaxTest, ParsesExactlyTheFourteenTexts) {
  struct ParseCase {
    char16_t const* text;
    int syntax;
  };
  const ParseCase cases[] = {
      {u"keyword", 403},      {u"name", 406},          {u"1setOf", 417},     {u"collection", 416},
      {u"integer", 401},      {u"rangeOfInteger", 408}, {u"text", 405},      {u"boolean", 402},
      {u"enum", 404},         {u"mimeMediaType", 409}, {u"uri", 407},       {u"resolution", 410},
      {u"octetString", 411},  {u"dateTime", 412},
      // Case, blanks and the empty text name no syntax.
      {u"Keyword", 433},      {u" keyword", 433},      {u"keyword ", 433},   {u"", 433},
      {u"rangeofinteger", 433},
  };
  for (ParseCase const& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    EXPECT_EQ(CpssSyntax(CXString(c.text)).GetSyntaxEnum(), c.syntax);
    CpssSyntax::CpssSyntaxEnum parsed = CpssSyntax::ECPSS_INTEGER;
    EXPECT_EQ(CpssSyntax::IsValidSyntaxString(CXString(c.text), parsed), c.syntax != 433);
    EXPECT_EQ(parsed, c.syntax);
    EXPECT_EQ(CpssSyntax::IsValidSyntaxString(CXString(c.text)), c.syntax != 433);
  }
}

TEST(CpssSyntaxTest, SimpleSyntaxResolvesKeywordOrName) {
  EXPECT_EQ(CpssSyntax(CpssSyntax::ECPSS_1SETOF_KEYWORD_OR_NAME).GetSimpleSyntax(true).GetSyntaxEnum(), 406);
  EXPECT_EQ(CpssSyntax(CpssSyntax::ECPSS_1SETOF_KEYWORD_OR_NAME).GetSimpleSyntax(false).GetSyntaxEnum(), 403);
  EXPECT_EQ(CpssSyntax(CpssSyntax::ECPSS_KEYWORD_OR_NAME).GetSimpleSyntax(true).GetSyntaxEnum(), 406);
  EXPECT_EQ(CpssSyntax(CpssSyntax::ECPSS_1SETOF_TEXT).GetSimpleSyntax(true).GetSyntaxEnum(), 405);
  EXPECT_EQ(CpssSyntax(E(433)).GetSimpleSyntax(true).GetSyntaxEnum(), 403);
}

TEST(CpssSyntaxTest, SpacePreservedOnlyForTextAndNameSyntaxes) {
  for (int value = 400; value <= 433; ++value) {
    const bool expected = value == 405 || value == 406 || value == 421 || value == 423;
    EXPECT_EQ(CpssSyntax(E(value)).RequiresCpssSpacePreserve(), expected) << value;
  }
}

TEST(CpssSyntaxTest, ValueSemantics) {
  CpssSyntax a(CpssSyntax::ECPSS_NAME);
  CpssSyntax b(a);
  EXPECT_TRUE(a == b);
  b = CpssSyntax(CpssSyntax::ECPSS_TEXT);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(b.GetSyntaxEnum(), CpssSyntax::ECPSS_TEXT);
}

}  // namespace
