// CpssSyntax: the attribute syntax of a feature or capability in the job-ticket and capabilities
// vocabulary, with its text and the reductions between leaf, simple and set-of syntaxes.
#pragma once

#include "CXString.h"

/// One CPSS syntax, held by value.
class CpssSyntax {
 public:
  enum CpssSyntaxEnum {
    ECPSS_INTEGER = 401,
    ECPSS_BOOLEAN = 402,
    ECPSS_KEYWORD = 403,
    ECPSS_ENUM = 404,
    ECPSS_TEXT = 405,
    ECPSS_NAME = 406,
    ECPSS_URI = 407,
    ECPSS_RANGE = 408,
    ECPSS_MIMEMEDIA = 409,
    ECPSS_RESOLUTION = 410,
    ECPSS_OCTETSTRING = 411,
    ECPSS_DATETIME = 412,
    ECPSS_DIMENSION = 413,
    ECPSS_RANGEOFDIMENSION = 414,
    ECPSS_KEYWORD_OR_NAME = 415,
    ECPSS_COLLECTION = 416,
    ECPSS_1SETOF = 417,
    ECPSS_1SETOF_INTEGER = 418,
    ECPSS_1SETOF_KEYWORD = 419,
    ECPSS_1SETOF_ENUM = 420,
    ECPSS_1SETOF_NAME = 421,
    ECPSS_1SETOF_URI = 422,
    ECPSS_1SETOF_TEXT = 423,
    ECPSS_1SETOF_RANGE = 424,
    ECPSS_1SETOF_MIMEMEDIA = 425,
    ECPSS_1SETOF_RESOLUTION = 426,
    ECPSS_1SETOF_OCTETSTRING = 427,
    ECPSS_1SETOF_DATETIME = 428,
    ECPSS_1SETOF_DIMENSION = 429,
    ECPSS_1SETOF_RANGEOFDIMENSION = 430,
    ECPSS_1SETOF_KEYWORD_OR_NAME = 431,
    ECPSS_1SETOF_COLLECTION = 432,
    /// Not a syntax: what parsing a text that names none gives.
    ECPSS_INVALID = 433,
  };

  CpssSyntax(CpssSyntaxEnum syntax) : m_eSyntax(syntax) {}
  /// The syntax that `text` names (exact, case-sensitive), ECPSS_INVALID when none.
  explicit CpssSyntax(CXString const& text) : m_eSyntax(GetSimpleSyntaxEnum(text)) {}
  CpssSyntax(CpssSyntax const& other) = default;
  CpssSyntax& operator=(CpssSyntax const& other) = default;
  bool operator==(CpssSyntax const& other) const { return m_eSyntax == other.m_eSyntax; }

  CpssSyntaxEnum GetSyntaxEnum() const { return m_eSyntax; }

  /// The syntax text ("integer", "keyword", ...); empty for the combined syntaxes.
  CXString const& GetSyntaxString() const { return GetSyntaxString(m_eSyntax); }
  static CXString const& GetSyntaxString(CpssSyntaxEnum syntax);
  /// The same text as GetSyntaxString; the flag changes nothing.
  CXString const& GetSimpleSyntaxString(bool nameWanted) const;

  /// True when `text` is one of the fourteen syntax texts; the second form also answers the
  /// parsed syntax (ECPSS_INVALID when false).
  static bool IsValidSyntaxString(CXString const& text);
  static bool IsValidSyntaxString(CXString const& text, CpssSyntaxEnum& syntax);

  /// The syntax of one member of a set (a non-set syntax is its own leaf).
  CpssSyntax GetLeafSyntax() const { return CpssSyntax(GetLeafSyntax(m_eSyntax)); }
  /// The leaf syntax with keyword-or-name resolved to name (nameWanted) or keyword.
  CpssSyntax GetSimpleSyntax(bool nameWanted) const;
  /// The set syntax whose members have this syntax; sets do not nest.
  CpssSyntax Get1setOfSyntax() const;
  /// True for text and name syntaxes and their sets, whose element content keeps its white space.
  bool RequiresCpssSpacePreserve() const;

  static CXString GetDebugDisplayString(CpssSyntaxEnum syntax);
  CXString GetDumpDisplayString(bool verbose) const { return GetDebugDisplayString(m_eSyntax); }
  void Dump(bool verbose) const {}

 private:
  static CpssSyntaxEnum GetLeafSyntax(CpssSyntaxEnum syntax);
  static CpssSyntaxEnum GetSimpleSyntaxEnum(CXString const& text);

  CpssSyntaxEnum m_eSyntax;
};
