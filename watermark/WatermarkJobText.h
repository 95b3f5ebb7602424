// WatermarkJobText: the tagged text in which a job's watermark and fax cover-sheet settings travel
// from the printing application to the XPS filter ("<Tag>value</Tag>" one after another).
#pragma once

#include "CXString.h"

class WatermarkIni;

/// Writes and reads the tagged values. Every text value is escaped on writing ('<', '>', '&' and
/// both quotes as character entities) and unescaped on reading, so a user's text can never close a
/// tag early or forge another one; tags and numbers are written as they are.
class WatermarkJobText {
 public:
  /// Appends "<tag>escaped text</tag>".
  static void AppendText(CXString& out, LPCWSTR tag, CXString const& text);
  /// Appends "<tag>value</tag>" in decimal.
  static void AppendInt(CXString& out, LPCWSTR tag, long value);
  /// The unescaped text between the first "<tag>" and the "</tag>" after it; false when the tag
  /// is missing, unclosed or empty.
  static bool ReadTag(CXString const& data, LPCWSTR tag, CXString& value);

  static CXString Escape(CXString const& text);
  /// Turns the five entities Escape writes back into their characters; anything else stays.
  static CXString Unescape(CXString const& text);

  /// The document watermark (item kind 37) or the fax cover-sheet watermark (38, with its draw
  /// mode) of watermark `number` in the user's watermark file; only the kind (and draw mode) for a
  /// number of 0 or below.
  static CXString BuildWatermarkItem(WatermarkIni const& ini, int number, int iniDataType, int drawMode);
};
