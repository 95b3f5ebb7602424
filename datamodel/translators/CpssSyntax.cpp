// CpssSyntax: syntax texts, parsing and the leaf, simple and set-of reductions.
#include "CpssSyntax.h"

#include <utility>

namespace {

/// One row of the syntax table: the syntax, its debug name and its text ("" for none).
struct SyntaxRow {
  CpssSyntax::CpssSyntaxEnum syntax;
  WCHAR const* debugName;
  WCHAR const* text;
};

constexpr SyntaxRow kSyntaxRows[] = {
    {CpssSyntax::ECPSS_INTEGER, u"ECPSS_INTEGER", u"integer"},
    {CpssSyntax::ECPSS_BOOLEAN, u"ECPSS_BOOLEAN", u"boolean"},
    {CpssSyntax::ECPSS_KEYWORD, u"ECPSS_KEYWORD", u"keyword"},
    {CpssSyntax::ECPSS_ENUM, u"ECPSS_ENUM", u"enum"},
    {CpssSyntax::ECPSS_TEXT, u"ECPSS_TEXT", u"text"},
    {CpssSyntax::ECPSS_NAME, u"ECPSS_NAME", u"name"},
    {CpssSyntax::ECPSS_URI, u"ECPSS_URI", u"uri"},
    {CpssSyntax::ECPSS_RANGE, u"ECPSS_RANGE", u"rangeOfInteger"},
    {CpssSyntax::ECPSS_MIMEMEDIA, u"ECPSS_MIMEMEDIA", u"mimeMediaType"},
    {CpssSyntax::ECPSS_RESOLUTION, u"ECPSS_RESOLUTION", u"resolution"},
    {CpssSyntax::ECPSS_OCTETSTRING, u"ECPSS_OCTETSTRING", u"octetString"},
    {CpssSyntax::ECPSS_DATETIME, u"ECPSS_DATETIME", u"dateTime"},
    {CpssSyntax::ECPSS_DIMENSION, u"ECPSS_DIMENSION", u"integer"},
    {CpssSyntax::ECPSS_RANGEOFDIMENSION, u"ECPSS_RANGEOFDIMENSION", u"rangeOfInteger"},
    {CpssSyntax::ECPSS_KEYWORD_OR_NAME, u"ECPSS_KEYWORD_OR_NAME", u""},
    {CpssSyntax::ECPSS_COLLECTION, u"ECPSS_COLLECTION", u"collection"},
    {CpssSyntax::ECPSS_1SETOF, u"ECPSS_1SETOF", u"1setOf"},
    {CpssSyntax::ECPSS_1SETOF_INTEGER, u"ECPSS_1SETOF_INTEGER", u""},
    {CpssSyntax::ECPSS_1SETOF_KEYWORD, u"ECPSS_1SETOF_KEYWORD", u""},
    {CpssSyntax::ECPSS_1SETOF_ENUM, u"ECPSS_1SETOF_ENUM", u""},
    {CpssSyntax::ECPSS_1SETOF_NAME, u"ECPSS_1SETOF_NAME", u""},
    {CpssSyntax::ECPSS_1SETOF_URI, u"ECPSS_1SETOF_URI", u""},
    {CpssSyntax::ECPSS_1SETOF_TEXT, u"ECPSS_1SETOF_TEXT", u""},
    {CpssSyntax::ECPSS_1SETOF_RANGE, u"ECPSS_1SETOF_RANGE", u""},
    {CpssSyntax::ECPSS_1SETOF_MIMEMEDIA, u"ECPSS_1SETOF_MIMEMEDIA", u""},
    {CpssSyntax::ECPSS_1SETOF_RESOLUTION, u"ECPSS_1SETOF_RESOLUTION", u""},
    {CpssSyntax::ECPSS_1SETOF_OCTETSTRING, u"ECPSS_1SETOF_OCTETSTRING", u""},
    {CpssSyntax::ECPSS_1SETOF_DATETIME, u"ECPSS_1SETOF_DATETIME", u""},
    {CpssSyntax::ECPSS_1SETOF_DIMENSION, u"ECPSS_1SETOF_DIMENSION", u""},
    {CpssSyntax::ECPSS_1SETOF_RANGEOFDIMENSION, u"ECPSS_1SETOF_RANGEOFDIMENSION", u""},
    {CpssSyntax::ECPSS_1SETOF_KEYWORD_OR_NAME, u"ECPSS_1SETOF_KEYWORD_OR_NAME", u""},
    {CpssSyntax::ECPSS_1SETOF_COLLECTION, u"ECPSS_1SETOF_COLLECTION", u""},
};

// The parser's order: the first exact match wins, and only these fourteen texts are syntaxes.
constexpr std::pair<WCHAR const*, CpssSyntax::CpssSyntaxEnum> kParseOrder[] = {
    {u"keyword", CpssSyntax::ECPSS_KEYWORD},       {u"name", CpssSyntax::ECPSS_NAME},
    {u"1setOf", CpssSyntax::ECPSS_1SETOF},         {u"collection", CpssSyntax::ECPSS_COLLECTION},
    {u"integer", CpssSyntax::ECPSS_INTEGER},       {u"rangeOfInteger", CpssSyntax::ECPSS_RANGE},
    {u"text", CpssSyntax::ECPSS_TEXT},             {u"boolean", CpssSyntax::ECPSS_BOOLEAN},
    {u"enum", CpssSyntax::ECPSS_ENUM},             {u"mimeMediaType", CpssSyntax::ECPSS_MIMEMEDIA},
    {u"uri", CpssSyntax::ECPSS_URI},               {u"resolution", CpssSyntax::ECPSS_RESOLUTION},
    {u"octetString", CpssSyntax::ECPSS_OCTETSTRING}, {u"dateTime", CpssSyntax::ECPSS_DATETIME},
};

constexpr int kRowCount = static_cast<int>(sizeof(kSyntaxRows) / sizeof(kSyntaxRows[0]));

/// The row of a syntax, or null outside 401..432.
SyntaxRow const* FindRow(CpssSyntax::CpssSyntaxEnum syntax) {
  const int index = static_cast<int>(syntax) - CpssSyntax::ECPSS_INTEGER;
  return index >= 0 && index < kRowCount ? &kSyntaxRows[index] : nullptr;
}

/// The texts as strings made once per process; index kRowCount is the empty text.
CXString const& TextOf(int index) {
  static const std::vector<CXString> texts = [] {
    std::vector<CXString> all;
    for (SyntaxRow const& row : kSyntaxRows) all.emplace_back(row.text);
    all.emplace_back();
    return all;
  }();
  return texts[static_cast<std::size_t>(index)];
}

}  // namespace

CXString const& CpssSyntax::GetSyntaxString(CpssSyntaxEnum syntax) {
  SyntaxRow const* row = FindRow(syntax);
  return TextOf(row ? static_cast<int>(row - kSyntaxRows) : kRowCount);
}

CXString const& CpssSyntax::GetSimpleSyntaxString(bool) const { return GetSyntaxString(m_eSyntax); }

bool CpssSyntax::IsValidSyntaxString(CXString const& text) {
  CpssSyntaxEnum ignored;
  return IsValidSyntaxString(text, ignored);
}

bool CpssSyntax::IsValidSyntaxString(CXString const& text, CpssSyntaxEnum& syntax) {
  syntax = GetSimpleSyntaxEnum(text);
  return syntax != ECPSS_INVALID;
}

CpssSyntax::CpssSyntaxEnum CpssSyntax::GetSimpleSyntaxEnum(CXString const& text) {
  for (auto const& [candidate, syntax] : kParseOrder) {
    if (text.Compare(candidate) == 0) return syntax;
  }
  return ECPSS_INVALID;
}

CpssSyntax::CpssSyntaxEnum CpssSyntax::GetLeafSyntax(CpssSyntaxEnum syntax) {
  switch (syntax) {
    case ECPSS_1SETOF_INTEGER: return ECPSS_INTEGER;
    case ECPSS_1SETOF_KEYWORD: return ECPSS_KEYWORD;
    case ECPSS_1SETOF_ENUM: return ECPSS_ENUM;
    case ECPSS_1SETOF_NAME: return ECPSS_NAME;
    case ECPSS_1SETOF_URI: return ECPSS_URI;
    case ECPSS_1SETOF_TEXT: return ECPSS_TEXT;
    case ECPSS_1SETOF_RANGE: return ECPSS_RANGE;
    case ECPSS_1SETOF_MIMEMEDIA: return ECPSS_MIMEMEDIA;
    case ECPSS_1SETOF_RESOLUTION: return ECPSS_RESOLUTION;
    case ECPSS_1SETOF_OCTETSTRING: return ECPSS_OCTETSTRING;
    case ECPSS_1SETOF_DATETIME: return ECPSS_DATETIME;
    case ECPSS_1SETOF_DIMENSION: return ECPSS_DIMENSION;
    case ECPSS_1SETOF_RANGEOFDIMENSION: return ECPSS_RANGEOFDIMENSION;
    case ECPSS_1SETOF_KEYWORD_OR_NAME: return ECPSS_KEYWORD_OR_NAME;
    case ECPSS_1SETOF_COLLECTION: return ECPSS_COLLECTION;
    default: break;
  }
  // Every non-set syntax is its own leaf; anything that is no syntax reads as a keyword.
  return syntax >= ECPSS_INTEGER && syntax <= ECPSS_1SETOF ? syntax : ECPSS_KEYWORD;
}

CpssSyntax CpssSyntax::GetSimpleSyntax(bool nameWanted) const {
  const CpssSyntaxEnum leaf = GetLeafSyntax(m_eSyntax);
  if (leaf != ECPSS_KEYWORD_OR_NAME) return CpssSyntax(leaf);
  return CpssSyntax(nameWanted ? ECPSS_NAME : ECPSS_KEYWORD);
}

CpssSyntax CpssSyntax::Get1setOfSyntax() const {
  switch (m_eSyntax) {
    case ECPSS_INTEGER: return CpssSyntax(ECPSS_1SETOF_INTEGER);
    case ECPSS_ENUM: return CpssSyntax(ECPSS_1SETOF_ENUM);
    case ECPSS_TEXT: return CpssSyntax(ECPSS_1SETOF_TEXT);
    case ECPSS_NAME: return CpssSyntax(ECPSS_1SETOF_NAME);
    case ECPSS_URI: return CpssSyntax(ECPSS_1SETOF_URI);
    case ECPSS_RANGE: return CpssSyntax(ECPSS_1SETOF_RANGE);
    case ECPSS_MIMEMEDIA: return CpssSyntax(ECPSS_1SETOF_MIMEMEDIA);
    case ECPSS_RESOLUTION: return CpssSyntax(ECPSS_1SETOF_RESOLUTION);
    case ECPSS_OCTETSTRING: return CpssSyntax(ECPSS_1SETOF_OCTETSTRING);
    case ECPSS_DATETIME: return CpssSyntax(ECPSS_1SETOF_DATETIME);
    case ECPSS_DIMENSION: return CpssSyntax(ECPSS_1SETOF_DIMENSION);
    case ECPSS_RANGEOFDIMENSION: return CpssSyntax(ECPSS_1SETOF_RANGEOFDIMENSION);
    case ECPSS_KEYWORD_OR_NAME: return CpssSyntax(ECPSS_1SETOF_KEYWORD_OR_NAME);
    case ECPSS_COLLECTION: return CpssSyntax(ECPSS_1SETOF_COLLECTION);
    default: return CpssSyntax(ECPSS_1SETOF_KEYWORD);
  }
}

bool CpssSyntax::RequiresCpssSpacePreserve() const {
  return m_eSyntax == ECPSS_TEXT || m_eSyntax == ECPSS_NAME || m_eSyntax == ECPSS_1SETOF_NAME ||
         m_eSyntax == ECPSS_1SETOF_TEXT;
}

CXString CpssSyntax::GetDebugDisplayString(CpssSyntaxEnum syntax) {
  SyntaxRow const* row = FindRow(syntax);
  return CXString(row ? row->debugName : u"UNKNOWN!");
}
