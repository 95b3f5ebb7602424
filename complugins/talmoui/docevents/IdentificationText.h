// IdentificationText: the line that names a job's user, time and document on its pages, and its
// measurement in the printer's 9-point face, as the rendering side places it.
#pragma once

#include <vector>

#include "CXString.h"
#include "tlmwin/types.h"

class IdentificationText {
 public:
  /// The identification option's values that ask for the line: on the first page, on every page.
  static constexpr LONG kFirstPage = 10185;
  static constexpr LONG kAllPages = 10186;
  /// The point size the line is set in.
  static constexpr int kPoints = 9;

  /// Whether the job's identification option asks for the line.
  static bool Wanted(LONG option) { return option == kFirstPage || option == kAllPages; }

  /// "User ID: <user>, Date/Time: <time>, Document Name: <document>".
  static CXString Text(CXString const& user, SYSTEMTIME const& localSubmitted, CXString const& document);
  /// A local time as day/month/year and hour:minute on a 12-hour clock: "02/01/2027 05:07 PM".
  static CXString DateTime(SYSTEMTIME const& local);
  /// The resolution a value of the resolution option names, in dots per inch across and down.
  static void Resolution(LONG option, DWORD& x, DWORD& y);
  /// The face the line is set in: "Helvetica" on a PostScript printer, else "Arial".
  static CXString Face(bool postScript) { return postScript ? CXString(u"Helvetica") : CXString(u"Arial"); }

  /// Measures `text` on `dc` in the 9-point face: {width, height, descent, x resolution,
  /// y resolution} in the context's device units, then for PCL XL the advance width of every
  /// character. False, and `block` empty, when the face gives no glyphs for the text.
  static bool Measure(HDC dc, CXString const& text, bool postScript, bool pclXl, LONG resolutionOption,
                      std::vector<DWORD>& block);
};
